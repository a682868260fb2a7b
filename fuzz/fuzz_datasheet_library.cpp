// The datasheet library's reader and the solver on arbitrary bytes: either a ConditionsError
// naming the file, or rows whose every answer is a solution (finite parameters, Rs ≥ 0,
// Rsh_ref > 0, its conditions met to 1e-12 as checked again here) or a verdict, never both,
// never neither. The first byte picks the law; at most 50 rows go to the solver.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conditions/conditions_error.h"
#include "conditions/datasheet_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto law = data[0] & 1 ? conditions::DatasheetLaw::deSoto : conditions::DatasheetLaw::cec;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const auto modules = conditions::parseDatasheetLibrary(text, "fuzz.csv");
    for (std::size_t k = 0; k < modules.size() && k < 50; ++k) {
      const conditions::Datasheet& d = modules[k].datasheet;
      const conditions::DatasheetSolution s = conditions::solveDatasheet(d, law);
      if (s.parameters.has_value() == !s.error.empty()) std::abort();
      if (!s.parameters) continue;
      const conditions::CecParameters& p = *s.parameters;
      for (double value : {p.aRef, p.ILRef, p.IoRef, p.Rs, p.RshRef, p.adjust}) {
        if (!std::isfinite(value)) std::abort();
      }
      if (!(p.Rs >= 0 && p.RshRef > 0 && p.IoRef > 0 && p.aRef > 0)) std::abort();
      if (!(conditions::datasheetResiduals(d, p, law) <= conditions::conditionsTolerance)) {
        std::abort();
      }
    }
  } catch (const conditions::ConditionsError& e) {
    if (std::string_view(e.what()).rfind("fuzz.csv: ", 0) != 0) std::abort();
  }
  return 0;
}
