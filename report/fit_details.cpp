#include "fit_details.h"

#include <sstream>

#include "calc/number_text.h"
#include "json_text.h"

namespace report {
namespace {

std::string measuredJson(const std::optional<fit::MeasuredValue>& figure) {
  if (!figure) return "null";
  return "{\"value\": " + jsonNumber(figure->value) +
         ", \"uncertainty\": " + jsonNumber(figure->uncertainty) + "}";
}

/// As the fitted cell's figures are listed: currents in mA, power in mW.
std::string measuredText(const char* name, const std::optional<fit::MeasuredValue>& figure,
                         const char* unit, double scale = 1) {
  if (!figure) return "";
  return std::string("  ") + name + " = " + calc::formatGeneral(figure->value * scale) + unit +
         "  ± " + calc::formatGeneral(figure->uncertainty * scale) + '\n';
}

}  // namespace

std::string fitDetailsJson(const fit::FitResult* r) {
  if (!r) {
    return "\"status\": null, \"correlation\": null, \"warnings\": [], \"solver_status\": null, "
           "\"held\": null, \"range\": null, \"residual\": null, \"estimator\": null, "
           "\"measured_figures\": null";
  }
  std::string out = "\"status\": {";
  std::string held = "{";
  for (int k = 0; k < fit::fitted::count; ++k) {
    const std::string name = jsonString(fit::fittedParameterName(k));
    out += (k ? ", " : "") + name + ": " + jsonString(fit::parameterStatusName(r->status[k]));
    held += (k ? ", " : "") + name + ": " + jsonNumber(r->held[k]);
  }
  out += "}, \"correlation\": " + (r->correlation ? jsonMatrix(*r->correlation) : "null");
  out += ", \"warnings\": " + jsonStringArray(r->warnings) +
         ", \"solver_status\": " + jsonString(fit::solveStatusName(r->solverStatus)) +
         ", \"held\": " + held + "}, \"range\": {\"low\": " + jsonNumber(r->rangeUsed.low) +
         ", \"high\": " + jsonNumber(r->rangeUsed.high) +
         "}, \"residual\": " + jsonString(fit::residualChoiceName(r->residual)) +
         ", \"estimator\": " + jsonString(fit::estimatorName(r->estimator)) +
         ", \"measured_figures\": {\"Isc\": " + measuredJson(r->measured.Isc) +
         ", \"Voc\": " + measuredJson(r->measured.Voc) +
         ", \"Pmax\": " + measuredJson(r->measured.Pmax) +
         ", \"Vmax\": " + measuredJson(r->measured.Vmax) +
         ", \"Imax\": " + measuredJson(r->measured.Imax) +
         ", \"FF\": " + measuredJson(r->measured.FF) + "}";
  return out;
}

std::string uncertaintyText(fit::ParameterStatus status, const std::optional<double>& error) {
  switch (status) {
    case fit::ParameterStatus::held:
      return "  (固定)";
    case fit::ParameterStatus::atBound:
      return "  — (範囲の端)";
    case fit::ParameterStatus::undetermined:
      return "  — (点からは決まりません)";
    case fit::ParameterStatus::ok:
      break;
  }
  return "  ± " + (error ? calc::formatGeneral(*error) : std::string("なし"));
}

std::string fitDetailsText(const fit::FitResult& r) {
  std::ostringstream out;
  out << "  残差: " << fit::residualChoiceName(r.residual)
      << "  推定: " << fit::estimatorName(r.estimator)
      << "  電圧: " << calc::formatGeneral(r.rangeUsed.low) << " … "
      << calc::formatGeneral(r.rangeUsed.high) << " V\n";
  const fit::MeasuredFigures& m = r.measured;
  const std::string measured =
      measuredText("Voc ", m.Voc, " V") + measuredText("Isc ", m.Isc, " mA", 1e3) +
      measuredText("Pmax", m.Pmax, " mW", 1e3) + measuredText("Vmax", m.Vmax, " V") +
      measuredText("Imax", m.Imax, " mA", 1e3) + measuredText("FF  ", m.FF, "");
  if (!measured.empty()) out << "測定点そのものの値:\n" << measured;
  for (const std::string& warning : r.warnings) out << "警告: " << warning << '\n';
  return out.str();
}

}  // namespace report
