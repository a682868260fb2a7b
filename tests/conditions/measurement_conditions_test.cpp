#include "conditions/measurement_conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "conditions/conditions_error.h"

namespace {

struct HeaderCase {
  const char* name;
  std::string text;
  std::optional<double> G, T;
};

const HeaderCase headers[] = {
    {"plain", "# G = 800 W/m2\n# T = 45 C\n0.1 -4.9\n", 800, 318.15},
    {"kelvinAndColons", "# irradiance: 1000 W/m^2\n# Temperature: 298.15 K\n", 1000, 298.15},
    {"noBlanksDegreeSign", "#G=950W/m²\n#T=25°C\n", 950, 298.15},  // 25 °C is exactly 298.15
    {"programsPowerUnit", "# G = 80 mW/cm2\n# T = 300 K\n", 800, 300},
    {"unitlessIrradianceCrlfBom", "\xEF\xBB\xBF# G = 200\r\n# T = -5 degC\r\n", 200, 268.15},
    {"otherCommentsPassedOver", "# measured 2026-12-16\n# sample: A7\n# T = 60 C\n", {}, 333.15},
    {"onlyInComments", "G = 800\nV I\n0.1 -4.9\n", {}, {}},
    {"none", "0.1 -4.9\n0.2 -4.8\n", {}, {}},
};

class MeasurementHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(MeasurementHeader, ReadsGAndT) {
  const HeaderCase& c = GetParam();
  const conditions::MeasurementConditions read =
      conditions::readMeasurementConditions(c.text, "curve.txt");
  EXPECT_EQ(read.G, c.G);
  EXPECT_EQ(read.T, c.T);
}

INSTANTIATE_TEST_SUITE_P(Headers, MeasurementHeader, testing::ValuesIn(headers),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadHeader {
  const char* name;
  std::string text;
  const char* message;
};

const BadHeader badHeaders[] = {
    {"temperatureWithoutUnit", "# G = 800\n# T = 45\n",
     "curve.txt: 行 2: T の単位は C または K です ()"},
    {"unknownIrradianceUnit", "# G = 0.8 suns\n",
     "curve.txt: 行 1: G の単位は W/m2 または mW/cm2 です (suns)"},
    {"notANumber", "# T = warm C\n", "curve.txt: 行 1: 'warm' は浮動小数点数ではありません"},
    {"malformedNumber", "# G = 8e W/m2\n", "curve.txt: 行 1: '8e' は浮動小数点数ではありません"},
    {"zeroIrradiance", "# G = 0 W/m2\n", "curve.txt: 行 1: G は正でなければなりません (0)"},
    {"belowAbsoluteZero", "# T = -300 C\n",
     "curve.txt: 行 1: T は 0 K より上でなければなりません (-300)"},
    {"twice", "# T = 25 C\n# T = 26 C\n", "curve.txt: 行 2: T が二度あります"},
};

class BadMeasurementHeader : public testing::TestWithParam<BadHeader> {};

TEST_P(BadMeasurementHeader, NamesTheFileAndTheLine) {
  const BadHeader& c = GetParam();
  try {
    conditions::readMeasurementConditions(c.text, "curve.txt");
    FAIL() << "no error";
  } catch (const conditions::ConditionsError& error) {
    EXPECT_STREQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, BadMeasurementHeader, testing::ValuesIn(badHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
