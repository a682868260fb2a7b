#include "conditions_fit_command.h"

#include <optional>
#include <sstream>

#include "calc/number_text.h"
#include "cell_output.h"
#include "conditions/conditions_error.h"
#include "conditions/conditions_fit.h"
#include "conditions/measurement_conditions.h"
#include "fit/fit_error.h"
#include "json_text.h"

namespace cli {
namespace {

struct ConditionsFitOptions {
  bool help = false;
  bool json = false;
  double area = 1;
  model::DeSotoLaw law;
  bool alphaGiven = false;
  fit::ReadOptions reading;
  std::vector<std::string> files;
};

std::optional<ConditionsFitOptions> parseOptions(const std::vector<std::string>& arguments,
                                                 std::string& problem) {
  ConditionsFitOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      options.files.push_back(argument);
      continue;
    }
    const bool numeric = argument == "--alpha-sc" || argument == "--adjust" || argument == "--area";
    const bool takesValue = numeric || argument == "--current-unit" || argument == "--sign";
    if (takesValue && i + 1 >= arguments.size()) {
      problem = argument + " needs a value";
      return std::nullopt;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--conditions") {
    } else if (argument == "--help") {
      options.help = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (numeric) {
      double value = 0;
      try {
        value = calc::parseNumber(arguments[++i]);
      } catch (const std::exception& e) {
        problem = argument + ": " + e.what();
        return std::nullopt;
      }
      if (argument == "--area") {
        if (!(value > 0)) {
          problem = "--area must be positive";
          return std::nullopt;
        }
        options.area = value;
      } else if (argument == "--adjust") {
        options.law.adjust = value;
      } else {
        options.law.alphaSc = value;
        options.alphaGiven = true;
      }
    } else if (argument == "--current-unit") {
      const std::string& unit = arguments[++i];
      if (unit != "mA" && unit != "A") {
        problem = "--current-unit is mA or A";
        return std::nullopt;
      }
      options.reading.unit = unit == "A" ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
    } else if (argument == "--sign") {
      const std::string& sign = arguments[++i];
      if (sign != "load" && sign != "generator") {
        problem = "--sign is load or generator";
        return std::nullopt;
      }
      options.reading.sign =
          sign == "load" ? fit::SignConvention::load : fit::SignConvention::generator;
    } else {
      problem = "unknown option " + argument;
      return std::nullopt;
    }
  }
  if (options.help) return options;
  if (options.files.empty()) {
    problem = "no file given";
  } else if (!options.alphaGiven) {
    problem = "--conditions needs --alpha-sc";
  }
  if (!problem.empty()) return std::nullopt;
  return options;
}

std::vector<conditions::CurveAtConditions> readCurves(const ConditionsFitOptions& options) {
  std::vector<conditions::CurveAtConditions> curves;
  for (const std::string& file : options.files) {
    const std::string text = fit::readCurveText(file);
    const conditions::MeasurementConditions at = conditions::readMeasurementConditions(text, file);
    if (!at.G || !at.T) {
      throw conditions::ConditionsError(file +
                                        ": 測定の G と T がありません (# G = … W/m2、# T = … C)");
    }
    curves.push_back({fit::parseCurve(text, file, options.reading), {*at.G, *at.T}});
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
                       const std::vector<conditions::CurveAtConditions>& curves) {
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
      << ", \"rmse\": " << jsonNumber(r.rmse) << ", \"curves\": [";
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
  if (!options) {
    err << "solariv-fit: " << problem << "\n" << conditionsFitUsageText();
    return 2;
  }
  if (options->help) {
    out << conditionsFitUsageText();
    return 0;
  }
  std::string text;
  try {
    const auto curves = readCurves(*options);
    const auto result = conditions::fitAcrossConditions(curves, options->area, options->law);
    if (!result.converged) throw fit::FitError("条件をまたぐ当てはめが収束しません");
    text = options->json ? jsonResult(result, curves) : textResult(result, curves);
  } catch (const std::runtime_error& e) {  // a file, its conditions, the fit or the law
    err << "solariv-fit: " << e.what() << '\n';
    return 1;
  }
  out << text;
  return 0;
}

std::string conditionsFitUsageText() {
  return "usage: solariv-fit --conditions --alpha-sc A/K [--adjust %] [--json] [--area S]\n"
         "                   [--current-unit mA|A] [--sign load|generator] [--] FILE...\n"
         "\n"
         "Fits one device's reference parameters Jph, Rs, Rsh, Jo and n at 1000 W/m2 and 25 C\n"
         "to curves measured at several irradiances and temperatures at once, each curve the\n"
         "reference cell taken to its conditions by the De Soto law (alpha_sc given). Each FILE\n"
         "is a curve as for solariv-fit whose header gives '# G = 800 W/m2' and '# T = 45 C'\n"
         "(or K). Prints the parameters with their standard errors, each curve's RMSE and Pmax\n"
         "error (the model's exact Pmax minus the points' largest), and the seven parameter\n"
         "texts as the last line.\n"
         "  --json  print {\"reference\", \"standard_errors\", \"converged\", \"rmse\",\n"
         "          \"curves\": [{\"file\", \"G\", \"T\", \"rmse\", \"pmax_error\"}]}\n"
         "Exit status 0 for a fit, 1 when a file, its conditions or the fit fail, 2 for a wrong\n"
         "call.\n";
}

}  // namespace cli
