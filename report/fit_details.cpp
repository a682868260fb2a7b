#include "fit_details.h"

#include <iterator>
#include <sstream>
#include <utility>

#include "calc/number_text.h"
#include "json_text.h"

namespace report {
namespace {

void appendMeasuredJson(std::string& out, const std::optional<fit::MeasuredValue>& figure) {
  if (!figure) {
    out += "null";
    return;
  }
  out += "{\"value\": ";
  appendJsonNumber(out, figure->value);
  out += ", \"uncertainty\": ";
  appendJsonNumber(out, figure->uncertainty);
  out += '}';
}

/// As the fitted cell's figures are listed: currents in mA, power in mW.
std::string measuredText(const char* name, const std::optional<fit::MeasuredValue>& figure,
                         const char* unit, double scale = 1) {
  if (!figure) return "";
  return std::string("  ") + name + " = " + calc::formatGeneral(figure->value * scale) + unit +
         "  ± " + calc::formatGeneral(figure->uncertainty * scale) + '\n';
}

}  // namespace

void appendFitDetailsJson(std::string& out, const fit::FitResult* r) {
  if (!r) {
    out +=
        "\"status\": null, \"correlation\": null, \"warnings\": [], \"solver_status\": null, "
        "\"held\": null, \"range\": null, \"residual\": null, \"estimator\": null, "
        "\"measured_figures\": null";
    return;
  }
  out += "\"status\": {";
  for (int k = 0; k < fit::fitted::count; ++k) {
    appendJsonKey(out, fit::fittedParameterName(k), k == 0);
    appendJsonString(out, fit::parameterStatusName(r->status[k]));
  }
  out += "}, \"correlation\": ";
  if (r->correlation) {
    appendJsonMatrix(out, *r->correlation);
  } else {
    out += "null";
  }
  out += ", \"warnings\": ";
  appendJsonStringArray(out, r->warnings);
  out += ", \"solver_status\": ";
  appendJsonString(out, fit::solveStatusName(r->solverStatus));
  out += ", \"held\": {";
  for (int k = 0; k < fit::fitted::count; ++k) {
    appendJsonKey(out, fit::fittedParameterName(k), k == 0);
    appendJsonNumber(out, r->held[k]);
  }
  out += "}, \"range\": {\"low\": ";
  appendJsonNumber(out, r->rangeUsed.low);
  out += ", \"high\": ";
  appendJsonNumber(out, r->rangeUsed.high);
  out += "}, \"residual\": ";
  appendJsonString(out, fit::residualChoiceName(r->residual));
  out += ", \"estimator\": ";
  appendJsonString(out, fit::estimatorName(r->estimator));
  const std::pair<const char*, const std::optional<fit::MeasuredValue>*> measured[] = {
      {"Isc", &r->measured.Isc},   {"Voc", &r->measured.Voc},   {"Pmax", &r->measured.Pmax},
      {"Vmax", &r->measured.Vmax}, {"Imax", &r->measured.Imax}, {"FF", &r->measured.FF}};
  out += ", \"measured_figures\": {";
  for (std::size_t k = 0; k < std::size(measured); ++k) {
    appendJsonKey(out, measured[k].first, k == 0);
    appendMeasuredJson(out, *measured[k].second);
  }
  out += '}';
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

std::string intervalText(const std::optional<fit::Interval>& interval) {
  if (!interval) return "";
  return "  (95 %: " + calc::formatGeneral(interval->low) + " … " +
         (interval->high ? calc::formatGeneral(*interval->high) : std::string("上限なし")) + ")";
}

void appendIntervalsJson(std::string& out,
                         const fit::PerParameter<std::optional<fit::Interval>>& intervals) {
  out += '{';
  for (int k = 0; k < fit::fitted::count; ++k) {
    appendJsonKey(out, fit::fittedParameterName(k), k == 0);
    const std::optional<fit::Interval>& interval = intervals[std::size_t(k)];
    if (!interval) {
      out += "null";
      continue;
    }
    out += '[';
    appendJsonNumber(out, interval->low);
    out += ", ";
    appendJsonNumber(out, interval->high);
    out += ']';
  }
  out += '}';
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
