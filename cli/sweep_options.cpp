#include "sweep_options.h"

namespace cli {

std::optional<SweepOptions> parseSweepOptions(const std::vector<std::string>& arguments,
                                              std::string& problem) {
  SweepOptions options;
  std::vector<std::string> texts;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument.starts_with("--")) {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help") {
        options.help = true;
      } else if (argument == "--json") {
        options.json = true;
      } else if (argument == "--literal") {
        options.literal = true;
      } else if (argument == "--plot") {
        if (i + 1 == arguments.size()) {
          problem = "--plot needs a file name";
          return std::nullopt;
        }
        options.plotFile = arguments[++i];
      } else {
        problem = "unknown option " + argument;
        return std::nullopt;
      }
    } else {
      texts.push_back(argument);
    }
  }
  std::optional<std::vector<InputGroup>> groups = inputGroups(texts, problem);
  if (!groups) return std::nullopt;
  options.groups = std::move(*groups);
  return options;
}

std::string usageText() {
  return "usage: solariv-sweep [--json] [--literal] [--plot FILE.png] [--] [S Jph Rs Rsh Jo n "
         "T]...\n"
         "\n"
         "Runs the solar cell's I-V sweep once for every group of seven parameter texts, in\n"
         "order, on one window state (values carry from run to run, as in the window). With no\n"
         "group it runs once on the window's default texts: 0.5 0.01 10 50000 1e-13 1 300.\n"
         "  S cell area [cm^2]   Jph photocurrent density [A/cm^2]   Rs, Rsh resistances [ohm]\n"
         "  Jo saturation current density [A/cm^2]   n ideality factor   T temperature [K]\n"
         "\n"
         "Prints the listing lines of all runs on stdout. An error ends the program with its\n"
         "message on stderr and exit status 1; a wrong call exits with status 2.\n"
         "  --json   print one JSON object instead: per run its listing, pixels, the texts of\n"
         "           the result boxes Edit8 ... Edit16 and its error (or null)\n"
         "  --literal\n"
         "           evaluate every trial of the grid, as the run is defined (slow), instead of\n"
         "           the fast engine, which gives the same results\n"
         "  --plot FILE.png\n"
         "           also write the chart as the window shows it after these runs: the empty\n"
         "           313 x 313 chart with every run's red points\n"
         "  --help   print this text\n";
}

}  // namespace cli
