#include "datasheet_command.h"

#include <algorithm>
#include <array>
#include <optional>

#include "calc/number_text.h"
#include "command_call.h"
#include "conditions/conditions_error.h"
#include "conditions/datasheet_library.h"
#include "fit/fit_error.h"
#include "fit/measured_curve.h"
#include "option_table.h"
#include "report/json_text.h"

namespace cli {

using report::jsonNumber;
using report::jsonString;

namespace {

using conditions::DatasheetLaw;

struct DatasheetOptions : CommonOptions {
  DatasheetLaw law = DatasheetLaw::cec;
  std::optional<std::string> file;
  /// --isc … --cells, in the Datasheet's order; all or none given
  std::array<std::optional<double>, 7> values;
};

constexpr std::array<const char*, 7> valueOptions = {"--isc",      "--voc",      "--imp",  "--vmp",
                                                     "--alpha-sc", "--beta-voc", "--cells"};

/// The options of solariv-datasheet's own, stored into `options`; see datasheetUsageText.
OptionTable datasheetOptionTable(DatasheetOptions& options) {
  OptionTable table;
  table.choice("--law", {"cec", "desoto"}, [&options](std::size_t k) {
    options.law = k == 0 ? DatasheetLaw::cec : DatasheetLaw::deSoto;
  });
  for (std::size_t k = 0; k < valueOptions.size(); ++k) {
    table.number(valueOptions[k], [&options, k](double value) { options.values[k] = value; });
  }
  return table;
}

std::optional<DatasheetOptions> parseOptions(const std::vector<std::string>& arguments,
                                             std::string& problem) {
  DatasheetOptions options;
  const OptionTable table = datasheetOptionTable(options);
  if (!readArguments(arguments, options, table.reader(), problem)) return std::nullopt;
  if (options.operands.size() > 1) {
    problem = "only one FILE";
    return std::nullopt;
  }
  if (!options.operands.empty()) options.file = options.operands.front();
  const auto given = std::count_if(options.values.begin(), options.values.end(),
                                   [](const auto& v) { return v.has_value(); });
  if (options.help) return options;
  if (given != 0 && given != 7) {
    problem =
        "a datasheet as options needs all of --isc --voc --imp --vmp --alpha-sc "
        "--beta-voc --cells";
  } else if (given == 7 && options.file) {
    problem = "a FILE or a datasheet as options, not both";
  } else if (given == 0 && !options.file) {
    problem = "no FILE given";
  }
  if (!problem.empty()) return std::nullopt;
  return options;
}

/// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string csvLine(const conditions::LibraryModule& module,
                    const conditions::DatasheetSolution& solution) {
  std::string line = csvField(module.name);
  if (const auto& p = solution.parameters) {
    for (double value :
         {p->aRef, p->ILRef, p->IoRef, p->Rs, p->RshRef, p->adjust, solution.conditionsMet}) {
      line.push_back(',');
      line.append(calc::formatShortest(value));
    }
    line.append(",\n");
    return line;
  }
  line.append(",,,,,,,,");
  line.append(csvField(solution.error));
  line.push_back('\n');
  return line;
}

std::string jsonModule(const conditions::LibraryModule& module,
                       const conditions::DatasheetSolution& solution) {
  std::string out = "{\"name\": " + jsonString(module.name) + ", \"parameters\": ";
  if (const auto& p = solution.parameters) {
    out += "{\"a_ref\": " + jsonNumber(p->aRef) + ", \"IL_ref\": " + jsonNumber(p->ILRef) +
           ", \"Io_ref\": " + jsonNumber(p->IoRef) + ", \"Rs\": " + jsonNumber(p->Rs) +
           ", \"Rsh_ref\": " + jsonNumber(p->RshRef) + ", \"Adjust\": " + jsonNumber(p->adjust) +
           "}, \"conditions_met\": " + jsonNumber(solution.conditionsMet) + ", \"error\": null}";
  } else {
    out += "null, \"conditions_met\": null, \"error\": " + jsonString(solution.error) + "}";
  }
  return out;
}

/// The library of the call: the file's rows, or the one datasheet of the options.
std::vector<conditions::LibraryModule> libraryOf(const DatasheetOptions& options) {
  if (options.file) {
    return conditions::parseDatasheetLibrary(fit::readCurveText(*options.file), *options.file);
  }
  const auto& v = options.values;
  return {{"", {*v[0], *v[1], *v[2], *v[3], *v[4], *v[5], *v[6]}, 0}};
}

}  // namespace

