#pragma once

#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// @brief The pieces of the commands' JSON and number output.
namespace report {

/// `text` (UTF-8) as a JSON string literal, quotes included; a byte that is not part of
/// well-formed UTF-8 (a file name or an input text in another encoding) becomes U+FFFD, so that
/// the JSON stays valid UTF-8.
///   jsonString("a\"b") -> "\"a\\\"b\""    jsonString("\n") -> "\"\\n\""
///   jsonString("3\xff") -> "\"3\uFFFD\"" (as the three bytes EF BF BD)
std::string jsonString(std::string_view text);

/// The texts as a JSON array of strings: ["a", "b"].
std::string jsonStringArray(std::span<const std::string> texts);

/// calc::formatShortest, or "null" for an absent or non-finite value.
std::string jsonNumber(std::optional<double> value);

/// The numbers as a JSON array, each as jsonNumber writes it: [1, 0.5, null].
std::string jsonNumberArray(std::span<const double> values);

/// Rows of numbers (each a range of doubles: a std::array, a std::vector) as a JSON array of
/// arrays, or "null" for no rows: [[1, -0.25], [-0.25, 1]].
template <class Rows>
std::string jsonMatrix(const Rows& rows);

/// jsonString and jsonNumber appended to `out` in place, for the writers that build a long
/// answer (a fit's holds some sixty numbers) without a string of their own for each piece.
void appendJsonString(std::string& out, std::string_view text);
void appendJsonNumber(std::string& out, std::optional<double> value);
/// An object member's name and colon, `"name": `, after ", " unless it is the first member.
void appendJsonKey(std::string& out, std::string_view name, bool first);
/// jsonStringArray, jsonNumberArray and jsonMatrix appended to `out`.
void appendJsonStringArray(std::string& out, std::span<const std::string> texts);
void appendJsonNumberArray(std::string& out, std::span<const double> values);
template <class Rows>
void appendJsonMatrix(std::string& out, const Rows& rows) {
  if (std::empty(rows)) {
    out += "null";
    return;
  }
  out += '[';
  for (auto row = std::begin(rows); row != std::end(rows); ++row) {
    if (row != std::begin(rows)) out += ", ";
    appendJsonNumberArray(out, *row);
  }
  out += ']';
}
/// An integer as JSON: 100, -3.
void appendJsonInteger(std::string& out, long long value);

template <class Rows>
std::string jsonMatrix(const Rows& rows) {
  std::string out;
  appendJsonMatrix(out, rows);
  return out;
}

}  // namespace report
