#include "translate_command.h"

#include <map>
#include <optional>
#include <sstream>

#include "calc/number_text.h"
#include "cell_output.h"
#include "conditions/conditions_error.h"
#include "conditions/kelvin.h"
#include "conditions/measurement_conditions.h"
#include "conditions/point_figures.h"
#include "conditions/translation.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "json_text.h"
#include "model/model_error.h"

namespace cli {
namespace {

enum class Procedure { model, one, two };

/// The numeric options, by name without the dashes.
const char* const numberOptions[] = {"G",      "T",        "to-G",      "to-T",     "alpha-sc",
                                     "adjust", "beta-voc", "alpha-rel", "beta-rel", "a",
                                     "rs",     "kappa",    "area"};

struct TranslateOptions {
  bool help = false;
  bool json = false;
  Procedure procedure = Procedure::model;
  fit::ReadOptions reading;
  std::map<std::string, double> numbers;
  std::optional<std::string> file;

  double number(const std::string& name, double fallback) const {
    const auto found = numbers.find(name);
    return found == numbers.end() ? fallback : found->second;
  }
};

std::optional<TranslateOptions> parseOptions(const std::vector<std::string>& arguments,
                                             std::string& problem) {
  TranslateOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      if (options.file) {
        problem = "only one FILE";
        return std::nullopt;
      }
      options.file = argument;
      continue;
    }
    const std::string name = argument.substr(2);
    bool numeric = false;
    for (const char* option : numberOptions) numeric = numeric || name == option;
    const bool takesValue = numeric || name == "procedure" || name == "current-unit";
    if (takesValue && i + 1 >= arguments.size()) {
      problem = argument + " needs a value";
      return std::nullopt;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (name == "help") {
      options.help = true;
    } else if (name == "json") {
      options.json = true;
    } else if (name == "procedure") {
      const std::string& value = arguments[++i];
      if (value != "model" && value != "1" && value != "2") {
        problem = "--procedure is model, 1 or 2";
        return std::nullopt;
      }
      options.procedure = value == "model" ? Procedure::model
                          : value == "1"   ? Procedure::one
                                           : Procedure::two;
    } else if (name == "current-unit") {
      const std::string& unit = arguments[++i];
      if (unit != "mA" && unit != "A") {
        problem = "--current-unit is mA or A";
        return std::nullopt;
      }
      options.reading.unit = unit == "A" ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
    } else if (numeric) {
      try {
        options.numbers[name] = calc::parseNumber(arguments[++i]);
      } catch (const std::exception& e) {
        problem = argument + ": " + e.what();
        return std::nullopt;
      }
    } else {
      problem = "unknown option " + argument;
      return std::nullopt;
    }
  }
  if (options.help) return options;
  if (!options.file) {
    problem = "no FILE given";
    return std::nullopt;
  }
  const char* needed = options.procedure == Procedure::two ? "alpha-rel" : "alpha-sc";
  if (!options.numbers.contains(needed)) {
    problem = std::string("--") + needed + " is needed by this procedure";
    return std::nullopt;
  }
  return options;
}

struct Answer {
  model::OperatingConditions from, to;
  conditions::CurvePoints points;
  std::optional<conditions::ModelTranslation> byModel;
};

Answer translate(const TranslateOptions& options) {
  const std::string text = fit::readCurveText(*options.file);
  const conditions::MeasurementConditions header =
      conditions::readMeasurementConditions(text, *options.file);
  Answer answer;
  const auto G = options.numbers.contains("G") ? options.number("G", 0) : header.G;
  const auto T = options.numbers.contains("T")
                     ? std::optional(conditions::kelvinOf(options.number("T", 0)))
                     : header.T;
  if (!G || !T) {
    throw conditions::ConditionsError(*options.file +
                                      ": 測定の G と T がありません (# G = … W/m2、# T = … C、"
                                      "または --G と --T)");
  }
  answer.from = {*G, *T};
  answer.to = {options.number("to-G", 1000), conditions::kelvinOf(options.number("to-T", 25))};
  const fit::MeasuredCurve curve = fit::parseCurve(text, *options.file, options.reading);
  const conditions::CurvePoints measured{curve.voltages, curve.currents};
  const double Rs = options.number("rs", 0), kappa = options.number("kappa", 0);
  switch (options.procedure) {
    case Procedure::model: {
      const fit::FitResult fitted =
          fit::fitCurves({curve}, options.number("area", 1), answer.from.T);
      model::DeSotoLaw law;
      law.alphaSc = options.number("alpha-sc", 0);
      law.adjust = options.number("adjust", 0);
      answer.byModel =
          conditions::translateByModel(measured, fitted.cell, law, answer.from, answer.to);
      answer.points = answer.byModel->points;
      break;
    }
    case Procedure::one: {
      const auto figures = conditions::pointFigures(measured);
      if (!figures.Isc) throw conditions::ConditionsError(*options.file + ": Isc が読めません");
      answer.points = conditions::translateByProcedureOne(
          measured, -*figures.Isc,
          {options.number("alpha-sc", 0), options.number("beta-voc", 0), Rs, kappa}, answer.from,
          answer.to);
      break;
    }
    case Procedure::two: {
      const auto figures = conditions::pointFigures(measured);
      if (!figures.Voc) throw conditions::ConditionsError(*options.file + ": Voc が読めません");
      answer.points = conditions::translateByProcedureTwo(
          measured, *figures.Voc,
          {options.number("alpha-rel", 0), options.number("beta-rel", 0), options.number("a", 0),
           Rs, kappa},
          answer.from, answer.to);
      break;
    }
  }
  return answer;
}

std::string textAnswer(const Answer& a) {
  std::ostringstream out;
  // T in kelvin: the doubles of 298.15 K and of 25 °C + 273.15 K are one, their texts in °C not
  out << "# G = " << calc::formatShortest(a.to.G) << " W/m2\n# T = " << calc::formatShortest(a.to.T)
      << " K\n# 換算元: G = " << calc::formatShortest(a.from.G)
      << " W/m2, T = " << calc::formatShortest(a.from.T) << " K\n";
  const auto figures = conditions::pointFigures(a.points);
  auto figure = [&](const char* name, const std::optional<double>& value, const char* unit) {
    out << "# " << name << " = " << (value ? calc::formatShortest(*value) : "なし") << unit << '\n';
  };
  figure("点の Pmax", figures.Pmax, " W");
  figure("点の Isc", figures.Isc, " A");
  figure("点の Voc", figures.Voc, " V");
  if (a.byModel) {
    const model::CellFigures f = model::exactFigures(a.byModel->translatedCell);
    out << "# 換算先での当てはめた素子: " << parameterTexts(a.byModel->translatedCell) << '\n';
    figure("Pmax", f.Pmax, " W");
    figure("Voc", f.Voc, " V");
    figure("Isc", f.Isc, " A");
    figure("Vmax", f.Vmax, " V");
    figure("Imax", f.Imax, " A");
    figure("FF", f.FF, "");
  }
  out << "V [V]\tI [A]\n";
  for (std::size_t k = 0; k < a.points.voltages.size(); ++k) {
    out << calc::formatShortest(a.points.voltages[k]) << '\t'
        << calc::formatShortest(a.points.currents[k]) << '\n';
  }
  return out.str();
}

std::string jsonAnswer(const Answer& a, Procedure procedure) {
  const auto figures = conditions::pointFigures(a.points);
  std::string out = "{\"procedure\": \"";
  out += procedure == Procedure::model ? "model" : procedure == Procedure::one ? "1" : "2";
  out += "\", \"from\": {\"G\": " + jsonNumber(a.from.G) + ", \"T\": " + jsonNumber(a.from.T) +
         "}, \"to\": {\"G\": " + jsonNumber(a.to.G) + ", \"T\": " + jsonNumber(a.to.T) +
         "}, \"points\": [";
  for (std::size_t k = 0; k < a.points.voltages.size(); ++k) {
    if (k) out += ", ";
    out.push_back('[');
    out.append(jsonNumber(a.points.voltages[k]));
    out.append(", ");
    out.append(jsonNumber(a.points.currents[k]));
    out.push_back(']');
  }
  out += "], \"point_figures\": {\"Pmax\": " + jsonNumber(figures.Pmax) +
         ", \"Vmax\": " + jsonNumber(figures.Vmax) + ", \"Imax\": " + jsonNumber(figures.Imax) +
         ", \"Isc\": " + jsonNumber(figures.Isc) + ", \"Voc\": " + jsonNumber(figures.Voc) +
         "}, \"model\": ";
  if (a.byModel) {
    out += "{\"reference\": \"" + parameterTexts(a.byModel->referenceCell) +
           "\", \"translated\": \"" + parameterTexts(a.byModel->translatedCell) +
           "\", \"figures\": " + figuresJson(model::exactFigures(a.byModel->translatedCell)) + "}";
  } else {
    out += "null";
  }
  return out + "}\n";
}

}  // namespace

int runTranslateCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
  std::string problem;
  const std::optional<TranslateOptions> options = parseOptions(arguments, problem);
  if (!options) {
    err << "solariv-translate: " << problem << "\n" << translateUsageText();
    return 2;
  }
  if (options->help) {
    out << translateUsageText();
    return 0;
  }
  std::string text;
  try {
    const Answer answer = translate(*options);
    text = options->json ? jsonAnswer(answer, options->procedure) : textAnswer(answer);
  } catch (const std::runtime_error& e) {  // the file, its header, the fit or the model
    err << "solariv-translate: " << e.what() << '\n';
    return 1;
  }
  out << text;
  return 0;
}

std::string translateUsageText() {
  return "usage: solariv-translate [--json] [--procedure model|1|2] [--G W/m2 --T C]\n"
         "                         [--to-G W/m2] [--to-T C] COEFFICIENTS [--area S]\n"
         "                         [--current-unit mA|A] [--] FILE\n"
         "\n"
         "Translates a measured I-V curve from the irradiance and temperature it was measured\n"
         "at (the file's '# G = 800 W/m2' and '# T = 45 C' lines, or --G and --T) to others\n"
         "(default 1000 W/m2 and 25 C). FILE as for solariv-fit.\n"
         "  --procedure model  (default) fit the model at the measured T, take the cell to the\n"
         "                     new conditions by the De Soto law: --alpha-sc A/K [--adjust %]\n"
         "  --procedure 1      IEC 60891 procedure 1: --alpha-sc A/K --beta-voc V/K\n"
         "                     [--rs ohm] [--kappa ohm/K]\n"
         "  --procedure 2      IEC 60891 procedure 2: --alpha-rel 1/K --beta-rel 1/K --a\n"
         "                     [--rs ohm] [--kappa ohm/K]\n"
         "Prints the translated points as a curve file (V [V], I [A], load convention) whose\n"
         "header holds the new G and T, the points' Pmax, Isc and Voc and, for the model, the\n"
         "exact figures of the fitted device at the new conditions, as comment lines.\n"
         "  --json  print {\"procedure\", \"from\": {\"G\", \"T\"}, \"to\", \"points\": [[V, I]],\n"
         "          \"point_figures\": {\"Pmax\", \"Vmax\", \"Imax\", \"Isc\", \"Voc\"}, "
         "\"model\":\n"
         "          {\"reference\", \"translated\", \"figures\"} or null}, SI units, T in K\n"
         "Exit status 0 for an answer, 1 when the file or the fit fails (nothing on stdout),\n"
         "2 for a wrong call.\n";
}

}  // namespace cli
