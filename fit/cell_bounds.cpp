#include "cell_bounds.h"

#include <cmath>

namespace fit {

const Bounds& physicalBounds() {
  static const Bounds bounds{{0, 0, 1e-300, std::log(1e-300), 1e-3},
                             {HUGE_VAL, HUGE_VAL, HUGE_VAL, std::log(1e6), 1e5}};
  return bounds;
}

}  // namespace fit
