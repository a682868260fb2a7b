// Which curves are dark: the rule the fit's automatic residual and the window's log axis share.
#include "fit/dark_curve.h"

#include <gtest/gtest.h>

namespace {

TEST(DarkCurve, NoPointDeliveringPowerBeyondAThousandthOfTheScale) {
  struct Case {
    std::vector<double> V, I;
    bool dark;
  };
  const Case cases[] = {
      {{0, 0.3, 0.6}, {0, 1e-7, 1e-2}, true},               // a diode in the dark
      {{0, 0.3, 0.6}, {-0.035, -0.034, 0.002}, false},      // a lit cell
      {{-0.2, 0, 0.3, 0.6}, {-1e-6, 0, 1e-5, 1e-2}, true},  // reverse bias absorbs power
      {{0, 0.5, 0.6}, {-1e-4, -1e-6, 1e-2}, true},          // 0.5 µW, under 6 mW / 1000
      {{0, 0.5, 0.6}, {-1e-4, -0.2e-1, 1e-2}, false},       // 10 mW delivered
      {{0, 0}, {0, 0}, true},                               // nothing delivered at all
  };
  for (const Case& c : cases) EXPECT_EQ(fit::isDarkCurve(c.V, c.I), c.dark);
}

}  // namespace
