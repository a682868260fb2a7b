#include "conditions_fit_command.h"

#include <optional>
#include <sstream>

#include "calc/number_text.h"
#include "command_call.h"
#include "conditions/conditions_error.h"
#include "conditions/conditions_fit.h"
#include "conditions/curve_set.h"
#include "fit/fit_error.h"
#include "fit/parameter_status.h"
#include "fit_choices.h"
#include "law_options.h"
#include "option_table.h"
#include "report/cell_output.h"
#include "report/fit_details.h"
#include "report/json_text.h"

namespace cli {

using report::intervalText;
using report::jsonMatrix;
using report::jsonNumber;
using report::jsonString;
using report::jsonStringArray;
using report::parameterTexts;
using report::uncertaintyText;

namespace {

struct ConditionsFitOptions : CommonOptions {
  double area = 1;
  LawOptions law;
  std::optional<double> alphaSc;  ///< nothing: fitted
  std::optional<std::string> manifest;
  fit::ReadOptions reading;
};

/// The options of the fit across conditions, stored into `options`; see
/// conditionsFitUsageText.
OptionTable conditionsOptionTable(ConditionsFitOptions& options) {
  OptionTable table;
  table.flag("--conditions", [] {});
  table.number("--alpha-sc", [&options](double v) { options.alphaSc = v; });
  table.number(
      "--area", [&options](double v) { options.area = v; }, true);
  addLawOptions(table, options.law);
  table.choice("--current-unit", {"mA", "A"}, [&options](std::size_t k) {
    options.reading.unit = k == 1 ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  });
  table.choice("--sign", {"load", "generator"}, [&options](std::size_t k) {
    options.reading.sign = k == 0 ? fit::SignConvention::load : fit::SignConvention::generator;
  });
  table.text("--manifest", [&options](const std::string& file) { options.manifest = file; });
  return table;
}

std::optional<ConditionsFitOptions> parseOptions(const std::vector<std::string>& arguments,
                                                 std::string& problem) {
  ConditionsFitOptions options;
  const OptionTable table = conditionsOptionTable(options);
  if (!readArguments(arguments, options, table.reader(), problem)) return std::nullopt;
  if (options.help) return options;
  // --cells is the PVsyst law's Ns and nothing else here
  problem = options.operands.empty() && !options.manifest ? "no file given"
                                                          : lawProblem(options.law, true);
  if (!problem.empty()) return std::nullopt;
  return options;
}

/// The curves named on the call (their G and T from their headers), then the manifest's.
std::vector<conditions::CurveAtConditions> readCurves(const ConditionsFitOptions& options) {
  std::vector<conditions::CurveAtConditions> curves;
  for (const std::string& file : options.operands)
    curves.push_back(conditions::readCurveWithHeader(file, options.reading));
  if (options.manifest) {
    for (auto& curve : conditions::readManifestSet(*options.manifest, options.reading))
      curves.push_back(std::move(curve));
  }
  return curves;
}

std::string textResult(const conditions::ConditionsFitResult& r,
                       const std::vector<conditions::CurveAtConditions>& curves) {
  std::ostringstream out;
  const auto intervals = fit::intervals95(r.reference, r.standardErrors);
  const auto line = [&](const char* name, double value, int parameter, const char* unit) {
    out << "  " << name << " = " << calc::formatGeneral(value) << unit
        << uncertaintyText(r.status[parameter], fit::errorOf(r.standardErrors, parameter))
        << intervalText(intervals[std::size_t(parameter)]) << '\n';
  };
  out << "基準 (1000 W/m2, 298.15 K) の素子, " << curves.size() << " 曲線"
      << (r.converged ? "" : " (収束していません)") << ":\n";
  line("Jph ", r.reference.Jph, fit::fitted::Jph, " A/cm²");
  line("Rs  ", r.reference.Rs, fit::fitted::Rs, " Ω");
  line("Rsh ", r.reference.Rsh, fit::fitted::Rsh, " Ω");
  line("Jo  ", r.reference.Jo, fit::fitted::Jo, " A/cm²");
  line("n   ", r.reference.n, fit::fitted::n, "");
  if (r.alphaScStatus) {
    out << "  αsc  = " << calc::formatGeneral(r.alphaSc) << " A/K"
        << uncertaintyText(*r.alphaScStatus, r.alphaScError) << '\n';
  }
  out << "  RMSE = " << calc::formatGeneral(r.rmse) << " A\n";
  for (std::size_t k = 0; k < curves.size(); ++k) {
    out << curves[k].curve.name << ": G = " << calc::formatShortest(curves[k].at.G)
        << " W/m2, T = " << calc::formatShortest(curves[k].at.T)
        << " K, RMSE = " << calc::formatGeneral(r.curves[k].rmse) << " A, Pmax の誤差 = "
        << (r.curves[k].pmaxError ? calc::formatGeneral(*r.curves[k].pmaxError) : "なし") << " W\n";
  }
  for (const std::string& warning : r.warnings) out << "警告: " << warning << '\n';
  out << parameterTexts(r.reference) << '\n';
  return out.str();
}

/// "status": {…, "alpha_sc" when fitted}, "correlation": rows in that order or null,
/// "warnings": […]
std::string statusJson(const conditions::ConditionsFitResult& r) {
  std::string out = "\"status\": {";
  for (int k = 0; k < fit::fitted::count; ++k) {
    out += std::string(k ? ", " : "") + jsonString(fit::fittedParameterName(k)) + ": " +
           jsonString(fit::parameterStatusName(r.status[k]));
  }
  if (r.alphaScStatus) {
    out += ", \"alpha_sc\": " + jsonString(fit::parameterStatusName(*r.alphaScStatus));
  }
  out += "}, \"correlation\": " + jsonMatrix(r.correlation);
  return out + ", \"warnings\": " + jsonStringArray(r.warnings);
}

std::string intervalsJson(const conditions::ConditionsFitResult& r) {
  std::string out;
  report::appendIntervalsJson(out, fit::intervals95(r.reference, r.standardErrors));
  return out;
}

std::string jsonResult(const conditions::ConditionsFitResult& r,
                       const std::vector<conditions::CurveAtConditions>& curves, bool pvsyst) {
  const auto& c = r.reference;
  const auto& se = r.standardErrors;
  std::ostringstream out;
  out << "{\"reference\": {\"S\": " << jsonNumber(c.S) << ", \"Jph\": " << jsonNumber(c.Jph)
      << ", \"Rs\": " << jsonNumber(c.Rs) << ", \"Rsh\": " << jsonNumber(c.Rsh)
      << ", \"Jo\": " << jsonNumber(c.Jo) << ", \"n\": " << jsonNumber(c.n)
      << ", \"T\": " << jsonNumber(c.T)
      << "}, \"standard_errors\": {\"Jph\": " << jsonNumber(se.Jph)
      << ", \"Rs\": " << jsonNumber(se.Rs) << ", \"Rsh\": " << jsonNumber(se.Rsh)
      << ", \"Jo\": " << jsonNumber(se.Jo) << ", \"n\": " << jsonNumber(se.n)
      << "}, \"intervals_95\": " << intervalsJson(r) << ", " << statusJson(r)
      << ", \"converged\": " << (r.converged ? "true" : "false")
      << ", \"rmse\": " << jsonNumber(r.rmse) << ", \"law\": \"" << (pvsyst ? "pvsyst" : "desoto")
      << "\", \"alpha_sc\": " << jsonNumber(r.alphaSc)
      << ", \"alpha_sc_fitted\": " << (r.alphaScFitted ? "true" : "false")
      << ", \"alpha_sc_error\": " << jsonNumber(r.alphaScError) << ", \"curves\": [";
  for (std::size_t k = 0; k < curves.size(); ++k) {
    out << (k ? ", " : "") << "{\"file\": " << jsonString(curves[k].curve.name)
        << ", \"G\": " << jsonNumber(curves[k].at.G) << ", \"T\": " << jsonNumber(curves[k].at.T)
        << ", \"rmse\": " << jsonNumber(r.curves[k].rmse)
        << ", \"pmax_error\": " << jsonNumber(r.curves[k].pmaxError) << "}";
  }
  out << "]}\n";
  return out.str();
}

}  // namespace

int runConditionsFitCommand(const std::vector<std::string>& arguments, std::ostream& out,
                            std::ostream& err) {
  std::string problem;
  const std::optional<ConditionsFitOptions> options = parseOptions(arguments, problem);
  if (const auto status = earlyExit("solariv-fit", options ? &*options : nullptr, problem,
                                    conditionsFitUsageText(), out, err)) {
    return *status;
  }
  std::string text;
  try {
    const auto curves = readCurves(*options);
    const auto result = conditions::fitAcrossConditions(
        curves, options->area, options->law.law(options->alphaSc.value_or(0)), !options->alphaSc);
    if (!result.converged) throw fit::FitError("条件をまたぐ当てはめが収束しません");
    text = options->json ? jsonResult(result, curves, options->law.isPvsyst())
                         : textResult(result, curves);
  } catch (const std::runtime_error& e) {  // a file, its conditions, the fit or the law
    err << "solariv-fit: " << e.what() << '\n';
    return 1;
  }
  out << text;
  return 0;
}

std::string conditionsFitUsageText() {
  return "usage: solariv-fit --conditions [--law desoto|pvsyst] [--alpha-sc A/K] [--adjust %]\n"
         "                   [--cells Ns --rsh-0 ohm [--rsh-exp X] [--mu-gamma 1/K]]\n"
         "                   [--json] [--area S] [--current-unit mA|A] [--sign load|generator]\n"
         "                   [--manifest FILE.csv] [--] [FILE...]\n"
         "\n"
         "Fits one device's reference parameters Jph, Rs, Rsh, Jo and n at 1000 W/m2 and 25 C\n"
         "to curves measured at several irradiances and temperatures at once, each curve the\n"
         "reference cell taken to its conditions by the law. Each FILE is a curve as for\n"
         "solariv-fit whose header gives '# G = 800 W/m2' and '# T = 45 C' (or K). Prints the\n"
         "parameters with their standard errors, each curve's RMSE and Pmax error (the model's\n"
         "exact Pmax minus the points' largest), and the seven parameter texts as the last line.\n"
         "  --law desoto    (default) IL and 1/Rsh in proportion to G, Io by the band gap\n"
         "                  [--adjust %: the CEC variant's Adjust on alpha_sc]\n"
         "  --law pvsyst    the diode factor gamma = n/Ns varying by mu_gamma [1/K, default 0],\n"
         "                  Rsh exponential in G from Rsh_0 in the dark (--rsh-0) with the\n"
         "                  exponent --rsh-exp [default 5.5]; --cells Ns is needed\n"
         "  --alpha-sc A/K  the short-circuit current's temperature coefficient; without it,\n"
         "                  alpha_sc is fitted too (curves at two temperatures at least)\n"
         "  --manifest FILE a CSV with the columns file,G,T (W/m2, C) naming the curves and\n"
         "                  their conditions, file names relative to its folder; a curve's\n"
         "                  header lines may repeat its G and T but not contradict them\n"
         "  --json  print {\"reference\", \"standard_errors\", \"intervals_95\", \"status\"\n"
         "          (alpha_sc too when fitted), \"correlation\" (rows in the order of\n"
         "          \"status\"), \"warnings\",\n"
         "          \"converged\", \"rmse\", \"law\",\n"
         "          \"alpha_sc\", \"alpha_sc_fitted\", \"alpha_sc_error\",\n"
         "          \"curves\": [{\"file\", \"G\", \"T\", \"rmse\", \"pmax_error\"}]}\n"
         "Each parameter's status is ok (with its standard error), at_bound (on a limit of the\n"
         "model's domain) or undetermined (the curves cannot pin it), by the rule of\n"
         "solariv-fit; a line '警告: …' and an entry in \"warnings\" say which is not ok.\n"
         "Exit status 0 for a fit, 1 when a file, its conditions or the fit fail, 2 for a wrong\n"
         "call.\n";
}

}  // namespace cli
