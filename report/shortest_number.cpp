#include "shortest_number.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace report {
namespace {

/// "00" … "99": two digits written at once.
constexpr auto digitPairs = [] {
  std::array<char, 200> pairs{};
  for (int k = 0; k < 100; ++k) {
    pairs[std::size_t(2 * k)] = char('0' + k / 10);
    pairs[std::size_t(2 * k + 1)] = char('0' + k % 10);
  }
  return pairs;
}();

/// The `count` decimal digits of `number` (which has that many), most significant first, at
/// `out`; returns their end.
char* writeDigits(char* out, std::uint64_t number, int count) {
  char* at = out + count;
  for (; number >= 100; number /= 100) {
    at -= 2;
    std::memcpy(at, &digitPairs[std::size_t(2 * (number % 100))], 2);
  }
  if (number >= 10) {
    at -= 2;
    std::memcpy(at, &digitPairs[std::size_t(2 * number)], 2);
  } else {
    *--at = char('0' + number);
  }
  return out + count;
}

/// How many decimal digits `number` (> 0) has: from its bit length, then one compare.
int digitCount(std::uint64_t number) {
  static constexpr std::array<std::uint64_t, 20> powers = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
    return p;
  }();
  const int guess = (std::bit_width(number) * 1233) >> 12;  // log10(2) ≈ 1233 / 4096
  return guess + (number >= powers[std::size_t(guess)]);
}

}  // namespace

char* writeShortest(char* first, double value) {
  // Whole numbers from 2^53 on print in fixed form with their exact digits, not the shortest
  // digits' zeros (12300000000000001048576, not 123 and 20 zeros): left to to_chars, as 0 is.
  if (value == 0 || std::fabs(value) >= 0x1p53) return std::to_chars(first, first + 24, value).ptr;
  // The shortest digits that read back to `value`, the nearest of them (fmt's Dragonbox, which
  // chooses as to_chars's Ryu does), as significand · 10^exponent.
  const auto decimal = fmt::detail::dragonbox::to_decimal(value);
  std::uint64_t significand = decimal.significand;
  int exponent = decimal.exponent;
  while (significand % 10 == 0) {
    significand /= 10;
    ++exponent;
  }
  const int count = digitCount(significand);
  const int scientificExponent = exponent + count - 1;
  const int scientificLength =
      count + (count > 1) + 2 + (std::abs(scientificExponent) >= 100 ? 3 : 2);
  const int fixedLength = exponent >= 0          ? count + exponent
                          : count + exponent > 0 ? count + 1
                                                 : 2 - exponent;
  char* out = first;
  if (value < 0) *out++ = '-';
  if (fixedLength <= scientificLength) {
    if (exponent >= 0) {
      out = writeDigits(out, significand, count);
      std::memset(out, '0', std::size_t(exponent));
      return out + exponent;
    }
    if (count + exponent > 0) {  // the point among the digits: "46965.94540007605"
      const int whole = count + exponent;
      writeDigits(out + 1, significand, count);
      std::memmove(out, out + 1, std::size_t(whole));
      out[whole] = '.';
      return out + count + 1;
    }
    *out++ = '0';  // "0.0100024": zeros after the point, then the digits
    *out++ = '.';
    std::memset(out, '0', std::size_t(-exponent - count));
    return writeDigits(out + (-exponent - count), significand, count);
  }
  writeDigits(out + 1, significand, count);  // "9.310690816929117e-14"
  out[0] = out[1];
  if (count > 1) {
    out[1] = '.';
    out += count + 1;
  } else {
    out += 1;
  }
  *out++ = 'e';
  *out++ = scientificExponent < 0 ? '-' : '+';
  const int magnitude = std::abs(scientificExponent);  // two digits at least: "e-05"
  if (magnitude >= 100) *out++ = char('0' + magnitude / 100);
  std::memcpy(out, &digitPairs[std::size_t(2 * (magnitude % 100))], 2);
  return out + 2;
}

}  // namespace report
