#include "report/shortest_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

std::string byToChars(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string byWriteShortest(double value) {
  char text[32];
  return std::string(text, report::writeShortest(text, value));
}

void expectAsToChars(double value) {
  ASSERT_EQ(byWriteShortest(value), byToChars(value)) << std::bit_cast<std::uint64_t>(value);
  ASSERT_EQ(byWriteShortest(-value), byToChars(-value)) << std::bit_cast<std::uint64_t>(value);
}

// Every kind of double the two forms and their choice meet: random bits (every exponent),
// numbers of few digits at every power of ten (where fixed and scientific lengths tie or
// cross), whole numbers about 2^53, powers of two, subnormals and the ends of the range.
TEST(ShortestNumber, WritesAsToCharsDoes) {
  std::mt19937_64 random(23);
  for (int k = 0; k < 2000000; ++k) {
    const double value = std::bit_cast<double>(random() >> 1);
    if (std::isfinite(value)) expectAsToChars(value);
  }
  for (int power = -325; power <= 308; ++power) {
    for (const double digits : {1.0, 1.5, 2.0, 9.5, 12.0, 123.0, 999.0, 123456789.0}) {
      const double value = digits * std::pow(10.0, power);
      if (std::isfinite(value)) {
        expectAsToChars(value);
        expectAsToChars(std::nextafter(value, 0.0));
        expectAsToChars(std::nextafter(value, INFINITY));
      }
    }
  }
  for (int k = -2000; k < 2000; ++k) expectAsToChars(0x1p53 + 2.0 * k);
  for (int exponent = -1074; exponent <= 1023; ++exponent) {
    expectAsToChars(std::ldexp(1.0, exponent));
  }
  for (const double value : {0.0, 5e-324, 2.2250738585072014e-308, 2.225073858507201e-308,
                             std::numeric_limits<double>::max(), 0.001, 0.0001, 1e-5, 1e16, 1e21,
                             1e22, 1e23, 123456.0, 1234567.0, 0.3, 300.0, 0.5}) {
    expectAsToChars(value);
  }
}

}  // namespace
