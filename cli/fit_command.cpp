#include "fit_command.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <sstream>
#include <thread>

#include "calc/errors.h"
#include "calc/number_text.h"
#include "cell_output.h"
#include "conditions_fit_command.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "json_text.h"

namespace cli {
namespace {

struct FitOptions {
  bool help = false;
  bool json = false;
  bool joint = false;
  double area = 1;           ///< S [cm²]
  double temperature = 300;  ///< T [K]
  fit::ReadOptions reading;
  std::vector<std::string> files;
};

std::optional<FitOptions> parseOptions(const std::vector<std::string>& arguments,
                                       std::string& problem) {
  FitOptions options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !argument.starts_with("--")) {
      options.files.push_back(argument);
      continue;
    }
    const bool takesValue = argument == "--area" || argument == "--temperature" ||
                            argument == "--current-unit" || argument == "--sign";
    if (takesValue && i + 1 == arguments.size()) {
      problem = argument + " needs a value";
      return std::nullopt;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      options.help = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--joint") {
      options.joint = true;
    } else if (argument == "--area" || argument == "--temperature") {
      const std::string& text = arguments[++i];
      double value = 0;
      try {
        value = calc::parseNumber(text);
      } catch (const calc::Error& e) {
        problem = argument + ": " + e.what();
        return std::nullopt;
      }
      if (!(value > 0)) {
        problem = argument + " must be positive";
        return std::nullopt;
      }
      (argument == "--area" ? options.area : options.temperature) = value;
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
  if (!options.help && options.files.empty()) {
    problem = "no file given";
    return std::nullopt;
  }
  return options;
}

struct Outcome {
  std::vector<std::string> files;
  std::optional<fit::FitResult> result;
  std::string error;
};

Outcome fitFiles(const std::vector<std::string>& files, const FitOptions& options) {
  Outcome outcome{files, std::nullopt, {}};
  try {
    std::vector<fit::MeasuredCurve> curves;
    curves.reserve(files.size());
    for (const std::string& file : files) {
      curves.push_back(fit::readCurveFile(file, options.reading));
    }
    outcome.result = fit::fitCurves(curves, options.area, options.temperature);
  } catch (const fit::FitError& e) {
    outcome.error = e.what();
  }
  return outcome;
}

/// Every job on its own, spread over the cores; each result lands in its own slot.
std::vector<Outcome> fitAll(const std::vector<std::vector<std::string>>& jobs,
                            const FitOptions& options) {
  std::vector<Outcome> outcomes(jobs.size());
  std::atomic<std::size_t> next = 0;
  auto work = [&] {
    for (std::size_t k; (k = next++) < jobs.size();) outcomes[k] = fitFiles(jobs[k], options);
  };
  const std::size_t workers =
      std::min<std::size_t>(jobs.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < workers; ++k) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return outcomes;
}

const char* signName(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? "generator" : "load";
}

std::string jsonFit(const Outcome& outcome) {
  std::string out = "{\"files\": " + jsonStringArray(outcome.files) + ", ";
  if (const auto& r = outcome.result) {
    const model::CellParameters& c = r->cell;
    const fit::StandardErrors& se = r->standardErrors;
    out += "\"points\": " + std::to_string(r->points) +
           ", \"skipped_lines\": " + std::to_string(r->skippedLines) + ", \"sign\": \"" +
           signName(r->sign) + "\", \"parameters\": {\"S\": " + jsonNumber(c.S) +
           ", \"Jph\": " + jsonNumber(c.Jph) + ", \"Rs\": " + jsonNumber(c.Rs) +
           ", \"Rsh\": " + jsonNumber(c.Rsh) + ", \"Jo\": " + jsonNumber(c.Jo) +
           ", \"n\": " + jsonNumber(c.n) + ", \"T\": " + jsonNumber(c.T) +
           "}, \"standard_errors\": {\"Jph\": " + jsonNumber(se.Jph) +
           ", \"Rs\": " + jsonNumber(se.Rs) + ", \"Rsh\": " + jsonNumber(se.Rsh) +
           ", \"Jo\": " + jsonNumber(se.Jo) + ", \"n\": " + jsonNumber(se.n) +
           "}, \"rmse\": " + jsonNumber(r->rmse) + ", \"figures\": " + figuresJson(r->figures) +
           ", \"error\": null}";
  } else {
    out +=
        "\"points\": null, \"skipped_lines\": null, \"sign\": null, \"parameters\": null, "
        "\"standard_errors\": null, \"rmse\": null, \"figures\": null, \"error\": " +
        jsonString(outcome.error) + "}";
  }
  return out;
}

std::string withError(double value, const std::optional<double>& error, const char* unit) {
  std::string out = calc::formatGeneral(value);
  out.append(unit).append("  ± ").append(error ? calc::formatGeneral(*error) : "なし");
  return out;
}

std::string textFit(const fit::FitResult& r) {
  std::ostringstream out;
  out << "ファイル: ";
  for (std::size_t k = 0; k < r.files.size(); ++k) out << (k ? ", " : "") << r.files[k];
  out << "\n点: " << r.points << "  読み飛ばした行: " << r.skippedLines
      << "  符号: " << signName(r.sign) << '\n';
  out << "S = " << calc::formatGeneral(r.cell.S) << " cm²  T = " << calc::formatGeneral(r.cell.T)
      << " K (与えられた値)\n";
  out << "  Jph  = " << withError(r.cell.Jph, r.standardErrors.Jph, " A/cm²") << '\n';
  out << "  Rs   = " << withError(r.cell.Rs, r.standardErrors.Rs, " Ω") << '\n';
  out << "  Rsh  = " << withError(r.cell.Rsh, r.standardErrors.Rsh, " Ω") << '\n';
  out << "  Jo   = " << withError(r.cell.Jo, r.standardErrors.Jo, " A/cm²") << '\n';
  out << "  n    = " << withError(r.cell.n, r.standardErrors.n, "") << '\n';
  out << "  RMSE = " << calc::formatGeneral(r.rmse) << " A\n";
  out << "当てはめた電池の厳密な値:\n" << figuresText(r.figures, "  ");
  out << parameterTexts(r.cell) << '\n';
  return out.str();
}

}  // namespace

int runFitCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // curves across operating conditions: their own command (cli/conditions_fit_command.h)
  if (std::find(arguments.begin(), arguments.end(), "--conditions") != arguments.end()) {
    return runConditionsFitCommand(arguments, out, err);
  }
  std::string problem;
  const std::optional<FitOptions> options = parseOptions(arguments, problem);
  if (!options) {
    err << "solariv-fit: " << problem << "\n" << fitUsageText();
    return 2;
  }
  if (options->help) {
    out << fitUsageText();
    return 0;
  }
  std::vector<std::vector<std::string>> jobs;
  if (options->joint) {
    jobs.push_back(options->files);
  } else {
    for (const std::string& file : options->files) jobs.push_back({file});
  }
  const std::vector<Outcome> outcomes = fitAll(jobs, *options);
  int status = 0;
  if (options->json) out << "{\"fits\": [";
  for (std::size_t k = 0; k < outcomes.size(); ++k) {
    const Outcome& outcome = outcomes[k];
    if (!outcome.result) {
      err << "solariv-fit: " << outcome.error << '\n';
      status = 1;
    }
    if (options->json) {
      out << (k ? ", " : "") << jsonFit(outcome);
    } else if (outcome.result) {
      out << (k ? "\n" : "") << textFit(*outcome.result);
    }
  }
  if (options->json) out << "]}\n";
  return status;
}

