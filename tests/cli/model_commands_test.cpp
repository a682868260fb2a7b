#include <gtest/gtest.h>

#include <sched.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "cli/exact_command.h"
#include "cli/fit_command.h"
#include "cli/input_groups.h"
#include "cli/sweep_command.h"
#include "machine/usable_cores.h"
#include "report/json_text.h"
#include "support/test_file.h"
#include "support/thread_watch.h"

namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun exact(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runExactCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

CommandRun fitFiles(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runFitCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

std::string lastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of('\n');
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

/// The default START run's listing as Save As writes it: CR LF after every line, the decimal
/// separator `separator`.
std::string savedListing(char separator) {
  std::ostringstream out, err;
  EXPECT_EQ(cli::runSweepCommand({}, out, err), 0);
  std::string saved;
  for (char c : out.str()) {
    if (c == '\n')
      saved += "\r\n";
    else
      saved += c == '.' ? separator : c;
  }
  return saved;
}

TEST(SolarivExact, DefaultCellAndJson) {
  const CommandRun text = exact({});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Voc  = 0.654961561655695 V"), std::string::npos) << text.out;
  const CommandRun json =
      exact({"--json", "--points", "3", "0.5", "0.01", "10", "50000", "1e-13", "1", "300"});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find("\"Voc\": 0.6549615616556946"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"curve\": [[0, -0.004999000199664558], "), std::string::npos);
  EXPECT_NE(json.out.find("\"error\": null}]}"), std::string::npos);
}

TEST(SolarivExact, CurveEndsAtVocForEveryCount) {
  for (int points = 2; points <= 60; ++points) {
    const CommandRun run = exact({"--json", "--points", std::to_string(points)});
    const std::size_t vocAt = run.out.find("\"Voc\": ") + 7;
    const std::string Voc = run.out.substr(vocAt, run.out.find(',', vocAt) - vocAt);
    const std::size_t lastPoint = run.out.rfind("], [") + 4;
    EXPECT_EQ(run.out.substr(lastPoint, Voc.size() + 1), Voc + ",") << points;
  }
}

TEST(SolarivExact, JsonStaysValidUtf8) {
  const struct {
    std::string text, json;
  } rows[] = {
      {"3\xff"
       "00",
       "\"3\xEF\xBF\xBD"
       "00\""},                                                      // a byte no UTF-8 has
      {"電圧", "\"電圧\""},                                          // well-formed: kept
      {"\xC0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // an overlong NUL
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // a surrogate
      {"a\xE6\x97", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},                // cut short
  };
  for (const auto& row : rows) EXPECT_EQ(report::jsonString(row.text), row.json) << row.text;
  const CommandRun run = exact({"--json", "--", "0.5", "0.01", "10", "5e4", "1e-13", "1",
                                "3\xff"  // NOLINT(bugprone-suspicious-missing-comma): one text
                                "00"});
  EXPECT_NE(run.out.find("\"3\xEF\xBF\xBD"
                         "00\"]"),
            std::string::npos)
      << run.out;
}

// Runs of bytes that stand for themselves go in whole; the escapes between them, at either
// end, and after what the answer holds already, are those of each byte alone.
TEST(JsonText, StringsEscapeBetweenPlainRuns) {
  const struct {
    std::string text, json;
  } rows[] = {
      {"", "\"\""},
      {"/tmp/curve 1.txt", "\"/tmp/curve 1.txt\""},
      {"\"", "\"\\\"\""},
      {"a\"b\\c\nd\re\tf", "\"a\\\"b\\\\c\\nd\\re\\tf\""},
      {"\\\\", "\"\\\\\\\\\""},
      {std::string("\x01x\x1f\0", 4), "\"\\u0001x\\u001f\\u0000\""},
      {"~\x7f ", "\"~\x7f \""},
      {"a\xff"
       "b\xE9\x9B\xBB\"",
       "\"a\xEF\xBF\xBD"
       "b\xE9\x9B\xBB\\\"\""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(report::jsonString(row.text), row.json) << row.text;
    std::string out = "[1, ";
    report::appendJsonString(out, row.text);
    EXPECT_EQ(out, "[1, " + row.json) << row.text;
  }
}

// The JSON writers print numbers as the plain output's shortest form does, for every double.
TEST(JsonText, NumbersAsTheShortestFormWritesThem) {
  std::mt19937_64 random(61);
  for (int k = 0; k < 20000; ++k) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    EXPECT_EQ(report::jsonNumber(value), calc::formatShortest(value));
  }
  for (const double value : {0.0, -0.0, 5e-324, 1e-13, 0.5, 1e22, 1.7976931348623157e308}) {
    EXPECT_EQ(report::jsonNumber(value), calc::formatShortest(value)) << value;
  }
  EXPECT_EQ(report::jsonNumber(std::nullopt), "null");
  EXPECT_EQ(report::jsonNumber(NAN), "null");
  EXPECT_EQ(report::jsonNumber(-INFINITY), "null");
}

// Both fits' "correlation": rows of a fixed size (the cell fit's) or of any size (across
// conditions), a number that is not finite as null, and no rows at all as null.
TEST(JsonText, MatrixOfNumbersOrNull) {
  const std::array<std::array<double, 2>, 2> fixed{{{1, -0.25}, {-0.25, 1}}};
  EXPECT_EQ(report::jsonMatrix(fixed), "[[1, -0.25], [-0.25, 1]]");
  const std::vector<std::vector<double>> rows{{1, NAN, 0}, {1e-300}};
  EXPECT_EQ(report::jsonMatrix(rows), "[[1, null, 0], [1e-300]]");
  EXPECT_EQ(report::jsonMatrix(std::vector<std::vector<double>>{}), "null");
  EXPECT_EQ(report::jsonMatrix(std::vector<std::vector<double>>{{}}), "[[]]");
}

TEST(SolarivExact, AbsentFiguresAndFailedCells) {
  const CommandRun run =
      exact({"--json", "1",    "-0.01", "1", "1", "1", "1", "1",  // no power quadrant
             "1",      "x",    "1",     "1", "1", "1", "1",       // not a number
             "1",      "0.01", "-1",    "1", "1", "1", "1"});     // Rs < 0
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("\"Voc\": null, \"Isc\": "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"Pmax\": null, \"Vmax\": null, \"Imax\": null, \"FF\": null, "
                         "\"Eta\": null, \"Roc\": null, \"Rsc\": 1.0"),
            std::string::npos);
  EXPECT_NE(run.out.find("\"error\": \"'x' は浮動小数点数ではありません.\""), std::string::npos);
  EXPECT_NE(run.out.find("\"error\": \"Rs は 0 以上の有限の数でなければなりません (-1)\""),
            std::string::npos);
  EXPECT_NE(run.err.find("セル 2"), std::string::npos);
  EXPECT_EQ(run.out.find("NaN"), std::string::npos);
}

TEST(SolarivExact, WrongCalls) {
  for (const std::vector<std::string>& call :
       std::vector<std::vector<std::string>>{{"--points"},
                                             {"--points", "1"},
                                             {"--points", "2x"},
                                             {"--points", " 5"},
                                             {"--points", "+5"},
                                             {"--points", "5 "},
                                             {"--points", "1e1"},
                                             {"--frobnicate"},
                                             {"1", "2"}}) {
    EXPECT_EQ(exact(call).status, 2) << call[0];
  }
  EXPECT_EQ(exact({"--help"}).status, 0);
}

TEST(SolarivFit, SavedListingGivesTheDefaultsBackInEitherLocale) {
  // The listing's currents are trial currents within 5e-8 A of the model's: the grid's
  // quantisation, not the fit, sets how close the parameters come back.
  for (char separator : {'.', ','}) {
    const std::string path = writeTestFile("listing.txt", savedListing(separator));
    const CommandRun run = fitFiles({"--area", "0.5", "--temperature", "300", path});
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream texts(lastLine(run.out));
    std::array<std::string, 7> group;
    for (std::string& text : group) texts >> text;
    const model::CellParameters cell = cli::parseCellTexts(group);
    EXPECT_EQ(cell.S, 0.5);
    EXPECT_NEAR(cell.Jph, 0.01, 1e-8);
    EXPECT_NEAR(cell.Rs, 10, 1e-3);
    EXPECT_NEAR(cell.Rsh, 50000, 50);
    EXPECT_NEAR(cell.Jo, 1e-13, 1e-16);
    EXPECT_NEAR(cell.n, 1, 1e-4);
    EXPECT_EQ(cell.T, 300);
    EXPECT_NE(run.out.find("点: 850  読み飛ばした行: 0  符号: load"), std::string::npos);
    std::remove(path.c_str());
  }
}

TEST(SolarivFit, LastLineRunsTheSweep) {
  const std::string path = writeTestFile("listing2.txt", savedListing('.'));
  const CommandRun run = fitFiles({"--area", "0.5", path});
  std::istringstream texts(lastLine(run.out));
  std::vector<std::string> group;
  for (std::string text; texts >> text;) group.push_back(text);
  ASSERT_EQ(group.size(), 7u);
  std::ostringstream out, err;
  // Every text reads as a number and START runs on the fitted cell (whose run may still end in
  // one of the sweep's own errors, as this one does in its Roc chord).
  cli::runSweepCommand(group, out, err);
  EXPECT_EQ(err.str().find("ではありません"), std::string::npos) << err.str();
  EXPECT_GT(out.str().size(), 1000u);
  std::remove(path.c_str());
}

TEST(SolarivFit, EachFileOnItsOwnInOrderAndBadFilesReported) {
  const std::string good = writeTestFile("good.txt", savedListing('.'));
  const std::string bad = writeTestFile("bad.txt", "0 -1\n0.1 abc\n");
  const CommandRun alone = fitFiles({"--json", "--area", "0.5", good});
  const CommandRun batch = fitFiles({"--json", "--area", "0.5", good, bad, "/nonexistent", good});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(batch.status, 1);
  // The same fit gives the same text, alone or among others fitted side by side.
  const std::string prefix = "{\"fits\": [";
  const std::string fit = alone.out.substr(prefix.size(), alone.out.size() - prefix.size() - 3);
  EXPECT_EQ(batch.out.find(fit), prefix.size()) << batch.out;
  EXPECT_GT(batch.out.rfind(fit), prefix.size());
  EXPECT_NE(batch.out.find("\"error\": \"" + bad + ": 行 2: 'abc' は浮動小数点数ではありません\""),
            std::string::npos)
      << batch.out;
  EXPECT_NE(batch.err.find("/nonexistent: ファイルを開けません"), std::string::npos);
  const CommandRun joint = fitFiles({"--json", "--joint", "--area", "0.5", good, good});
  EXPECT_NE(joint.out.find("\"points\": 1700"), std::string::npos);
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

// More files than threads, slow fits among quick failures: the answers and the messages still
// come in the files' order, each once, whichever finishes first.
TEST(SolarivFit, ManyFilesAnsweredInTheirOrder) {
  const std::string good = writeTestFile("order_good.txt", savedListing('.'));
  std::vector<std::string> arguments = {"--json", "--area", "0.5"}, bads;
  const std::size_t count = 4 * machine::usableCores() + 3;
  for (std::size_t k = 0; k < count; ++k) {
    if (k % 3 == 0) {
      arguments.push_back(good);
    } else {
      bads.push_back(writeTestFile("order_bad" + std::to_string(k) + ".txt", "0 -1\n0.1 x\n"));
      arguments.push_back(bads.back());
    }
  }
  const CommandRun batch = fitFiles(arguments);
  EXPECT_EQ(batch.status, 1);
  std::size_t at = 0, messageAt = 0;
  for (std::size_t k = 3; k < arguments.size(); ++k) {
    at = batch.out.find("{\"files\": [" + report::jsonString(arguments[k]) + "]", at);
    ASSERT_NE(at, std::string::npos) << k << ": " << arguments[k];
    ++at;
    if (arguments[k] != good) {
      messageAt = batch.err.find("solariv-fit: " + arguments[k] + ": 行 2", messageAt);
      ASSERT_NE(messageAt, std::string::npos) << arguments[k];
      ++messageAt;
    }
  }
  EXPECT_EQ(batch.out.find("{\"files\": [", at), std::string::npos);
  std::remove(good.c_str());
  for (const std::string& bad : bads) std::remove(bad.c_str());
}

// Answers and messages sent to one place (2>&1) keep their order: each failed file's message
// stands after the answers before it, though the answers are written in blocks.
TEST(SolarivFit, MessagesAmongTheAnswersWhereBothGoToOnePlace) {
  const std::string good = writeTestFile("joined_good.txt", savedListing('.'));
  const std::string bad = writeTestFile("joined_bad.txt", "0 -1\n0.1 x\n");
  std::vector<std::string> arguments = {"--json", "--area", "0.5"};
  for (int k = 0; k < 40; ++k) arguments.push_back(k % 8 == 7 ? bad : good);
  std::ostringstream joined;
  EXPECT_EQ(cli::runFitCommand(arguments, joined, joined), 1);
  const std::string text = joined.str();
  ASSERT_GT(text.size(), std::size_t(64 * 1024));  // more than one block
  std::size_t at = 0;
  for (std::size_t k = 3; k < arguments.size(); ++k) {
    const std::string answer = "{\"files\": [" + report::jsonString(arguments[k]) + "]";
    if (arguments[k] == bad) {
      const std::size_t message = text.find("solariv-fit: " + bad + ": 行 2", at);
      ASSERT_NE(message, std::string::npos) << k;
      EXPECT_EQ(text.find(answer, at), text.find(answer, message)) << k;
      at = message;
    }
    at = text.find(answer, at);
    ASSERT_NE(at, std::string::npos) << k;
    ++at;
  }
  std::remove(good.c_str());
  std::remove(bad.c_str());
}

// The batch's pool follows the affinity: held to one core the files are all fitted on the
// calling thread, held to two on two threads at most, whatever the machine has.
TEST(SolarivFit, BatchThreadsAreThoseOfTheCoresItMayRunOn) {
  const std::string good = writeTestFile("affinity.txt", savedListing('.'));
  std::vector<std::string> arguments = {"--json", "--area", "0.5"};
  arguments.insert(arguments.end(), 12, good);
  for (const int cores : {1, 2}) {
    const support::HeldToCores held(cores);
    if (!held.held()) continue;  // a process that may run on one core only
    EXPECT_LE(support::mostThreadsDuring([&] { EXPECT_EQ(fitFiles(arguments).status, 0); }),
              unsigned(cores));
  }
  std::remove(good.c_str());
}

// A process held to one core (taskset -c 0) has one, whatever the machine has.
TEST(UsableCores, AreThoseThisThreadMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(machine::usableCores(), unsigned(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(machine::usableCores(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

/// The listing's points in a tracer's export of four columns: No., I [mA], P [mW], V [V].
std::string tracerExport(const std::string& listing) {
  std::istringstream lines(listing);
  std::string out = "No.;I [mA];P [mW];V [V]\n";
  int number = 0;
  for (std::string V, I; lines >> V >> I;) {
    out.append(std::to_string(++number)).append(";").append(I).append(";0;").append(V).append("\n");
  }
  return out;
}

TEST(SolarivFit, ColumnsOfATracerExportAsNamedOrChosen) {
  const std::string listing = writeTestFile("columns_listing.txt", savedListing('.'));
  const std::string exported = writeTestFile("columns_export.csv", tracerExport(savedListing('.')));
  const std::string plain = lastLine(fitFiles({"--area", "0.5", listing}).out);
  for (const std::vector<std::string>& call :
       std::vector<std::vector<std::string>>{{"--area", "0.5", exported},
                                             {"--columns", "V,I", "--area", "0.5", exported},
                                             {"--columns", "4,2", "--area", "0.5", exported}}) {
    const CommandRun run = fitFiles(call);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lastLine(run.out), plain) << call[0];
  }
  const CommandRun wrong = fitFiles({"--columns", "5,2", "--area", "0.5", exported});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "solariv-fit: " + exported + ": 行 2: 列 5 がありません (4 列)\n");
  std::remove(listing.c_str());
  std::remove(exported.c_str());
}

TEST(SolarivFit, WrongCalls) {
  for (const std::vector<std::string>& call :
       std::vector<std::vector<std::string>>{{},
                                             {"--area"},
                                             {"--area", "0", "f"},
                                             {"--area", "x", "f"},
                                             {"--current-unit", "uA", "f"},
                                             {"--sign", "up", "f"},
                                             {"--columns", "V", "f"},
                                             {"--columns", "0,2", "f"},
                                             {"--bogus", "f"}}) {
    EXPECT_EQ(fitFiles(call).status, 2) << (call.empty() ? "" : call[0]);
  }
  EXPECT_EQ(fitFiles({"--help"}).status, 0);
}

}  // namespace
