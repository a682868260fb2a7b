#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "column_choice.h"

/// @brief Measured I-V curves: text files of voltage–current points, read into the model's
/// convention.
namespace fit {

enum class CurrentUnit { milliampere, ampere };
/// load: current negative where the cell delivers power (the model's and the listing's);
/// generator: positive there. Automatic detection takes the curve's slope: dI/dV > 0 in the
/// load convention for every cell.
enum class SignConvention { automatic, load, generator };

struct ReadOptions {
  ReadOptions() = default;
  ReadOptions(CurrentUnit unit, SignConvention sign, std::optional<ColumnChoice> columns = {})
      : unit(unit), sign(sign), columns(std::move(columns)) {}

  CurrentUnit unit = CurrentUnit::milliampere;
  SignConvention sign = SignConvention::automatic;
  std::optional<ColumnChoice> columns;  ///< nothing: automatic (see parseCurve)
};

/// @brief One file's points, in V and A, in the load convention, in file order.
struct MeasuredCurve {
  std::string name;                            ///< the file name, for messages
  std::vector<double> voltages;                ///< [V]
  std::vector<double> currents;                ///< [A], load convention
  int skippedLines = 0;                        ///< header and comment lines passed over
  SignConvention sign = SignConvention::load;  ///< what the file was in: load or generator
  int voltageColumn = 1, currentColumn = 2;    ///< the columns read (1 = the first)
};

/// Reads a curve from a file's text. One point per line: the voltage [V], then the current
/// (`options.unit`), separated by blanks or tabs, by a comma, or by a semicolon. With a
/// semicolon, or with blanks between the numbers, a decimal comma is accepted:
///   "0.1\t-4.9"   "0.1,-4.9"   "0,1;-4,9"   "-0,2     -5,00299999999974"
/// LF, CR LF or CR alone ends a line; the text may be UTF-8 (with or without a byte-order mark)
/// or UTF-16 with its byte-order mark; empty lines are passed over. Lines that start with "#",
/// or whose first field is not number-like (a header such as "V [V]  I [mA]" or "Info: cell 3";
/// a field that is wholly "inf", "infinity" or "nan" is number-like), are skipped and counted.
/// Points may come in any order; voltages may repeat.
/// Lines of more than two fields ("No., V, I", "V I P") are read in the columns
/// `options.columns` chooses, or else in the two that the last skipped line before the first
/// point names as voltage and current without doubt (see columnsNamedBy), where it has as many
/// columns as that point's line; the other fields are not read.
///   "No.,V,I\n1,0.1,-4.9\n"  -> V 0.1, I -4.9 mA    "V I P\n0.1 -4.9 -0.49\n" -> V 0.1
/// Throws FitError "NAME: 行 N: …" for a number-like line that is no point (not two fields and
/// no columns chosen, too few fields for them, a malformed or non-finite number), and
/// "NAME: …" for binary content, a named column the header lacks, no points, or a current that
/// is zero throughout.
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

/// The whole text of the regular file at `path` (at most 64 MiB), or of standard input for
/// "-"; FitError "PATH: …" when it cannot be opened or read, is larger, or is no regular file
/// (a FIFO or a device, which are refused without waiting for a writer).
std::string readCurveText(const std::string& path);

/// Reads the file at `path` (readCurveText) and parses it.
MeasuredCurve readCurveFile(const std::string& path, const ReadOptions& options);

}  // namespace fit