std::string fitUsageText() {
  return "usage: solariv-fit [--json] [--joint] [--area S] [--temperature T]\n"
         "                   [--current-unit mA|A] [--sign load|generator] [--] FILE...\n"
         "\n"
         "Fits the single-diode model's Jph, Rs, Rsh, Jo and n to measured I-V curves, the area\n"
         "S [cm^2, default 1] and the temperature T [K, default 300] given. Each FILE holds one\n"
         "point a line, voltage [V] then current, separated by blanks, a tab, a comma or a\n"
         "semicolon (decimal commas are accepted with a semicolon or between blanks); lines\n"
         "starting with # and header lines are skipped. The program's own saved listing is such\n"
         "a file. Each file is fitted on its own; the summary's last line holds the seven\n"
         "parameter texts S Jph Rs Rsh Jo n T for solariv-sweep or solariv-exact.\n"
         "\n"
         "Exit status 0 when every file was fitted, 1 when some failed (its message on stderr;\n"
         "the others are still answered), 2 for a wrong call.\n"
         "  --joint           one parameter set from all files together (repeated\n"
         "                    measurements of one cell under the same conditions)\n"
         "  --current-unit U  the files' current unit: mA (default, as the listing) or A\n"
         "  --sign S          the files' sign convention: load (current negative where the cell\n"
         "                    delivers power) or generator; by default found from the slope\n"
         "  --json            print one JSON object: {\"fits\": [{\"files\", \"points\",\n"
         "                    \"skipped_lines\", \"sign\", \"parameters\", \"standard_errors\",\n"
         "                    \"rmse\", \"figures\", \"error\"}]}, SI units, null where absent\n"
         "  --help            print this text\n";
}

}  // namespace cli
