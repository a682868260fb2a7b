#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/operating_conditions.h"

/// @brief A manifest: the curve files of a measurement matrix and the conditions of each.
namespace conditions {

struct ManifestEntry {
  std::string file;               ///< resolved against the manifest's folder
  model::OperatingConditions at;  ///< G [W/m²], T [K]
  int line = 0;                   ///< the row's line in the manifest, from 1
};

/// Reads a manifest as CSV (conditions/field_text.h: quotes, blanks, CR LF, a byte-order mark):
/// a header line with the columns `file`, `G` and `T` (ASCII case ignored, any order, other
/// columns ignored), then one curve a row, G in W/m² and T in °C, numbers as the program reads
/// them. A relative file name is taken from the folder of the manifest `name` (the name itself
/// as given, without looking at the file system); an absolute one is kept:
///   name "runs/matrix.csv", "file,G,T\nc1.txt,800,45\n" -> {{"runs/c1.txt", {800, 318.15}, 2}}
/// T in °C is converted to K once, in binary128, so that 25 is exactly 298.15 K. Throws
/// ConditionsError "NAME: …" for a missing header or column, a column named twice, binary
/// content, and "NAME: 行 N: …" for a row with too few fields, an empty file name, a value
/// that is no number, G not positive or T not above −273.15 °C. A manifest without rows gives
/// no entries.
std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& name);

}  // namespace conditions
