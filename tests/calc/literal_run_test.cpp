// The START run as the literal sweep defines it. Each full run evaluates 151 million trials,
// so the default run is made once and copied where a test continues from it.
#include "calc/literal_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "calc/errors.h"
#include "calc/number_text.h"
#include "support/fake_sink.h"
#include "support/window_state.h"

namespace {

using testing_support::FakeSink;
using testing_support::freshWindowState;

struct Window {
  calc::WorkingValues state = freshWindowState();
  FakeSink sink;
  void start() { calc::runLiteralSweep(state, sink); }
};

const Window& afterDefaultRun() {
  static const Window window = [] {
    Window w;
    w.start();
    return w;
  }();
  return window;
}

const std::array<std::string, 9> defaultBoxes = {"0.654", "-4.999", "2.512",  "0.53", "-4.74",
                                                 "0.768", "5.024",  "12.864", "45000"};

TEST(LiteralRun, DefaultInputs) {
  const Window& w = afterDefaultRun();
  ASSERT_EQ(w.sink.listing.size(), 850u);
  EXPECT_EQ(w.sink.listing.front(), "-0.2     -5.00299999999974");
  EXPECT_EQ(w.sink.listing[200], "1.59594559789866E-16     -4.99899999999972");  // 201st voltage
  EXPECT_EQ(w.sink.boxes, defaultBoxes);
  ASSERT_EQ(w.sink.pixels.size(), 850u);
  EXPECT_EQ(w.sink.pixels.front(), std::make_pair(0, 140));
  // The loop variables end on the sums that stopped their loops.
  EXPECT_EQ(w.state.V, 0.8000000000000008);
  EXPECT_EQ(w.state.I, 0.01000009999999532);
  EXPECT_EQ(w.state.Pin, 0.1);
  EXPECT_EQ(w.state.Io, 1e-13 * 0.5);
}

TEST(LiteralRun, SecondRunWithTheSameTextsRepeatsTheFirst) {
  Window w = afterDefaultRun();
  w.start();
  ASSERT_EQ(w.sink.listing.size(), 1700u);
  EXPECT_TRUE(std::equal(w.sink.listing.begin(), w.sink.listing.begin() + 850,
                         w.sink.listing.begin() + 850));
  EXPECT_TRUE(
      std::equal(w.sink.pixels.begin(), w.sink.pixels.begin() + 850, w.sink.pixels.begin() + 850));
  EXPECT_EQ(w.sink.boxes, defaultBoxes);
}

TEST(LiteralRun, MalformedTextStopsAtItsBox) {
  Window w;
  w.state.Rsh = 1, w.state.Jo = 2, w.state.n = 3, w.state.T = 4, w.state.Pmax = 9;
  w.sink.inputs = {"2", "0.03", "5", "abc", "1e-13", "1", "300"};
  try {
    w.start();
    FAIL() << "no error";
  } catch (const calc::ConversionError& e) {
    EXPECT_STREQ(e.what(), "'abc' は浮動小数点数ではありません");
  }
  EXPECT_EQ(w.state.S, 2);
  EXPECT_EQ(w.state.Jph, 0.03);
  EXPECT_EQ(w.state.Rs, 5);
  EXPECT_EQ(w.state.Rsh, 1);
  EXPECT_EQ(w.state.Jo, 2);
  EXPECT_EQ(w.state.n, 3);
  EXPECT_EQ(w.state.T, 4);
  EXPECT_EQ(w.state.Pmax, 9);  // no figure was reset
  EXPECT_EQ(w.state.Io, 0);
  EXPECT_TRUE(w.sink.pixels.empty());
  EXPECT_TRUE(w.sink.listing.empty());
}

TEST(LiteralRun, ErrorsAtTheFirstTrial) {
  struct Case {
    const char* name;
    std::array<const char*, 7> inputs;
    const char* message;
    double Io = 5e-14;  ///< Jo × S: the run computes it before its first trial
  } cases[] = {
      {"n = 0", {"0.5", "0.01", "10", "50000", "1e-13", "0", "300"}, "0 による浮動小数点数除算"},
      {"T = 0", {"0.5", "0.01", "10", "50000", "1e-13", "1", "0"}, "0 による浮動小数点数除算"},
      {"Rsh = 0", {"0.5", "0.01", "10", "0", "1e-13", "1", "300"}, "0 による浮動小数点数除算"},
      // Vd = 50.8 V overflows the exponential, and infinity × (Io = 0) is invalid.
      {"Jo = 0, Rs = 10000",
       {"0.5", "0.01", "10000", "50000", "0", "1", "300"},
       "不正な浮動小数点数演算命令",
       0},
  };
  for (const auto& c : cases) {
    Window w;
    w.state.Pmax = w.state.Vmax = w.state.Imax = w.state.Io = 7;
    for (size_t k = 0; k < 7; ++k) w.sink.inputs[k] = c.inputs[k];
    try {
      w.start();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const calc::FloatError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
    EXPECT_TRUE(w.sink.pixels.empty()) << c.name;
    EXPECT_TRUE(w.sink.listing.empty()) << c.name;
    EXPECT_EQ(w.state.Pmax, 0) << c.name;
    EXPECT_EQ(w.state.Vmax, 0) << c.name;
    EXPECT_EQ(w.state.Imax, 0) << c.name;
    EXPECT_EQ(w.state.Io, c.Io) << c.name;
    EXPECT_EQ(w.state.ScaleX, 0.05 * 313) << c.name;
    EXPECT_EQ(w.state.V, -0.2) << c.name;  // still at the first trial
    EXPECT_EQ(w.state.I, -0.0051) << c.name;
  }
}

TEST(LiteralRun, OverflowingSaturationCurrentEndsBeforeTheSweep) {
  Window w;
  w.sink.inputs = {"10", "0.01", "10", "50000", "1e308", "1", "300"};
  EXPECT_THROW(w.start(), calc::OverflowError);
  EXPECT_EQ(w.state.Jo, 1e308);
  EXPECT_TRUE(w.sink.listing.empty());
}

TEST(LiteralRun, LargePhotocurrentAsFirstRunFailsToCloseTheFigures) {
  Window w;
  w.sink.inputs[1] = "0.02";
  try {
    w.start();
    FAIL() << "no error";
  } catch (const calc::InvalidOperationError&) {
  }
  ASSERT_FALSE(w.sink.listing.empty());
  // The flat part lies below the smallest trial current: the points start near 0.6 V.
  const double firstVoltage = std::stod(w.sink.listing.front());
  EXPECT_GT(firstVoltage, 0.59);
  EXPECT_LT(firstVoltage, 0.62);
  for (int box = 8; box <= 14; ++box) EXPECT_EQ(w.sink.box(box), "") << "Edit" << box;
}

TEST(LiteralRun, LargePhotocurrentAfterADefaultRunUsesItsFigures) {
  Window w = afterDefaultRun();
  const double Voc = w.state.Voc, Isc = w.state.Isc, FF = w.state.FF;
  w.sink.inputs[1] = "0.02";
  w.start();
  // This run met neither capture window: its closing step works on the first run's Voc and
  // Isc with its own Pmax.
  EXPECT_EQ(w.sink.box(8), "0.654");
  EXPECT_EQ(w.sink.box(9), "-4.999");
  EXPECT_EQ(w.state.Voc, Voc);
  EXPECT_EQ(w.state.Isc, Isc);
  EXPECT_GT(w.state.Pmax, 0);
  EXPECT_GT(w.state.FF, 0);
  EXPECT_NE(w.state.FF, FF);
}

TEST(LiteralRun, HighShuntResistanceGivesAnInfiniteRscAndTheWholeCurve) {
  Window w;
  w.sink.inputs[3] = "500000";
  w.start();
  EXPECT_EQ(w.sink.box(16), "INF");
  EXPECT_EQ(w.state.Rsc, std::numeric_limits<double>::infinity());
  ASSERT_GT(w.sink.listing.size(), 800u);
  EXPECT_EQ(w.sink.listing.back().rfind("0.7", 0), 0u) << w.sink.listing.back();
  EXPECT_NE(w.sink.box(13), "");
  EXPECT_NE(w.sink.box(14), "");
}

size_t linesWithCurrent(const FakeSink& sink, const std::string& current) {
  return std::count_if(sink.listing.begin(), sink.listing.end(),
                       [&](const std::string& line) { return line.ends_with("     " + current); });
}

// With Jo = 0, Rs = 0 and a shunt resistance so large that Vd / Rsh vanishes against Jph × S,
// Icalc = −Jph at every trial, so d = I + Jph. Jph is chosen so that at the trial current
// nearest zero d is exactly the tolerance, or the next double above it. (The trial below it
// then has d just inside −5e-8 and is a solution point in both runs.)
TEST(LiteralRun, ToleranceIsInclusive) {
  double nearestZero = -0.0051;
  for (int i = 1; i < 51001; ++i) nearestZero += 1e-7;
  ASSERT_EQ(nearestZero, 4.46662707702058e-16);
  const std::string listedCurrent = "4.46662707702058E-13";

  const double atTolerance = 5e-8 - nearestZero;
  ASSERT_EQ(nearestZero + atTolerance, 5e-8);
  Window accepted;
  accepted.sink.inputs = {"1", calc::formatShortest(atTolerance), "0", "1e300", "0", "1", "300"};
  accepted.start();
  EXPECT_EQ(linesWithCurrent(accepted.sink, listedCurrent), 1000u);  // at every voltage

  const double above = std::nextafter(5e-8, 1.0);
  const double aboveTolerance = above - nearestZero;
  ASSERT_EQ(nearestZero + aboveTolerance, above);
  Window rejected;
  rejected.sink.inputs = {"1", calc::formatShortest(aboveTolerance), "0", "1e300", "0", "1", "300"};
  rejected.start();
  EXPECT_EQ(linesWithCurrent(rejected.sink, listedCurrent), 0u);
  EXPECT_EQ(rejected.sink.listing.size(), 1000u);  // the neighbour below, at every voltage
}

}  // namespace
