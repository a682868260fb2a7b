#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "recording_sink.h"

namespace cli {

/// One element of the "runs" array: {"listing": [...], "pixels": [[x, y], ...],
/// "boxes": {"Edit8": "...", ...}, "error": "..." or null}.
std::string jsonRun(const RecordingSink& run, const std::optional<std::string>& error);

}  // namespace cli
