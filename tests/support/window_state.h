#pragma once

#include "calc/working_values.h"

namespace testing_support {

/// The working values of a new window after its 313 × 313 chart was drawn once.
inline calc::WorkingValues freshWindowState() {
  calc::WorkingValues w;
  w.GraphWidth = 313;
  w.GraphHeight = 313;
  w.GridStepX = w.GridStepY = 0.05 * 313;
  w.GridX = w.GridY = 313;
  w.OriginX = w.OriginY = 0.2 * 313;
  return w;
}

}  // namespace testing_support
