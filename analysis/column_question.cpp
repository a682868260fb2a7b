#include "analysis/column_question.h"

#include "fit/fit_error.h"
#include "fit/text_encoding.h"

namespace analysis {

bool needsColumnChoice(std::string_view text, const std::string& name, fit::ReadOptions options) {
  options.columns.reset();
  try {
    fit::parseCurve(text, name, options);
    return false;
  } catch (const fit::FitError&) {
  }
  options.columns = fit::ColumnChoice{{1, {}}, {2, {}}};
  try {
    fit::parseCurve(text, name, options);
    return true;
  } catch (const fit::FitError&) {
    return false;  // not a curve in any columns: the reader's own message says why
  }
}

std::string firstLines(std::string_view text, int count, std::size_t width) {
  std::string converted;
  std::string_view rest = fit::utf8Text(text, converted);
  std::string lines;
  for (int k = 0; k < count && !rest.empty(); ++k) {
    const std::size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (line.size() > width) {
      std::size_t cut = width;
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
      line = line.substr(0, cut);
    }
    if (k > 0) lines += '\n';
    lines += line;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + (rest.compare(end, 2, "\r\n") == 0 ? 2 : 1));
  }
  return lines;
}

}  // namespace analysis
