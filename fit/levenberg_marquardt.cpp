#include "levenberg_marquardt.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace fit {
namespace {

using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, kUnknowns, Eigen::RowMajor>;
using Vector = Eigen::Matrix<double, kUnknowns, 1>;

constexpr double costTolerance = 1e-12;
constexpr double stepTolerance = 1e-12;
constexpr double largestDamping = 1e20;

struct Point {
  Unknowns x;
  Eigen::VectorXd r;
  Jacobian J;
  double cost = 0;
};

bool evaluate(const ResidualFunction& residuals, Point& point) {
  point.r.resize(Eigen::Index(residuals.size()));
  point.J.resize(Eigen::Index(residuals.size()), kUnknowns);
  if (!residuals.evaluate(point.x.data(), point.r.data(), point.J.data())) return false;
  point.cost = point.r.squaredNorm() / 2;
  return std::isfinite(point.cost);
}

/// The second-order correction a of a step v along the curved valleys this problem has
/// (Transtrum's geodesic acceleration): the residuals' second directional derivative from one
/// more evaluation, r'' ≈ (2/h)·((r(x + h·v) − r(x))/h − J·v), solved by the step's own
/// factorisation, J·a = −r''. Zero where it would not be a small correction (|a| > 0.75·|v|,
/// scaled) or cannot be had (the probe leaves the bounds or the model).
template <typename Factorisation>
Vector geodesicAcceleration(const ResidualFunction& residuals, const Point& at, const Vector& v,
                            const Factorisation& qr, const Bounds& bounds) {
  constexpr double probe = 0.1;
  Unknowns x;
  for (int k = 0; k < kUnknowns; ++k) x[k] = at.x[k] + probe * v[k];
  if (bounds.clamped(x) != x) return Vector::Zero();
  Eigen::VectorXd r(at.r.size());
  if (!residuals.evaluate(x.data(), r.data(), nullptr)) return Vector::Zero();
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(at.r.size() + kUnknowns);
  rhs.head(at.r.size()) = -(2 / probe) * ((r - at.r) / probe - at.J * v);
  Vector a = qr.solve(rhs);
  if (!a.allFinite() || a.norm() > 0.75 * v.norm()) return Vector::Zero();
  return a;
}

}  // namespace

const Bounds& physicalBounds() {
  static const Bounds bounds{{-HUGE_VAL, 0, 1e-300, std::log(1e-300), 1e-3},
                             {HUGE_VAL, HUGE_VAL, HUGE_VAL, std::log(1e6), 1e5}};
  return bounds;
}

Unknowns Bounds::clamped(Unknowns x) const {
  for (int k = 0; k < kUnknowns; ++k) x[k] = std::clamp(x[k], lower[k], upper[k]);
  return x;
}

Minimum levenbergMarquardt(const ResidualFunction& residuals, const Unknowns& start,
                           const Bounds& bounds, int maxIterations) {
  Point current{bounds.clamped(start), {}, {}, 0};
  Minimum minimum{current.x, 0, false, 0};
  if (!evaluate(residuals, current)) return minimum;
  const Eigen::Index count = current.J.rows();

  Vector scale = Vector::Ones();
  // Good starts are near the optimum: begin close to Gauss–Newton.
  double damping = 1e-8, growth = 2;
  Point trial;
  Eigen::Matrix<double, Eigen::Dynamic, kUnknowns> augmented(count + kUnknowns, kUnknowns);
  Eigen::VectorXd rhs = Eigen::VectorXd::Zero(count + kUnknowns);
  for (int iteration = 1; iteration <= maxIterations; ++iteration) {
    minimum.iterations = iteration;
    for (int k = 0; k < kUnknowns; ++k) {
      scale[k] = std::max({scale[k], current.J.col(k).norm(), 1e-300});
    }
    augmented.topRows(count) = current.J;
    augmented.bottomRows(kUnknowns) = (std::sqrt(damping) * scale).asDiagonal();
    rhs.head(count) = -current.r;
    Eigen::HouseholderQR<Eigen::Matrix<double, Eigen::Dynamic, kUnknowns>> qr(augmented);
    Vector step = qr.solve(rhs);
    // An unknown on its bound that the step pushes outwards stays there: its column leaves the
    // problem and the others are solved again, so that they do not move as if it had gone on.
    for (int pass = 0; pass < kUnknowns; ++pass) {
      bool fixed = false;
      for (int k = 0; k < kUnknowns; ++k) {
        const bool outwards = (current.x[k] <= bounds.lower[k] && step[k] < 0) ||
                              (current.x[k] >= bounds.upper[k] && step[k] > 0);
        if (outwards && augmented.col(k).head(count).squaredNorm() > 0) {
          augmented.col(k).head(count).setZero();
          fixed = true;
        }
      }
      if (!fixed) break;
      qr.compute(augmented);
      step = qr.solve(rhs);
    }
    step += geodesicAcceleration(residuals, current, step, qr, bounds) / 2;

    Unknowns moved;
    for (int k = 0; k < kUnknowns; ++k) moved[k] = current.x[k] + step[k];
    trial.x = bounds.clamped(moved);
    Vector taken;
    for (int k = 0; k < kUnknowns; ++k) taken[k] = trial.x[k] - current.x[k];
    const Vector xVector = Eigen::Map<const Vector>(current.x.data());
    if ((scale.cwiseProduct(taken)).norm() <=
        stepTolerance * ((scale.cwiseProduct(xVector)).norm() + stepTolerance)) {
      minimum.converged = true;
      break;
    }
    const bool evaluated = evaluate(residuals, trial);
    const double predicted = current.cost - (current.r + current.J * taken).squaredNorm() / 2;
    if (evaluated && trial.cost < current.cost) {
      const double gain = predicted > 0 ? (current.cost - trial.cost) / predicted : 1;
      const bool settled = current.cost - trial.cost <= costTolerance * current.cost;
      std::swap(current, trial);
      if (settled || current.cost == 0) {
        minimum.converged = true;
        break;
      }
      damping *= std::max(1.0 / 3, 1 - std::pow(2 * gain - 1, 3));
      growth = 2;
    } else {
      damping *= growth;
      growth *= 2;
      if (damping > largestDamping) {
        minimum.converged = true;
        break;
      }
    }
  }
  minimum.x = current.x;
  minimum.cost = current.cost;
  return minimum;
}

}  // namespace fit
