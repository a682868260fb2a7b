#include "analysis/scan_reach.h"

#include "analysis/value_text.h"
#include "calc/cell_model.h"

namespace analysis {

std::string scanGridNotice(const model::CellFigures& f) {
  namespace grid = calc::model;
  const auto onGrid = [](double V, double I) {
    return V >= grid::firstVoltage && V < grid::voltageEnd && I >= grid::firstCurrent &&
           I < grid::currentEnd;
  };
  std::string lost, why;
  const auto add = [](std::string& list, const std::string& item) {
    if (!list.empty()) list += ", ";
    list += item;
  };
  if (f.Isc && *f.Isc < grid::firstCurrent) {
    add(lost, "Isc, Rsc, FF, η");
    add(why, "Isc " + significantText(*f.Isc * 1000, 4) + " mA");
  }
  if (f.Voc && *f.Voc >= grid::voltageEnd) {
    add(lost, "Voc, Roc");
    add(why, "Voc " + significantText(*f.Voc, 4) + " V");
  }
  if (f.Vmax && f.Imax && !onGrid(*f.Vmax, *f.Imax)) {
    add(lost, "Pmax, Vmax, Imax");
    add(why, "最大電力点 " + significantText(*f.Vmax, 4) + " V, " +
                 significantText(*f.Imax * 1000, 4) + " mA");
  }
  if (lost.empty()) return {};
  return "START の走査は電圧 -0.2 … 0.8 V、電流 -5.1 … 10 mA の格子だけを調べるため、このセルの " +
         lost + " を示せません (" + why + ")";
}

}  // namespace analysis
