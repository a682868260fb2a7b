#include "fit_command.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "batch_memory.h"
#include "block_output.h"
#include "calc/errors.h"
#include "calc/number_text.h"
#include "command_call.h"
#include "conditions_fit_command.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "fit_choices.h"
#include "machine/usable_cores.h"
#include "report/fit_output.h"

namespace cli {

using report::fitJson;
using report::fitText;

namespace {

struct FitOptions : CommonOptions {
  bool joint = false;
  double area = 1;           ///< S [cm²]
  double temperature = 300;  ///< T [K]
  fit::ReadOptions reading;
  fit::FitOptions fitting;  ///< --hold, --range, --residual, --estimator
};

/// The options of solariv-fit's own; see fitUsageText.
bool readFitOption(const std::string& argument, ArgumentCursor& values, FitOptions& options,
                   std::string& problem) {
  const bool takesValue = argument == "--area" || argument == "--temperature" ||
                          argument == "--current-unit" || argument == "--sign" ||
                          argument == "--columns";
  std::string value;
  if (takesValue) {
    std::optional<std::string> next = values.value();
    if (!next) {
      problem = argument + " needs a value";
      return false;
    }
    value = std::move(*next);
  }
  if (argument == "--joint") {
    options.joint = true;
  } else if (argument == "--area" || argument == "--temperature") {
    double number = 0;
    try {
      number = calc::parseNumber(value);
    } catch (const calc::Error& e) {
      problem = argument + ": " + e.what();
      return false;
    }
    if (!(number > 0)) {
      problem = argument + " must be positive";
      return false;
    }
    (argument == "--area" ? options.area : options.temperature) = number;
  } else if (argument == "--current-unit") {
    if (value != "mA" && value != "A") {
      problem = "--current-unit is mA or A";
      return false;
    }
    options.reading.unit = value == "A" ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  } else if (argument == "--sign") {
    if (value != "load" && value != "generator") {
      problem = "--sign is load or generator";
      return false;
    }
    options.reading.sign =
        value == "load" ? fit::SignConvention::load : fit::SignConvention::generator;
  } else if (argument == "--columns") {
    options.reading.columns = fit::parseColumnChoice(value);
    if (!options.reading.columns) {
      problem =
          "--columns is VOLTAGE,CURRENT, each a column number (1 = the first) or a header name";
      return false;
    }
  } else {
    return readFitChoice(argument, values, options.fitting, problem);
  }
  return true;
}

std::optional<FitOptions> parseOptions(const std::vector<std::string>& arguments,
                                       std::string& problem) {
  FitOptions options;
  auto own = [&](const std::string& argument, ArgumentCursor& values, std::string& why) {
    return readFitOption(argument, values, options, why);
  };
  if (!readArguments(arguments, options, own, problem)) return std::nullopt;
  if (!options.help && options.operands.empty()) {
    problem = "no file given";
    return std::nullopt;
  }
  return options;
}

/// One job's answer, written where the job was fitted: its JSON element with --json, else its
/// text (empty on failure); the fit itself is not kept.
struct Outcome {
  bool failed = false;
  std::string error;
  std::string answer;
};

Outcome fitJob(const std::vector<std::string>& files, const FitOptions& options) {
  Outcome outcome;
  std::optional<fit::FitResult> result;
  try {
    std::vector<fit::MeasuredCurve> curves;
    curves.reserve(files.size());
    for (const std::string& file : files) {
      curves.push_back(fit::readCurveFile(file, options.reading));
    }
    result = fit::fitCurves(curves, options.area, options.temperature, options.fitting);
  } catch (const fit::FitError& e) {
    outcome.error = e.what();
  }
  outcome.failed = !result;
  if (options.json) {
    outcome.answer = fitJson(files, result ? &*result : nullptr, outcome.error);
  } else if (result) {
    outcome.answer = fitText(*result);
  }
  return outcome;
}

/// Every job on its own, spread over the cores the process may run on, one thread each, the
/// jobs taken one at a time so that no thread is left with a queue at the end. The calling
/// thread fits too and, after each of its jobs, hands the outcomes ready so far to `deliver`
/// in the jobs' order; it waits only for those still being fitted when no job is left. What a
/// file frees stays in the process for the next ones (MemoryKeptForBatch).
void fitAll(const std::vector<std::vector<std::string>>& jobs, const FitOptions& options,
            const std::function<void(const Outcome&)>& deliver) {
  const MemoryKeptForBatch kept;
  std::vector<Outcome> outcomes(jobs.size());
  std::vector<std::atomic<bool>> ready(jobs.size());
  std::atomic<std::size_t> next = 0;
  const auto fitNext = [&] {
    const std::size_t k = next++;
    if (k >= jobs.size()) return false;
    outcomes[k] = fitJob(jobs[k], options);
    ready[k].store(true, std::memory_order_release);
    ready[k].notify_one();
    return true;
  };
  std::size_t delivered = 0;
  const auto deliverOne = [&] {
    // Moved out, so that its answer's memory is freed here: assigning an empty outcome would
    // keep each answer's buffer (an empty string keeps the capacity it is assigned into) to
    // the batch's end, the heap growing by some kilobytes a file.
    const Outcome outcome = std::move(outcomes[delivered++]);
    deliver(outcome);
  };
  const std::size_t workers = std::min<std::size_t>(jobs.size(), machine::usableCores());
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < workers; ++k) {
    threads.emplace_back([&] {
      while (fitNext()) {
      }
    });
  }
  while (fitNext()) {
    while (delivered < jobs.size() && ready[delivered].load(std::memory_order_acquire)) {
      deliverOne();
    }
  }
  while (delivered < jobs.size()) {
    ready[delivered].wait(false, std::memory_order_acquire);
    deliverOne();
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

int runFitCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  // curves across operating conditions: their own command (cli/conditions_fit_command.h)
  if (std::find(arguments.begin(), arguments.end(), "--conditions") != arguments.end()) {
    return runConditionsFitCommand(arguments, out, err);
  }
  std::string problem;
  const std::optional<FitOptions> options = parseOptions(arguments, problem);
  if (const auto status = earlyExit("solariv-fit", options ? &*options : nullptr, problem,
                                    fitUsageText(), out, err)) {
    return *status;
  }
  const std::vector<std::string>& files = options->operands;
  std::vector<std::vector<std::string>> jobs;
  if (options->joint) {
    jobs.push_back(files);
  } else {
    for (const std::string& file : files) jobs.push_back({file});
  }
  BlockOutput blocks(out);
  std::ostream answerOut(&blocks);
  AnswerList answers(answerOut, options->json, "fits", "\n");
  fitAll(jobs, *options, [&](const Outcome& outcome) {
    if (outcome.failed) {
      answerOut.flush();  // the answers before the message, where both go to one place
      err << "solariv-fit: " << outcome.error << '\n';
    }
    const auto answer = [&] { return outcome.answer; };
    answers.add(outcome.failed, answer, answer);
  });
  const int status = answers.close();
  answerOut.flush();
  return status;
}

std::string fitUsageText() {
  return "usage: solariv-fit [--json] [--joint] [--area S] [--temperature T]\n"
         "                   [--current-unit mA|A] [--sign load|generator] [--columns V,I]\n"
         "                   [--hold LIST] [--range VMIN:VMAX] [--residual R] [--estimator E]\n"
         "                   [--] FILE...\n"
         "\n"
         "Fits the single-diode model's Jph, Rs, Rsh, Jo and n to measured I-V curves, the area\n"
         "S [cm^2, default 1] and the temperature T [K, default 300] given. Each FILE holds one\n"
         "point a line, voltage [V] then current, separated by blanks, a tab, a comma or a\n"
         "semicolon (decimal commas are accepted with a semicolon or between blanks); lines\n"
         "starting with # and header lines are skipped. The program's own saved listing is such\n"
         "a file; FILE - is standard input. Each file is fitted on its own; the summary's last\n"
         "line holds the seven parameter texts S Jph Rs Rsh Jo n T for solariv-sweep or\n"
         "solariv-exact.\n"
         "\n"
         "Exit status 0 when every file was fitted, 1 when some failed (its message on stderr;\n"
         "the others are still answered), 2 for a wrong call.\n"
         "  --joint           one parameter set from all files together (repeated\n"
         "                    measurements of one cell under the same conditions)\n"
         "  --current-unit U  the files' current unit: mA (default, as the listing) or A\n"
         "  --sign S          the files' sign convention: load (current negative where the cell\n"
         "                    delivers power) or generator; by default found from the slope\n"
         "  --columns V,I     the columns that hold the voltage and the current in files with\n"
         "                    more than two, each a number (1 = the first) or a header name;\n"
         "                    by default those the header line names V (U, Voltage, 電圧) and\n"
         "                    I (Current, 電流), where it names them without doubt\n"
         "  --hold LIST       hold parameters at values: Jph=0,n=1.2 (any of Jph, Rs, Rsh, Jo,\n"
         "                    n; Jph and Jo in A/cm^2, Rs and Rsh in ohm)\n"
         "  --range VMIN:VMAX fit only the points from VMIN to VMAX volts (\"0:\" from 0 V on)\n"
         "  --residual R      absolute (the current's difference), relative (over each point's\n"
         "                    own current, for curves spanning decades) or auto (default:\n"
         "                    relative for a dark curve, absolute otherwise)\n"
         "  --estimator E     fgls (default: least squares, refitted with the residuals\n"
         "                    whitened for their noise where they are correlated along the\n"
         "                    curve), ls (least squares) or region (lines near short and open\n"
         "                    circuit, then the exponential region)\n"
         "  --json            print one JSON object: {\"fits\": [{\"files\", \"points\",\n"
         "                    \"skipped_lines\", \"sign\", \"parameters\", \"standard_errors\",\n"
         "                    \"intervals_95\" ([low, high] a parameter), \"rmse\", \"figures\",\n"
         "                    \"status\", \"correlation\", \"warnings\",\n"
         "                    \"solver_status\", \"held\", \"range\", \"residual\", "
         "\"estimator\",\n"
         "                    \"measured_figures\", \"error\"}]}, SI units, null where absent\n"

         "  --conditions      one device fitted to curves at several irradiances and\n"
         "                    temperatures at once, by a law of conditions, the curves named as\n"
         "                    FILEs or by --manifest FILE.csv (file,G,T): see\n"
         "                    solariv-fit --conditions --help\n"
         "  --help            print this text\n"
         "\n"
         "Each parameter's status is ok (with its standard error), at_bound (on a limit of the\n"
         "model: no standard error), undetermined (its standard error exceeds its value, the\n"
         "curve is flat in its direction, or a noise that wanders over the whole curve leaves\n"
         "its error unbounded) or held. A warning line, and an entry in \"warnings\",\n"
         "names each parameter that is not ok; a fit that converged still exits 0.\n";
}

}  // namespace cli
