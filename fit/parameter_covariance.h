#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "correlated_noise.h"
#include "residual_function.h"

namespace fit {

/// The standard errors of the five fitted parameters Jph [A/cm²], Rs [Ω], Rsh [Ω], Jo [A/cm²]
/// and n; empty where the points cannot give one.
struct StandardErrors {
  std::optional<double> Jph, Rs, Rsh, Jo, n;

  /// The error of fitted parameter `parameter` (fitted:: order, 0 … 4): errors[fitted::Rs] is
  /// errors.Rs.
  const std::optional<double>& operator[](int parameter) const;
};

/// @brief The covariance of an optimum's unknowns, and what it could not tell.
struct UnknownsCovariance {
  /// Row by row, in the unknowns' order; 0 in the rows and columns of unknowns not estimated.
  UnknownsMatrix matrix{};
  /// The free unknowns that have a variance: not along a flat direction, and more points than
  /// free unknowns.
  std::array<bool, kUnknowns> estimated{};
  /// The free unknowns with a component beyond 0.1 along a direction in which the cost is flat
  /// (an eigenvalue of the scaled JᵀJ below 1e-16 of the largest; JᵀJ squares J's condition,
  /// which holds about 16 digits).
  std::array<bool, kUnknowns> flat{};
  /// The free unknowns whose variance the residuals cannot bound: it grows with the level of a
  /// noise that wanders over the whole curve, and the residuals allow any level
  /// (noiseUncertaintyFactors); their variance is infinite.
  std::array<bool, kUnknowns> wandering{};
  /// The noise model of a correlation-aware covariance; empty for the plain one.
  std::optional<NoiseModel> noise;
};

/// The residuals' sensitivity to their voltages, s_k = ∂r_k/∂ln V_k at the unknowns x (see
/// NoiseModel); asked for only when the residuals are correlated.
using VoltageSensitivity = std::function<std::vector<double>(const Unknowns& x)>;

/// The covariance of the free unknowns at a least-squares optimum x of `residuals` (n of
/// them, p unknowns free), J their Jacobian there and (JᵀJ)⁺ its inverse over the directions
/// that are not flat:
///   plain       s²·(JᵀJ)⁺,  s² = max(Σr²/(n − p), varianceFloor)
///               when residualsCorrelated(r) is false (correlated_noise.h: ρ̂ ≤ max(3/√n,
///               0.1)), or s² ≤ 1e6·varianceFloor (residuals of an exact curve: the model's
///               own computing error, smooth and correlated, but no noise; with the floor
///               (1e-15·I)², an RMS residual within 1e-12 of the currents)
///   correlated  (JᵀJ)⁺·JᵀΣ̂J·(JᵀJ)⁺, Σ̂ the noise model estimated from the residuals by REML
///               (estimateNoise): the least-squares estimate's covariance under that noise,
///               widened for the noise's own uncertainty (noiseUncertaintyFactors)
///   voltage     as correlated, Σ̂ diagonal (independentNoise), where the residuals are not
///               correlated but grow with the curve's steepness
/// `curveStarts` is where each curve begins (ascending, the first 0): the noise of different
/// curves is independent. A whitened residual function (whitened_residuals.h) gives the
/// generalised least-squares covariance s²·(J̃ᵀJ̃)⁺ the same way, its residuals independent.
/// Nothing is estimated (all `estimated` false) when the residuals cannot be evaluated at x or
/// n ≤ p. `known`, when given, is what `residuals` evaluate to at x (a solve's last point,
/// Minimum::at), which is then not evaluated again; `correlated`, when given, is
/// residualsCorrelated of those residuals and the sensitivity at x, which the caller has
/// already reckoned (the whitened estimate's test of the least-squares residuals).
///   optimumCovariance(CurrentResiduals(V, I, T), best.x, {true, true, true, true, true}, {0})
///   optimumCovariance(residuals, best.x, free, {0}, floor, sensitivity, &best.at)
UnknownsCovariance optimumCovariance(const ResidualFunction& residuals, const Unknowns& x,
                                     const std::array<bool, kUnknowns>& free,
                                     const std::vector<std::size_t>& curveStarts,
                                     double varianceFloor = 0,
                                     const VoltageSensitivity& sensitivity = {},
                                     const Evaluation* known = nullptr,
                                     std::optional<bool> correlated = std::nullopt);

/// Multiplies the covariance's rows and columns by the unknowns' factors (the standard
/// errors by factor_j): the widening for the noise's own uncertainty (noiseUncertaintyFactors).
/// An infinite factor marks the unknown `wandering`.
void widen(UnknownsCovariance& covariance, const std::array<double, kUnknowns>& factors);

/// Widens each estimated unknown's standard error σ_j to σ'_j = w_j/1.96, w_j the half-width
/// that holds an estimate off by bias_j with spread σ_j in 95 % of fits:
///     Φ((w − |b|)/σ) − Φ((−w − |b|)/σ) = 0.95,
/// σ' = σ for b = 0 and about |b| + 1.645·σ for |b| ≫ σ; rows and columns scaled as widen does.
/// The bias b·bᵀ added to the covariance instead holds the truth in 95 % for a small bias but
/// in all fits for a large one (1.96·|b| against an error of about |b|).
///   allowForBias(c, b) with b_j = σ_j   -> σ'_j ≈ 1.31·σ_j (w = 2.58·σ_j)
void allowForBias(UnknownsCovariance& covariance, const std::array<double, kUnknowns>& bias);

/// The standard errors of Jph, Rs, Rsh, Jo, n from the covariance of the unknowns x by the
/// chain rule (S the area [cm²]):
///     σ_Jph = σ_IL/S,   σ_Rs = σ_Rs,   σ_Rsh = σ_Gsh/Gsh²,   σ_Jo = Jo·σ_lnIo,   σ_n = σ_n;
/// none for an unknown not `estimated` or whose error is not finite. The residuals are near
/// linear in Gsh and ln Io, not in Rsh and Jo: Rsh's 95 % interval is the image of Gsh ±
/// 1.96·σ_Gsh, [1/(Gsh + 1.96·σ_Gsh), 1/(Gsh − 1.96·σ_Gsh)] (no upper end where the latter
/// reaches 0), and Jo's is Jo·exp(±1.96·σ_Jo/Jo); read as value ± 1.96·σ they fall short once
/// σ/value is more than a few percent.
StandardErrors standardErrorsOf(const Unknowns& x, const UnknownsCovariance& covariance, double S);

}  // namespace fit
