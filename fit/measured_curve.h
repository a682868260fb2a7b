#pragma once

#include <string>
#include <string_view>
#include <vector>

/// @brief Measured I-V curves: text files of voltage–current points, read into the model's
/// convention.
namespace fit {

enum class CurrentUnit { milliampere, ampere };
/// load: current negative where the cell delivers power (the model's and the listing's);
/// generator: positive there. Automatic detection takes the curve's slope: dI/dV > 0 in the
/// load convention for every cell.
enum class SignConvention { automatic, load, generator };

struct ReadOptions {
  CurrentUnit unit = CurrentUnit::milliampere;
  SignConvention sign = SignConvention::automatic;
};

/// @brief One file's points, in V and A, in the load convention, in file order.
struct MeasuredCurve {
  std::string name;                            ///< the file name, for messages
  std::vector<double> voltages;                ///< [V]
  std::vector<double> currents;                ///< [A], load convention
  int skippedLines = 0;                        ///< header and comment lines passed over
  SignConvention sign = SignConvention::load;  ///< what the file was in: load or generator
};

/// Reads a curve from a file's text. One point per line: the voltage [V], then the current
/// (`options.unit`), separated by blanks or tabs, by a comma, or by a semicolon. With a
/// semicolon, or with blanks between the two numbers, a decimal comma is accepted:
///   "0.1\t-4.9"   "0.1,-4.9"   "0,1;-4,9"   "-0,2     -5,00299999999974"
/// LF or CR LF; a UTF-8 byte-order mark is ignored; empty lines are passed over. Lines that
/// start with "#", or whose first field is not number-like (a header such as "V [V]  I [mA]"),
/// are skipped and counted. Points may come in any order; voltages may repeat.
/// Throws FitError "NAME: 行 N: …" for a number-like line that is no point (a third field,
/// a malformed or non-finite number), and "NAME: …" for binary content, no points, or a current
/// that is zero throughout.
MeasuredCurve parseCurve(std::string_view text, const std::string& name,
                         const ReadOptions& options);

/// The points of a curve given as numbers, V [V] and I (`options.unit`), into the load
/// convention by the reader's rules: the unit, then the sign (found from the slope where
/// `options.sign` is automatic). This is what parseCurve does with the points it reads.
///   measuredCurve("c", {0, 0.5}, {4.9, 1}, {}) -> currents {-0.0049, -0.001}, sign generator
/// Throws FitError "NAME: …" for counts that differ, no points, a number that is not finite
/// ("NAME: 点 K: …", K from 1), or a current that is zero throughout.
MeasuredCurve measuredCurve(const std::string& name, std::vector<double> voltages,
                            std::vector<double> currents, const ReadOptions& options);

/// The whole text of the file at `path` (at most 64 MiB); FitError "PATH: …" when it cannot be
/// read or is larger.
std::string readCurveText(const std::string& path);

/// Reads the file at `path` (readCurveText) and parses it.
MeasuredCurve readCurveFile(const std::string& path, const ReadOptions& options);

}  // namespace fit
