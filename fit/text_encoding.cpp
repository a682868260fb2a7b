#include "text_encoding.h"

#include <cstdint>

namespace fit {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

void appendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

std::string utf8FromUtf16(std::string_view units, bool bigEndian) {
  std::string out;
  out.reserve(units.size() / 2);
  const auto unitAt = [&](std::size_t k) {
    const auto first = std::uint8_t(units[k]), second = std::uint8_t(units[k + 1]);
    return char32_t(bigEndian ? first << 8 | second : second << 8 | first);
  };
  std::size_t k = 0;
  for (; k + 1 < units.size(); k += 2) {
    const char32_t unit = unitAt(k);
    if (isHighSurrogate(unit) && k + 3 < units.size() && isLowSurrogate(unitAt(k + 2))) {
      appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (unitAt(k + 2) - 0xDC00), out);
      k += 2;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(replacementCharacter, out);
    } else {
      appendUtf8(unit, out);
    }
  }
  if (k < units.size()) appendUtf8(replacementCharacter, out);
  return out;
}

}  // namespace

std::string_view utf8Text(std::string_view bytes, std::string& converted) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
  const bool littleEndian = bytes.starts_with("\xFF\xFE");
  if (littleEndian || bytes.starts_with("\xFE\xFF")) {
    converted = utf8FromUtf16(bytes.substr(2), !littleEndian);
    return converted;
  }
  return bytes;
}

}  // namespace fit
