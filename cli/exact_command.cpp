#include "exact_command.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "calc/errors.h"
#include "calc/number_text.h"
#include "command_call.h"
#include "input_groups.h"
#include "model/curve_samples.h"
#include "model/model_error.h"
#include "model/quantity_table.h"
#include "model/single_diode.h"
#include "report/cell_output.h"
#include "report/json_text.h"

namespace cli {

using report::figuresJson;
using report::figuresText;
using report::jsonString;
using report::jsonStringArray;

namespace {

constexpr int largestPointCount = 1000000;

struct ExactOptions : CommonOptions {
  int points = 0;  ///< 0: no curve
  std::vector<InputGroup> groups;
};

std::optional<ExactOptions> parseOptions(const std::vector<std::string>& arguments,
                                         std::string& problem) {
  ExactOptions options;
  auto own = [&](const std::string& option, ArgumentCursor& values, std::string& why) {
    if (option != "--points") return false;
    // Decimal digits alone: no "+", no blanks, no exponent (" 5", "+5" and "5 " alike refused).
    const std::string count = values.value().value_or("");
    const auto read = std::from_chars(count.data(), count.data() + count.size(), options.points);
    if (read.ec != std::errc() || read.ptr != count.data() + count.size() || options.points < 2 ||
        options.points > largestPointCount) {
      why = "--points needs a whole number from 2 to 1000000";
      return false;
    }
    return true;
  };
  if (!readArguments(arguments, options, own, problem) ||
      !readInputGroups(options.operands, options.groups, problem))
    return std::nullopt;
  return options;
}

struct CellAnswer {
  model::CellFigures figures;
  std::vector<model::CurvePoint> curve;
};

CellAnswer answer(const InputGroup& texts, int points) {
  const model::CellParameters cell = parseCellTexts(texts);
  CellAnswer result{model::exactFigures(cell), {}};
  if (points > 0 && result.figures.Voc) {
    result.curve = model::sampleCurve(model::SingleDiode(cell), {0, *result.figures.Voc}, points);
  }
  return result;
}

std::string jsonCell(const InputGroup& texts, const std::optional<CellAnswer>& answered, int points,
                     const std::optional<std::string>& error) {
  std::string out = "{\"inputs\": " + jsonStringArray(texts) + ", \"figures\": ";
  out += answered ? figuresJson(answered->figures) : std::string("null");
  if (points > 0) {
    out += ", \"curve\": ";
    if (answered && answered->figures.Voc) {
      out += "[";
      for (std::size_t k = 0; k < answered->curve.size(); ++k) {
        if (k) out += ", ";
        out.append("[").append(calc::formatShortest(answered->curve[k].V)).append(", ");
        out.append(calc::formatShortest(answered->curve[k].I)).append("]");
      }
      out += "]";
    } else {
      out += "null";
    }
  }
  return out + ", \"error\": " + (error ? jsonString(*error) : std::string("null")) + "}";
}

std::string textCell(std::size_t number, const InputGroup& texts, const CellAnswer& answered) {
  std::ostringstream out;
  out << "セル " << number << ":";
  for (std::size_t k = 0; k < texts.size(); ++k)
    out << ' ' << model::parameterTable[k].name << '=' << texts[k];
  out << '\n' << figuresText(answered.figures, "  ");
  if (!answered.curve.empty()) out << "  V     I[mA]\n";
  for (const model::CurvePoint& point : answered.curve) {
    out << "  " << calc::formatGeneral(point.V) << "     " << calc::formatGeneral(point.I * 1000)
        << '\n';
  }
  return out.str();
}

}  // namespace

int runExactCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
  std::string problem;
  const std::optional<ExactOptions> options = parseOptions(arguments, problem);
  if (const auto status = earlyExit("solariv-exact", options ? &*options : nullptr, problem,
                                    exactUsageText(), out, err)) {
    return *status;
  }
  AnswerList answers(out, options->json, "cells", "\n");
  for (std::size_t k = 0; k < options->groups.size(); ++k) {
    const InputGroup& texts = options->groups[k];
    std::optional<CellAnswer> answered;
    std::optional<std::string> error;
    try {
      answered = answer(texts, options->points);
    } catch (const calc::Error& e) {
      error = calc::displayText(e.what());
    } catch (const model::ModelError& e) {
      error = e.what();
    }
    if (error) err << "solariv-exact: セル " << k + 1 << ": " << *error << '\n';
    answers.add(
        error.has_value(), [&] { return jsonCell(texts, answered, options->points, error); },
        [&] { return answered ? textCell(k + 1, texts, *answered) : std::string(); });
  }
  return answers.close();
}

std::string exactUsageText() {
  return "usage: solariv-exact [--json] [--points N] [--] [S Jph Rs Rsh Jo n T]...\n"
         "\n"
         "Solves the single-diode model exactly (not on the START run's grid) for every group\n"
         "of seven parameter texts, or for the window's default texts 0.5 0.01 10 50000 1e-13\n"
         "1 300, and prints the cell's figures: Voc, Isc, Pmax, Vmax, Imax, FF, Eta, and the\n"
         "slopes dV/dI at open circuit (Roc) and at short circuit (Rsc), each within one ulp of\n"
         "the true value. A cell without a power quadrant (Jph*S <= 0) has only Isc and Rsc.\n"
         "  S cell area [cm^2]   Jph photocurrent density [A/cm^2]   Rs, Rsh resistances [ohm]\n"
         "  Jo saturation current density [A/cm^2]   n ideality factor   T temperature [K]\n"
         "\n"
         "Exit status 0 when every cell was answered, 1 when some cell failed (its message on\n"
         "stderr; the others are still answered), 2 for a wrong call.\n"
         "  --json      print one JSON object: {\"cells\": [{\"inputs\", \"figures\", \"curve\",\n"
         "              \"error\"}]}, numbers in V, A, W, ohm and fractions, null where absent\n"
         "  --points N  also N points of the curve at voltages evenly spaced from 0 to Voc\n"
         "  --help      print this text\n";
}

}  // namespace cli
