#pragma once

#include <functional>
#include <vector>

#include "fit/cell_fit.h"
#include "model/figures.h"

/// @brief The standard uncertainties of a cell's exact figures, from the covariance of the
/// fitted parameters the cell is made from.
namespace conditions {

/// A square matrix, row by row.
using Covariance = std::vector<std::vector<double>>;

/// The cell that parameters p make (a fitted cell taken to other conditions, say).
using CellOf = std::function<model::CellParameters(const std::vector<double>& p)>;

/// σ_f = √(gᵀ·Σ·g) for each of Pmax, Voc, Isc, Vmax, Imax and FF of exactFigures(cellOf(p)),
/// g its gradient in p by central differences (steps of 1e-6·|p_k|, or 1e-3·√Σ_kk for p_k = 0):
/// first order in the parameters' errors. A figure without a value at p or at a step has no
/// uncertainty; so has every figure when Σ has no entries. Errors of cellOf propagate.
///   for cellOf(p) = {1, p0, 0, 1e9, 1e-12, 1, 300} and Σ = [[1e-6]]: σ_Isc ≈ 1e-3
model::CellFigures figureUncertainties(const CellOf& cellOf, const std::vector<double>& p,
                                       const Covariance& covariance);

/// The covariance of a fit's Jph, Rs, Rsh, Jo and n (fit::fitted order) from its standard
/// errors and correlation: Σ_ij = ρ_ij·σ_i·σ_j; a parameter without a standard error (held, on
/// a bound, undetermined) has a zero row and column. Empty when no parameter has one.
Covariance fitCovariance(const fit::FitResult& result);

}  // namespace conditions
