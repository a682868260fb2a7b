// The law's options as solariv-fit --conditions and solariv-translate both read them: the same
// wrong combinations refused by both, with the same message.
#include "cli/law_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/fit_command.h"
#include "cli/translate_command.h"

namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

CommandRun run(Command command, const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = command(arguments, out, err);
  return {status, out.str(), err.str()};
}

/// The law's options on a call of each command that is right in all else (the file need not
/// exist: a wrong call ends before any file is read).
CommandRun fitAcrossConditions(const std::vector<std::string>& law) {
  std::vector<std::string> arguments = {"--conditions", "--alpha-sc", "0.0045"};
  arguments.insert(arguments.end(), law.begin(), law.end());
  arguments.emplace_back("nonexistent.txt");
  return run(cli::runFitCommand, arguments);
}

CommandRun translate(const std::vector<std::string>& law) {
  std::vector<std::string> arguments = {"--alpha-sc", "0.0045", "--G", "800", "--T", "45"};
  arguments.insert(arguments.end(), law.begin(), law.end());
  arguments.emplace_back("nonexistent.txt");
  return run(cli::runTranslateCommand, arguments);
}

struct WrongLaw {
  std::vector<std::string> law;
  const char* problem;
};

const WrongLaw wrongLaws[] = {
    // an option of the other law: refused, not passed over
    {{"--rsh-0", "2000"}, "--rsh-0 belongs to --law pvsyst"},
    {{"--law", "desoto", "--rsh-exp", "4"}, "--rsh-exp belongs to --law pvsyst"},
    {{"--mu-gamma", "0"}, "--mu-gamma belongs to --law pvsyst"},  // given, though the default
    {{"--law", "pvsyst", "--cells", "60", "--rsh-0", "2000", "--adjust", "0"},
     "--adjust belongs to the De Soto law"},
    {{"--adjust", "4", "--law", "pvsyst", "--cells", "60", "--rsh-0", "2000"},
     "--adjust belongs to the De Soto law"},  // in any order
    // what PVsyst needs comes first
    {{"--law", "pvsyst", "--rsh-0", "2000"}, "--law pvsyst needs --cells and --rsh-0"},
    {{"--law", "pvsyst", "--cells", "60", "--adjust", "4"},
     "--law pvsyst needs --cells and --rsh-0"},
    // the values
    {{"--law", "pvsyst", "--cells", "60", "--rsh-0", "0"}, "--rsh-0 must be positive"},
    {{"--law", "pvsyst", "--cells", "-60", "--rsh-0", "2000"}, "--cells must be positive"},
    {{"--law", "pvsyst", "--cells", "60", "--rsh-0", "2000", "--rsh-exp", "-1"},
     "--rsh-exp must be positive"},
    {{"--law", "cec"}, "--law is desoto or pvsyst"},
};

// Each wrong combination: exit 2, nothing on stdout, the same problem from both commands.
TEST(LawOptions, WrongCombinationsRefusedByBothCommands) {
  for (const WrongLaw& wrong : wrongLaws) {
    const struct {
      const char* name;
      CommandRun run;
    } runs[] = {{"solariv-fit", fitAcrossConditions(wrong.law)},
                {"solariv-translate", translate(wrong.law)}};
    for (const auto& [name, result] : runs) {
      EXPECT_EQ(result.status, 2) << name << ": " << wrong.problem;
      EXPECT_EQ(result.out, "") << name;
      EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
                std::string(name) + ": " + wrong.problem);
    }
  }
}

// --cells is PVsyst's Ns, which the fit across conditions takes for nothing else; translate's
// procedure 4 takes it too, so that there it stands without --law pvsyst.
TEST(LawOptions, CellsWithoutPvsystRefusedWhereNothingElseTakesThem) {
  const CommandRun fit = fitAcrossConditions({"--cells", "60"});
  EXPECT_EQ(fit.status, 2);
  EXPECT_EQ(fit.err.substr(0, fit.err.find('\n')), "solariv-fit: --cells belongs to --law pvsyst");
  const CommandRun four = translate({"--procedure", "4", "--cells", "60"});
  EXPECT_EQ(four.status, 1);  // the call is right; the file is not there
  EXPECT_EQ(four.err, "solariv-translate: nonexistent.txt: ファイルを開けません\n");
}

}  // namespace
