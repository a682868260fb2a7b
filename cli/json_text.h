#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

/// @brief The pieces of the commands' JSON and number output.
namespace cli {

/// `text` (UTF-8) as a JSON string literal, quotes included.
///   jsonString("a\"b") -> "\"a\\\"b\""    jsonString("\n") -> "\"\\n\""
std::string jsonString(std::string_view text);

/// The texts as a JSON array of strings: ["a", "b"].
std::string jsonStringArray(std::span<const std::string> texts);

/// calc::formatShortest, or "null" for an absent or non-finite value.
std::string jsonNumber(std::optional<double> value);

}  // namespace cli
