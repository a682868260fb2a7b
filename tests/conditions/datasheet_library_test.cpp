/*
 * Tests reading a CSV library of module datasheets and solving its modules. Each good text must
 * read as its listed modules, with their names, figures and the line each row starts on. Each bad
 * text must throw a ConditionsError whose whole message names the file and, where there is one,
 * the line. The solving tests compare one thread against three, bound the threads used when the
 * process is held to one or two cores, and require every consistent datasheet to get parameters
 * under both laws.
 */
#include "conditions/datasheet_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conditions/conditions_error.h"
#include "support/consistent_datasheets.h"
#include "support/thread_watch.h"

namespace {

using conditions::LibraryModule;

// A library text and the modules it must give. The last number of each module is the line its row
// starts on: a quoted name spanning two lines puts the next row one line further on.
struct GoodLibrary {
  const char* name;
  std::string text;
  std::vector<LibraryModule> modules;
};

// Rows after this header list their values in its order. The anyOrderAndCase case shows the reader
// matches names regardless of order, case and surrounding blanks.
const std::string header = "Name,Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\n";

const GoodLibrary goodLibraries[] = {
    {"plain",
     header + "M60,9,38,8.5,31,0.0045,-0.12,60\n",
     {{"M60", {9, 38, 8.5, 31, 0.0045, -0.12, 60}, 2}}},
    // columns in another order, names in other cases, blanks around, extra columns ignored
    {"anyOrderAndCase",
     " ns , BETA_VOC,Technology, alpha_sc,Vmp,Imp,Voc,Isc,name\n"
     "72, -0.15 ,Mono-c-Si,0.0047,38.5,8.9,46.9,9.4,M72\n",
     {{"M72", {9.4, 46.9, 8.9, 38.5, 0.0047, -0.15, 72}, 2}}},
    {"quotedNamesAcrossLines",
     header + "\"Acme, Inc. \"\"Sun\"\" 60\",9,38,8.5,31,0.0045,-0.12,60\n"
              "\"two\nlines\",1,2,0.5,1.5,1e-3,-1e-2,1\n",
     {{"Acme, Inc. \"Sun\" 60", {9, 38, 8.5, 31, 0.0045, -0.12, 60}, 2},
      {"two\nlines", {1, 2, 0.5, 1.5, 1e-3, -1e-2, 1}, 3}}},
    {"crlfBomEmptyLinesNoName",
     "\xEF\xBB\xBFIsc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\r\n\r\n9,38,8.5,31,0.0045,-0.12,60\r\n",
     {{"", {9, 38, 8.5, 31, 0.0045, -0.12, 60}, 3}}},
    {"headerOnly", header, {}},
    // a row without its last field's line break, and a short Name-less row
    {"noFinalLineBreak",
     header + "A,9,38,8.5,31,0.0045,-0.12,60",
     {{"A", {9, 38, 8.5, 31, 0.0045, -0.12, 60}, 2}}},
};

class LibraryReading : public testing::TestWithParam<GoodLibrary> {};

TEST_P(LibraryReading, FindsTheColumnsByName) {
  const GoodLibrary& c = GetParam();
  // "lib.csv" is only the name used in messages; the text itself is what is parsed.
  const std::vector<LibraryModule> modules = conditions::parseDatasheetLibrary(c.text, "lib.csv");
  ASSERT_EQ(modules.size(), c.modules.size());
  for (std::size_t k = 0; k < modules.size(); ++k) {
    // Figures are compared exactly, since each expected value is the very decimal written in the
    // row.
    const auto &got = modules[k], &want = c.modules[k];
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.line, want.line);
    const auto &g = got.datasheet, &w = want.datasheet;
    EXPECT_EQ(g.Isc, w.Isc);
    EXPECT_EQ(g.Voc, w.Voc);
    EXPECT_EQ(g.Imp, w.Imp);
    EXPECT_EQ(g.Vmp, w.Vmp);
    EXPECT_EQ(g.alphaSc, w.alphaSc);
    EXPECT_EQ(g.betaVoc, w.betaVoc);
    EXPECT_EQ(g.cells, w.cells);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryReading, testing::ValuesIn(goodLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

// A library text the reader must refuse, with the full text its error's what() must give.
struct BadLibrary {
  const char* name;
  std::string text;
  const char* message;
};

// The binary case builds its string with an explicit length of 8 so the embedded NUL byte is kept.
const BadLibrary badLibraries[] = {
    {"empty", "", "lib.csv: 見出しの行がありません"},
    {"missingColumn", "Name,Isc,Voc,Imp,Vmp,alpha_sc,Ns\nA,9,38,8.5,31,0.0045,60\n",
     "lib.csv: 列 beta_voc がありません"},
    {"columnTwice", "Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns,isc\n", "lib.csv: 列 isc が二つあります"},
    {"shortRow", header + "A,9,38,8.5,31,0.0045\n", "lib.csv: 行 2: 列 beta_voc の値がありません"},
    {"notANumber", header + "A,9,38,8.5,31,0.0045,-0.12,60\nB,9,3x8,8.5,31,0.0045,-0.12,60\n",
     "lib.csv: 行 3: Voc: '3x8' は浮動小数点数ではありません"},
    {"emptyValue", header + "A,,38,8.5,31,0.0045,-0.12,60\n",
     "lib.csv: 行 2: Isc: '' は浮動小数点数ではありません"},
    {"openQuote", header + "\"A,9,38,8.5,31,0.0045,-0.12,60\n",
     "lib.csv: 行 2: 引用符が閉じていません"},
    {"textAfterQuote", header + "\"A\"x,9,38,8.5,31,0.0045,-0.12,60\n",
     "lib.csv: 行 2: 引用符の後に文字があります"},
    {"binary", std::string("Isc,Voc\0", 8), "lib.csv: バイナリファイルです"},
};

class LibraryErrors : public testing::TestWithParam<BadLibrary> {};

TEST_P(LibraryErrors, NameTheFileAndTheLine) {
  const BadLibrary& c = GetParam();
  // Only ConditionsError is caught: a parse that returns hits FAIL, and any other exception fails
  // the test as uncaught.
  try {
    conditions::parseDatasheetLibrary(c.text, "lib.csv");
    FAIL() << "no error";
  } catch (const conditions::ConditionsError& error) {
    EXPECT_STREQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryErrors, testing::ValuesIn(badLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

// The answers keep the library's order whatever the number of threads.
TEST(SolveLibrary, SameAnswersOnOneThreadAndOnSeveral) {
  std::vector<LibraryModule> modules;
  // Vmp is scaled so that fill tracks the fill factor. Imp·Vmp/(Isc·Voc) = 8.5·31/(9·38) ≈ 0.77,
  // so k = 0 gives Vmp ≈ 24.2 and a fill factor near 0.6.
  for (int k = 0; k < 300; ++k) {
    // fill factors from 0.6 to 0.93, beyond what an Rs ≥ 0 allows
    const double fill = 0.6 + 0.33 * k / 300;
    modules.push_back({std::to_string(k), {9, 38, 8.5, 31 * fill / 0.77, 0.0045, -0.12, 60}, k});
  }
  // The last argument is the number of threads; the same modules are solved on one thread and on
  // three.
  const auto one = conditions::solveLibrary(modules, conditions::DatasheetLaw::cec, 1);
  const auto three = conditions::solveLibrary(modules, conditions::DatasheetLaw::cec, 3);
  ASSERT_EQ(one.size(), modules.size());
  ASSERT_EQ(three.size(), modules.size());
  int solved = 0;
  for (std::size_t k = 0; k < modules.size(); ++k) {
    // Errors and parameters must agree exactly, so splitting the work across threads must not
    // change any module's result.
    EXPECT_EQ(one[k].error, three[k].error);
    ASSERT_EQ(bool(one[k].parameters), bool(three[k].parameters));
    if (!one[k].parameters) continue;
    ++solved;
    EXPECT_EQ(one[k].parameters->Rs, three[k].parameters->Rs);
    EXPECT_EQ(one[k].parameters->aRef, three[k].parameters->aRef);
  }
  // Both bounds together ensure the range yields solved and unsolved modules, so both kinds of
  // result are compared.
  EXPECT_GT(solved, 0);
  EXPECT_LT(solved, 300);
}

}  // namespace

namespace {

// Its threads, where none are asked for, are those of the cores the process may run on: one
// when held to one core, two at most when held to two, whatever the machine has.
TEST(SolveLibrary, ThreadsAreThoseOfTheCoresItMayRunOn) {
  const auto modules = support::consistentDatasheets(3000, 5);
  for (const int cores : {1, 2}) {
    const support::HeldToCores held(cores);
    if (!held.held()) continue;  // a process that may run on one core only
    // No thread count is passed here, so solveLibrary chooses its own. The most threads seen
    // during the call must not exceed the cores the process is held to.
    EXPECT_LE(support::mostThreadsDuring(
                  [&] { conditions::solveLibrary(modules, conditions::DatasheetLaw::cec); }),
              unsigned(cores));
  }
}

// Datasheets with a physical solution are all solved: none is left without parameters.
TEST(SolveLibrary, NoConsistentDatasheetUnsolved) {
  const auto modules = support::consistentDatasheets(3000, 21);
  for (auto law : {conditions::DatasheetLaw::cec, conditions::DatasheetLaw::deSoto}) {
    const auto solutions = conditions::solveLibrary(modules, law);
    for (std::size_t k = 0; k < modules.size(); ++k) {
      // The solver's error text is printed so that a failure shows why that module got no
      // parameters.
      EXPECT_TRUE(solutions[k].parameters) << modules[k].name << ": " << solutions[k].error;
    }
  }
}

}  // namespace
