#include "sweep_options.h"

namespace cli {

std::optional<SweepOptions> parseSweepOptions(const std::vector<std::string>& arguments,
                                              std::string& problem) {
  SweepOptions options;
  auto own = [&](const std::string& option, ArgumentCursor& values, std::string& why) {
    if (option == "--literal") {
      options.literal = true;
    } else if (option == "--plot") {
      options.plotFile = values.value();
      if (!options.plotFile) why = "--plot needs a file name";
      return options.plotFile.has_value();
    } else {
      return false;
    }
    return true;
  };
  if (!readArguments(arguments, options, own, problem) ||
      !readInputGroups(options.operands, options.groups, problem))
    return std::nullopt;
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
