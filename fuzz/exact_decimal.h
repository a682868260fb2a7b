#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

/// @brief A slow, independent oracle for the number texts: the exact decimal expansion of a
/// double by big-integer arithmetic, and the two texts rounded from it digit by digit.
namespace oracle {

/// |value| = 0.digits × 10^exponent exactly; digits has no leading zero. value ≠ 0, finite.
struct Expansion {
  std::string digits;
  int exponent = 0;
};

inline Expansion expand(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = int((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  int power = biased == 0 ? -1074 : biased - 1075;
  if (biased != 0) mantissa |= uint64_t(1) << 52;
  // Base 10^9 limbs, least significant first.
  std::vector<uint64_t> limbs = {mantissa % 1000000000, mantissa / 1000000000 % 1000000000,
                                 mantissa / 1000000000000000000};
  const auto multiply = [&](uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : limbs) {
      const uint64_t product = limb * factor + carry;
      limb = product % 1000000000;
      carry = product / 1000000000;
    }
    while (carry) {
      limbs.push_back(carry % 1000000000);
      carry /= 1000000000;
    }
  };
  int fractionDigits = 0;
  for (; power > 0; --power) multiply(2);
  // m × 2^−k = m × 5^k / 10^k
  for (; power < 0; ++power, ++fractionDigits) multiply(5);
  std::string text;
  for (size_t i = limbs.size(); i-- > 0;) {
    std::string limb = std::to_string(limbs[i]);
    if (i + 1 != limbs.size()) limb.insert(0, 9 - limb.size(), '0');
    text += limb;
  }
  const size_t first = text.find_first_not_of('0');
  text.erase(0, first);
  return {text, int(text.size()) - fractionDigits};
}

/// Adds one in the last place of a digit string; true when it carried out of the front.
inline bool increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i]++ != '9') return false;
    digits[i] = '0';
  }
  return true;
}

inline std::string general(double value, const std::string& separator = ".") {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  Expansion x = expand(value);
  std::string d = x.digits.substr(0, 15);
  if (x.digits.size() > 15 && x.digits[15] >= '5' && increment(d)) {
    d.insert(d.begin(), '1');
    d.pop_back();
    ++x.exponent;
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  const int e = x.exponent, m = int(d.size());
  // Built by appending only: g++ 12 warns falsely (-Wrestrict) about "x" + std::string.
  std::string out = value < 0 ? "-" : "";
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += '0';
      out += separator;
      out.append(size_t(-e), '0');
      out += d;
    } else if (m <= e) {
      out += d;
      out.append(size_t(e - m), '0');
    } else {
      out += d.substr(0, size_t(e));
      out += separator;
      out += d.substr(size_t(e));
    }
    return out;
  }
  out += d[0];
  if (m > 1) {
    out += separator;
    out += d.substr(1);
  }
  out += 'E';
  out += std::to_string(e - 1);
  return out;
}

inline std::string pattern(double value, const std::string& separator = ".") {
  if (!std::isfinite(value) || std::fabs(value) >= 1e18) return general(value, separator);
  if (value == 0) return "0";
  const Expansion x = expand(value);
  // Digits of |value| with the point after `point` of them, padded so that both exist.
  std::string all = x.digits;
  int point = x.exponent;
  if (point <= 0) {
    all.insert(0, size_t(1 - point), '0');
    point = 1;
  }
  all.append(4, '0');
  std::string kept = all.substr(0, size_t(point) + 3);  // integer part and three decimals
  if (all[size_t(point) + 3] >= '5' && increment(kept)) kept.insert(kept.begin(), '1');
  std::string integer = kept.substr(0, kept.size() - 3), fraction = kept.substr(kept.size() - 3);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  const bool zero = integer == "0" && fraction.empty();
  std::string out = value < 0 && !zero ? "-" : "";
  out += integer;
  if (!fraction.empty()) {
    out += separator;
    out += fraction;
  }
  return out;
}

}  // namespace oracle
