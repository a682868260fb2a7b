#include "json_output.h"

#include "report/json_text.h"

namespace cli {

using report::jsonString;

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
