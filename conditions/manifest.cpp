#include "manifest.h"

#include <cmath>
#include <filesystem>

#include "calc/number_text.h"
#include "conditions_error.h"
#include "field_text.h"
#include "kelvin.h"

namespace conditions {
namespace {

constexpr const char* columnTitles[] = {"file", "G", "T"};
enum Column { fileColumn, irradianceColumn, temperatureColumn };

}  // namespace

std::vector<ManifestEntry> parseManifest(std::string_view text, const std::string& name) {
  CsvRecords reader(text, name);
  const std::optional<CsvRecord> header = reader.next();
  if (!header) throw ConditionsError(name + ": 見出しの行がありません");
  const std::vector<std::size_t> columns = findColumns(*header, columnTitles, name);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c] == absentColumn) {
      throw ConditionsError(name + ": 列 " + columnTitles[c] + " がありません");
    }
  }
  const std::filesystem::path folder = std::filesystem::path(name).parent_path();

  std::vector<ManifestEntry> entries;
  while (std::optional<CsvRecord> row = reader.next()) {
    const std::string where = name + ": 行 " + std::to_string(row->line) + ": ";
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c] >= row->fields.size()) {
        throw ConditionsError(where + "列 " + columnTitles[c] + " の値がありません");
      }
    }
    const std::string& file = row->fields[columns[fileColumn]];
    if (file.empty()) throw ConditionsError(where + "ファイル名が空です");
    double values[2];
    for (int c : {irradianceColumn, temperatureColumn}) {
      try {
        values[c - 1] = calc::parseNumber(row->fields[columns[c]]);
      } catch (const std::exception& error) {
        throw ConditionsError(where + columnTitles[c] + ": " + error.what());
      }
    }
    const double G = values[0], T = kelvinOf(values[1]);
    if (!std::isfinite(G) || !(G > 0)) {
      throw ConditionsError(where + "G は正でなければなりません (" + calc::formatShortest(G) + ")");
    }
    if (!std::isfinite(T) || !(T > 0)) {
      throw ConditionsError(where + "T は 0 K より上でなければなりません (" +
                            calc::formatShortest(values[1]) + " C)");
    }
    const std::filesystem::path path(file);
    entries.push_back({path.is_absolute() ? file : (folder / path).string(), {G, T}, row->line});
  }
  return entries;
}

}  // namespace conditions
