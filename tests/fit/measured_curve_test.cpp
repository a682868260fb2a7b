#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "fit/fit_error.h"
#include "fit/measured_curve.h"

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

TEST(MeasuredCurve, FilesThatCannotBeReadAreNamed) {
  for (const std::string path : {"/nonexistent/curve.txt", "/tmp"}) {
    try {
      fit::readCurveFile(path, {});
      ADD_FAILURE() << path;
    } catch (const fit::FitError& e) {
      EXPECT_EQ(std::string(e.what()), path + ": ファイルを開けません");
    }
  }
  const std::string path = testing::TempDir() + "curve_file_test.txt";
  std::ofstream(path) << "0 -5\n0.6 1\n";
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

}  // namespace
