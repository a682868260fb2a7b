#pragma once

#include <string>

#include "model/curve_samples.h"
#include "model/single_diode.h"

namespace app {

/// The exact curve of the input boxes' cell and, when there is one, of the fitted cell, as CSV:
/// a header line, then `count` (≥ 2) voltages evenly spaced over `span`, each with both
/// currents in mA as shortest round-trip texts (a point as decimal separator); a current that
/// is beyond a double, or a cell that is absent, leaves its field empty. Lines end in CR LF.
///   V [V],I exact [mA],I fit [mA]
///   0,-4.999000199664558,-4.99900019966456
std::string curvesCsv(const model::SingleDiode* exact, const model::SingleDiode* fitted,
                      model::VoltageSpan span, int count);

}  // namespace app
