/*
 * Builds a cli::OptionTable with one option of each kind: flag, number, positive number, choice
 * and text. Each option's callback writes into a Stored record. cli::readArguments then reads a
 * call through table.reader(), collecting operands in CommonOptions and any refusal in a one-line
 * problem.
 */
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Read {
  bool ok;
  std::string problem;
  std::vector<std::string> operands;
};

struct Stored {
  bool flag = false;
  std::optional<double> number, positive;
  std::optional<std::size_t> word;
  std::optional<std::string> text;
};

// A new table and new callbacks are built on each call, so results from one case never reach
// another.
Read read(const std::vector<std::string>& arguments, Stored& stored) {
  cli::OptionTable table;
  table.flag("--conditions", [&] { stored.flag = true; });
  table.number("--x", [&](double v) { stored.number = v; });
  // The trailing true makes the reader refuse zero and negative values, as the "--area" cases
  // show.
  table.number(
      "--area", [&](double v) { stored.positive = v; }, true);
  // A choice passes the index of the matched word, so "2" stores 2. "--sign" writes into the same
  // field.
  table.choice("--procedure", {"model", "1", "2"}, [&](std::size_t k) { stored.word = k; });
  table.choice("--sign", {"load", "generator"}, [&](std::size_t k) { stored.word = k; });
  table.text("--manifest", [&](const std::string& t) { stored.text = t; });
  cli::CommonOptions common;
  std::string problem;
  // Arguments that are not options and not option values come back in common.operands.
  const bool ok = cli::readArguments(arguments, common, table.reader(), problem);
  return {ok, problem, common.operands};
}

// Each kind of option takes its value from the argument after it, and refuses a wrong one in
// one line naming the option.
TEST(OptionTable, ReadsAndRefusesEachKind) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;  ///< "" for a call read
  };
  // The first case is the only one read successfully, and the block below checks its stored
  // values.
  const Case cases[] = {
      {{"--conditions", "--x", "-0.5", "--area", "2", "--procedure", "2", "--manifest", "--m",
        "f.txt"},
       ""},
      {{"--x"}, "--x needs a value"},
      {{"--x", "abc"}, "--x: 'abc' は浮動小数点数ではありません"},
      {{"--area", "0"}, "--area must be positive"},
      {{"--area", "-3"}, "--area must be positive"},
      {{"--procedure", "3"}, "--procedure is model, 1 or 2"},
      {{"--sign", "Load"}, "--sign is load or generator"},
      {{"--manifest"}, "--manifest needs a value"},
      {{"--y", "1"}, "unknown option --y"},
  };
  for (const Case& c : cases) {
    Stored stored;
    const Read r = read(c.arguments, stored);
    EXPECT_EQ(r.problem, c.problem) << c.arguments.front();
    // A call is read exactly when no problem is reported.
    EXPECT_EQ(r.ok, std::string(c.problem).empty()) << c.arguments.front();
  }
  Stored stored;
  const Read r = read(cases[0].arguments, stored);
  EXPECT_TRUE(stored.flag);
  EXPECT_EQ(stored.number, -0.5);
  EXPECT_EQ(stored.positive, 2);
  EXPECT_EQ(stored.word, 2u);
  EXPECT_EQ(stored.text, "--m");  // a value may start with dashes
  EXPECT_EQ(r.operands, std::vector<std::string>{"f.txt"});
}

}  // namespace