int runDatasheetCommand(const std::vector<std::string>& arguments, std::ostream& out,
                        std::ostream& err) {
  std::string problem;
  const std::optional<DatasheetOptions> options = parseOptions(arguments, problem);
  if (const auto status = earlyExit("solariv-datasheet", options ? &*options : nullptr, problem,
                                    datasheetUsageText(), out, err)) {
    return *status;
  }
  std::vector<conditions::LibraryModule> modules;
  try {
    modules = libraryOf(*options);
  } catch (const std::runtime_error& e) {  // ConditionsError, FitError: the file's one line
    err << "solariv-datasheet: " << e.what() << '\n';
    return 1;
  }
  const std::vector<conditions::DatasheetSolution> solutions =
      conditions::solveLibrary(modules, options->law);

  int status = 0;
  std::string text = options->json ? "{\"modules\": ["
                                   : "Name,a_ref,IL_ref,Io_ref,Rs,Rsh_ref,"
                                     "Adjust,conditions_met,error\n";
  for (std::size_t k = 0; k < modules.size(); ++k) {
    if (!solutions[k].parameters) {
      err << "solariv-datasheet: ";
      if (options->file) err << *options->file << ": 行 " << modules[k].line << ": ";
      err << solutions[k].error << '\n';
      status = 1;
    }
    if (options->json && k) text += ", ";
    text +=
        options->json ? jsonModule(modules[k], solutions[k]) : csvLine(modules[k], solutions[k]);
  }
  if (options->json) text += "]}\n";
  out << text;
  return status;
}

std::string datasheetUsageText() {
  return "usage: solariv-datasheet [--json] [--law cec|desoto] FILE.csv\n"
         "       solariv-datasheet [--json] [--law cec|desoto] --isc A --voc V --imp A --vmp V\n"
         "                         --alpha-sc A/K --beta-voc V/K --cells Ns\n"
         "\n"
         "The single-diode parameters of modules from their datasheets at STC (1000 W/m^2,\n"
         "25 C): a_ref [V], IL_ref [A], Io_ref [A], Rs [ohm], Rsh_ref [ohm] and Adjust [%] that\n"
         "put (0, Isc), (Vmp, Imp) and (Voc, 0) on the curve with dP/dV = 0 at (Vmp, Imp), and\n"
         "give dVoc/dT = beta_voc and dIsc/dT = alpha_sc through the CEC law (the De Soto law:\n"
         "Adjust = 0, alpha_sc the photocurrent's coefficient). Each answer meets every condition\n"
         "to 1e-12 relative (conditions_met: the worst); a datasheet without a physical solution\n"
         "gets a verdict naming the condition that fails.\n"
         "\n"
         "FILE.csv has a header line; the columns Isc, Voc, Imp, Vmp, alpha_sc, beta_voc, Ns\n"
         "(A, V, A/K, V/K) are found by name in any order, a Name column is carried through,\n"
         "other columns are ignored. Output: CSV, one line a module in the file's order:\n"
         "Name,a_ref,IL_ref,Io_ref,Rs,Rsh_ref,Adjust,conditions_met,error.\n"
         "\n"
         "Exit status 0 when every datasheet was solved, 1 when some got a verdict (also on\n"
         "stderr) or the file cannot be read (nothing is written then), 2 for a wrong call.\n"
         "  --law L   cec (default, six parameters) or desoto (five, Adjust = 0)\n"
         "  --json    print {\"modules\": [{\"name\", \"parameters\": {\"a_ref\", \"IL_ref\",\n"
         "            \"Io_ref\", \"Rs\", \"Rsh_ref\", \"Adjust\"}, \"conditions_met\", "
         "\"error\"}]},\n"
         "            null where absent\n"
         "  --help    print this text\n";
}

}  // namespace cli
