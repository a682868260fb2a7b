#pragma once

/// @brief A double's shortest round-trip text, written quickly.
namespace report {

/// Writes the same text std::to_chars(first, last, value) writes for a finite `value` (its
/// shortest round-trip digits, in fixed or scientific form, whichever is shorter, fixed on a
/// tie) at `first`, which has room for at least 24 bytes, and returns its end.
///   0.5 -> "0.5"   300 -> "300"   1e-13 -> "1e-13"   0.0001 -> "1e-04"   -0.0 -> "-0"
char* writeShortest(char* first, double value);

}  // namespace report
