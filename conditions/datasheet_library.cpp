#include "datasheet_library.h"

#include <array>
#include <optional>

#include "calc/number_text.h"
#include "conditions_error.h"
#include "field_text.h"

namespace conditions {
namespace {

/// The required columns, in the order of the Datasheet's fields.
constexpr std::array<const char*, 7> requiredColumns = {"Isc",      "Voc",      "Imp", "Vmp",
                                                        "alpha_sc", "beta_voc", "Ns"};
constexpr const char* nameTitle[] = {"Name"};

}  // namespace

std::vector<LibraryModule> parseDatasheetLibrary(std::string_view text, const std::string& name) {
  CsvRecords reader(text, name);
  const std::optional<CsvRecord> header = reader.next();
  if (!header) throw ConditionsError(name + ": 見出しの行がありません");

  const std::vector<std::size_t> columns = findColumns(*header, requiredColumns, name);
  const std::size_t nameColumn = findColumns(*header, nameTitle, name).front();
  for (std::size_t c = 0; c < requiredColumns.size(); ++c) {
    if (columns[c] == absentColumn) {
      throw ConditionsError(name + ": 列 " + requiredColumns[c] + " がありません");
    }
  }

  std::vector<LibraryModule> modules;
  while (std::optional<CsvRecord> row = reader.next()) {
    const std::string where = name + ": 行 " + std::to_string(row->line) + ": ";
    LibraryModule module;
    module.line = row->line;
    if (nameColumn != absentColumn && nameColumn < row->fields.size()) {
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
