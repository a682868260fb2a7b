#pragma once

#include <string>
#include <string_view>

#include "fit/measured_curve.h"

namespace analysis {

/// Whether the user must say which columns of a curve file's `text` hold the voltage and the
/// current: its points have more than two fields, and its header does not name the two without
/// doubt (see fit::columnsNamedBy). That is, read with `options` and the columns left to the
/// reader it fails, and read in its first two columns it does not.
///   "No.,V,I\n1,0.1,-4.9\n"  -> false (the header names them)
///   "a b c\n1 0.1 -4.9\n"    -> true
///   "0.1 -4.9\n"             -> false (two fields)    "0.1 abc\n" -> false (no curve at all)
bool needsColumnChoice(std::string_view text, const std::string& name, fit::ReadOptions options);

/// The first `count` lines of a curve file's `text` (UTF-8 or UTF-16, as the reader takes it)
/// as UTF-8, each cut to `width` bytes at a character's start, joined by "\n": what the window
/// shows of a file while it asks for its columns.
///   firstLines("No. V I\r\n1 0 -5\r\n2 0.1 -4.9\r\n", 2, 80) -> "No. V I\n1 0 -5"
std::string firstLines(std::string_view text, int count, std::size_t width);

}  // namespace analysis
