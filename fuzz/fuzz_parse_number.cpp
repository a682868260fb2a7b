// The input-text conversion on arbitrary texts: it never crashes or hangs, raises only its two
// errors, accepts only finite values, ignores surrounding blanks, and reads back the listing's
// 15-digit text of any double as the same 15-digit value (or, beyond the double range once
// rounded, as an overflow).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/errors.h"
#include "calc/number_text.h"

namespace {

bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string separator = data[0] & 1 ? "," : ".";
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  bool accepted = false;
  double value = 0;
  try {
    value = calc::parseNumber(text, separator);
    accepted = true;
  } catch (const calc::ConversionError&) {
  } catch (const calc::OverflowError&) {
  }
  if (accepted) {
    check(std::isfinite(value));
    const double padded = calc::parseNumber("  " + text + " ", separator);
    check(sameBits(padded, value));
  }

  if (size >= 9) {
    double any;
    std::memcpy(&any, data + 1, sizeof any);
    if (std::isfinite(any)) {
      // Rounded to 15 digits, a magnitude above 1.79769313486231e308 lies beyond the largest
      // double and reads back as an overflow (found by this target).
      const std::string general = calc::formatGeneral(any, separator);
      try {
        check(calc::formatGeneral(calc::parseNumber(general, separator), separator) == general);
      } catch (const calc::OverflowError&) {
        check(std::fabs(any) > 1.79769313486231e308);
      }
    }
  }
  return 0;
}
