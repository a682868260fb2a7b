#include "datasheet_library.h"

#include <array>
#include <optional>

#include "calc/number_text.h"
#include "conditions_error.h"

namespace conditions {
namespace {

/// One CSV record: its fields, unquoted, and the line it starts on.
struct Record {
  std::vector<std::string> fields;
  int line = 0;
};

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

/// Splits the text into records, RFC 4180 style: quoted fields may hold commas, line breaks and
/// doubled quotes; blanks around a field are dropped; empty lines give no record.
class RecordReader {
 public:
  RecordReader(std::string_view text, const std::string& name) : text_(text), name_(name) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
  }

  std::optional<Record> next() {
    while (position_ < text_.size()) {
      Record record;
      record.line = line_;
      std::string field;
      bool quotedField = false, endOfRecord = false;
      while (!endOfRecord) {
        if (position_ >= text_.size()) break;
        const char c = text_[position_++];
        if (c == '\0') throw ConditionsError(name_ + ": バイナリファイルです");
        if (c == '"' && trimmed(field).empty() && !quotedField) {
          field.clear();
          readQuoted(field, record.line);
          quotedField = true;
        } else if (c == ',') {
          record.fields.push_back(finish(field, quotedField));
        } else if (c == '\n') {
          ++line_;
          endOfRecord = true;
        } else if (c == '\r' && position_ < text_.size() && text_[position_] == '\n') {
          // the LF ends the record
        } else if (quotedField && !blank(c)) {
          throw ConditionsError(name_ + ": 行 " + std::to_string(line_) +
                                ": 引用符の後に文字があります");
        } else {
          field.push_back(c);
        }
      }
      record.fields.push_back(finish(field, quotedField));
      if (record.fields.size() == 1 && record.fields.front().empty()) continue;  // empty line
      return record;
    }
    return std::nullopt;
  }

 private:
  /// Reads a quoted field's content after its opening quote, up to the closing one.
  void readQuoted(std::string& field, int startLine) {
    while (position_ < text_.size()) {
      const char c = text_[position_++];
      if (c == '"') {
        if (position_ < text_.size() && text_[position_] == '"') {
          field.push_back('"');
          ++position_;
          continue;
        }
        return;
      }
      if (c == '\0') throw ConditionsError(name_ + ": バイナリファイルです");
      if (c == '\n') ++line_;
      field.push_back(c);
    }
    throw ConditionsError(name_ + ": 行 " + std::to_string(startLine) + ": 引用符が閉じていません");
  }

  static std::string finish(std::string& field, bool& quotedField) {
    std::string done = quotedField ? field : std::string(trimmed(field));
    field.clear();
    quotedField = false;
    return done;
  }

  std::string_view text_;
  const std::string& name_;
  std::size_t position_ = 0;
  int line_ = 1;
};

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

/// The required columns, in the order of the Datasheet's fields.
constexpr std::array<const char*, 7> requiredColumns = {"Isc",      "Voc",      "Imp", "Vmp",
                                                        "alpha_sc", "beta_voc", "Ns"};
constexpr std::size_t absent = std::size_t(-1);

}  // namespace

std::vector<LibraryModule> parseDatasheetLibrary(std::string_view text, const std::string& name) {
  RecordReader reader(text, name);
  const std::optional<Record> header = reader.next();
  if (!header) throw ConditionsError(name + ": 見出しの行がありません");

  std::array<std::size_t, requiredColumns.size()> columns;
  columns.fill(absent);
  std::size_t nameColumn = absent;
  for (std::size_t k = 0; k < header->fields.size(); ++k) {
    const std::string_view title = trimmed(header->fields[k]);
    std::size_t* slot = sameName(title, "Name") ? &nameColumn : nullptr;
    for (std::size_t c = 0; c < requiredColumns.size() && !slot; ++c) {
      if (sameName(title, requiredColumns[c])) slot = &columns[c];
    }
    if (!slot) continue;
    if (*slot != absent) {
      throw ConditionsError(name + ": 列 " + std::string(title) + " が二つあります");
    }
    *slot = k;
  }
  for (std::size_t c = 0; c < requiredColumns.size(); ++c) {
    if (columns[c] == absent) {
      throw ConditionsError(name + ": 列 " + requiredColumns[c] + " がありません");
    }
  }

  std::vector<LibraryModule> modules;
  while (std::optional<Record> row = reader.next()) {
    const std::string where = name + ": 行 " + std::to_string(row->line) + ": ";
    LibraryModule module;
    module.line = row->line;
    if (nameColumn != absent && nameColumn < row->fields.size()) {
      module.name = row->fields[nameColumn];
    }
    double values[requiredColumns.size()];
    for (std::size_t c = 0; c < requiredColumns.size(); ++c) {
      if (columns[c] >= row->fields.size()) {
        throw ConditionsError(where + "列 " + requiredColumns[c] + " の値がありません");
      }
      try {
        values[c] = calc::parseNumber(row->fields[columns[c]]);
      } catch (const std::exception& error) {
        throw ConditionsError(where + requiredColumns[c] + ": " + error.what());
      }
    }
    module.datasheet = {values[0], values[1], values[2], values[3],
                        values[4], values[5], values[6]};
    modules.push_back(std::move(module));
  }
  return modules;
}

}  // namespace conditions
