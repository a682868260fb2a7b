#include "field_text.h"

#include "conditions_error.h"

namespace conditions {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trimmedField(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

CsvRecords::CsvRecords(std::string_view text, const std::string& name) : text_(text), name_(name) {
  if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
}

std::optional<CsvRecord> CsvRecords::next() {
  auto finish = [](std::string& field, bool& quotedField) {
    std::string done = quotedField ? field : std::string(trimmedField(field));
    field.clear();
    quotedField = false;
    return done;
  };
  while (position_ < text_.size()) {
    CsvRecord record;
    record.line = line_;
    std::string field;
    bool quotedField = false, endOfRecord = false;
    while (!endOfRecord && position_ < text_.size()) {
      const char c = text_[position_++];
      if (c == '\0') throw ConditionsError(name_ + ": バイナリファイルです");
      if (c == '"' && trimmedField(field).empty() && !quotedField) {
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

void CsvRecords::readQuoted(std::string& field, int startLine) {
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

std::vector<std::size_t> findColumns(const CsvRecord& header, std::span<const char* const> names,
                                     const std::string& name) {
  std::vector<std::size_t> columns(names.size(), absentColumn);
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    const std::string_view title = trimmedField(header.fields[k]);
    for (std::size_t c = 0; c < names.size(); ++c) {
      if (!sameName(title, names[c])) continue;
      if (columns[c] != absentColumn) {
        throw ConditionsError(name + ": 列 " + std::string(title) + " が二つあります");
      }
      columns[c] = k;
    }
  }
  return columns;
}

}  // namespace conditions
