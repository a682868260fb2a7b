#include "cell.h"

#include <cmath>

#include "model_error.h"

namespace model {

std::string checkDomain(const CellParameters& cell) {
  struct Rule {
    const char* name;
    double value;
    bool zeroAllowed;
    bool negativeAllowed;
  };
  const Rule rules[] = {
      {"S", cell.S, false, false},     {"Jph", cell.Jph, true, true}, {"Rs", cell.Rs, true, false},
      {"Rsh", cell.Rsh, false, false}, {"Jo", cell.Jo, true, false},  {"n", cell.n, false, false},
      {"T", cell.T, false, false},
  };
  for (const Rule& rule : rules) {
    const char* wording = rule.negativeAllowed ? "" : rule.zeroAllowed ? " 0 以上の" : "正の";
    if (!std::isfinite(rule.value) || (!rule.negativeAllowed && rule.value < 0) ||
        (!rule.zeroAllowed && rule.value == 0)) {
      return domainMessage(rule.name, wording, rule.value);
    }
  }
  const double a = cell.n * boltzmannConstant * cell.T / elementaryCharge;
  if (!std::isfinite(cell.Jph * cell.S) || !std::isfinite(cell.Jo * cell.S)) {
    return "Jph·S または Jo·S が double の範囲を超えます";
  }
  if (!std::isfinite(a) || a == 0) return "n·k·T/q が double の範囲を超えます";
  return {};
}

}  // namespace model
