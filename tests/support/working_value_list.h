#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "calc/working_values.h"

namespace testing_support {

/// The 37 working values by name, to compare bit for bit (a NaN or the sign of a zero counts).
inline std::vector<std::pair<const char*, double>> workingValueList(const calc::WorkingValues& w) {
  return {{"S", w.S},
          {"Jph", w.Jph},
          {"Rs", w.Rs},
          {"Rsh", w.Rsh},
          {"Jo", w.Jo},
          {"n", w.n},
          {"T", w.T},
          {"Voc", w.Voc},
          {"Isc", w.Isc},
          {"Pmax", w.Pmax},
          {"P", w.P},
          {"Vmax", w.Vmax},
          {"Vp", w.Vp},
          {"Imax", w.Imax},
          {"Ip", w.Ip},
          {"FF", w.FF},
          {"Eta", w.Eta},
          {"Rsc", w.Rsc},
          {"Roc", w.Roc},
          {"V", w.V},
          {"I", w.I},
          {"Vd", w.Vd},
          {"Id", w.Id},
          {"Io", w.Io},
          {"Pin", w.Pin},
          {"GraphWidth", w.GraphWidth},
          {"GraphHeight", w.GraphHeight},
          {"GridX", w.GridX},
          {"GridY", w.GridY},
          {"GridStepX", w.GridStepX},
          {"GridStepY", w.GridStepY},
          {"OriginX", w.OriginX},
          {"OriginY", w.OriginY},
          {"ScaleX", w.ScaleX},
          {"ScaleY", w.ScaleY},
          {"PlotX", w.PlotX},
          {"PlotY", w.PlotY}};
}

/// Whether every working value of `a` has the bits of the same value of `b`.
inline bool sameWorkingValues(const calc::WorkingValues& a, const calc::WorkingValues& b) {
  const auto x = workingValueList(a), y = workingValueList(b);
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::bit_cast<uint64_t>(x[i].second) != std::bit_cast<uint64_t>(y[i].second)) return false;
  }
  return true;
}

}  // namespace testing_support
