#include "parameter_covariance.h"

#include <Eigen/Dense>
#include <cmath>

#include "steep_inverse.h"

namespace fit {
namespace {

constexpr double flatEigenvalue = 1e-16;
constexpr double flatComponent = 0.1;
/// Residuals whose variance is within this factor of the floor are the model's own computing
/// error (for the cell fit's floor, (1e-15·I)²: an RMS residual within 1e-12 of the currents),
/// smooth and correlated, but not noise.
constexpr double precisionShare = 1e6;

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

constexpr double z95 = 1.959963984540054;  // the normal distribution's two-sided 95 % quantile

/// Student's t two-sided 95 % quantile at ν degrees of freedom (at least 2), by the Cornish–
/// Fisher expansion in 1/ν (within 3 % at ν = 2, 0.1 % from ν = 5).
double studentQuantile(double nu) {
  nu = std::max(nu, 2.0);
  const double z = z95, z2 = z * z;
  return z + z * (z2 + 1) / (4 * nu) + z * ((5 * z2 + 16) * z2 + 3) / (96 * nu * nu) +
         z * (((3 * z2 + 19) * z2 + 17) * z2 - 15) / (384 * nu * nu * nu);
}

}  // namespace

SteepInverse steepInverse(const Eigen::MatrixXd& normal) {
  SteepInverse out;
  const Eigen::Index m = normal.rows();
  out.scale = normal.diagonal().cwiseSqrt();
  out.flat.assign(std::size_t(m), false);
  if (!(out.scale.minCoeff() > 0) || !out.scale.allFinite()) {
    for (Eigen::Index i = 0; i < m; ++i)
      out.flat[std::size_t(i)] = !(out.scale[i] > 0) || !std::isfinite(out.scale[i]);
    return out;
  }
  const Eigen::VectorXd inverseScale = out.scale.cwiseInverse();
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(inverseScale.asDiagonal() * normal *
                                                             inverseScale.asDiagonal());
  const Eigen::VectorXd& values = eigen.eigenvalues();  // ascending
  out.inverse = Eigen::MatrixXd::Zero(m, m);
  for (Eigen::Index e = 0; e < m; ++e) {
    const Eigen::VectorXd vector = eigen.eigenvectors().col(e);
    if (values[e] > flatEigenvalue * values[m - 1]) {
      out.inverse += vector * vector.transpose() / values[e];
      continue;
    }
    for (Eigen::Index i = 0; i < m; ++i) {
      if (std::fabs(vector[i]) > flatComponent) out.flat[std::size_t(i)] = true;
    }
  }
  out.valid = true;
  return out;
}

UnknownsMatrix unscaledInverse(const SteepInverse& steep, const std::vector<int>& columns) {
  UnknownsMatrix out{};
  if (!steep.valid) return out;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    for (std::size_t j = 0; j < columns.size(); ++j) {
      out[std::size_t(columns[i]) * kUnknowns + std::size_t(columns[j])] =
          steep.inverse(Eigen::Index(i), Eigen::Index(j)) /
          (steep.scale[Eigen::Index(i)] * steep.scale[Eigen::Index(j)]);
    }
  }
  return out;
}

std::vector<int> freeColumns(const std::array<bool, kUnknowns>& free) {
  std::vector<int> columns;
  for (int j = 0; j < kUnknowns; ++j) {
    if (free[std::size_t(j)]) columns.push_back(j);
  }
  return columns;
}

std::optional<UnknownsMatrix> freeNormalInverse(
    const Eigen::Matrix<double, kUnknowns, kUnknowns>& normal,
    const std::array<bool, kUnknowns>& free) {
  const std::vector<int> columns = freeColumns(free);
  const Eigen::Index m = Eigen::Index(columns.size());
  Eigen::MatrixXd freeNormal(m, m);
  for (Eigen::Index i = 0; i < m; ++i) {
    for (Eigen::Index j = 0; j < m; ++j) {
      freeNormal(i, j) = normal(columns[std::size_t(i)], columns[std::size_t(j)]);
    }
  }
  const SteepInverse steep = steepInverse(freeNormal);
  if (!steep.valid) return std::nullopt;
  return unscaledInverse(steep, columns);
}

