#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "recording_sink.h"

namespace cli {

/// `text` (UTF-8) as a JSON string literal, quotes included.
///   jsonString("a\"b") -> "\"a\\\"b\""    jsonString("\n") -> "\"\\n\""
std::string jsonString(std::string_view text);

/// One element of the "runs" array: {"listing": [...], "pixels": [[x, y], ...],
/// "boxes": {"Edit8": "...", ...}, "error": "..." or null}.
std::string jsonRun(const RecordingSink& run, const std::optional<std::string>& error);

}  // namespace cli
