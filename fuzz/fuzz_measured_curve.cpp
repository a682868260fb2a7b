// The measured-curve reader and the fit on arbitrary bytes: either a FitError with a message
// that names the file, or a fitted cell whose every number is finite. The first byte picks the
// reading options (unit, sign, and automatic or chosen columns); at most 300 points go to the fit,
// so that one input stays fast.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fit/cell_fit.h"
#include "fit/fit_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fit::ReadOptions options;
  options.unit = data[0] & 1 ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  options.sign = static_cast<fit::SignConvention>((data[0] >> 1) % 3);
  const char* choices[] = {nullptr, "2,3", "V,I", "3,1"};
  if (const char* choice = choices[(data[0] >> 3) & 3])
    options.columns = fit::parseColumnChoice(choice);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    const fit::MeasuredCurve curve = fit::parseCurve(text, "fuzz.txt", options);
    for (std::size_t k = 0; k < curve.voltages.size(); ++k) {
      if (!std::isfinite(curve.voltages[k]) || !std::isfinite(curve.currents[k])) std::abort();
    }
    if (curve.voltages.size() > 300) return 0;
    const fit::FitResult result = fit::fitCurves({curve}, 1, 300);
    const model::CellParameters& c = result.cell;
    for (double value : {c.Jph, c.Rs, c.Rsh, c.Jo, c.n, result.rmse}) {
      if (!std::isfinite(value)) std::abort();
    }
    if (!(c.Rs >= 0 && c.Rsh > 0 && c.Jo > 0 && c.n > 0)) std::abort();
  } catch (const fit::FitError& e) {
    if (std::string_view(e.what()).rfind("fuzz.txt: ", 0) != 0) std::abort();
  }
  return 0;
}
