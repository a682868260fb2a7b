#pragma once

#include <optional>
#include <string>
#include <string_view>

/// @brief The irradiance and cell temperature a curve was measured at, from its file's header.
namespace conditions {

struct MeasurementConditions {
  std::optional<double> G;  ///< irradiance [W/m²]
  std::optional<double> T;  ///< cell temperature [K]
};

/// Reads G and T from the comment lines (starting with "#") of a curve file's text; other lines
/// are passed over. A line gives G as "# G = 800 W/m2" and T as "# T = 45 C":
///   key    G or irradiance; T or temperature (ASCII case ignored)
///   then   "=" or ":", blanks allowed around it
///   value  a number as the program reads it (a decimal point)
///   unit   for G: W/m2, W/m^2, W/m² or mW/cm2 (100 mW/cm² = 1000 W/m²), or none (W/m²);
///          for T: C, °C, degC or K, required
///   "# G = 800 W/m2" -> G 800;  "# temperature: 318.15 K" -> T 318.15;  "# T=45 °C" -> T 318.15
/// T in °C is converted to K once, in binary128, so that "25 C" is exactly 298.15.
/// A comment line whose key is not G or T is passed over. Throws ConditionsError
/// "NAME: 行 N: …" for a G or T line whose value or unit cannot be read, G not positive, T not
/// above 0 K, or a second G or T line.
MeasurementConditions readMeasurementConditions(std::string_view text, const std::string& name);

}  // namespace conditions
