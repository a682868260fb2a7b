// When the window asks for a file's columns, and what it shows of the file meanwhile.
#include "analysis/column_question.h"

#include <gtest/gtest.h>

namespace {

TEST(ColumnQuestion, AskedOnlyWhereTheHeaderCannotTell) {
  struct Case {
    const char* text;
    bool asked;
  };
  const Case cases[] = {
      {"0 -5\n0.3 -4.9\n0.6 0\n", false},                 // two columns
      {"No.,V,I\n1,0,-5\n2,0.3,-4.9\n3,0.6,0\n", false},  // the header names them
      {"a b c\n1 0 -5\n2 0.3 -4.9\n3 0.6 0\n", true},     // names that say nothing
      {"1 0 -5\n2 0.3 -4.9\n3 0.6 0\n", true},            // no header at all
      {"V I I\n0 -5 1\n0.3 -4.9 1\n0.6 0 1\n", true},     // two currents: in doubt
      {"0 abc\n", false},                                 // no curve in any columns
      {"# nothing but a comment\n", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(analysis::needsColumnChoice(c.text, "f.txt", {}), c.asked) << c.text;
}

TEST(ColumnQuestion, ColumnsGivenInTheOptionsAreNotTheReadersAnswer) {
  // A choice of the last file that happens to read this one does not stand in for asking.
  fit::ReadOptions options;
  options.columns = fit::ColumnChoice{{2, {}}, {3, {}}};
  EXPECT_TRUE(analysis::needsColumnChoice("1 0 -5\n2 0.3 -4.9\n3 0.6 0\n", "f.txt", options));
}

TEST(ColumnQuestion, FirstLinesOfTheFile) {
  struct Case {
    std::string text;
    int count;
    std::size_t width;
    const char* lines;
  };
  const Case cases[] = {
      {"No. V I\r\n1 0 -5\r\n2 0.1 -4.9\r\n", 2, 80, "No. V I\n1 0 -5"},
      {"a\rb\rc", 5, 80, "a\nb\nc"},  // CR alone ends a line; fewer lines than asked
      {"abcdef\n", 1, 3, "abc"},
      {"電圧 電流\n", 1, 4, "電"},  // cut before a character that does not fit whole
      {std::string("\xFF\xFE"
                   "V\0 \0I\0\n\0",
                   10),
       1, 80, "V I"},  // UTF-16
      {"", 3, 80, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(analysis::firstLines(c.text, c.count, c.width), c.lines);
}

}  // namespace
