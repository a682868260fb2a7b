/*
 * Tests the datasheet command in process through runDatasheetCommand, with stdout and stderr
 * captured in string streams. A three-module library serves as input: a name that holds a comma, a
 * module whose datasheet gives a negative Rs, and a CdTe module. The tests check the CSV and JSON
 * output, one datasheet given as options, error exits and help. The status is 0 when every module
 * is solved, 1 when a module fails or a file is bad, and 2 when the call is wrong.
 */
#include "cli/datasheet_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "support/test_file.h"

namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun datasheet(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runDatasheetCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

const std::string library =
    "Technology,Name,Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\n"
    "Mono,\"Acme, M60\",9,38,8.5,31,0.0045,-0.12,60\n"
    "Mono,TooSharp,9,38,8.9,37,0.0045,-0.12,60\n"
    "CdTe,F154,1.98,88,1.83,69.4,0.00079,-0.25,154\n";

// Splits the output on newlines, so a final newline adds no empty entry. The CSV run therefore
// yields four lines: the header and three modules.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// CSV out: a header, one line a module in the file's order, the verdict in the last column;
// exit 1 because one module has no solution, and its verdict on stderr with its line.
TEST(DatasheetCommand, LibraryAsCsv) {
  const CommandRun run = datasheet({writeTestFile("library.csv", library)});
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> out = lines(run.out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "Name,a_ref,IL_ref,Io_ref,Rs,Rsh_ref,Adjust,conditions_met,error");
  EXPECT_EQ(out[1].rfind("\"Acme, M60\",1.477", 0), 0u) << out[1];
  EXPECT_EQ(out[1].back(), ',');  // no verdict
  // A module without a solution keeps its name, leaves all seven value columns empty, and puts its
  // verdict in the error column.
  EXPECT_EQ(out[2].rfind("TooSharp,,,,,,,,Rs が負になります", 0), 0u) << out[2];
  EXPECT_EQ(out[3].rfind("F154,3.25", 0), 0u) << out[3];
  EXPECT_NE(run.err.find("library.csv: 行 3: Rs が負になります"), std::string::npos) << run.err;
}

TEST(DatasheetCommand, LibraryAsJson) {
  const CommandRun run =
      datasheet({"--json", "--law", "desoto", writeTestFile("lib2.csv", library)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.out.rfind("{\"modules\": [{\"name\": \"Acme, M60\", \"parameters\": {\"a_ref\": ", 0), 0u)
      << run.out;
  // In JSON a failed module gets null for both parameters and conditions_met, and its verdict goes
  // in error.
  EXPECT_NE(run.out.find("\"Adjust\": 0}, \"conditions_met\": "), std::string::npos);
  EXPECT_NE(run.out.find("{\"name\": \"TooSharp\", \"parameters\": null, \"conditions_met\": "
                         "null, \"error\": \"Rs が負になります"),
            std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.size() - 3), "]}\n");
}

// One datasheet as options answers as the first module of a library would.
TEST(DatasheetCommand, OneDatasheetAsOptions) {
  const CommandRun run =
      datasheet({"--isc", "9", "--voc", "38", "--imp", "8.5", "--vmp", "31", "--alpha-sc", "0.0045",
                 "--beta-voc", "-0.12", "--cells", "60"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> out = lines(run.out);
  ASSERT_EQ(out.size(), 2u);
  const std::vector<std::string> fromFile =
      lines(datasheet({writeTestFile("lib3.csv", library)}).out);
  // The row built from options has an empty name field, so putting the quoted name in front of it
  // must give exactly the first module's row from the file.
  EXPECT_EQ("\"Acme, M60\"" + out[1], fromFile[1]);
}

// Bad calls exit 2 and bad files 1, with one line on stderr and nothing on stdout.
TEST(DatasheetCommand, ErrorsWriteNothing) {
  // Only the start of stderr is compared, because the later text depends on paths and on the
  // reason reading failed. In bad.csv, "3 1" is not a number.
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* errStart;
  } cases[] = {
      {{}, 2, "solariv-datasheet: no FILE given"},
      {{"--law", "pvsyst", "x.csv"}, 2, "solariv-datasheet: --law is cec or desoto"},
      {{"--isc", "9", "--voc", "38"}, 2, "solariv-datasheet: a datasheet as options needs all"},
      {{"--isc", "nine"}, 2, "solariv-datasheet: --isc: 'nine' は浮動小数点数ではありません"},
      {{"a.csv", "b.csv"}, 2, "solariv-datasheet: only one FILE"},
      {{testing::TempDir() + "missing.csv"}, 1, "solariv-datasheet: "},
      {{writeTestFile("bad.csv",
                      "Name,Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\nA,9,38,8.5,3 1,1,1,1\n")},
       1,
       "solariv-datasheet: "},
  };
  for (const auto& c : cases) {
    const CommandRun run = datasheet(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
  }
  const CommandRun bad =
      datasheet({writeTestFile("bad2.csv", "Name,Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\nA,9,x\n")});
  EXPECT_EQ(bad.err, "solariv-datasheet: " + testing::TempDir() +
                         "bad2.csv: 行 2: Voc: 'x' は浮動小数点数ではありません\n");
}

TEST(DatasheetCommand, Help) {
  const CommandRun run = datasheet({"--help"});
  EXPECT_EQ(run.status, 0);
  // Help goes to stdout and exits 0, unlike the error paths, which write only to stderr.
  EXPECT_EQ(run.out, cli::datasheetUsageText());
}

}  // namespace
