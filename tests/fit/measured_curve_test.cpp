#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fit/fit_error.h"
#include "fit/measured_curve.h"
#include "support/test_file.h"

namespace {

using fit::ReadOptions;
using fit::SignConvention;

struct Format {
  const char* name;
  std::string text;
  std::size_t points;
  double firstVoltage, firstCurrent;  ///< [V], [A] in the load convention
  int skipped;
};

const Format formats[] = {
    {"listing", "-0.2     -5.00299999999974\r\n-0.199     -5.00299999999974\r\n", 2, -0.2,
     -5.00299999999974e-3, 0},
    {"listingWithDecimalComma", "-0,2     -5,00299999999974\r\n0,1     -4,99\r\n", 2, -0.2,
     -5.00299999999974e-3, 0},
    {"tabs", "0\t-4.9\n0.1\t-4.8\n", 2, 0, -4.9e-3, 0},
    {"comma", "V,I\n0.1,-4.9\n0.2, -4.8\n", 2, 0.1, -4.9e-3, 1},
    {"semicolonDecimalComma", "U;I\n0,1;-4,9\n0,2;-4,8\n", 2, 0.1, -4.9e-3, 1},
    {"byteOrderMarkAndComments", "\xEF\xBB\xBF# cell 7\n# 25 C\n0.5 -1\n0.6 2\n", 2, 0.5, -1e-3, 2},
    {"blankLinesAreNotCounted", "\n0.5 -1\n\n   \n0.6 2\n", 2, 0.5, -1e-3, 0},
    {"generatorFlipped", "0 4.9\n0.3 4.5\n0.6 0.1\n", 3, 0, -4.9e-3, 0},
    {"anyOrderRepeatedVoltages", "0.6 2\n0.1 -4.9\n0.1 -4.8\n", 3, 0.6, 2e-3, 0},
    {"exponentsAndSigns", "+1.59594559789866E-16 -9.99999995533373E-5\n.5 1\n", 2,
     1.59594559789866e-16, -9.99999995533373e-8, 0},
    // Headers whose first word only starts like "inf" or "nan".
    {"headersStartingLikeInfOrNan",
     "Info: sample 3\nNanowire cell A\nInfrared filter on\n0 -1\n0.5 1\n", 2, 0, -1e-3, 3},
    {"carriageReturnsAlone", "V I\r0 -1\r0.5 1\r", 2, 0, -1e-3, 1},
    {"utf16LittleEndian",
     std::string("\xFF\xFE\xFB\x96\x27\x57 \0I\0\n\0"
                 "0\0 \0-\0"
                 "1\0\n\0",
                 22),
     1, 0, -1e-3, 1},
    {"utf16BigEndian",
     std::string("\xFE\xFF\0"
                 "0\0 \0-\0"
                 ".\0"
                 "5\0\r\0\n",
                 16),
     1, 0, -0.5e-3, 0},
    // Tracer exports with more columns: the header names the voltage and the current.
    {"numberedColumns", "No.,V,I\n1,0.1,-4.9\n2,0.2,-4.8\n", 2, 0.1, -4.9e-3, 1},
    {"powerColumn", "V [V]  I [mA]  P [mW]\n0.1 -4.9 -0.49\n0.6 1 0.6\n", 2, 0.1, -4.9e-3, 1},
    {"commentedHeaderDecimalCommas", "# Zeit;U/V;I/mA\n0,5;0,1;-4,9\n1;0,2;-4,8\n", 2, 0.1, -4.9e-3,
     1},
    {"currentFirst", "Current (mA)\tVoltage (V)\n-4.9\t0.1\n1\t0.6\n", 2, 0.1, -4.9e-3, 1},
};

class CurveFormats : public testing::TestWithParam<Format> {};

TEST_P(CurveFormats, ReadAsPoints) {
  const Format& f = GetParam();
  const fit::MeasuredCurve curve = fit::parseCurve(f.text, "f.txt", {});
  ASSERT_EQ(curve.voltages.size(), f.points);
  EXPECT_EQ(curve.voltages[0], f.firstVoltage);
  EXPECT_DOUBLE_EQ(curve.currents[0], f.firstCurrent);
  EXPECT_EQ(curve.skippedLines, f.skipped);
}

INSTANTIATE_TEST_SUITE_P(Files, CurveFormats, testing::ValuesIn(formats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeasuredCurve, SignIsFoundOrForced) {
  const std::string generator = "0 4.9\n0.3 4.5\n0.6 0.1\n";
  EXPECT_EQ(fit::parseCurve(generator, "g", {}).sign, SignConvention::generator);
  const fit::MeasuredCurve forced =
      fit::parseCurve(generator, "g", {fit::CurrentUnit::milliampere, SignConvention::load});
  EXPECT_EQ(forced.sign, SignConvention::load);
  EXPECT_DOUBLE_EQ(forced.currents[0], 4.9e-3);
  const fit::MeasuredCurve amperes = fit::parseCurve(
      "0 -0.5\n0.5 0.1\n", "a", {fit::CurrentUnit::ampere, SignConvention::automatic});
  EXPECT_EQ(amperes.sign, SignConvention::load);
  EXPECT_EQ(amperes.currents[0], -0.5);
}

TEST(MeasuredCurve, MilliamperesAreConvertedWithOneRounding) {
  // -0.9 / 1000 and -0.9 * 0.001 differ in the last bit.
  const fit::MeasuredCurve curve = fit::parseCurve("0 -0.9\n0.5 1\n", "f", {});
  EXPECT_EQ(curve.currents[0], -0.9 / 1000);
}

struct BadFile {
  const char* name;
  std::string text;
  const char* message;  ///< what the message must start with
};

const BadFile badFiles[] = {
    {"empty", "", "f.txt: 測定点がありません"},
    {"headerOnly", "V I\n# nothing\n", "f.txt: 測定点がありません"},
    {"junk", "hello world\nthis is not a curve\n", "f.txt: 測定点がありません"},
    {"binary", std::string("0.1 1\n\0\x01\x02", 9), "f.txt: テキストファイルではありません"},
    {"malformedCurrent", "0 -1\n0.1 abc\n", "f.txt: 行 2: 'abc'"},
    {"infiniteCurrent", "0 -1\n0.1 inf\n", "f.txt: 行 2: 'inf'"},
    {"notANumberVoltage", "# V I\nnan 1\n", "f.txt: 行 2: 'nan'"},
    {"overflow", "1e999 1\n", "f.txt: 行 1: 浮動小数点数のオーバーフロー"},
    {"threeFields", "0 -1 7\n", "f.txt: 行 1: 電圧と電流の 2 つの数が必要です"},
    {"oneField", "0.5\n", "f.txt: 行 1: 電圧と電流の 2 つの数が必要です"},
    {"allZeroCurrent", "0 0\n0.1 0\n0.2 -0\n", "f.txt: 電流がすべて 0 です"},
    {"infinityVoltage", "Infinity 1\n", "f.txt: 行 1: 'Infinity'"},
    {"signedNotANumber", "0 -1\n-NaN;1\n", "f.txt: 行 2: '-NaN'"},
    {"utf16Binary",
     std::string("\xFF\xFE"
                 "0\0 \0\0\0",
                 8),
     "f.txt: テキストファイルではありません"},
    {"threeUnnamedColumns", "a b c\n0 -1 7\n",
     "f.txt: 行 2: 電圧と電流の 2 つの数が必要です (3 列"},
    {"twoVoltageColumns", "V I V\n0 -1 7\n", "f.txt: 行 2: 電圧と電流の 2 つの数が必要です (3 列"},
    {"thirdFieldUnderTwoNames", "V I\n0 -1\n0.5 1 7\n",
     "f.txt: 行 3: 電圧と電流の 2 つの数が必要です (3 列"},
};

class BadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreReportedWithFileAndLine) {
  try {
    fit::parseCurve(GetParam().text, "f.txt", {});
    ADD_FAILURE() << "accepted";
  } catch (const fit::FitError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFiles, testing::ValuesIn(badFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChosenColumns {
  const char* name;
  const char* choice;  ///< as --columns takes it
  std::string text;
  double firstVoltage, firstCurrent;  ///< [V], [A]; NAN where `message` is expected
  const char* message;
};

const ChosenColumns chosenColumns[] = {
    {"byNumber", "2,3", "1 0.1 -4.9\n2 0.6 1\n", 0.1, -4.9e-3, ""},
    {"byNumberInAnyOrder", "3,1", "-4.9 x 0.1\n1 y 0.6\n", 0.1, -4.9e-3, ""},
    {"byName", "V,I", "No. V I\n1 0.1 -4.9\n", 0.1, -4.9e-3, ""},
    {"byNameWithUnit", "Voltage, current", "Time;Voltage (V);Current (mA)\n0;0,1;-4,9\n", 0.1,
     -4.9e-3, ""},
    {"byNameAndNumber", "U,3", "U;P;I\n0,1;0;-4,9\n", 0.1, -4.9e-3, ""},
    {"overridesTheHeader", "2,1", "V I\n-4.9 0.1\n1 0.6\n", 0.1, -4.9e-3, ""},
    {"nameWithoutHeader", "V,I", "0.1 -4.9\n", NAN, NAN, "f.txt: 見出しに列 'V' がありません"},
    {"nameTwice", "V,I", "V V I\n0.1 0 -4.9\n", NAN, NAN,
     "f.txt: 見出しに列 'V' がいくつもあります"},
    {"missingColumn", "4,2", "0.1 -4.9 1\n", NAN, NAN, "f.txt: 行 1: 列 4 がありません (3 列)"},
};

class ChosenColumnFiles : public testing::TestWithParam<ChosenColumns> {};

TEST_P(ChosenColumnFiles, AreReadInThoseColumns) {
  const ChosenColumns& c = GetParam();
  const std::optional<fit::ColumnChoice> choice = fit::parseColumnChoice(c.choice);
  ASSERT_TRUE(choice);
  const ReadOptions options(fit::CurrentUnit::milliampere, SignConvention::load, choice);
  try {
    const fit::MeasuredCurve curve = fit::parseCurve(c.text, "f.txt", options);
    EXPECT_EQ(curve.voltages[0], c.firstVoltage);
    EXPECT_DOUBLE_EQ(curve.currents[0], c.firstCurrent);
    EXPECT_STREQ(c.message, "");
  } catch (const fit::FitError& e) {
    EXPECT_EQ(std::string(e.what()), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ChosenColumnFiles, testing::ValuesIn(chosenColumns),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeasuredCurve, ColumnChoiceTexts) {
  const auto chosen = [](std::string_view text) -> std::string {
    const std::optional<fit::ColumnChoice> choice = fit::parseColumnChoice(text);
    if (!choice) return "none";
    const auto column = [](const fit::Column& c) {
      return c.number ? std::to_string(c.number) : "'" + c.name + "'";
    };
    return column(choice->voltage) + " " + column(choice->current);
  };
  EXPECT_EQ(chosen("V,I"), "'V' 'I'");
  EXPECT_EQ(chosen(" 2 , 3 "), "2 3");
  EXPECT_EQ(chosen("Voltage (V),3"), "'Voltage (V)' 3");
  for (const char* refused : {"0,1", "V", "V,I,P", ",I", "V, ", ""}) {
    EXPECT_EQ(chosen(refused), "none") << refused;
  }
}

TEST(MeasuredCurve, ReadsTheColumnsItFound) {
  const fit::MeasuredCurve curve = fit::parseCurve("No.,V,I\n1,0.1,-4.9\n", "f", {});
  EXPECT_EQ(curve.voltageColumn, 2);
  EXPECT_EQ(curve.currentColumn, 3);
}

TEST(MeasuredCurve, FilesThatCannotBeReadAreNamed) {
  for (const std::string path : {"/nonexistent/curve.txt", "/tmp"}) {
    try {
      fit::readCurveFile(path, {});
      ADD_FAILURE() << path;
    } catch (const fit::FitError& e) {
      EXPECT_EQ(std::string(e.what()), path + ": ファイルを開けません");
    }
  }
  const std::string path = writeTestFile("curve_file_test.txt", "0 -5\n0.6 1\n");
  EXPECT_EQ(fit::readCurveFile(path, {}).voltages.size(), 2u);
  std::remove(path.c_str());
}

TEST(MeasuredCurve, PointsGivenAsNumbersFollowTheReadersRules) {
  const fit::MeasuredCurve curve = fit::measuredCurve("c", {0, 0.5}, {4.9, 1}, {});
  EXPECT_EQ(curve.currents, (std::vector<double>{-4.9 / 1000, -1.0 / 1000}));
  EXPECT_EQ(curve.sign, SignConvention::generator);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Bad {
    std::vector<double> voltages, currents;
    const char* message;
  };
  const Bad bads[] = {
      {{0, 1}, {1}, "c: 電圧と電流の数が違います (2, 1)"},
      {{}, {}, "c: 測定点がありません"},
      {{0, nan}, {1, 2}, "c: 点 2: 有限の数ではありません"},
      {{0, 1}, {1, -std::numeric_limits<double>::infinity()}, "c: 点 2: 有限の数ではありません"},
      {{0, 1}, {0, -0.0}, "c: 電流がすべて 0 です"},
  };
  for (const Bad& bad : bads) {
    try {
      fit::measuredCurve("c", bad.voltages, bad.currents, {});
      ADD_FAILURE() << bad.message;
    } catch (const fit::FitError& e) {
      EXPECT_EQ(std::string(e.what()), bad.message);
    }
  }
}

TEST(MeasuredCurve, OnlyRegularFilesAndStandardInputAreRead) {
  // A FIFO without a writer would block the reader forever if it were opened for reading.
  const std::string fifo = testing::TempDir() + "curve_fifo_test";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    try {
      fit::readCurveText(path);
      ADD_FAILURE() << path;
    } catch (const fit::FitError& e) {
      EXPECT_EQ(std::string(e.what()), path + ": 通常のファイルではありません");
    }
  }
  std::remove(fifo.c_str());

  const std::string path = writeTestFile("curve_stdin_test.txt", "0 -5\n0.6 1\n");
  const int savedInput = dup(STDIN_FILENO);
  const int file = open(path.c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  dup2(file, STDIN_FILENO);
  close(file);
  const std::string text = fit::readCurveText("-");
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  EXPECT_EQ(text, "0 -5\n0.6 1\n");
  std::remove(path.c_str());
}

TEST(MeasuredCurve, TextsAreReadWholeWhateverTheirSize) {
  const std::string path = testing::TempDir() + "curve_size_test.txt";
  // Empty, one byte, one read's chunk exactly, several chunks with a partial last one.
  for (const std::size_t size :
       {std::size_t(0), std::size_t(1), std::size_t(1) << 16, std::size_t(200003)}) {
    std::string content(size, 'x');
    for (std::size_t k = 0; k < size; ++k) content[k] = char('0' + k % 10);
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_EQ(fit::readCurveText(path), content) << size;
    // Standard input, whose size is not known ahead, the same.
    const int savedInput = dup(STDIN_FILENO);
    const int file = open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    dup2(file, STDIN_FILENO);
    close(file);
    const std::string fromInput = fit::readCurveText("-");
    dup2(savedInput, STDIN_FILENO);
    close(savedInput);
    EXPECT_EQ(fromInput, content) << size;
  }
  // One byte beyond 64 MiB (a sparse file: no disk is spent on it).
  ASSERT_EQ(truncate(path.c_str(), (off_t(64) << 20) + 1), 0);
  try {
    fit::readCurveText(path);
    ADD_FAILURE() << "a file beyond 64 MiB was read";
  } catch (const fit::FitError& e) {
    EXPECT_EQ(std::string(e.what()), path + ": ファイルが大きすぎます (64 MiB まで)");
  }
  ASSERT_EQ(truncate(path.c_str(), off_t(64) << 20), 0);
  EXPECT_EQ(fit::readCurveText(path).size(), std::size_t(64) << 20);
  std::remove(path.c_str());
}

}  // namespace

/// A line's point, or its error, in file `text` where it is line `lineNumber`: the point's
/// exact bits, or the message with its line number taken out.
std::string pointOrError(const std::string& text, std::size_t index, int lineNumber,
                         const ReadOptions& options) {
  try {
    const fit::MeasuredCurve curve = fit::parseCurve(text, "f.txt", options);
    char point[96];
    std::snprintf(point, sizeof point, "%a %a", curve.voltages[index], curve.currents[index]);
    return point;
  } catch (const fit::FitError& e) {
    std::string message = e.what();
    const std::string line = "行 " + std::to_string(lineNumber) + ":";
    if (const std::size_t at = message.find(line); at != std::string::npos) {
      message.replace(at, line.size(), "行 N:");
    }
    return message;
  }
}

// The first point line decides the columns and is read by the general rules; the lines after
// it go a quicker way where they are plain. Each line here must read the same, point or error,
// in both places.
TEST(MeasuredCurve, LaterLinesReadAsTheFirstPointLine) {
  struct Line {
    const char* text;
    bool accepted;
  };
  const Line twoColumns[] = {
      {"0.1 -4.9", true},
      {"0.1\t-4.9", true},
      {"   0.1 \t  -4.9  ", true},
      {"-0.065496234786521139 0.123456789012345678901", true},
      {"1.5E+3 -2e-3", true},
      {".5 -.5", true},
      {"5. 1", true},
      {"-0 5", true},
      {"0.1 0", true},
      {"+0.1 5", true},
      {"1e-400 5", true},
      {"0.1 4.9e-320", true},
      {"0,1 -4,9", true},
      {"0.1,-4.9", true},
      {"0,1;-4,9", true},
      {"0.1 1e400", false},
      {"0.1 -4.9 7", false},
      {"0.1", false},
      {"0.1 -4.9;", false},
      {"0.1 1e5x", false},
      {"0.1 1e", false},
      {"0.1 -inf", false},
      {"0.1 nan", false},
      {"0.1 0x10", false},
      {"0.1 -", false},
      {"0.1 --5", false},
      {"0.1\v5", false},
      {"0.1 -4.9 a,b", false},
      {"1e99999999999999999999 1", false},
      {"0.1 -4.9 \r", true},
      {"0.1 -4.9\r\r", false},
      {"0.1\r-4.9", false},
      {"0.1 -4.9\r ", false},
  };
  const ReadOptions load(fit::CurrentUnit::milliampere, SignConvention::load);
  for (const Line& line : twoColumns) {
    const std::string text = line.text;
    const std::string first = pointOrError(text + "\n0 1\n", 0, 1, load);
    EXPECT_EQ(pointOrError("0 1\n" + text + "\n", 1, 2, load), first) << text;
    EXPECT_EQ(first.find("f.txt") == std::string::npos, line.accepted) << text << ": " << first;
    // With either line end, as the last line with or without its end, after a plain line
    // and lines passed over (which count: the line is the fifth).
    if (text.find('\r') != std::string::npos) continue;
    for (const std::string_view end : {"\n", "\r\n", "\r"}) {
      const auto joined = [](std::initializer_list<std::string_view> parts) {
        std::string out;
        for (const std::string_view part : parts) out.append(part);
        return out;
      };
      const std::string before = joined({"0 1", end, "2 3", end, "# c", end, end});
      EXPECT_EQ(pointOrError(joined({before, text, end}), 2, 5, load), first) << text;
      EXPECT_EQ(pointOrError(before + text, 2, 5, load), first) << text;
      EXPECT_EQ(pointOrError(joined({before, text, end, "1 2", end}), 2, 5, load), first) << text;
    }
  }
  const Line chosenColumns[] = {
      {"1 0.1 -4.9", true}, {"7 0.1 -4.9 x", true}, {"1 0.1 -4.9 a,b", true},
      {"1;0,1;-4,9", true}, {"1 0.1", false},       {"1 0.1 inf", false},
  };
  const ReadOptions chosen(fit::CurrentUnit::milliampere, SignConvention::load,
                           fit::parseColumnChoice("2,3"));
  for (const Line& line : chosenColumns) {
    const std::string text = line.text;
    const std::string first = pointOrError(text + "\n0 0 1\n", 0, 1, chosen);
    EXPECT_EQ(pointOrError("0 0 1\n" + text + "\n", 1, 2, chosen), first) << text;
    EXPECT_EQ(first.find("f.txt") == std::string::npos, line.accepted) << text << ": " << first;
  }
}
