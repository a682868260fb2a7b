#include "translate_command.h"

#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <variant>

#include "calc/number_text.h"
#include "command_call.h"
#include "conditions/conditions_error.h"
#include "conditions/conditions_law.h"
#include "conditions/curve_set.h"
#include "conditions/figure_uncertainty.h"
#include "conditions/kelvin.h"
#include "conditions/measurement_conditions.h"
#include "conditions/point_figures.h"
#include "conditions/procedure_coefficients.h"
#include "conditions/translation.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "law_options.h"
#include "model/model_error.h"
#include "option_table.h"
#include "report/cell_output.h"
#include "report/json_text.h"

namespace cli {

using report::figuresJson;
using report::jsonNumber;
using report::parameterTexts;

namespace {

enum class Procedure { model, one, two, four };
/// --procedure's words and the JSON's "procedure", in Procedure's order.
const char* const procedureNames[] = {"model", "1", "2", "4"};

/// The numeric options besides the law's, by name without the dashes.
const char* const numberOptions[] = {"G",        "T",         "to-G",     "to-T", "alpha-sc",
                                     "beta-voc", "alpha-rel", "beta-rel", "a",    "rs",
                                     "kappa",    "area",      "band-gap"};

struct TranslateOptions : CommonOptions {
  Procedure procedure = Procedure::model;
  LawOptions law;  ///< its --cells is procedure 4's Ns too
  fit::ReadOptions reading;
  std::map<std::string, double> numbers;
  std::optional<std::string> manifest;  ///< the device's set of curves

