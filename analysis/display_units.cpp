#include "analysis/display_units.h"

#include <cmath>

namespace analysis {

std::string DisplayUnits::currentLabel(const std::string& name) const {
  return name + " [" + currentUnit + "]";
}

std::string DisplayUnits::powerLabel(const std::string& name) const {
  return name + " [" + powerUnit + "]";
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
