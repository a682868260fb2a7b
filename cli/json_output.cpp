#include "json_output.h"

#include <cstdio>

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

std::string jsonRun(const RecordingSink& run, const std::optional<std::string>& error) {
  std::string out = "{\"listing\": [";
  for (size_t i = 0; i < run.listing().size(); ++i) {
    if (i > 0) out += ", ";
    out += jsonString(run.listing()[i]);
  }
  out += "], \"pixels\": [";
  for (size_t i = 0; i < run.pixels().size(); ++i) {
    if (i > 0) out += ", ";
    out += '[';
    out += std::to_string(run.pixels()[i].first);
    out += ", ";
    out += std::to_string(run.pixels()[i].second);
    out += ']';
  }
  out += "], \"boxes\": {";
  for (size_t i = 0; i < run.boxes().size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"Edit";
    out += std::to_string(i + 8);
    out += "\": ";
    out += jsonString(run.boxes()[i]);
  }
  out += "}, \"error\": ";
  out += error ? jsonString(*error) : "null";
  return out + "}";
}

}  // namespace cli
