#pragma once

#include <Eigen/Dense>
#include <array>
#include <optional>
#include <vector>

#include "unknowns.h"

namespace fit {

/// @brief The inverse of a fit's normal matrix JᵀJ over the directions in which its cost is
/// not flat, and the unknowns that lie along a flat one.
struct SteepInverse {
  Eigen::VectorXd scale;    ///< D = √diag(JᵀJ)
  Eigen::MatrixXd inverse;  ///< (D⁻¹JᵀJD⁻¹)⁺: flat directions left out; empty unless valid
  std::vector<bool> flat;   ///< per unknown
  bool valid = false;       ///< false where a diagonal entry is 0 or not finite (those flat)
};

/// Of the scaled D⁻¹JᵀJD⁻¹, its eigenvalues below 1e-16 of the largest are flat directions
/// (JᵀJ squares J's condition, which holds about 16 digits); an unknown with a component beyond
/// 0.1 along one is flat.
///   steepInverse(J.transpose() * J) for J = [[1, 1], [1, 1]] -> both flat, inverse 0
SteepInverse steepInverse(const Eigen::MatrixXd& normal);

/// (JᵀJ)⁺ unscaled, D⁻¹·inverse·D⁻¹, over all the unknowns (row by row): `steep` is that of the
/// normal matrix of the unknowns `columns` (ascending), whose rows and columns it fills; the
/// others' are 0.
UnknownsMatrix unscaledInverse(const SteepInverse& steep, const std::vector<int>& columns);

/// An UnknownsMatrix seen in place as Eigen's 5 × 5 matrix, to read or to write.
using UnknownsRowMajor = Eigen::Matrix<double, kUnknowns, kUnknowns, Eigen::RowMajor>;
inline Eigen::Map<const UnknownsRowMajor> eigenView(const UnknownsMatrix& matrix) {
  return Eigen::Map<const UnknownsRowMajor>(matrix.data());
}
inline Eigen::Map<UnknownsRowMajor> eigenView(UnknownsMatrix& matrix) {
  return Eigen::Map<UnknownsRowMajor>(matrix.data());
}

/// The unknowns that `free` marks, ascending.
std::vector<int> freeColumns(const std::array<bool, kUnknowns>& free);

/// (JᵀJ)⁺ unscaled over the free unknowns of the whole 5 × 5 normal matrix, as
/// unscaledInverse gives it; nothing where a free diagonal entry is 0 or not finite.
std::optional<UnknownsMatrix> freeNormalInverse(
    const Eigen::Matrix<double, kUnknowns, kUnknowns>& normal,
    const std::array<bool, kUnknowns>& free);

}  // namespace fit
