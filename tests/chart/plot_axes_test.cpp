#include "chart/plot_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

chart::DataRange rangeOf(std::initializer_list<double> values) {
  chart::DataRange range;
  for (double v : values) range.include(v);
  return range;
}

TEST(RoundAxis, RoundLimitsAroundTheData) {
  struct Case {
    chart::DataRange range;
    double lo, hi, step;
    int decimals;
  };
  const Case cases[] = {
      {rangeOf({-5.003, 0.36}), -6, 1, 1, 0},          // the default cell's current [mA]
      {rangeOf({0, 0.65496}), 0, 0.8, 0.2, 1},         // its voltage [V]
      {rangeOf({0, 47.9}), 0, 50, 10, 0},              // a 72-cell module's voltage
      {rangeOf({-1.25e-4, 0}), -1.5e-4, 0, 5e-5, 5},   // a tiny current
      {rangeOf({2, 2}), 1.8, 2.2, 0.1, 1},             // one value: widened by a tenth
      {rangeOf({0}), -1, 1, 0.5, 1},                   // one zero: widened by 1
      {chart::DataRange{}, 0, 1, 0.2, 1},              // nothing to show
      {rangeOf({NAN, 3, INFINITY, 4}), 3, 4, 0.2, 1},  // non-finite values passed over
  };
  for (const Case& c : cases) {
    const chart::RoundAxis axis = chart::roundAxis(c.range, 6);
    SCOPED_TRACE(testing::Message() << c.range.lo << " … " << c.range.hi);
    EXPECT_DOUBLE_EQ(axis.lo, c.lo);
    EXPECT_DOUBLE_EQ(axis.hi, c.hi);
    EXPECT_DOUBLE_EQ(axis.step, c.step);
    EXPECT_EQ(axis.decimals, c.decimals);
    EXPECT_LE(axis.lo, c.range.empty ? 0 : c.range.lo);
    EXPECT_GE(axis.hi, c.range.empty ? 1 : c.range.hi);
    const std::size_t intervals = axis.ticks().size() - 1;
    EXPECT_GE(intervals, 3u);
    EXPECT_LE(intervals, 8u);
  }
}

TEST(RoundAxis, TicksAreWholeMultiplesWithoutNegativeZero) {
  const chart::RoundAxis axis = chart::roundAxis(rangeOf({-0.3, 0.3}), 6);
  const std::vector<double> ticks = axis.ticks();
  ASSERT_EQ(ticks.size(), 7u);
  EXPECT_EQ(ticks[3], 0.0);
  EXPECT_FALSE(std::signbit(ticks[3]));
  // 3 × 0.1 as a multiple, not 0.1 + 0.1 + 0.1 (which is 0.30000000000000004)
  EXPECT_EQ(ticks.back(), 3 * 0.1);
}

TEST(PlotMapping, DataToPixelsWithLargerValuesUp) {
  chart::PlotMapping map;
  map.left = 50;
  map.top = 10;
  map.width = 400;
  map.height = 300;
  map.x = chart::roundAxis(rangeOf({0, 0.8}), 4);  // 0 … 0.8
  map.y = chart::roundAxis(rangeOf({-6, 0}), 6);   // -6 … 0
  EXPECT_DOUBLE_EQ(map.pixelX(0), 50);
  EXPECT_DOUBLE_EQ(map.pixelX(0.8), 450);
  EXPECT_DOUBLE_EQ(map.pixelY(0), 10);
  EXPECT_DOUBLE_EQ(map.pixelY(-6), 310);
  EXPECT_DOUBLE_EQ(map.pixelY(-3), 160);
}

}  // namespace

TEST(DecadeAxis, WholeDecadesWithAStepThatKeepsTheTicksFew) {
  struct Case {
    chart::DataRange log10Range;
    double lo, hi, step;
  };
  const Case cases[] = {
      {rangeOf({-11.3, -1.7}), -12, 0, 2},  // a dark curve in A: 11 decades, every second
      {rangeOf({0.2, 1.5}), 0, 2, 1},       // 1.6 … 32 mA
      {rangeOf({-3, -1}), -3, -1, 1},       // whole decades stay
      {rangeOf({-2.5}), -3, -2, 1},         // one value: its decade
      {rangeOf({-2}), -2, -1, 1},           // one whole decade: one more above
      {chart::DataRange{}, 0, 1, 1},        // nothing to show
      {rangeOf({-30, 0}), -32, 0, 4},       // 30 decades: every fourth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.log10Range.lo << " … " << c.log10Range.hi);
    const chart::RoundAxis axis = chart::decadeAxis(c.log10Range, 8);
    EXPECT_EQ(axis.lo, c.lo);
    EXPECT_EQ(axis.hi, c.hi);
    EXPECT_EQ(axis.step, c.step);
    const std::vector<double> ticks = axis.ticks();
    EXPECT_EQ(ticks.front(), axis.lo);
    EXPECT_EQ(ticks.back(), axis.hi);
    EXPECT_LE(ticks.size(), 9u);
  }
}
