#pragma once

#include <optional>
#include <vector>

#include "analysis/solved_cell.h"
#include "conditions/conditions_law.h"
#include "fit/measured_curve.h"
#include "model/curve_samples.h"

/// @brief The measured curve and its fitted cell taken to STC (1000 W/m², 25 °C), and the
/// figures that depend on the irradiance a curve was measured at: what the analysis window's
/// "STC に換算" view and its STC column show.
namespace analysis {

struct StcView {
  std::vector<model::CurvePoint> measured;  ///< the measured points at STC [V, A]
  SolvedCell fitted;                        ///< the fitted device at STC, with its figures
};

/// The measured `curve`, measured at `at`, and `fitted` (its fitted cell) at STC, by `law` (De
/// Soto, CEC or PVsyst, with its coefficients): conditions::translateByModel from `at` to
/// {1000 W/m², 298.15 K}. A fit made at another T than at.T is the same curve at
/// at.T with n·T_fit/at.T (a = n·k·T/q unchanged), so it is taken there first; at at.T itself
/// the fitted cell is used as it is, so that the figures are those solariv-translate gives.
/// Throws ModelError for a cell the law takes out of the model's domain or without Voc.
///   stcView(curve, fittedAt800And45C, model::DeSotoLaw{0.004}, {800, 318.15})
///   stcView(curve, fittedAt800And45C, model::PvsystLaw{0.004, 60, 0, 2500}, {800, 318.15})
StcView stcView(const fit::MeasuredCurve& curve, const model::CellParameters& fitted,
                const conditions::ConditionsLaw& law, model::OperatingConditions at);

/// `figures` of a cell of area S [cm²] under G [W/m²] rather than the fixed 100 mW/cm²:
/// η = Pmax / (G·10⁻⁴·S), in binary128 rounded once; empty where Pmax is.
///   withIrradiance(f, 0.5, 1000).Eta == f.Eta;  withIrradiance(f, 0.5, 500).Eta == 2·f.Eta
model::CellFigures withIrradiance(model::CellFigures figures, double S, double G);

/// °C to K and back, 273.15 added or taken away once in binary128: 25 °C is 298.15 K (the
/// double nearest), as the curve files' "# T = 25 C" reads; 298.15 K is 25 °C within half an
/// ulp of 25, and goes back to the same 298.15 K (so does every T above 137 K, where the °C are
/// smaller than the kelvin).
double kelvinFromCelsius(double celsius);
double celsiusFromKelvin(double kelvin);

}  // namespace analysis
