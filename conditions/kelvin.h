#pragma once

#include "model/quad.h"

namespace conditions {

/// A temperature in °C in kelvin, 273.15 K added in binary128 and rounded once, so that
/// kelvinOf(25) is exactly the double 298.15 (25 + 273.15 in doubles is not).
inline double kelvinOf(double celsius) {
  return static_cast<double>(model::Quad(celsius) + model::Quad(27315) / 100);
}

}  // namespace conditions
