#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "residual_function.h"

namespace fit {

/// @brief The noise of a curve's residuals, each curve on its own, in the points' order (the
/// order the tracer sampled them):
///     ε_k = c_k + w_k,   c_k = ρ·c_{k−1} + √(1 − ρ²)·σ·u_k   (stationary, Var c_k = σ²),
///     Var w_k = σ²·(white + voltage·s_k²),
/// c a slowly wandering offset (AR(1)), w independent: `white` a current noise of its own and
/// `voltage` the image of the voltage's relative noise, s_k = ∂r_k/∂ln V_k the residual's
/// change for a relative change of the point's voltage. Each curve starts from the stationary
/// state: curves are independent of each other.
struct NoiseModel {
  double rho = 0;       ///< lag-one correlation of the wandering part, in [0, 1)
  double variance = 0;  ///< σ² of the wandering part [residual units²]
  double white = 0;     ///< independent part, as a share of σ²
  double voltage = 0;   ///< voltage part, as a share of σ² per unit s_k²
  /// The independent variance of point k: σ²·(white + voltage·s_k²).
  double whiteVariance(double sensitivity) const {
    return variance * (white + voltage * sensitivity * sensitivity);
  }
};

/// Residuals, their Jacobian (size() rows of kUnknowns, row-major), which unknowns are free,
/// where each curve begins (index of its first point, ascending, the first 0) and the
/// sensitivity s_k of each residual to its voltage (empty: no voltage part).
struct ResidualsAtOptimum {
  const std::vector<double>& residuals;
  const std::vector<double>& jacobian;
  std::array<bool, kUnknowns> free;
  const std::vector<std::size_t>& curveStarts;
  const std::vector<double>& sensitivity;
};

/// The pooled lag-one autocorrelation of the residuals, curve by curve, without clamping:
///     ρ̂ = Σ r_k·r_{k−1} / Σ r_k²   (pairs within a curve only).
double lagOneAutocorrelation(const std::vector<double>& residuals,
                             const std::vector<std::size_t>& curveStarts);

/// The lag-one autocorrelation of the residuals' signs, pairs within a curve only:
///     ρ̂_s = Σ sgn(r_k·r_{k−1}) / pairs.
/// Blind to the residuals' sizes, so a few large independent residuals (a voltage noise where
/// the curve is steep, near open circuit) cannot hide the correlation of all the others, as
/// they can in ρ̂.
double signAutocorrelation(const std::vector<double>& residuals,
                           const std::vector<std::size_t>& curveStarts);

/// The rule for a correlation-aware covariance: the residuals are correlated when
///     ρ̂ > max(3/√n, 0.1)   or   ρ̂_s > max(3/√n, 0.1)   or   ρ̂_w > max(3/√n, 0.1)
///     or   ρ̂_q or ρ̂_qs > max(3/√m, 0.1)   or   Σ₃ > 2.6·√(3/n)   or   Σ₃ˢ > 2.6·√(3/n)
/// (n the points), ρ̂_q and ρ̂_qs the lag-one autocorrelation and the sign autocorrelation over
/// the m pairs of neighbours whose s_k² both lie below their median (where the curve is
/// flattest, a voltage noise is smallest), ρ̂_w the lag-one autocorrelation of the residuals
/// over their standard deviations √(a + b·s_k²) fitted as for independentNoise (with
/// `sensitivity`, and where the residuals grow with it). Under independent noise each is about
/// N(0, 1/n), so 3/√n is passed by about one fit in 250; below 0.1 the plain covariance
/// understates the standard errors by at most about 10 % (the factor √((1 + ρ)/(1 − ρ)) of the
/// AR(1) mean; ρ̂_s = 0.1 is ρ = 0.16). ρ̂_w is there for curves whose voltage
/// noise is as large as the current's over much of the curve (a high Rs): its independent residuals
/// hide the others' correlation from ρ̂ and ρ̂_s. Σ₃ and Σ₃ˢ, the sums of the autocorrelations at
/// lags 1, 2 and 3 of those standardised residuals and of the residuals' signs, catch a wander
/// that shows a little at each lag: about N(−0.13, 3/n) under independent noise on 100 points (the
/// fit pulls them down), so 2.6·√(3/n) is passed by about one fit in 500; they caught 84 of the 195
/// of 3000 high-Rs curves at ρ 0.98 that the others missed, whose intervals held the truth in
/// 23–55 %. ρ̂_q is there for a wander the fit has mostly taken into Jph and Rsh: its small,
/// smooth rest where the curve is flat stays correlated, but its signs flip with the little
/// noise left where it crosses 0, and ρ̂_qs rarely reaches 3/√m (0.42 on a 100-point curve's 50
/// flat pairs). High-Rs curves at ρ 0.99: the rule passed 191 of 3000 as independent without
/// ρ̂_q (their Rsh intervals held the truth in 36 %), 42 with it; at ρ 0 the same 2994.
bool residualsCorrelated(const std::vector<double>& residuals,
                         const std::vector<std::size_t>& curveStarts,
                         const std::vector<double>& sensitivity = {});

/// The noise model by restricted maximum likelihood (REML) on the residuals at an optimum,
/// the model linearised there: with Σ = σ²·Ω(ρ, white, voltage), the Kalman filter of the
/// noise giving the whitened residuals ẽ and Jacobian J̃ and log|Ω| = Σ log F_k,
///     −2·ℓ_R = (n − p)·log(Q/(n − p)) + log|Ω| + log|J̃ᵀJ̃|,   Q = ẽᵀẽ − ẽᵀJ̃(J̃ᵀJ̃)⁻¹J̃ᵀẽ,
/// p the free unknowns, σ² = Q/(n − p). The restricted likelihood allows for what the fitted
/// parameters take out of the residuals (an offset goes into Jph, a slope into Rsh), which
/// the plain residuals' correlation understates. ρ, white and voltage by Nelder–Mead from the
/// best of a small grid. At most `maxNoisePoints` consecutive points of whole curves are used.
/// Nothing when there are no more points than free unknowns or the residuals are all 0.
std::optional<NoiseModel> estimateNoise(const ResidualsAtOptimum& at);

/// How much wider each free unknown's standard error is when the wandering part's correlation
/// ρ is not taken as known: one curve of a correlation length or two cannot pin ρ near 1, and
/// the offset's level σ² = τ²/(1 − ρ²) (τ² the innovation variance, which the residuals do
/// pin) is very sensitive to it. Over a grid of ρ from 0 to 0.9995, −log₁₀(1 − ρ) in steps of
/// 0.1, the short-range parts held as shares of τ² (white·σ² and voltage·σ² scale with
/// 1 − ρ²), each with its restricted likelihood ℓ_R (estimateNoise) and its σ² = Q/(n − p):
///     confidence set   C = {ρ_g : −2·ℓ_R(ρ_g) ≤ min(−2·ℓ_R) + χ²₁,₀.₉₅ (3.84)}
///     factor_j²        = max_{ρ ∈ C ∪ {ρ̂}} σ²(ρ)·[(J̃ᵀJ̃)⁻¹]_jj(ρ) / (σ̂²·[(J̃ᵀJ̃)⁻¹]_jj(ρ̂)),
/// the largest generalised least-squares variance the residuals allow, against the one at the
/// estimate; infinite where the grid's top is within χ²₁ at 99 % (6.63) of the best (the
/// top is rejected by chance on about one curve in twenty at 95 %, and the variance then kept
/// was far too small) and the variance there still grows, by more than 2 over the last decade
/// of 1 − ρ, with the level (an offset's does by 10): the residuals then cannot bound it. 1 for
/// unknowns that are not free, and where ρ̂ = 0.
///   ρ 0.98, one curve of 100 points    -> Jph ∞ on most curves, Rsh ×1.5 … ×5, n ×1 … ×1.5
///   ρ 0.98, 50 curves of 100 points    -> Jph bounded (the curves' levels pin σ²)
std::array<double, kUnknowns> noiseUncertaintyFactors(const ResidualsAtOptimum& at,
                                                      const NoiseModel& estimate);

/// The noise model of independent residuals, Var r_k = a + b·s_k² (a, b ≥ 0), by least squares
/// of r_k² on what a least-squares fit leaves of each term (leverage h_kk of H = J·(JᵀJ)⁺·Jᵀ):
///     E r_k² = a·(1 − h_kk) + b·(s_k²·(1 − 2·h_kk) + Σ_j H_kj²·s_j²).
/// A voltage noise makes the residuals large where the curve is steep, which the plain s²
/// averages away, and the fit takes out most of those points' noise. As a NoiseModel: ρ = 0,
/// σ² = a, voltage = b/a (white 0). Nothing without sensitivities, or when the fit shows no
/// voltage part (b = 0). `inverse`, when given, is (JᵀJ)⁺ row by row over the free unknowns (0
/// in the others' rows and columns), which is then not computed again. `lineCovariance`, when
/// given, receives Var a, Cov(a, b) and Var b of the estimate (each r_k² taken as the square of
/// a normal residual of variance a + b·s_k²): the few steep points that carry b leave it
/// uncertain, which the ± allows for (optimumCovariance).
std::optional<NoiseModel> independentNoise(const ResidualsAtOptimum& at,
                                           const UnknownsMatrix* inverse = nullptr,
                                           std::array<double, 3>* lineCovariance = nullptr);

/// The noise model of the residuals of `residuals` at x when they are correlated
/// (residualsCorrelated), by estimateNoise; nothing when they are not, or cannot be evaluated.
/// `known`, when given, is what `residuals` evaluate to at x, which is then not evaluated again.
std::optional<NoiseModel> correlatedNoise(const ResidualFunction& residuals, const Unknowns& x,
                                          const std::array<bool, kUnknowns>& free,
                                          const std::vector<std::size_t>& curveStarts,
                                          const std::vector<double>& sensitivity,
                                          const Evaluation* known = nullptr);

/// The least-squares estimate's covariance's middle term JᵀΣJ over the free unknowns (the
/// others' rows and columns 0), Σ the noise model's covariance of each curve's residuals:
///     JᵀΣJ = σ²·Σ_curves [Σ_{i,j} ρ^|i−j|·J_i·J_jᵀ + Σ_k (white + voltage·s_k²)·J_k·J_kᵀ],
/// the double sum by the recursion S_k = J_k + ρ·S_{k−1}, in one pass.
UnknownsMatrix noiseMiddle(const ResidualsAtOptimum& at, const NoiseModel& noise);

/// The noise estimate reads at most this many points.
constexpr std::size_t maxNoisePoints = 20000;

}  // namespace fit
