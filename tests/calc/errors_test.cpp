#include "calc/errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "calc/checked_float.h"

namespace {

TEST(DisplayText, AppendsAPeriodAfterLettersDigitsAndJapanese) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"0 による浮動小数点数除算", "0 による浮動小数点数除算."},
      {"'abc' は浮動小数点数ではありません", "'abc' は浮動小数点数ではありません."},
      {"file 7", "file 7."},
      {"done.", "done."},
      {"ends in a blank ", "ends in a blank "},
      {"stop!", "stop!"},
      {"a-", "a-"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(calc::displayText(c.message), c.shown);
}

TEST(ErrorMessages, AreTheProgramsTexts) {
  EXPECT_STREQ(calc::DivideByZeroError().what(), "0 による浮動小数点数除算");
  EXPECT_STREQ(calc::InvalidOperationError().what(), "不正な浮動小数点数演算命令");
  EXPECT_STREQ(calc::OverflowError().what(), "浮動小数点数のオーバーフロー");
  EXPECT_STREQ(calc::ConversionError("x y").what(), "'x y' は浮動小数点数ではありません");
}

enum class Outcome { Value, DivideByZero, Invalid, Overflow };

Outcome outcomeOf(const std::function<double()>& operation) {
  try {
    operation();
    return Outcome::Value;
  } catch (const calc::DivideByZeroError&) {
    return Outcome::DivideByZero;
  } catch (const calc::InvalidOperationError&) {
    return Outcome::Invalid;
  } catch (const calc::OverflowError&) {
    return Outcome::Overflow;
  }
}

TEST(CheckedFloat, RaisesOnlyWhatTheOperationCauses) {
  namespace ck = calc::checked;
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<double()> operation;
    Outcome outcome;
  } cases[] = {
      {"1 / 0", [] { return ck::div(1.0, 0.0); }, Outcome::DivideByZero},
      {"-1 / -0", [] { return ck::div(-1.0, -0.0); }, Outcome::DivideByZero},
      {"0 / 0", [] { return ck::div(0.0, 0.0); }, Outcome::Invalid},
      {"inf / 0 stays infinite", [] { return ck::div(inf, 0.0); }, Outcome::Value},
      {"inf / inf", [] { return ck::div(inf, inf); }, Outcome::Invalid},
      {"max / 0.5", [] { return ck::div(DBL_MAX, 0.5); }, Outcome::Overflow},
      {"inf × 0", [] { return ck::mul(inf, 0.0); }, Outcome::Invalid},
      {"max × 2", [] { return ck::mul(DBL_MAX, 2.0); }, Outcome::Overflow},
      {"inf × 2 is already infinite", [] { return ck::mul(inf, 2.0); }, Outcome::Value},
      {"underflow is silent", [] { return ck::mul(1e-300, 1e-300); }, Outcome::Value},
      {"inf − inf", [] { return ck::sub(inf, inf); }, Outcome::Invalid},
      {"inf + -inf", [] { return ck::add(inf, -inf); }, Outcome::Invalid},
      {"inf − 1", [] { return ck::sub(inf, 1.0); }, Outcome::Value},
      {"max + max", [] { return ck::add(DBL_MAX, DBL_MAX); }, Outcome::Overflow},
      {"-max − max", [] { return ck::sub(-DBL_MAX, DBL_MAX); }, Outcome::Overflow},
  };
  for (const auto& c : cases) EXPECT_EQ(outcomeOf(c.operation), c.outcome) << c.name;
}

}  // namespace
