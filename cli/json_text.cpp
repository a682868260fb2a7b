#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "calc/number_text.h"

namespace cli {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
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
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string jsonStringArray(std::span<const std::string> texts) {
  std::string out = "[";
  for (const std::string& text : texts) {
    if (out.size() > 1) out += ", ";
    out += jsonString(text);
  }
  return out + "]";
}

std::string jsonNumber(std::optional<double> value) {
  return value && std::isfinite(*value) ? calc::formatShortest(*value) : "null";
}

}  // namespace cli
