#include "fit/point_sample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// `count` points at voltages 0, 1, 2, …, currents 10·V, or every other one at V = 0 where
/// `repeatFirst` (a curve that repeats one voltage at every other line).
struct Curve {
  std::vector<double> V, I, weights;
};
Curve curveOf(std::size_t count, bool repeatFirst) {
  Curve c;
  for (std::size_t k = 0; k < count; ++k) {
    const double V = repeatFirst && k % 2 == 0 ? 0 : double(k);
    c.V.push_back(V);
    c.I.push_back(10 * V);
    c.weights.push_back(double(k));
  }
  return c;
}

TEST(EvenlyTaken, TakesEveryKthPointOrNothing) {
  struct Case {
    std::size_t count, most;
    bool repeatFirst;
    std::vector<std::size_t> taken;  ///< empty: nothing
  };
  const Case cases[] = {
      {100, 25, false, {0,  4,  8,  12, 16, 20, 24, 28, 32, 36, 40, 44, 48,
                        52, 56, 60, 64, 68, 72, 76, 80, 84, 88, 92, 96}},
      {30, 25, false, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28}},
      {25, 25, false, {}},  // few enough as they are
      {100, 25, true, {}},  // every point taken lies at V = 0
      {100, 50, true, {}},  // the same with an even stride of 2
      {36, 10, false, {}},  // 9 voltages taken: fewer than twice the unknowns
  };
  for (const Case& c : cases) {
    const Curve curve = curveOf(c.count, c.repeatFirst);
    const auto sample = fit::evenlyTaken(curve.V, curve.I, &curve.weights, c.most);
    const std::string label = std::to_string(c.count) + " points, most " + std::to_string(c.most);
    if (c.taken.empty()) {
      EXPECT_FALSE(sample) << label;
      continue;
    }
    ASSERT_TRUE(sample) << label;
    ASSERT_EQ(sample->V.size(), c.taken.size()) << label;
    for (std::size_t j = 0; j < c.taken.size(); ++j) {
      EXPECT_EQ(sample->V[j], curve.V[c.taken[j]]) << label;
      EXPECT_EQ(sample->I[j], curve.I[c.taken[j]]) << label;
      EXPECT_EQ(sample->weights[j], curve.weights[c.taken[j]]) << label;
    }
  }
}

TEST(EvenlyTaken, NoWeightsWithoutWeights) {
  const Curve curve = curveOf(100, false);
  const auto sample = fit::evenlyTaken(curve.V, curve.I, nullptr, 25);
  ASSERT_TRUE(sample);
  EXPECT_TRUE(sample->weights.empty());
}

// In order or not, with repeats or not: the one-pass count of a sweep and the sorted count of
// any other order agree; −0 and 0 are one value.
TEST(DistinctCount, CountsEachValueOnce) {
  struct Case {
    std::vector<double> values;
    std::size_t distinct;
  };
  const Case cases[] = {
      {{}, 0},
      {{0.5}, 1},
      {{-0.1, 0, 0.1, 0.2}, 4},          // a sweep
      {{-0.1, 0, 0, 0.1, 0.1, 0.1}, 3},  // a sweep that repeats voltages
      {{0.2, 0.1, 0.2, -0.1, 0.1}, 3},   // out of order, with repeats
      {{0.3, 0.2, 0.1}, 3},              // a sweep downwards
      {{-0.0, 0.0, 1}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(fit::distinctCount(c.values), c.distinct);
}

}  // namespace
