#include "conditions/figure_uncertainty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/operating_conditions.h"
#include "model/single_diode.h"

namespace {

using model::CellParameters;

// With Rs = 0 the short-circuit current is −Jph·S whatever the rest: its uncertainty is the
// photocurrent's, and a correlated pair adds as the covariance says.
TEST(FigureUncertainty, LinearFigureCarriesTheCovariance) {
  const conditions::CellOf cell = [](const std::vector<double>& p) {
    return CellParameters{1, p[0], 0, 1e9, p[1], 1, 300};
  };
  const auto alone = conditions::figureUncertainties(cell, {0.03, 1e-12}, {{1e-6, 0}, {0, 0}});
  ASSERT_TRUE(alone.Isc && alone.Voc && alone.Pmax);
  EXPECT_NEAR(*alone.Isc, 1e-3, 1e-9);
  EXPECT_FALSE(conditions::figureUncertainties(cell, {0.03, 1e-12}, {}).Pmax);
  // Voc = a·ln(Jph/Jo + 1): fully correlated Jph and Jo of equal relative errors leave it alone
  const double relative = 1e-2;
  const conditions::Covariance together = {
      {std::pow(relative * 0.03, 2), relative * relative * 0.03 * 1e-12},
      {relative * relative * 0.03 * 1e-12, std::pow(relative * 1e-12, 2)}};
  const auto correlated = conditions::figureUncertainties(cell, {0.03, 1e-12}, together);
  EXPECT_LT(*correlated.Voc, 1e-3 * *alone.Voc + 1e-9);
}

// The propagated uncertainty of the STC Pmax of a fitted, translated cell matches the spread of
// that Pmax over repeated noisy measurements of one device.
TEST(FigureUncertainty, MatchesTheSpreadOfRepeatedFits) {
  const CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
  const model::DeSotoLaw law{0.0045, 0};
  const model::OperatingConditions from{600, 318.15}, stc{};
  const CellParameters measuredCell = model::deSotoCell(module60, law, from);
  const model::SingleDiode diode(measuredCell);
  std::mt19937_64 noise(60891);
  std::normal_distribution<double> unit(0, 1);
  std::vector<double> pmax;
  double meanUncertainty = 0;
  const int repeats = 60;
  for (int r = 0; r < repeats; ++r) {
    fit::MeasuredCurve curve{"noisy", {}, {}};
    for (int k = 0; k < 80; ++k) {
      const double V = 40.0 * k / 79;
      curve.voltages.push_back(V);
      curve.currents.push_back(diode.current(V) + 5e-3 * unit(noise));
    }
    const fit::FitResult fitted = fit::fitCurves({curve}, 1, from.T);
    const conditions::CellOf atStc = [&](const std::vector<double>& p) {
      const CellParameters cell{1, p[0], p[1], p[2], p[3], p[4], from.T};
      return model::deSotoCell(model::deSotoReferenceCell(cell, law, from), law, stc);
    };
    const std::vector<double> p{fitted.cell.Jph, fitted.cell.Rs, fitted.cell.Rsh, fitted.cell.Jo,
                                fitted.cell.n};
    const auto u = conditions::figureUncertainties(atStc, p, conditions::fitCovariance(fitted));
    ASSERT_TRUE(u.Pmax) << r;
    meanUncertainty += *u.Pmax / repeats;
    pmax.push_back(*model::exactFigures(atStc(p)).Pmax);
  }
  double mean = 0, spread = 0;
  for (double v : pmax) mean += v / repeats;
  for (double v : pmax) spread += (v - mean) * (v - mean) / (repeats - 1);
  spread = std::sqrt(spread);
  EXPECT_GT(meanUncertainty, 0.7 * spread);
  EXPECT_LT(meanUncertainty, 1.4 * spread);
}

}  // namespace
