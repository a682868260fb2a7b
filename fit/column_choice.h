#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// @brief Which columns of a curve file hold the voltage and the current, for tracer exports
/// with more than two ("No., V, I" or "V, I, P").
namespace fit {

/// One column: by its number (1 = the first) or by the name its header gives it.
struct Column {
  int number = 0;    ///< > 0 when chosen by number
  std::string name;  ///< otherwise the header's name, matched as headerName describes
};

struct ColumnChoice {
  Column voltage, current;
};

/// The choice written as "VOLTAGE,CURRENT", each a column number or a header name; blanks
/// around either are dropped. Nothing for any other text.
///   "V,I" -> names V and I    "2,3" -> columns 2 and 3    "Voltage (V), 3" -> a name and 3
///   "0,1" -> nothing          "V" -> nothing             "V,I,P" -> nothing
std::optional<ColumnChoice> parseColumnChoice(std::string_view text);

/// The header line's column names: split at semicolons if it has one, else at commas if it has
/// one, else at blanks, where a unit in brackets standing alone ("[V]", "(mA)") is dropped. A
/// "#" that starts the line is passed over.
///   "No.,V,I" -> {"No.", "V", "I"}    "V [V]  I [mA]" -> {"V", "I"}    "# U;I;P" -> {"U", "I",
///   "P"}
std::vector<std::string_view> headerNames(std::string_view header);

/// The index of the column that `column` names among the header's names; a name matches a
/// header name equal to it, or whose first word (up to a blank, "[", "(" or "/") is, ASCII
/// letters in either case: "V" matches "V [V]", "v" and "V/V".
/// Nothing when no name or more than one matches (`ambiguous` then true).
std::optional<std::size_t> headerColumn(const std::vector<std::string_view>& names,
                                        std::string_view column, bool& ambiguous);

/// The voltage and current columns a header names without doubt: exactly one of its names
/// reads as a voltage ("V", "U", "Voltage", "電圧", with any unit) and exactly one as a current
/// ("I", "Current", "電流"). {"No.", "V [V]", "I [mA]"} -> columns 2 and 3.
std::optional<ColumnChoice> columnsNamedBy(const std::vector<std::string_view>& names);

}  // namespace fit
