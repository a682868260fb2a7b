/*
 * Runs solariv-sweep in-process through cli::runSweepCommand, where each group of seven numeric
 * texts is one run of the sweep. The tests check the plain listing, the JSON record of each run,
 * the error messages and the usage errors. With a cli::ChartOutput supplied, the chart is rendered
 * with fixed glyphs into a canvas handed to a writePng callback, so pixels can be checked without
 * a PNG file.
 */
#include "cli/sweep_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chart/colour.h"
#include "cli/json_output.h"
#include "report/json_text.h"
#include "support/fixed_glyphs.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

Result sweep(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runSweepCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

const std::vector<std::string> defaults = {"0.5", "0.01", "10", "50000", "1e-13", "1", "300"};
// Only the fourth text differs from the defaults, and it is not a number.
const std::vector<std::string> malformed = {"0.5", "0.01", "10", "abc", "1e-13", "1", "300"};

// Concatenates groups in order, so several runs fit in one call.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SweepCommand, PrintsTheDefaultListing) {
  const Result r = sweep({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The default run's listing has 850 lines.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 850);
  // rfind from position 0 returning 0 means the output starts with these two lines.
  EXPECT_EQ(r.out.rfind("-0.2     -5.00299999999974\n-0.199     -5.00299999999974\n", 0), 0u);
}

TEST(SweepCommand, JsonCarriesEveryRunUpToTheError) {
  // Three runs, the second malformed. The status is 1, and the third run is never made.
  const Result r = sweep(join({{"--json"}, defaults, malformed, defaults}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "'abc' は浮動小数点数ではありません.\n");
  EXPECT_EQ(r.out.rfind("{\"runs\": [{\"listing\": [\"-0.2     -5.00299999999974\", ", 0), 0u);
  // x = 62.6 + 313 V: −0.197 V is at 0.94, −0.196 V at 1.25.
  // x = 62.6 + 313 V: -0.197 V lands on 0.94, -0.196 V on 1.25.
  EXPECT_NE(r.out.find("\"pixels\": [[0, 140], [0, 140], [0, 140], [0, 140], [1, 140]"),
            std::string::npos);
  const std::string boxes =
      "\"boxes\": {\"Edit8\": \"0.654\", \"Edit9\": \"-4.999\", \"Edit10\": \"2.512\", "
      "\"Edit11\": \"0.53\", \"Edit12\": \"-4.74\", \"Edit13\": \"0.768\", \"Edit14\": \"5.024\", "
      "\"Edit15\": \"12.864\", \"Edit16\": \"45000\"}";
  // The first run's boxes are followed by a null error.
  EXPECT_NE(r.out.find(boxes + ", \"error\": null}"), std::string::npos);
  // The second run lists nothing, keeps the boxes, and the third is never made.
  EXPECT_TRUE(r.out.ends_with(", {\"listing\": [], \"pixels\": [], " + boxes +
                              ", \"error\": \"'abc' は浮動小数点数ではありません.\"}]}\n"))
      << r.out.substr(r.out.size() - 300);
}

TEST(SweepCommand, ErrorEndsThePlainOutput) {
  // When the first run fails, nothing is printed, and the later defaults run is never made.
  const Result r = sweep(join({malformed, defaults}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "'abc' は浮動小数点数ではありません.\n");
}

TEST(SweepCommand, FloatingPointErrorIsShownWithItsPeriod) {
  // An n of zero fails the run with a floating-point division message, status 1 rather than 2.
  const Result r = sweep({"0.5", "0.01", "10", "50000", "1e-13", "0", "300"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "0 による浮動小数点数除算.\n");
}

TEST(SweepCommand, WrongCallsGiveTheUsage) {
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"0.5", "0.01", "10", "50000", "1e-13", "1"},
                                             {"--bogus"},
                                             {"--json", "--plot-everything"}}) {
    const Result r = sweep(arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: solariv-sweep"), std::string::npos) << r.err;
  }
  const Result help = sweep({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: solariv-sweep", 0), 0u);
}

TEST(SweepCommand, NegativeNumbersAreTextsNotOptions) {
  // "-1" as Rs is a text; the run then fails on its own terms, not as a wrong call.
  const Result r = sweep({"0.5", "0.01", "-1", "0", "1e-13", "1", "300"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "0 による浮動小数点数除算.\n");
}

TEST(SweepCommand, PlotWritesTheChartAfterTheRuns) {
  // Fixed glyphs make the pixels of label text predictable.
  testing_support::FixedGlyphs glyphs;
  std::vector<chart::Colour> written;
  std::string writtenTo;
  cli::ChartOutput output;
  output.glyphs = &glyphs;
  // The callback records the file name and samples four pixels instead of writing a file.
  output.writePng = [&](const chart::RasterCanvas& canvas, const std::string& fileName) {
    writtenTo = fileName;
    // The first point, a grid line, a label's glyph dot ("0.1" at (87, 67)), the frame.
    written = {canvas.pixel(0, 140), canvas.pixel(15, 200), canvas.pixel(88, 69),
               canvas.pixel(312, 200)};
    return true;
  };
  std::ostringstream out, err;
  // The fourth argument supplies the chart output. Without it, --plot is refused, as the last
  // check shows.
  EXPECT_EQ(cli::runSweepCommand({"--plot", "chart.png"}, out, err, &output), 0);
  EXPECT_EQ(writtenTo, "chart.png");
  EXPECT_EQ(written, (std::vector<chart::Colour>{chart::clRed, chart::clBlue, chart::clBlack,
                                                 chart::clBlack}));

  // After an error the chart is still written; a chart that cannot be written is an error.
  output.writePng = [&](const chart::RasterCanvas&, const std::string&) { return false; };
  std::ostringstream out2, err2;
  // The run error comes first and the write failure after it, with status 1.
  EXPECT_EQ(cli::runSweepCommand(join({{"--plot", "/x.png"}, malformed}), out2, err2, &output), 1);
  EXPECT_EQ(err2.str(),
            "'abc' は浮動小数点数ではありません.\nsolariv-sweep: cannot write /x.png\n");

  // With no ChartOutput supplied, --plot is a usage error.
  EXPECT_EQ(sweep({"--plot", "chart.png"}).status, 2);  // no Qt to draw with
}

TEST(JsonString, EscapesWhatJsonRequires) {
  EXPECT_EQ(report::jsonString("plain"), "\"plain\"");
  EXPECT_EQ(report::jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(report::jsonString("\n\t\x01"), "\"\\n\\t\\u0001\"");
  EXPECT_EQ(report::jsonString("ファイル"), "\"ファイル\"");
}

}  // namespace
