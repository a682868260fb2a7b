#include "cell_output.h"

#include "calc/number_text.h"
#include "json_text.h"
#include "model/quantity_table.h"

namespace report {

std::string parameterTexts(const model::CellParameters& cell) {
  std::string out;
  for (const model::ParameterEntry& parameter : model::parameterTable) {
    if (!out.empty()) out += ' ';
    out += calc::formatShortest(cell.*parameter.value);
  }
  return out;
}

std::string figuresJson(const model::CellFigures& figures) {
  std::string out;
  appendFiguresJson(out, figures);
  return out;
}

void appendFiguresJson(std::string& out, const model::CellFigures& figures) {
  out += '{';
  for (const model::FigureEntry& figure : model::figureTable) {
    appendJsonKey(out, figure.name, &figure == model::figureTable.data());
    appendJsonNumber(out, figures.*figure.value);
  }
  out += '}';
}

std::string figuresText(const model::CellFigures& figures, const std::string& indent) {
  std::string out;
  for (const model::FigureEntry& figure : model::figureTable) {
    std::string name = figure.name;
    name.resize(5, ' ');
    const std::optional<double>& value = figures.*figure.value;
    out += indent + name + "= " +
           (value ? calc::formatGeneral(*value * figure.toShownUnit) +
                        model::unitAfterNumber(figure.unit)
                  : std::string("なし")) +
           "\n";
  }
  return out;
}

}  // namespace report
