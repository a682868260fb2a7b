#include "calc/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/errors.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct FormatCase {
  double value;
  const char* text;
};

TEST(FormatGeneral, FifteenSignificantDigits) {
  const FormatCase cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-0.2, "-0.2"},
      {0.7990000000000008, "0.799000000000001"},
      {-5.002999999999735, "-5.00299999999974"},
      {-0.00019999999955333728, "-0.000199999999553337"},
      {-9.999999955333729e-05, "-9.99999995533373E-5"},
      {1.5959455978986625e-16, "1.59594559789866E-16"},
      {4.46662707702058e-13, "4.46662707702058E-13"},
      {0.000100000000446663, "0.000100000000446663"},
      {0.0001, "0.0001"},  // the smallest magnitude in fixed notation
      {1e-5, "1E-5"},
      {123456, "123456"},
      {999999999999999.0, "999999999999999"},  // the largest whole number in fixed notation
      {1e15, "1E15"},
      {0.30000000000000004, "0.3"},
      {-1.5e100, "-1.5E100"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {5e-324, "4.94065645841247E-324"},
      // An exact half at the 16th digit rounds up, where rounding to even would not.
      {1234567890123445.0, "1.23456789012345E15"},
      {9999999999999995.0, "1E16"},  // the carry runs through every digit
      {inf, "INF"},
      {-inf, "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calc::formatGeneral(c.value), c.text) << "value " << c.value;
  }
}

TEST(FormatGeneral, UsesTheGivenSeparator) {
  EXPECT_EQ(calc::formatGeneral(-0.2, ","), "-0,2");
  EXPECT_EQ(calc::formatGeneral(-9.999999955333729e-05, ","), "-9,99999995533373E-5");
}

TEST(FormatPattern, ThreeDecimalsHalvesAwayFromZero) {
  const FormatCase cases[] = {
      {0.654, "0.654"},
      {0.53, "0.53"},
      {-4.74, "-4.74"},
      {2.5122, "2.512"},
      {45000, "45000"},
      {0.99961, "1"},
      {-0.0004, "0"},  // rounds to zero: no sign
      {0, "0"},
      {-0.0, "0"},
      {0.0625, "0.063"},  // exact halves (odd sixteenths) go away from zero
      {-0.0625, "-0.063"},
      {0.1875, "0.188"},
      {2.5625, "2.563"},
      {0.0005, "0.001"},  // the double lies just above the half
      {0.00049999, "0"},
      {1234567.0004, "1234567"},
      {999999999999999872.0, "999999999999999872"},  // below 1e18: still the pattern
      {1e18, "1E18"},                                // from 1e18 on: the general form
      {-2.5e20, "-2.5E20"},
      {inf, "INF"},
      {-inf, "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calc::formatPattern(c.value), c.text) << "value " << c.value;
  }
  EXPECT_EQ(calc::formatPattern(-4.74, ","), "-4,74");
}

struct ParseCase {
  const char* text;
  double value;
};

TEST(ParseNumber, AcceptsTheInputGrammar) {
  const ParseCase cases[] = {
      {"0.5", 0.5},
      {"  0.5  ", 0.5},
      {"+1", 1},
      {"-1", -1},
      {"1.", 1},
      {".5", 0.5},
      {"007", 7},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"1e-13", 1e-13},
      {" -2.5e-2 ", -0.025},
      {"0.1", 0.1},  // correctly rounded, as the compiler reads it
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 5e-324},
      {"1e-400", 0},  // too small for a double
      {"2e-324", 0},
      {"0e999999999999", 0},
      {"000000000000000000000000000001e-5", 1e-5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calc::parseNumber(c.text), c.value) << "text '" << c.text << "'";
  }
}

TEST(ParseNumber, RejectsOtherTextsWithTheText) {
  const char* texts[] = {"",    " ",     "abc", "1e",    "e5",  ".",     "+",
                         "-",   "1.2.3", "1,5", "0x10",  "inf", "nan",   "1 2",
                         "--1", "1e+",   "\t1", "1e5.5", "１",  "1_000", "+-1"};
  for (const char* text : texts) {
    try {
      calc::parseNumber(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const calc::ConversionError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(text) + "' は浮動小数点数ではありません");
    }
  }
}

TEST(ParseNumber, TooLargeIsAnOverflow) {
  for (const char* text : {"1e309", "-1e309", "1.7976931348623159e308", "1e99999999999999999999"}) {
    EXPECT_THROW(calc::parseNumber(text), calc::OverflowError) << text;
  }
}

TEST(ParseNumber, UsesTheGivenSeparator) {
  EXPECT_EQ(calc::parseNumber("2,5", ","), 2.5);
  EXPECT_EQ(calc::parseNumber(" -1,5e-3", ","), -0.0015);
  EXPECT_THROW(calc::parseNumber("2.5", ","), calc::ConversionError);
  EXPECT_EQ(calc::parseNumber("3٫25", "٫"), 3.25);  // a separator of more than one byte
}

TEST(ParseNumber, GeneralTextReadsBack) {
  // The listing's text of a value reads back as the value rounded to 15 digits.
  for (double v : {-5.002999999999735, 1.5959455978986625e-16, 0.7990000000000008, 12.864}) {
    const double back = calc::parseNumber(calc::formatGeneral(v));
    EXPECT_EQ(calc::formatGeneral(back), calc::formatGeneral(v));
  }
}

TEST(FormatShortest, ReadsBackToTheSameDouble) {
  // Texts that the input boxes read back bit for bit, in either separator, and as short as
  // the double allows.
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{0.5, "0.5"},
                        {1e-13, "1e-13"},
                        {50000, "50000"},
                        {-0.1, "-0.1"},
                        {1.0000000000000002, "1.0000000000000002"},
                        {5e-324, "5e-324"},
                        {1.7976931348623157e308, "1.7976931348623157e+308"},
                        {2.2250738585072014e-308, "2.2250738585072014e-308"}};
  for (const Case& c : cases) {
    EXPECT_EQ(calc::formatShortest(c.value), c.text);
    EXPECT_EQ(calc::parseNumber(calc::formatShortest(c.value)), c.value) << c.text;
    EXPECT_EQ(calc::parseNumber(calc::formatShortest(c.value, ","), ","), c.value) << c.text;
  }
  EXPECT_EQ(calc::formatShortest(0.25, ","), "0,25");
}

}  // namespace
