#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/display_units.h"
#include "chart/colour.h"
#include "fit/cell_fit.h"
#include "fit/measured_curve.h"
#include "model/curve_samples.h"

namespace analysis {

/// @brief One measured curve as the chart shows it: its points, its residuals against the cell
/// fitted to it, and its colour and legend text.
struct MeasuredSeries {
  std::vector<model::CurvePoint> points;     ///< V [V], I [A]
  std::vector<model::CurvePoint> residuals;  ///< V [V], measured − fitted [A]; empty: no fit
  chart::Colour colour;
  std::string label;  ///< the legend's text (UTF-8)
};

/// The fitted current's 95 % confidence band at one voltage [V], [A].
struct BandPoint {
  double V = 0, low = 0, high = 0;
};

/// @brief What the analysis chart shows, in V and A in the load convention (drawn in the view's
/// units and convention).
struct ChartContent {
  std::vector<model::CurvePoint> exact;   ///< the input boxes' cell, red line
  std::vector<MeasuredSeries> measured;   ///< the loaded curves, markers of their colours
  std::vector<model::CurvePoint> fitted;  ///< the fitted cell, blue line
  std::vector<BandPoint> fittedBand;      ///< around the fitted line; empty without errors
  std::optional<model::CurvePoint> exactMaximumPower, fittedMaximumPower;
  /// The view "STC に換算": the measured points and the fitted device at STC, empty when not
  /// shown.
  std::vector<model::CurvePoint> stcMeasured;  ///< green markers
  std::vector<model::CurvePoint> stcFitted;    ///< green line
};

/// @brief How the chart shows its content: which of it, and what its axes are scaled to.
struct ChartView {
  bool exact = true, measured = true, fitted = true, maximumPower = true;
  /// The axes cover the measured points alone while there are any (and they are shown), so
  /// that a cell of another size in the input boxes cannot squash them; otherwise everything
  /// shown.
  bool scaleToMeasurement = true;
  /// |I| on a logarithmic axis, a tick at each decade; points with I = 0 are left out (the
  /// legend counts them).
  bool logCurrent = false;
  /// The residual plot under the chart, where a measured curve has a fit.
  bool residuals = true;
  /// The fitted curve's confidence band, where the fit has standard errors.
  bool band = false;
  UnitChoice unit = UnitChoice::automatic;
  bool generator = false;  ///< currents positive at short circuit
};

/// The colour of the k-th measured curve: black, then colours that read apart from the exact
/// red and the fitted blue (the eighth on repeats the first).
chart::Colour measuredSeriesColour(std::size_t k);

/// `curve`'s points as the chart shows them, with their residuals against `fitted` where there
/// is a fit.
MeasuredSeries measuredSeries(const fit::MeasuredCurve& curve, const model::SingleDiode* fitted,
                              chart::Colour colour, std::string label);

/// The fitted current's 95 % band at `count` even voltages of `span`: I(V) ± 1.96·σ(V), with
/// the delta method's σ(V)² = dᵀ·R·d, d_i = σ_i·∂I/∂p_i (by central differences of the
/// explicit current, p_i ± 10⁻³·σ_i) and R the parameters' correlation. Parameters without a
/// standard error (held, at a bound, undetermined) count as known. Empty where the fit has no
/// correlation matrix.
///   confidenceBand(fit, diode, {0, 0.6}, 3) -> {0, I(0) ∓ …}, {0.3, …}, {0.6, …}
std::vector<BandPoint> confidenceBand(const fit::FitResult& fit, const model::SingleDiode& diode,
                                      model::VoltageSpan span, int count);

/// The display units for what `view` shows of `content`: the automatic choice follows the
/// largest current shown (the measured ones only, while the scale follows them).
DisplayUnits contentUnits(const ChartContent& content, const ChartView& view);

}  // namespace analysis
