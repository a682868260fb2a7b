#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace report {
namespace {

/// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0 when it
/// does not start with one: a stray continuation byte, an overlong form, a surrogate, a code
/// point beyond U+10FFFF, or a sequence cut short.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // up to U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

/// Whether `c` stands for itself in a JSON string: printable ASCII other than a quote or a
/// backslash.
bool plainJsonByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A run of bytes that stand for themselves (a name, a file's path) goes in at once.
    std::size_t plainEnd = k;
    while (plainEnd < text.size() && plainJsonByte(text[plainEnd])) ++plainEnd;
    if (plainEnd > k) {
      out.append(text.data() + k, plainEnd - k);
      k = plainEnd;
      if (k == text.size()) break;
    }
    const char c = text[k];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // JSON is UTF-8: a byte that is not part of a well-formed sequence becomes U+FFFD.
      const std::size_t length = utf8SequenceLength(text.substr(k));
      if (length == 0) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(text.substr(k, length));
        k += length - 1;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        out += escaped;
      }
    }
  }
  out += '"';
}

std::string jsonStringArray(std::span<const std::string> texts) {
  std::string out;
  appendJsonStringArray(out, texts);
  return out;
}

void appendJsonStringArray(std::string& out, std::span<const std::string> texts) {
  out += '[';
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k) out += ", ";
    appendJsonString(out, texts[k]);
  }
  out += ']';
}

std::string jsonNumber(std::optional<double> value) {
  std::string out;
  appendJsonNumber(out, value);
  return out;
}

void appendJsonNumber(std::string& out, std::optional<double> value) {
  if (!value || !std::isfinite(*value)) {
    out += "null";
    return;
  }
  // calc::formatShortest's text with its "." separator, which is to_chars's own, written
  // straight into the string's end; the longest ("-2.2250738585072014e-308") is 24 bytes.
  const std::size_t used = out.size();
  out.resize(used + 24);
  const auto written = std::to_chars(out.data() + used, out.data() + out.size(), *value);
  out.resize(std::size_t(written.ptr - out.data()));
}

void appendJsonKey(std::string& out, std::string_view name, bool first) {
  if (!first) out += ", ";
  appendJsonString(out, name);
  out += ": ";
}

void appendJsonInteger(std::string& out, long long value) {
  const std::size_t used = out.size();
  out.resize(used + 20);  // the longest: "-9223372036854775808"
  const auto written = std::to_chars(out.data() + used, out.data() + out.size(), value);
  out.resize(std::size_t(written.ptr - out.data()));
}

std::string jsonNumberArray(std::span<const double> values) {
  std::string out;
  appendJsonNumberArray(out, values);
  return out;
}

void appendJsonNumberArray(std::string& out, std::span<const double> values) {
  out += '[';
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k) out += ", ";
    appendJsonNumber(out, values[k]);
  }
  out += ']';
}

}  // namespace report
