#include "fit_choices.h"

#include <sstream>

#include "calc/errors.h"
#include "calc/number_text.h"
#include "json_text.h"

namespace cli {
namespace {

std::optional<double> numberIn(const std::string& text, const std::string& option,
                               std::string& problem) {
  try {
    return calc::parseNumber(text);
  } catch (const calc::Error& e) {
    problem = option + ": " + e.what();
    return std::nullopt;
  }
}

/// "Jph=0,n=1.2" into `held`.
bool readHeld(const std::string& list, fit::PerParameter<std::optional<double>>& held,
              std::string& problem) {
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string item = list.substr(from, comma - from);
    const std::size_t equals = item.find('=');
    int parameter = -1;
    for (int k = 0; k < fit::fitted::count; ++k) {
      if (equals != std::string::npos && item.substr(0, equals) == fit::fittedParameterName(k)) {
        parameter = k;
      }
    }
    if (parameter < 0) {
      problem = "--hold takes NAME=VALUE,… with NAME one of Jph, Rs, Rsh, Jo, n";
      return false;
    }
    const auto value = numberIn(item.substr(equals + 1), "--hold", problem);
    if (!value) return false;
    held[parameter] = value;
    from = comma + 1;
  }
  return true;
}

/// "VMIN:VMAX", either side empty for no limit there.
bool readRange(const std::string& text, fit::FitOptions& options, std::string& problem) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    problem = "--range is VMIN:VMAX";
    return false;
  }
  fit::VoltageRange range;
  const std::string low = text.substr(0, colon), high = text.substr(colon + 1);
  if (!low.empty()) {
    const auto value = numberIn(low, "--range", problem);
    if (!value) return false;
    range.low = *value;
  }
  if (!high.empty()) {
    const auto value = numberIn(high, "--range", problem);
    if (!value) return false;
    range.high = *value;
  }
  if (!(range.low <= range.high)) {
    problem = "--range: VMIN must not exceed VMAX";
    return false;
  }
  options.range = range;
  return true;
}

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

bool readFitChoice(const std::string& option, ArgumentCursor& values, fit::FitOptions& options,
                   std::string& problem) {
  if (option != "--hold" && option != "--range" && option != "--residual" &&
      option != "--estimator") {
    return false;
  }
  const std::optional<std::string> value = values.value();
  if (!value) {
    problem = option + " needs a value";
    return false;
  }
  if (option == "--hold") return readHeld(*value, options.held, problem);
  if (option == "--range") return readRange(*value, options, problem);
  if (option == "--residual") {
    const auto choice = fit::residualChoiceNamed(*value);
    if (!choice) problem = "--residual is absolute, relative or auto";
    if (choice) options.residual = *choice;
    return bool(choice);
  }
  const auto estimator = fit::estimatorNamed(*value);
  if (!estimator) problem = "--estimator is ls, fgls or region";
  if (estimator) options.estimator = *estimator;
  return bool(estimator);
}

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
  out += "}, \"correlation\": ";
  if (r->correlation) {
    out += "[";
    for (int i = 0; i < fit::fitted::count; ++i) {
      out += i ? ", [" : "[";
      for (int j = 0; j < fit::fitted::count; ++j) {
        out += (j ? ", " : "") + jsonNumber((*r->correlation)[i][j]);
      }
      out += "]";
    }
    out += "]";
  } else {
    out += "null";
  }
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

}  // namespace cli
