#include "analysis/display_units.h"

#include <cmath>

#include "analysis/value_text.h"

namespace analysis {

std::string DisplayUnits::currentLabel(const std::string& name) const {
  return name + " [" + currentUnit + "]";
}

std::string DisplayUnits::powerLabel(const std::string& name) const {
  return name + " [" + powerUnit + "]";
}

namespace {

bool isCurrent(const model::FigureEntry& figure) {
  return figure.value == &model::CellFigures::Isc || figure.value == &model::CellFigures::Imax;
}

bool isPower(const model::FigureEntry& figure) { return figure.value == &model::CellFigures::Pmax; }

}  // namespace

double DisplayUnits::figureFactor(const model::FigureEntry& figure) const {
  if (isCurrent(figure)) return sign * scale;
  return isPower(figure) ? scale : figure.toShownUnit;
}

const char* DisplayUnits::figureUnit(const model::FigureEntry& figure) const {
  if (isCurrent(figure)) return currentUnit;
  return isPower(figure) ? powerUnit : figure.unit;
}

std::string DisplayUnits::figureLabel(const model::FigureEntry& figure) const {
  model::FigureEntry shown = figure;
  shown.unit = figureUnit(figure);
  return model::rowLabel(shown);
}

std::optional<std::string> DisplayUnits::figureText(const model::FigureEntry& figure,
                                                    std::string_view text,
                                                    std::string_view separator) const {
  // The box's factor and ours differ by a power of ten (1000 for mA shown as A) and a sign.
  const double ratio = figureFactor(figure) / figure.toShownUnit;
  const int places = int(std::lround(std::log10(std::fabs(ratio))));
  return shiftedDecimalText(text, places, ratio < 0, separator);
}

DisplayUnits displayUnits(UnitChoice choice, double largestCurrent, bool generator) {
  const bool base = choice == UnitChoice::base ||
                    (choice == UnitChoice::automatic && std::fabs(largestCurrent) > 1);
  DisplayUnits units;
  if (base) units = {1, 1, "A", "W"};
  units.sign = generator ? -1 : 1;
  return units;
}

}  // namespace analysis
