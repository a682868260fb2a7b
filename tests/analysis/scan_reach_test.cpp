// Which cells START's grid cannot show, and what it then says.
#include "analysis/scan_reach.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  model::CellParameters cell;
  const char* lost;  ///< the list the notice names, or "" for none
};

TEST(ScanReach, CellsBeyondTheGridAreNamed) {
  const Case cases[] = {
      {{0.5, 0.01, 10, 5e4, 1e-13, 1, 300}, ""},  // the default cell: on the grid
      // Isc -35 mA, and the maximum power at -27.6 mA
      {{1, 0.035, 10, 5e4, 1e-13, 1, 300}, "Isc, Rsc, FF, η, Pmax, Vmax, Imax"},
      // Voc 1.31 V, and the maximum power at 1.10 V
      {{0.5, 0.01, 10, 5e4, 1e-13, 2, 300}, "Voc, Roc, Pmax, Vmax, Imax"},
      // Isc -5.2 mA, but the maximum power (-4.9 mA) on the grid
      {{0.52, 0.01, 10, 5e4, 1e-13, 1, 300}, "Isc, Rsc, FF, η"},
  };
  for (const Case& c : cases) {
    const std::string notice = analysis::scanGridNotice(model::exactFigures(c.cell));
    if (*c.lost == 0) {
      EXPECT_EQ(notice, "") << c.cell.S;
    } else {
      EXPECT_NE(notice.find(std::string("このセルの ") + c.lost + " "), std::string::npos)
          << notice;
    }
  }
}

TEST(ScanReach, TheNoticeSaysWhy) {
  const std::string notice =
      analysis::scanGridNotice(model::exactFigures({1, 0.035, 10, 5e4, 1e-13, 1, 300}));
  EXPECT_NE(notice.find("(Isc -34.99 mA"), std::string::npos) << notice;
  EXPECT_NE(notice.find("-5.1 … 10 mA"), std::string::npos);
}

}  // namespace
