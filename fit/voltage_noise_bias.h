#pragma once

#include <array>
#include <optional>
#include <vector>

#include "unknowns.h"
#include "whitened_residuals.h"

namespace fit {

/// The bias of the (generalised) least-squares unknowns that a voltage noise gives, to first
/// order in its variance; it does not shrink with more curves as the spread does (on 50 curves
/// of a 150 Ω shunt with 0.05 % voltage and 0.1 % current noise, about a third of a standard
/// error). The model is taken at the measured voltages Ṽ_k = V_k·(1 + δ_k), Var δ_k =
/// `voltageVariance` (a NoiseModel's variance·voltage): the residuals then grow with the
/// curve's steepness, which the fit also minimises, the curve's bend turns the noise into an
/// offset, and each point's Jacobian row moves with its own noise. With f_k the model current
/// at V_k·(1 + δ) (times the weight w_k), s_k = ∂f_k/∂δ, c_k = ∂²f_k/∂δ², J_k its Jacobian row
/// and J'_k = ∂J_k/∂δ, all by central differences, A = (J̃ᵀJ̃)⁺, W = Σ⁻¹ the noise's inverse
/// covariance (`filter`'s; the identity without one, plain least squares) and J̃, c̃ whitened
/// by it, the normal equations' expected excess at the truth is
///     E g = voltageVariance·(½·J̃ᵀ·c̃ + Σ_k W_kk·s_k·J'_k
///                            − Σ_k s_k·((J'_k·A·J_k)·J_k + (J_k·A·J_k)·J'_k)),
/// the last sum (the rows' own noise against the estimate's) for least squares only, and the
/// bias −A·E g over the `free` unknowns (0 for the others). Nothing where the model fails. For
/// the generalised fit that sum, with u_k = (Σ⁻¹·J)_k in place of J_k, is about 0.003 of the
/// spread on 50 low-Rsh curves (W weighs the steep points that carry it down), and is left out.
///   voltageNoiseBias(V, T, nullptr, x, free, 0)      -> all 0
std::optional<std::array<double, kUnknowns>> voltageNoiseBias(
    const std::vector<double>& V, double T, const std::vector<double>* weights, const Unknowns& x,
    const std::array<bool, kUnknowns>& free, double voltageVariance,
    const NoiseFilter* filter = nullptr);

}  // namespace fit
