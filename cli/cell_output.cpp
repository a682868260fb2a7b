#include "cell_output.h"

#include "calc/number_text.h"
#include "json_text.h"

namespace cli {
namespace {

struct FigureRow {
  const char* name;
  std::optional<double> model::CellFigures::*figure;
  double scale;  ///< to the result box's unit
  const char* unit;
};

const FigureRow figureRows[] = {
    {"Voc", &model::CellFigures::Voc, 1, " V"},
    {"Isc", &model::CellFigures::Isc, 1000, " mA"},
    {"Pmax", &model::CellFigures::Pmax, 1000, " mW"},
    {"Vmax", &model::CellFigures::Vmax, 1, " V"},
    {"Imax", &model::CellFigures::Imax, 1000, " mA"},
    {"FF", &model::CellFigures::FF, 1, ""},
    {"Eta", &model::CellFigures::Eta, 100, " %"},
    {"Roc", &model::CellFigures::Roc, 1, " Ω"},
    {"Rsc", &model::CellFigures::Rsc, 1, " Ω"},
};

}  // namespace

model::CellParameters parseCellTexts(const InputGroup& texts) {
  model::CellParameters cell;
  double* const members[] = {&cell.S, &cell.Jph, &cell.Rs, &cell.Rsh, &cell.Jo, &cell.n, &cell.T};
  for (std::size_t k = 0; k < texts.size(); ++k) *members[k] = calc::parseNumber(texts[k]);
  return cell;
}

std::string parameterTexts(const model::CellParameters& cell) {
  std::string out;
  for (double value : {cell.S, cell.Jph, cell.Rs, cell.Rsh, cell.Jo, cell.n, cell.T}) {
    if (!out.empty()) out += ' ';
    out += calc::formatShortest(value);
  }
  return out;
}

std::string figuresJson(const model::CellFigures& figures) {
  std::string out = "{";
  for (const FigureRow& row : figureRows) {
    if (out.size() > 1) out += ", ";
    out.append("\"").append(row.name).append("\": ").append(jsonNumber(figures.*row.figure));
  }
  return out + "}";
}

std::string figuresText(const model::CellFigures& figures, const std::string& indent) {
  std::string out;
  for (const FigureRow& row : figureRows) {
    std::string name = row.name;
    name.resize(5, ' ');
    const std::optional<double>& value = figures.*row.figure;
    out += indent + name + "= " +
           (value ? calc::formatGeneral(*value * row.scale) + row.unit : std::string("なし")) +
           "\n";
  }
  return out;
}

}  // namespace cli
