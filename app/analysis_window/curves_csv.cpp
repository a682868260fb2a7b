/*
 * Builds the CSV text of an exact and a fitted curve. curvesCsv walks `count` evenly spaced
 * voltages of the span, and currentField writes each cell's current at that voltage in
 * milliamperes, leaving the field empty for an absent cell or a ModelError.
 */
#include "app/analysis_window/curves_csv.h"

#include "calc/number_text.h"
#include "model/model_error.h"

namespace app {
namespace {

std::string currentField(const model::SingleDiode* diode, double V) {
  if (!diode) return {};
  try {
    return calc::formatShortest(diode->current(V) * 1000);
  } catch (const model::ModelError&) {
    return {};
  }
}

}  // namespace

std::string curvesCsv(const model::SingleDiode* exact, const model::SingleDiode* fitted,
                      model::VoltageSpan span, int count) {
  std::string text = "V [V],I exact [mA],I fit [mA]\r\n";
  for (int k = 0; k < count; ++k) {
    const double V = model::evenVoltage(span, k, count);
    text.append(calc::formatShortest(V)).append(",").append(currentField(exact, V));
    text.append(",").append(currentField(fitted, V)).append("\r\n");
  }
  return text;
}

}  // namespace app
