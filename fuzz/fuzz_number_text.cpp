// The two number-to-text conversions over arbitrary doubles, against the slow oracle that
// rounds the exact decimal expansion digit by digit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc/number_text.h"
#include "exact_decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < sizeof(double)) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  const std::string separator = size > sizeof value && (data[8] & 1) ? "," : ".";
  const std::string general = calc::formatGeneral(value, separator);
  const std::string pattern = calc::formatPattern(value, separator);
  const std::string expectedGeneral = oracle::general(value, separator);
  const std::string expectedPattern = oracle::pattern(value, separator);
  if (general != expectedGeneral || pattern != expectedPattern) {
    std::fprintf(stderr, "%a: general '%s' (oracle '%s'), pattern '%s' (oracle '%s')\n", value,
                 general.c_str(), expectedGeneral.c_str(), pattern.c_str(),
                 expectedPattern.c_str());
    std::abort();
  }
  return 0;
}
