#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/quantity_table.h"

/// @brief How the analysis window shows currents and powers: in mA and mW or in A and W, and in
/// which sign convention. Inside, every current stays in A in the load convention (a lit
/// cell's current negative at short circuit); only the texts and the chart change.
namespace analysis {

/// The unit the user chose: automatic picks A and W where a current shown passes 1 A (a
/// module), mA and mW otherwise (a cell).
enum class UnitChoice { automatic, milli, base };

/// @brief The factors from the model's A and W to the numbers shown, and their units.
///   DisplayUnits units = displayUnits(UnitChoice::automatic, 8.954, true);
///   units.current(-8.954) -> 8.954, units.currentUnit -> "A"   (a module, generator view)
///   displayUnits(UnitChoice::automatic, 0.035, false).current(-0.035) -> -35 ("mA")
struct DisplayUnits {
  double scale = 1000;  ///< 1000 for mA and mW, 1 for A and W
  double sign = 1;      ///< −1 in the generator convention (current positive at short circuit)
  const char* currentUnit = "mA";
  const char* powerUnit = "mW";

  /// A current [A, load convention] as shown.
  double current(double amperes) const { return sign * scale * amperes; }
  /// A power [W] as shown; powers keep their sign (Pmax is positive in both conventions).
  double power(double watts) const { return scale * watts; }
  /// `name` with the current's unit in brackets: "Isc [mA]", "Isc [A]".
  std::string currentLabel(const std::string& name) const;
  std::string powerLabel(const std::string& name) const;

  /// @brief The figures of model::figureTable as shown: Isc and Imax are currents, Pmax a
  /// power, the others keep the result boxes' units (V, %, Ω, FF).
  ///   units.figureFactor(Isc row) -> sign · scale (from A);  figureFactor(η row) -> 100
  ///   units.figureLabel(Isc row) -> "Isc [A]";  figureLabel(FF row) -> "FF"
  ///   units.figureText(Isc row, "-4.999") -> "-0.004999" in A, "4.999" in mA as a generator
  double figureFactor(const model::FigureEntry& figure) const;
  const char* figureUnit(const model::FigureEntry& figure) const;
  std::string figureLabel(const model::FigureEntry& figure) const;
  /// A result box's text of `figure` (in the box's unit, the load convention) as shown in these
  /// units: its decimal separator moved and its sign flipped as the figure's factor asks, its
  /// digits kept (analysis::shiftedDecimalText). Nothing for a text that is not a number.
  std::optional<std::string> figureText(const model::FigureEntry& figure, std::string_view text,
                                        std::string_view separator = ".") const;
};

/// The display units for `choice` where the largest current shown is `largestCurrent` [A] (its
/// magnitude counts; the automatic choice switches to A above 1 A), in the generator convention
/// when `generator`.
DisplayUnits displayUnits(UnitChoice choice, double largestCurrent, bool generator);

}  // namespace analysis