UnknownsCovariance optimumCovariance(const ResidualFunction& residuals, const Unknowns& x,
                                     const std::array<bool, kUnknowns>& free,
                                     const std::vector<std::size_t>& curveStarts,
                                     double varianceFloor, const VoltageSensitivity& sensitivity,
                                     const Evaluation* known, std::optional<bool> correlated) {
  UnknownsCovariance out;
  const std::size_t n = residuals.size();
  std::optional<Evaluation> evaluated;
  if (!known) {
    if (!(evaluated = evaluationAt(residuals, x))) return out;
    known = &*evaluated;
  }
  const std::vector<double>&r = known->residuals, &J = known->jacobian;
  const std::vector<int> index = freeColumns(free);
  const Eigen::Index m = Eigen::Index(index.size());
  if (m == 0) return out;
  const Eigen::Map<const RowMajor> jacobian(J.data(), Eigen::Index(n), kUnknowns);
  Eigen::MatrixXd normal(m, m);
  for (Eigen::Index i = 0; i < m; ++i) {
    for (Eigen::Index j = i; j < m; ++j) {  // symmetric: each product once
      normal(i, j) = normal(j, i) =
          jacobian.col(index[std::size_t(i)]).dot(jacobian.col(index[std::size_t(j)]));
    }
  }
  const SteepInverse steep = steepInverse(normal);
  for (Eigen::Index i = 0; i < m; ++i) {
    if (steep.flat[std::size_t(i)]) out.flat[std::size_t(index[std::size_t(i)])] = true;
  }
  if (!steep.valid) return out;
  const Eigen::VectorXd inverseScale = steep.scale.cwiseInverse();
  const Eigen::MatrixXd& inverse = steep.inverse;
  if (n <= std::size_t(m)) return out;
  double squares = 0;
  for (double residual : r) squares += residual * residual;
  const double variance = std::max(squares / double(n - std::size_t(m)), varianceFloor);

  Eigen::MatrixXd covariance = variance * inverse;  // scaled: the unknowns times `scale`
  std::array<double, kUnknowns> factors;
  factors.fill(1);
  if (variance > precisionShare * varianceFloor) {
    const std::vector<double> s = sensitivity ? sensitivity(x) : std::vector<double>{};
    const ResidualsAtOptimum at{r, J, free, curveStarts, s.size() == n ? s : std::vector<double>{}};
    std::optional<NoiseModel> noise;
    std::array<double, 3> lineCovariance{};
    bool independent = false;
    if (correlated ? *correlated : residualsCorrelated(r, curveStarts, at.sensitivity)) {
      noise = estimateNoise(at);
    } else if (!at.sensitivity.empty()) {
      // (JᵀJ)⁺ for the residuals' leverage.
      const UnknownsMatrix unscaled = unscaledInverse(steep, index);
      noise = independentNoise(at, &unscaled, &lineCovariance);
      independent = bool(noise);
    }
    if (noise) {
      const UnknownsMatrix full = noiseMiddle(at, *noise);
      Eigen::MatrixXd middle(m, m);
      for (Eigen::Index i = 0; i < m; ++i) {
        for (Eigen::Index j = 0; j < m; ++j) {
          middle(i, j) = full[std::size_t(index[std::size_t(i)]) * kUnknowns +
                              std::size_t(index[std::size_t(j)])] *
                         inverseScale[i] * inverseScale[j];
        }
      }
      covariance = inverse * middle * inverse;
      // The products' rounding leaves it off symmetric by a few ulps of the largest entries.
      covariance = 0.5 * (covariance + covariance.transpose()).eval();
      out.noise = noise;
      if (noise->rho > 0) factors = noiseUncertaintyFactors(at, *noise);
      if (independent) {
        // The variance a + b·s_k² is estimated, b from the few steep points: each variance
        // C_jj = a·α_j + b·β_j is widened to Student's quantile at its degrees of freedom
        // ν_j = 2·C_jj²/Var C_jj (Satterthwaite).
        const double a = noise->variance, b = noise->variance * noise->voltage;
        for (Eigen::Index i = 0; i < m; ++i) {
          const double alpha = inverse(i, i), c = covariance(i, i);
          const double beta = b > 0 ? (c - a * alpha) / b : 0;
          const double spread = alpha * alpha * lineCovariance[0] +
                                2 * alpha * beta * lineCovariance[1] +
                                beta * beta * lineCovariance[2];
          if (spread > 0 && c > 0) {
            factors[std::size_t(index[std::size_t(i)])] = studentQuantile(2 * c * c / spread) / z95;
          }
        }
      }
    }
  }
  for (Eigen::Index i = 0; i < m; ++i) {
    const std::size_t a = std::size_t(index[std::size_t(i)]);
    out.estimated[a] = !out.flat[a];
    for (Eigen::Index j = 0; j < m; ++j) {
      const std::size_t b = std::size_t(index[std::size_t(j)]);
      if (out.flat[a] || out.flat[b]) continue;
      out.matrix[a * kUnknowns + b] = covariance(i, j) * inverseScale[i] * inverseScale[j];
    }
  }
  widen(out, factors);
  return out;
}

