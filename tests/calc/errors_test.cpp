/*
 * Checks two things in the error layer. First, displayText adds a period only after a message that
 * ends in a letter, digit or Japanese character. Second, each checked arithmetic helper raises a
 * calc error only for a condition that the operation itself creates. outcomeOf runs one operation
 * and sorts what it threw into a class, and messageOf gives the text expected for that class, so
 * every case checks both the kind of error and its message.
 */
#include "calc/errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "calc/checked_float.h"

namespace {

// Empty text, and text ending in a period, blank, '!' or '-', passes through unchanged.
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

enum class Outcome { Value, DivideByZero, Invalid, Overflow };

/// What an operation does, and the message a run that it ends shows ("" for a value).
std::pair<Outcome, std::string> outcomeOf(const std::function<double()>& operation) {
  // Only the three calc float errors are caught and sorted; any other exception escapes outcomeOf
  // and fails the test.
  try {
    operation();
    return {Outcome::Value, ""};
  } catch (const calc::DivideByZeroError& e) {
    return {Outcome::DivideByZero, e.what()};
  } catch (const calc::InvalidOperationError& e) {
    return {Outcome::Invalid, e.what()};
  } catch (const calc::OverflowError& e) {
    return {Outcome::Overflow, e.what()};
  }
}

// Value maps to the empty string, the same "" that outcomeOf returns when nothing is thrown, so
// the message check also holds for cases that yield a value.
const char* messageOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::DivideByZero:
      return "0 による浮動小数点数除算";
    case Outcome::Invalid:
      return "不正な浮動小数点数演算命令";
    case Outcome::Overflow:
      return "浮動小数点数のオーバーフロー";
    case Outcome::Value:
      break;
  }
  return "";
}

// An operand that is already infinite passes through without raising (inf / 0, inf × 2, inf − 1).
// A finite overflow, a new NaN, or a finite nonzero value divided by a signed zero raises, and the
// underflow case stays silent.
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
  for (const auto& c : cases) {
    const auto [outcome, message] = outcomeOf(c.operation);
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_EQ(message, messageOf(c.outcome)) << c.name;
  }
}

}  // namespace
