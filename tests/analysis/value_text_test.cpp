// The analysis window's number texts.
#include "analysis/value_text.h"

#include <gtest/gtest.h>

namespace {

struct ErrorCase {
  double value;
  std::optional<double> error;
  const char* text;
};

TEST(ValueText, ValueToTheDigitsItsErrorSupports) {
  const ErrorCase cases[] = {
      {20587.228444824574, 1893.2, "20600 ± 1900"},
      {1.000123456, 0.00034, "1.00012 ± 0.00034"},
      {9.26388e-12, 1.5e-12, "(9.3 ± 1.5)e-12"},
      {0.0100012, 3.2e-9, "0.0100012000 ± 0.0000000032"},
      {10.0000028, 2.9e-6, "10.0000028 ± 0.0000029"},
      {9.998e-4, 1.6e-7, "(9.9980 ± 0.0016)e-04"},  // the value below 10^-3
      {9.9867e6, 3100, "(9.9867 ± 0.0031)e+06"},    // the value from 10^6 on
      {10.04, 0.996, "10.0 ± 1.0"},                 // 0.996 rounds up a place
      {0.002, 0.05, "0.002 ± 0.050"},               // the error beyond the value
      {-0.0000, 0.0012, "0.0000 ± 0.0012"},         // no negative zero
      {2.5122, std::nullopt, "2.51220"},            // no error: six digits
      {2.5122, 0.0, "2.51220"},
  };
  for (const ErrorCase& c : cases)
    EXPECT_EQ(analysis::valueWithError(c.value, c.error), c.text) << c.value;
  EXPECT_EQ(analysis::valueWithError(1.000123456, 0.00034, ","), "1,00012 ± 0,00034");
}

TEST(ValueText, SignificantDigitsKeepTheirZeros) {
  EXPECT_EQ(analysis::significantText(2.5122), "2.51220");
  EXPECT_EQ(analysis::significantText(50010), "50010.0");
  EXPECT_EQ(analysis::significantText(500100), "500100");  // no point left alone
  EXPECT_EQ(analysis::significantText(9998670.1), "9.99867e+06");
  EXPECT_EQ(analysis::significantText(-4.999, 2), "-5.0");
  EXPECT_EQ(analysis::significantText(0.654961, 6, ","), "0,654961");
}

TEST(ValueText, PercentInFixedNotation) {
  EXPECT_EQ(analysis::percentText(-0.1527), "-15 %");
  EXPECT_EQ(analysis::percentText(-0.0015), "-0.15 %");
  EXPECT_EQ(analysis::percentText(4e-8), "+0.0000040 %");
  EXPECT_EQ(analysis::percentText(0), "0 %");
  EXPECT_EQ(analysis::percentText(-8e-5, ","), "-0,0080 %");
}

TEST(ValueText, DecimalShiftKeepsTheDigitsShown) {
  struct Case {
    const char* text;
    int places;
    bool negate;
    std::optional<std::string> shifted;
  };
  const Case cases[] = {
      {"-4.999", -3, false, "-0.004999"},  // mA as A
      {"-8496.50", -3, true, "8.49650"},   // the trailing zero stays, the sign turns
      {"2.512", 0, true, "-2.512"},        // only the sign
      {"45000", -3, false, "45.000"},
      {"0", -3, false, "0.000"},  // a zero stays unsigned
      {"-0.000", 0, true, "0.000"},
      {"0.5", -3, false, "0.0005"},
      {".5", -3, false, "0.0005"},
      {"1.", -3, false, "0.001"},
      {"007.5", 0, false, "007.5"},  // unshifted: as written
      {"007.5", 3, false, "7500"},   // to the right: zeros added, the leading ones gone
      {" +12 ", -1, false, "1.2"},
      {"9.99867E-5", -3, false, "9.99867E-8"},  // the exponent takes the shift
      {"1.5e+06", -3, true, "-1.5e+03"},
      {"1E2", -3, false, "1E-1"},
      {"", -3, false, std::nullopt},
      {"abc", -3, false, std::nullopt},
      {"1e", -3, false, std::nullopt},
      {"1.2.3", -3, false, std::nullopt},
      {"-", 0, false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(analysis::shiftedDecimalText(c.text, c.places, c.negate), c.shifted) << c.text;
  EXPECT_EQ(analysis::shiftedDecimalText("-4,999", -3, true, ","), "0,004999");
  EXPECT_EQ(analysis::shiftedDecimalText("-4.999", -3, false, ","), std::nullopt);
}

}  // namespace