void widen(UnknownsCovariance& covariance, const std::array<double, kUnknowns>& factors) {
  for (std::size_t a = 0; a < kUnknowns; ++a) {
    if (std::isinf(factors[a]) && covariance.estimated[a]) covariance.wandering[a] = true;
    for (std::size_t b = 0; b < kUnknowns; ++b) {
      covariance.matrix[a * kUnknowns + b] *= factors[a] * factors[b];
    }
  }
}

namespace {

/// The half-width w over σ that holds a normal estimate off by t = `offset` (over σ) in 95 %:
/// Φ(w − t) − Φ(−w − t) = 0.95, by Newton's method from t + 1.96, above the root: the left side
/// is increasing and concave for w > t, and the root lies beyond t + 1.645, so the steps approach
/// it from above.
double biasedHalfWidth(double offset) {
  if (!(offset > 1e-6)) return z95;
  const double root2 = std::sqrt(2.0);
  double w = offset + z95;
  for (int i = 0; i < 20; ++i) {
    const double held = 0.5 * (std::erfc(-(w - offset) / root2) - std::erfc((w + offset) / root2));
    const double slope = (std::exp(-0.5 * (w - offset) * (w - offset)) +
                          std::exp(-0.5 * (w + offset) * (w + offset))) /
                         std::sqrt(2 * M_PI);
    const double step = (held - 0.95) / slope;
    w -= step;
    if (std::fabs(step) < 1e-10 * w) break;
  }
  return w;
}

}  // namespace

void allowForBias(UnknownsCovariance& covariance, const std::array<double, kUnknowns>& bias) {
  std::array<double, kUnknowns> factors;
  factors.fill(1);
  for (std::size_t j = 0; j < kUnknowns; ++j) {
    const double sigma = std::sqrt(covariance.matrix[j * kUnknowns + j]);
    if (!covariance.estimated[j] || !(sigma > 0) || !std::isfinite(sigma)) continue;
    const double offset = std::fabs(bias[j]) / sigma;
    if (std::isfinite(offset)) factors[j] = biasedHalfWidth(offset) / z95;
  }
  widen(covariance, factors);
}

const std::optional<double>& StandardErrors::operator[](int parameter) const {
  static constexpr std::optional<double> StandardErrors::*members[] = {
      &StandardErrors::Jph, &StandardErrors::Rs, &StandardErrors::Rsh, &StandardErrors::Jo,
      &StandardErrors::n};
  return this->*members[parameter];
}

StandardErrors standardErrorsOf(const Unknowns& x, const UnknownsCovariance& covariance, double S) {
  // d(parameter)/d(unknown): Jph = IL/S, Rsh = 1/Gsh, Jo = exp(ln Io)/S.
  const double chain[kUnknowns] = {1 / S, 1, 1 / (x[kGsh] * x[kGsh]), std::exp(x[kLogIo]) / S, 1};
  std::optional<double> errors[kUnknowns];
  for (int k = 0; k < kUnknowns; ++k) {
    if (!covariance.estimated[std::size_t(k)]) continue;
    const double error =
        chain[k] * std::sqrt(covariance.matrix[std::size_t(k) * kUnknowns + std::size_t(k)]);
    if (std::isfinite(error)) errors[k] = error;
  }
  return {errors[kIL], errors[kRs], errors[kGsh], errors[kLogIo], errors[kN]};
}

}  // namespace fit
