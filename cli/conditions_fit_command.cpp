#include "conditions_fit_command.h"

#include <optional>
#include <sstream>

#include "calc/number_text.h"
#include "command_call.h"
#include "conditions/conditions_error.h"
#include "conditions/conditions_fit.h"
#include "conditions/manifest.h"
#include "conditions/measurement_conditions.h"
#include "fit/fit_error.h"
#include "report/cell_output.h"
#include "report/json_text.h"

namespace cli {

using report::jsonNumber;
using report::jsonString;
using report::parameterTexts;

namespace {

struct ConditionsFitOptions : CommonOptions {
  double area = 1;
  bool pvsyst = false;
  model::DeSotoLaw deSoto;
  model::PvsystLaw pvsystLaw;
  std::optional<double> alphaSc;  ///< nothing: fitted
  std::optional<double> cells, RshZero;
  std::optional<std::string> manifest;
  fit::ReadOptions reading;
};

/// The numeric options, each with where its value goes.
struct NumberOption {
  const char* name;
  bool positive;
};
constexpr NumberOption numberOptions[] = {
    {"--alpha-sc", false}, {"--adjust", false}, {"--area", true},    {"--cells", true},
    {"--mu-gamma", false}, {"--rsh-0", true},   {"--rsh-exp", true},
};

void storeNumber(const std::string& option, double value, ConditionsFitOptions& options) {
  if (option == "--alpha-sc") options.alphaSc = value;
  if (option == "--adjust") options.deSoto.adjust = value;
  if (option == "--area") options.area = value;
  if (option == "--cells") options.cells = value;
  if (option == "--mu-gamma") options.pvsystLaw.muGamma = value;
  if (option == "--rsh-0") options.RshZero = value;
  if (option == "--rsh-exp") options.pvsystLaw.RshExp = value;
}

/// The options of the fit across conditions; see conditionsFitUsageText.
bool readConditionsOption(const std::string& argument, ArgumentCursor& values,
                          ConditionsFitOptions& options, std::string& problem) {
  if (argument == "--conditions") return true;
  const NumberOption* number = nullptr;
  for (const NumberOption& o : numberOptions) {
    if (argument == o.name) number = &o;
  }
  const bool takesValue = number || argument == "--current-unit" || argument == "--sign" ||
                          argument == "--manifest" || argument == "--law";
  if (!takesValue) return false;
  const std::optional<std::string> value = values.value();
  if (!value) {
    problem = argument + " needs a value";
    return false;
  }
  if (number) {
    double parsed = 0;
    try {
      parsed = calc::parseNumber(*value);
    } catch (const std::exception& e) {
      problem = argument + ": " + e.what();
      return false;
    }
    if (number->positive && !(parsed > 0)) {
      problem = argument + " must be positive";
      return false;
    }
    storeNumber(argument, parsed, options);
  } else if (argument == "--current-unit") {
    if (*value != "mA" && *value != "A") {
      problem = "--current-unit is mA or A";
      return false;
    }
    options.reading.unit = *value == "A" ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  } else if (argument == "--sign") {
    if (*value != "load" && *value != "generator") {
      problem = "--sign is load or generator";
      return false;
    }
    options.reading.sign =
        *value == "load" ? fit::SignConvention::load : fit::SignConvention::generator;
  } else if (argument == "--law") {
    if (*value != "desoto" && *value != "pvsyst") {
      problem = "--law is desoto or pvsyst";
      return false;
    }
    options.pvsyst = *value == "pvsyst";
  } else {
    options.manifest = *value;
  }
  return true;
}

std::optional<ConditionsFitOptions> parseOptions(const std::vector<std::string>& arguments,
                                                 std::string& problem) {
  ConditionsFitOptions options;
  auto own = [&](const std::string& argument, ArgumentCursor& values, std::string& why) {
    return readConditionsOption(argument, values, options, why);
  };
  if (!readArguments(arguments, options, own, problem)) return std::nullopt;
  if (options.help) return options;
  if (options.operands.empty() && !options.manifest) {
    problem = "no file given";
  } else if (options.pvsyst && (!options.cells || !options.RshZero)) {
    problem = "--law pvsyst needs --cells and --rsh-0";
  } else if (options.pvsyst && options.deSoto.adjust != 0) {
    problem = "--adjust belongs to the De Soto law";
  }
  if (!problem.empty()) return std::nullopt;
  if (options.cells) options.pvsystLaw.cells = *options.cells;
  if (options.RshZero) options.pvsystLaw.RshZero = *options.RshZero;
  options.deSoto.alphaSc = options.pvsystLaw.alphaSc = options.alphaSc.value_or(0);
  return options;
}

conditions::ConditionsLaw lawOf(const ConditionsFitOptions& options) {
  if (options.pvsyst) return options.pvsystLaw;
  return options.deSoto;
}

/// A curve file and its conditions, from its header lines or from the manifest's row (which a
/// header line may repeat but not contradict).
conditions::CurveAtConditions readCurve(const std::string& file,
                                        const ConditionsFitOptions& options,
                                        const conditions::ManifestEntry* entry) {
  const std::string text = fit::readCurveText(file);
  const conditions::MeasurementConditions header =
      conditions::readMeasurementConditions(text, file);
  model::OperatingConditions at;
  if (entry) {
    at = entry->at;
    auto differs = [](const std::optional<double>& stated, double given) {
      return stated && *stated != given;
    };
    if (differs(header.G, at.G) || differs(header.T, at.T)) {
      throw conditions::ConditionsError(file + ": 見出しの G、T が目録 " + *options.manifest +
                                        " の行 " + std::to_string(entry->line) + " と違います");
    }
  } else if (!header.G || !header.T) {
    throw conditions::ConditionsError(file +
                                      ": 測定の G と T がありません (# G = … W/m2、# T = … C)");
  } else {
    at = {*header.G, *header.T};
  }
  return {fit::parseCurve(text, file, options.reading), at};
}

std::vector<conditions::CurveAtConditions> readCurves(const ConditionsFitOptions& options) {
  std::vector<conditions::CurveAtConditions> curves;
  for (const std::string& file : options.operands)
    curves.push_back(readCurve(file, options, nullptr));
  if (options.manifest) {
    const std::string text = fit::readCurveText(*options.manifest);
    for (const conditions::ManifestEntry& entry :
         conditions::parseManifest(text, *options.manifest)) {
      curves.push_back(readCurve(entry.file, options, &entry));
    }
  }
  return curves;
}

std::string textResult(const conditions::ConditionsFitResult& r,
                       const std::vector<conditions::CurveAtConditions>& curves) {
  std::ostringstream out;
  auto withError = [](double value, const std::optional<double>& error, const char* unit) {
    return calc::formatGeneral(value) + unit + "  ± " +
           (error ? calc::formatGeneral(*error) : std::string("なし"));
  };
  const auto& se = r.standardErrors;
  out << "基準 (1000 W/m2, 298.15 K) の素子, " << curves.size() << " 曲線"
      << (r.converged ? "" : " (収束していません)") << ":\n";
  out << "  Jph  = " << withError(r.reference.Jph, se.Jph, " A/cm²") << '\n';
  out << "  Rs   = " << withError(r.reference.Rs, se.Rs, " Ω") << '\n';
  out << "  Rsh  = " << withError(r.reference.Rsh, se.Rsh, " Ω") << '\n';
  out << "  Jo   = " << withError(r.reference.Jo, se.Jo, " A/cm²") << '\n';
  out << "  n    = " << withError(r.reference.n, se.n, "") << '\n';
  if (r.alphaScFitted) out << "  αsc  = " << withError(r.alphaSc, r.alphaScError, " A/K") << '\n';
  out << "  RMSE = " << calc::formatGeneral(r.rmse) << " A\n";
  for (std::size_t k = 0; k < curves.size(); ++k) {
    out << curves[k].curve.name << ": G = " << calc::formatShortest(curves[k].at.G)
        << " W/m2, T = " << calc::formatShortest(curves[k].at.T)
        << " K, RMSE = " << calc::formatGeneral(r.curves[k].rmse) << " A, Pmax の誤差 = "
        << (r.curves[k].pmaxError ? calc::formatGeneral(*r.curves[k].pmaxError) : "なし") << " W\n";
  }
  out << parameterTexts(r.reference) << '\n';
  return out.str();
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
      << "}, \"converged\": " << (r.converged ? "true" : "false")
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
    const auto result =
        conditions::fitAcrossConditions(curves, options->area, lawOf(*options), !options->alphaSc);
    if (!result.converged) throw fit::FitError("条件をまたぐ当てはめが収束しません");
    text = options->json ? jsonResult(result, curves, options->pvsyst) : textResult(result, curves);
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
         "  --json  print {\"reference\", \"standard_errors\", \"converged\", \"rmse\", \"law\",\n"
         "          \"alpha_sc\", \"alpha_sc_fitted\", \"alpha_sc_error\",\n"
         "          \"curves\": [{\"file\", \"G\", \"T\", \"rmse\", \"pmax_error\"}]}\n"
         "Exit status 0 for a fit, 1 when a file, its conditions or the fit fail, 2 for a wrong\n"
         "call.\n";
}

}  // namespace cli