  double number(const std::string& name, double fallback) const {
    const auto found = numbers.find(name);
    return found == numbers.end() ? fallback : found->second;
  }
};

/// The options of solariv-translate's own, stored into `options`; see translateUsageText.
OptionTable translateOptionTable(TranslateOptions& options) {
  OptionTable table;
  table.choice("--procedure", {std::begin(procedureNames), std::end(procedureNames)},
               [&options](std::size_t k) { options.procedure = Procedure(k); });
  table.choice("--current-unit", {"mA", "A"}, [&options](std::size_t k) {
    options.reading.unit = k == 1 ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  });
  table.text("--manifest", [&options](const std::string& file) { options.manifest = file; });
  addLawOptions(table, options.law);
  const auto store = [&options](const char* name) {
    return [&options, name](double value) { options.numbers[name] = value; };
  };
  for (const char* name : numberOptions) table.number(std::string("--") + name, store(name));
  return table;
}

std::optional<TranslateOptions> parseOptions(const std::vector<std::string>& arguments,
                                             std::string& problem) {
  TranslateOptions options;
  const OptionTable table = translateOptionTable(options);
  if (!readArguments(arguments, options, table.reader(), problem)) return std::nullopt;
  if (options.help) return options;
  if (options.operands.size() > 1) {
    problem = "only one FILE";
    return std::nullopt;
  }
  if (options.operands.empty()) {
    problem = "no FILE given";
    return std::nullopt;
  }
  // a set of curves gives the coefficients (and the model's αsc)
  const char* needed = options.procedure == Procedure::two ? "alpha-rel" : "alpha-sc";
  if (!options.manifest && !options.numbers.contains(needed)) {
    problem = std::string("--") + needed + " is needed by this procedure";
    return std::nullopt;
  }
  if (options.procedure == Procedure::four && !options.law.cells) {
    problem = "--cells is needed by procedure 4";
    return std::nullopt;
  }
  // the law is the model's; --cells is procedure 4's too
  problem = options.law.pvsyst && options.procedure != Procedure::model
                ? "--law belongs to --procedure model"
                : lawProblem(options.law, false);
  if (!problem.empty()) return std::nullopt;
  return options;
}

/// The law's coefficients as given, with the αsc given (0 when none is).
conditions::ConditionsLaw lawOf(const TranslateOptions& options) {
  return options.law.law(options.number("alpha-sc", 0));
}

/// The law with αsc replaced, whichever law it is.
conditions::ConditionsLaw withAlphaSc(conditions::ConditionsLaw law, double alphaSc) {
  std::visit([alphaSc](auto& coefficients) { coefficients.alphaSc = alphaSc; }, law);
  return law;
}

/// The STC figures of the model and their standard uncertainties from the fit's covariance.
struct StcReport {
  model::CellFigures figures, uncertainties;
};

struct Answer {
  model::OperatingConditions from, to;
  conditions::CurvePoints points;
  std::optional<conditions::ModelTranslation> byModel;
  std::optional<StcReport> stc;
  /// the procedures' coefficients found from the set (--manifest), for the output
  std::optional<conditions::ProcedureCoefficients> determined;
};

const model::OperatingConditions stcConditions{model::referenceIrradiance,
                                               model::standardTemperature};

/// The model's translation from the curve alone: fitted at T1, the law's inverse to the
/// reference and on to (G2, T2); STC figures with the fit's uncertainties.
void translateByCurveFit(const TranslateOptions& options, const fit::MeasuredCurve& curve,
                         const conditions::CurvePoints& measured, Answer& answer) {
  const double S = options.number("area", 1);
  const fit::FitResult fitted = fit::fitCurves({curve}, S, answer.from.T);
  const conditions::ConditionsLaw law = lawOf(options);
  answer.byModel = conditions::translateByModel(measured, fitted.cell, law, answer.from, answer.to);
  answer.points = answer.byModel->points;
  const model::OperatingConditions from = answer.from;
  const conditions::CellOf atStc = [&](const std::vector<double>& p) {
    const model::CellParameters cell{S, p[0], p[1], p[2], p[3], p[4], from.T};
    return conditions::cellAtConditions(conditions::referenceCellAtConditions(cell, law, from), law,
                                        stcConditions);
  };
  const model::CellParameters& c = fitted.cell;
  const std::vector<double> p{c.Jph, c.Rs, c.Rsh, c.Jo, c.n};
  answer.stc =
      StcReport{model::exactFigures(atStc(p)),
                conditions::figureUncertainties(atStc, p, conditions::fitCovariance(fitted))};
}

/// The model's translation with the device fitted to the whole set at once (αsc too unless
/// given): the measured points moved by its change from (G1, T1) to (G2, T2).
void translateBySetFit(const TranslateOptions& options,
                       const std::vector<conditions::CurveAtConditions>& set,
                       const conditions::CurvePoints& measured, Answer& answer) {
  const double S = options.number("area", 1);
  const bool fitAlpha = !options.numbers.contains("alpha-sc");
  const conditions::ConditionsLaw given = lawOf(options);
  const conditions::ConditionsFitResult across =
      conditions::fitAcrossConditions(set, S, given, fitAlpha);
  if (!across.converged) throw fit::FitError("曲線の組への当てはめが収束しません");
  const conditions::ConditionsLaw law = withAlphaSc(given, across.alphaSc);
  conditions::ModelTranslation translation;
  translation.referenceCell = across.reference;
  translation.translatedCell = conditions::cellAtConditions(across.reference, law, answer.to);
  translation.points = conditions::movePointsByModel(
      measured, conditions::cellAtConditions(across.reference, law, answer.from),
      translation.translatedCell);
  answer.byModel = translation;
  answer.points = translation.points;
  const conditions::CellOf atStc = [&](const std::vector<double>& p) {
    return conditions::cellAtConditions(
        {S, p[0], p[1], p[2], p[3], p[4], model::standardTemperature},
        fitAlpha ? withAlphaSc(law, p[5]) : law, stcConditions);
  };
  const model::CellParameters& r = across.reference;
  std::vector<double> p{r.Jph, r.Rs, r.Rsh, r.Jo, r.n};
  if (fitAlpha) p.push_back(across.alphaSc);
  answer.stc = StcReport{model::exactFigures(atStc(p)),
                         conditions::figureUncertainties(atStc, p, across.covariance)};
}

Answer translate(const TranslateOptions& options) {
  const std::string& file = options.operands.front();
  const std::string text = fit::readCurveText(file);
  const conditions::MeasurementConditions header =
      conditions::readMeasurementConditions(text, file);
  Answer answer;
  const auto G = options.numbers.contains("G") ? options.number("G", 0) : header.G;
  const auto T = options.numbers.contains("T")
                     ? std::optional(conditions::kelvinOf(options.number("T", 0)))
                     : header.T;
  if (!G || !T) {
    throw conditions::ConditionsError(file +
                                      ": 測定の G と T がありません (# G = … W/m2、# T = … C、"
                                      "または --G と --T)");
  }
  answer.from = {*G, *T};
  answer.to = {options.number("to-G", 1000), conditions::kelvinOf(options.number("to-T", 25))};
  const fit::MeasuredCurve curve = fit::parseCurve(text, file, options.reading);
  const conditions::CurvePoints measured{curve.voltages, curve.currents};
  const std::vector<conditions::CurveAtConditions> set =
      options.manifest ? conditions::readManifestSet(*options.manifest, options.reading)
                       : std::vector<conditions::CurveAtConditions>{};
  if (options.manifest && options.procedure != Procedure::model) {
    answer.determined = conditions::determineProcedureCoefficients(set);
  }
  // a coefficient given as an option, else the one found from the set
  auto coefficient = [&](const char* name, double determined) {
    return options.number(name, answer.determined ? determined : 0);
  };
  // the points' Isc, in the generator convention, for procedures 1 and 4
  auto measuredIsc = [&] {
    const auto figures = conditions::pointFigures(measured);
    if (!figures.Isc) throw conditions::ConditionsError(file + ": Isc が読めません");
    return -*figures.Isc;
  };
  switch (options.procedure) {
    case Procedure::model:
      if (options.manifest) {
        translateBySetFit(options, set, measured, answer);
      } else {
        translateByCurveFit(options, curve, measured, answer);
      }
      break;
    case Procedure::one: {
      const conditions::ProcedureOneCoefficients d =
          answer.determined ? answer.determined->one : conditions::ProcedureOneCoefficients{};
      answer.points = conditions::translateByProcedureOne(
          measured, measuredIsc(),
          {coefficient("alpha-sc", d.alpha), coefficient("beta-voc", d.beta),
           coefficient("rs", d.Rs), coefficient("kappa", d.kappa)},
          answer.from, answer.to);
      break;
    }
    case Procedure::two: {
      const auto figures = conditions::pointFigures(measured);
      if (!figures.Voc) throw conditions::ConditionsError(file + ": Voc が読めません");
      const conditions::ProcedureTwoCoefficients d =
          answer.determined ? answer.determined->two : conditions::ProcedureTwoCoefficients{};
      answer.points = conditions::translateByProcedureTwo(
          measured, *figures.Voc,
          {coefficient("alpha-rel", d.alphaRelative), coefficient("beta-rel", d.betaRelative),
           coefficient("a", d.a), coefficient("rs", d.Rs), coefficient("kappa", d.kappa)},
          answer.from, answer.to);
      break;
    }
    case Procedure::four: {
      const conditions::ProcedureFourCoefficients d =
          answer.determined ? answer.determined->four : conditions::ProcedureFourCoefficients{};
      answer.points = conditions::translateByProcedureFour(
          measured, measuredIsc(),
          {coefficient("alpha-sc", d.alpha), coefficient("rs", d.Rs), options.law.cells.value_or(0),
           options.number("band-gap", d.bandGap)},
          answer.from, answer.to);
      break;
    }
  }
  return answer;
}

/// The coefficients found from the set, as "name value" pairs in the procedure's order.
std::vector<std::pair<const char*, double>> determinedCoefficients(const Answer& a,
                                                                   Procedure procedure) {
  if (!a.determined) return {};
  if (procedure == Procedure::one) {
    const auto& c = a.determined->one;
    return {{"alpha", c.alpha}, {"beta", c.beta}, {"rs", c.Rs}, {"kappa", c.kappa}};
  }
  if (procedure == Procedure::four) {
    const auto& c = a.determined->four;
    return {{"alpha", c.alpha}, {"rs", c.Rs}};
  }
  const auto& c = a.determined->two;
  return {{"alpha_rel", c.alphaRelative},
          {"beta_rel", c.betaRelative},
          {"a", c.a},
          {"rs", c.Rs},
          {"kappa", c.kappa}};
}

using FigureField = std::optional<double> model::CellFigures::*;
const std::pair<const char*, FigureField> stcFigures[] = {
    {"Pmax", &model::CellFigures::Pmax}, {"Voc", &model::CellFigures::Voc},
    {"Isc", &model::CellFigures::Isc},   {"Vmax", &model::CellFigures::Vmax},
    {"Imax", &model::CellFigures::Imax}, {"FF", &model::CellFigures::FF}};
const char* const stcUnits[] = {" W", " V", " A", " V", " A", ""};

std::string textAnswer(const Answer& a, Procedure procedure) {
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
  if (const auto found = determinedCoefficients(a, procedure); !found.empty()) {
    out << "# 曲線の組から求めた係数:";
    for (const auto& [name, value] : found)
      out << ' ' << name << " = " << calc::formatShortest(value);
    out << '\n';
  }
  if (a.stc) {
    out << "# STC (1000 W/m2, 298.15 K) での当てはめた素子と標準不確かさ:\n";
    for (std::size_t k = 0; k < std::size(stcFigures); ++k) {
      const auto& value = a.stc->figures.*stcFigures[k].second;
      const auto& u = a.stc->uncertainties.*stcFigures[k].second;
      out << "# STC " << stcFigures[k].first << " = "
          << (value ? calc::formatShortest(*value) : "なし") << " ± "
          << (u ? calc::formatShortest(*u) : "なし") << stcUnits[k] << '\n';
    }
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
  out += procedureNames[std::size_t(procedure)];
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
           "\", \"figures\": " + figuresJson(model::exactFigures(a.byModel->translatedCell)) +
           ", \"stc\": {";
    for (const char* part : {"figures", "uncertainties"}) {
      const model::CellFigures& f = part[0] == 'f' ? a.stc->figures : a.stc->uncertainties;
      out += std::string(part[0] == 'f' ? "" : ", ") + "\"" + part + "\": {";
      for (std::size_t k = 0; k < std::size(stcFigures); ++k) {
        out += std::string(k ? ", " : "") + "\"" + stcFigures[k].first +
               "\": " + jsonNumber(f.*stcFigures[k].second);
      }
      out += "}";
    }
    out += "}}";
  } else {
    out += "null";
  }
  out += ", \"coefficients\": ";
  if (const auto found = determinedCoefficients(a, procedure); !found.empty()) {
    out += "{";
    for (std::size_t k = 0; k < found.size(); ++k) {
      out +=
          std::string(k ? ", " : "") + "\"" + found[k].first + "\": " + jsonNumber(found[k].second);
    }
    out += "}";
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
  if (const auto status = earlyExit("solariv-translate", options ? &*options : nullptr, problem,
                                    translateUsageText(), out, err)) {
    return *status;
  }
  std::string text;
  try {
    const Answer answer = translate(*options);
    text = options->json ? jsonAnswer(answer, options->procedure)
                         : textAnswer(answer, options->procedure);
  } catch (const std::runtime_error& e) {  // the file, its header, the fit or the model
    err << "solariv-translate: " << e.what() << '\n';
    return 1;
  }
  out << text;
  return 0;
}

std::string translateUsageText() {
  return "usage: solariv-translate [--json] [--procedure model|1|2|4] [--law desoto|pvsyst]\n"
         "                         [--G W/m2 --T C] [--to-G W/m2] [--to-T C] COEFFICIENTS\n"
         "                         [--area S] [--manifest SET.csv] [--current-unit mA|A]\n"
         "                         [--] FILE\n"
         "\n"
         "Translates a measured I-V curve from the irradiance and temperature it was measured\n"
         "at (the file's '# G = 800 W/m2' and '# T = 45 C' lines, or --G and --T) to others\n"
         "(default 1000 W/m2 and 25 C). FILE as for solariv-fit.\n"
         "  --procedure model  (default) fit the model at the measured T, take the cell to the\n"
         "                     new conditions by the law; each measured point is moved by the\n"
         "                     model's own change between the two conditions, its departure\n"
         "                     from the model kept\n"
         "    --law desoto     (default) IL and 1/Rsh in proportion to G, Io by the band gap:\n"
         "                     --alpha-sc A/K [--adjust %, the CEC variant's]\n"
         "    --law pvsyst     the diode factor gamma = n/Ns varying by mu_gamma, Rsh\n"
         "                     exponential in G from Rsh_0 in the dark: --alpha-sc A/K\n"
         "                     --cells Ns --rsh-0 ohm [--rsh-exp X, default 5.5]\n"
         "                     [--mu-gamma 1/K, default 0], as for solariv-fit --conditions\n"
         "  --procedure 1      IEC 60891 procedure 1: --alpha-sc A/K --beta-voc V/K\n"
         "                     [--rs ohm] [--kappa ohm/K]\n"
         "  --procedure 2      IEC 60891 procedure 2: --alpha-rel 1/K --beta-rel 1/K --a\n"
         "                     [--rs ohm] [--kappa ohm/K]\n"
         "  --procedure 4      IEC 60891 procedure 4, for crystalline silicon without a known\n"
         "                     temperature coefficient of the voltage: --alpha-sc A/K\n"
         "                     --cells Ns [--rs ohm] [--band-gap V, default 1.232]\n"
         "  --manifest SET.csv curves of the same device at several conditions (columns\n"
         "                     file,G,T in W/m2 and C, as for solariv-fit --conditions): the\n"
         "                     procedures' coefficients are found from them as IEC 60891\n"
         "                     describes (a coefficient given as an option is used instead),\n"
         "                     and the model is the device fitted to the whole set at once\n"
         "                     (alpha_sc too, unless given)\n"
         "Prints the translated points as a curve file (V [V], I [A], load convention) whose\n"
         "header holds the new G and T, the points' Pmax, Isc and Voc, the coefficients found\n"
         "from a set and, for the model, the exact figures of the fitted device at the new\n"
         "conditions and at STC, those with their standard uncertainties from the fit, as\n"
         "comment lines.\n"
         "  --json  print {\"procedure\", \"from\": {\"G\", \"T\"}, \"to\", \"points\": [[V, I]],\n"
         "          \"point_figures\": {\"Pmax\", \"Vmax\", \"Imax\", \"Isc\", \"Voc\"}, "
         "\"model\":\n"
         "          {\"reference\", \"translated\", \"figures\", \"stc\": {\"figures\",\n"
         "          \"uncertainties\"}} or null, \"coefficients\": the ones found or null},\n"
         "          SI units, T in K\n"
         "Exit status 0 for an answer, 1 when the file or the fit fails (nothing on stdout),\n"
         "2 for a wrong call.\n";
}

}  // namespace cli
