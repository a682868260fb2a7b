#include "fit/field_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "calc/errors.h"
#include "calc/number_text.h"

namespace {

/// The value's bits, or the error's class and message, as calc::parseNumber gives them.
std::string outcome(double (*read)(std::string_view, char), std::string_view text, char decimal) {
  try {
    return std::to_string(std::bit_cast<std::uint64_t>(read(text, decimal)));
  } catch (const calc::OverflowError& e) {
    return std::string("overflow: ") + e.what();
  } catch (const calc::Error& e) {
    return std::string("error: ") + e.what();
  }
}

double byParseNumber(std::string_view text, char decimal) {
  return calc::parseNumber(text, decimal == ',' ? "," : ".");
}

void expectSameAsParseNumber(std::string_view text, char decimal) {
  EXPECT_EQ(outcome(fit::fieldNumber, text, decimal), outcome(byParseNumber, text, decimal))
      << text << " with " << decimal;
}

TEST(FieldNumber, ReadsAsParseNumberDoes) {
  const char* texts[] = {
      "0.1",
      "-4.9",
      "+.5",
      "1.",
      "-0",
      "0",
      "1e5",
      "1E+5",
      "2.5e-3",
      "0.1e-30",
      "1e22",
      "1e23",
      "9007199254740992",
      "9007199254740993",  // 2^53 and one more
      "1234567890123456789",
      "12345678901234567890",  // 19 and 20 digits
      "4.9e-324",
      "2.4e-324",
      "1e-400",
      "1.7976931348623157e308",
      "1.8e308",
      "1e309",
      "1e999999",
      "0e999999",
      "inf",
      "-infinity",
      "nan",
      "",
      ".",
      "e5",
      "1e",
      "1e+",
      "--5",
      "+-5",
      "0x10",
      "1,5",
      "1.5.2",
      "1e5.5",
      " 1",
      "1 ",
      "1_000",
      "5e0000007",
      // decimal commas, which fast_float reads too
      "1,5e3",
      ",5",
      "-,5",
      "1,",
      "1,5e-400",
      "1,5e400",
      "1,5,",
  };
  for (const char* text : texts) {
    expectSameAsParseNumber(text, '.');
    expectSameAsParseNumber(text, ',');
  }
  expectSameAsParseNumber("-0,25", ',');
  expectSameAsParseNumber("12345678901234567,8", ',');
}

TEST(FieldNumber, ReadsPrintedDoublesExactly) {
  std::mt19937_64 random(19);
  for (int k = 0; k < 20000; ++k) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    for (const std::string& text : {calc::formatShortest(value), calc::formatGeneral(value)}) {
      expectSameAsParseNumber(text, '.');
    }
    const double plain = std::ldexp(double(random() >> 11), -int(random() % 80));
    expectSameAsParseNumber(calc::formatShortest(plain), '.');
    expectSameAsParseNumber(calc::formatGeneral(-plain, ","), ',');
  }
}

}  // namespace
