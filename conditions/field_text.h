#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// @brief The text pieces the conditions' readers share: trimmed fields, names compared without
/// ASCII case, CSV records and columns found by their header names.
namespace conditions {

/// The text without the blanks (space, tab, CR) at either end: " 9.1\r" -> "9.1".
std::string_view trimmedField(std::string_view text);

/// Whether two names are equal with ASCII case ignored: ("alpha_SC", "alpha_sc") -> true.
bool sameName(std::string_view a, std::string_view b);

/// One CSV record: its fields, unquoted, and the line it starts on (from 1).
struct CsvRecord {
  std::vector<std::string> fields;
  int line = 0;
};

/// @brief Splits a text into CSV records, RFC 4180 style: quoted fields may hold commas, line
/// breaks and doubled quotes; blanks around an unquoted field are dropped; LF or CR LF; a
/// UTF-8 byte-order mark and empty lines are passed over.
///   "a, \"b,c\"\n\n1,2\n" -> {{"a", "b,c"}, 1}, {{"1", "2"}, 3}
/// next() throws ConditionsError "NAME: バイナリファイルです" for a NUL byte and "NAME: 行 N: …"
/// for a quote left open or text after a closing quote.
class CsvRecords {
 public:
  /// `name` names the file in messages; it must outlive the reader, as must `text`.
  CsvRecords(std::string_view text, const std::string& name);

  /// The next record; nothing at the end of the text.
  std::optional<CsvRecord> next();

 private:
  void readQuoted(std::string& field, int startLine);

  std::string_view text_;
  const std::string& name_;
  std::size_t position_ = 0;
  int line_ = 1;
};

inline constexpr std::size_t absentColumn = std::size_t(-1);

/// The place of each of `names` in the header record (by sameName, blanks around a title
/// ignored), in the order of `names`: absentColumn for a name the header lacks. Throws
/// ConditionsError "NAME: 列 TITLE が二つあります" for a name found twice.
///   header {"T", " file ", "note"}, names {"file", "G", "T"} -> {1, absentColumn, 0}
std::vector<std::size_t> findColumns(const CsvRecord& header, std::span<const char* const> names,
                                     const std::string& name);

}  // namespace conditions
