#include "column_choice.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

namespace fit {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

/// The name without its unit: "V [V]" -> "V", "I/mA" -> "I", "Voltage(V)" -> "Voltage".
std::string_view firstWord(std::string_view name) {
  return trimmed(name.substr(0, name.find_first_of(" \t[(/")));
}

std::optional<Column> columnOf(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return std::nullopt;
  if (std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    int number = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
    if (read.ec != std::errc() || number < 1) return std::nullopt;
    return Column{number, {}};
  }
  return Column{0, std::string(text)};
}

/// The one index among `names` whose first word is one of `words`.
std::optional<std::size_t> onlyColumnNamed(const std::vector<std::string_view>& names,
                                           std::span<const std::string_view> words) {
  std::optional<std::size_t> found;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string_view word = firstWord(names[k]);
    if (std::ranges::any_of(words, [&](std::string_view w) { return sameName(word, w); })) {
      if (found) return std::nullopt;
      found = k;
    }
  }
  return found;
}

}  // namespace

std::optional<ColumnChoice> parseColumnChoice(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<Column> voltage = columnOf(text.substr(0, comma));
  const std::optional<Column> current = columnOf(text.substr(comma + 1));
  if (!voltage || !current) return std::nullopt;
  return ColumnChoice{*voltage, *current};
}

std::vector<std::string_view> headerNames(std::string_view header) {
  header = trimmed(header);
  if (header.starts_with('#')) header = trimmed(header.substr(1));
  std::vector<std::string_view> names;
  const char separator = header.find(';') != std::string_view::npos   ? ';'
                         : header.find(',') != std::string_view::npos ? ','
                                                                      : ' ';
  for (std::size_t start = 0; start <= header.size();) {
    std::size_t end =
        separator == ' ' ? header.find_first_of(" \t", start) : header.find(separator, start);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view name = trimmed(header.substr(start, end - start));
    const bool unitAlone = separator == ' ' && (name.starts_with('[') || name.starts_with('('));
    if (!name.empty() && !unitAlone) names.push_back(name);
    if (name.empty() && separator != ' ') names.push_back(name);  // keeps the columns' places
    start = end + 1;
  }
  return names;
}

std::optional<std::size_t> headerColumn(const std::vector<std::string_view>& names,
                                        std::string_view column, bool& ambiguous) {
  ambiguous = false;
  std::optional<std::size_t> found;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (sameName(names[k], column) || sameName(firstWord(names[k]), column)) {
      if (found) {
        ambiguous = true;
        return std::nullopt;
      }
      found = k;
    }
  }
  return found;
}

std::optional<ColumnChoice> columnsNamedBy(const std::vector<std::string_view>& names) {
  static constexpr std::array<std::string_view, 4> voltageWords = {"V", "U", "Voltage", "電圧"};
  static constexpr std::array<std::string_view, 3> currentWords = {"I", "Current", "電流"};
  const std::optional<std::size_t> voltage = onlyColumnNamed(names, voltageWords);
  const std::optional<std::size_t> current = onlyColumnNamed(names, currentWords);
  if (!voltage || !current) return std::nullopt;
  return ColumnChoice{{int(*voltage) + 1, {}}, {int(*current) + 1, {}}};
}

}  // namespace fit
