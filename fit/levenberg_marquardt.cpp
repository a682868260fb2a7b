#include "levenberg_marquardt.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "fit_stop.h"

namespace fit {
namespace {

using Jacobian = Eigen::Matrix<double, Eigen::Dynamic, kUnknowns, Eigen::RowMajor>;
using Vector = Eigen::Matrix<double, kUnknowns, 1>;
using Square = Eigen::Matrix<double, kUnknowns, kUnknowns>;

constexpr double stepTolerance = 1e-12;
/// Below this promised share, the valley is straight enough to go without acceleration (on the
/// varied set of the benchmark, 1e-2 saves a probe on many of the last, short steps that 1e-4
/// accelerated, for the same optima).
constexpr double accelerationThreshold = 1e-2;
constexpr double largestDamping = 1e20;
/// A solve that ends on its step within this many iterations of a step that could not be
/// evaluated has come up against a wall of failing evaluations, not to an optimum.
constexpr int recentFailures = 10;

struct Point {
  Unknowns x;
  Eigen::VectorXd r;
  Jacobian J;
  double cost = 0;
};

/// JᵀJ in one pass over the rows, its 15 distinct entries in accumulators the compiler keeps
/// in registers: several times faster than Eigen's products for five columns.
Square normalMatrix(const Jacobian& J) {
  static_assert(kUnknowns == 5);
  // 14 of the sums in pairs of lanes, two products a multiplication: each lane sums its own
  // products over the rows in order, exactly as a scalar accumulator would.
  using Pair = double __attribute__((vector_size(16)));
  Pair s0001{}, s0203{}, s0411{}, s1213{}, s1422{}, s2324{}, s3334{};
  double s44 = 0;
  const double* row = J.data();
  for (Eigen::Index k = 0; k < J.rows(); ++k, row += kUnknowns) {
    const double a = row[0], b = row[1], c = row[2], d = row[3], e = row[4];
    s0001 += Pair{a, a} * Pair{a, b}, s0203 += Pair{a, a} * Pair{c, d};
    s0411 += Pair{a, b} * Pair{e, b}, s1213 += Pair{b, b} * Pair{c, d};
    s1422 += Pair{b, c} * Pair{e, c}, s2324 += Pair{c, c} * Pair{d, e};
    s3334 += Pair{d, d} * Pair{d, e}, s44 += e * e;
  }
  const double s00 = s0001[0], s01 = s0001[1], s02 = s0203[0], s03 = s0203[1], s04 = s0411[0],
               s11 = s0411[1], s12 = s1213[0], s13 = s1213[1], s14 = s1422[0], s22 = s1422[1],
               s23 = s2324[0], s24 = s2324[1], s33 = s3334[0], s34 = s3334[1];
  Square normal;
  normal << s00, s01, s02, s03, s04,  //
      s01, s11, s12, s13, s14,        //
      s02, s12, s22, s23, s24,        //
      s03, s13, s23, s33, s34,        //
      s04, s14, s24, s34, s44;
  return normal;
}

/// @brief The Cholesky factor L (L·Lᵀ = A) of a 5×5 symmetric matrix and solves with it, in
/// fixed loops: Eigen's LLT takes some 5 % of the fit's time for the same 5×5 through its
/// general routines. Its sums are Eigen's, in Eigen's order, so that every step is Eigen's to
/// the bit: the factor's in order, the forward substitution's as a tree, the backward
/// substitution's in pairs of lanes.
class SmallCholesky {
 public:
  /// False where A is not positive definite (a pivot ≤ 0), as Eigen::LLT reports it.
  bool factorise(const Square& A) {
    for (int j = 0; j < kUnknowns; ++j) {
      double pivot = A(j, j);
      if (j > 0) pivot -= rowProducts(j, j, j);
      if (pivot <= 0) return false;
      diagonal_[j] = std::sqrt(pivot);
      for (int i = j + 1; i < kUnknowns; ++i) {
        double entry = A(i, j);
        if (j > 0) entry -= rowProducts(i, j, j);
        lower_[i][j] = entry / diagonal_[j];
      }
    }
    return true;
  }

  /// A⁻¹·b: L·y = b forwards, then Lᵀ·x = y backwards.
  Vector solve(const Vector& b) const {
    double y[kUnknowns]{}, p[kUnknowns]{};
    for (int i = 0; i < kUnknowns; ++i) {
      for (int k = 0; k < i; ++k) p[k] = lower_[i][k] * y[k];
      double sum = b[i];
      if (i == 1) sum -= p[0];
      if (i == 2) sum -= p[0] + p[1];
      if (i == 3) sum -= p[0] + (p[1] + p[2]);
      if (i == 4) sum -= (p[0] + p[1]) + (p[2] + p[3]);
      y[i] = sum / diagonal_[i];
    }
    Vector x;
    for (int i = kUnknowns - 1; i >= 0; --i) {
      const int count = kUnknowns - 1 - i;
      for (int k = 0; k < count; ++k) p[k] = lower_[i + 1 + k][i] * x[i + 1 + k];
      double sum = y[i];
      if (count == 1) sum -= p[0];
      if (count == 2) sum -= p[0] + p[1];
      if (count == 3) sum -= (p[0] + p[1]) + p[2];
      if (count == 4) sum -= (p[0] + p[2]) + (p[1] + p[3]);
      x[i] = sum / diagonal_[i];
    }
    return x;
  }

 private:
  /// Σ_{k<count} L(i,k)·L(j,k), in order.
  double rowProducts(int i, int j, int count) const {
    double sum = lower_[i][0] * lower_[j][0];
    for (int k = 1; k < count; ++k) sum += lower_[i][k] * lower_[j][k];
    return sum;
  }

  double lower_[kUnknowns][kUnknowns] = {};  // below the diagonal
  double diagonal_[kUnknowns] = {};
};

bool evaluate(const ResidualFunction& residuals, Point& point) {
  point.r.resize(Eigen::Index(residuals.size()));
  point.J.resize(Eigen::Index(residuals.size()), kUnknowns);
  if (!residuals.evaluate(point.x.data(), point.r.data(), point.J.data())) return false;
  point.cost = point.r.squaredNorm() / 2;
  return std::isfinite(point.cost);
}

/// @brief The linear least-squares problem min |J·δ + r|² of one point, by its normal
/// equations JᵀJ·δ = −Jᵀr: 5×5 once the point's JᵀJ and Jᵀr are summed, so that each damping
/// tried costs next to nothing. Their squared condition only makes a step less exact, which
/// slows the last iterations a little; where the minimiser ends is set by the gradient Jᵀr,
/// which is summed directly.
class NormalEquations {
 public:
  /// Keeps a reference to J, which must outlive the use of project().
  void factorise(const Jacobian& J, const Eigen::VectorXd& r) {
    J_ = &J;
    normal_ = normalMatrix(J);
    gradient_ = project(r);
  }

  /// Jᵀv.
  Vector project(const Eigen::VectorXd& v) const {
    // Five scalar sums over the rows in order, which the compiler keeps in registers.
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    const double* row = J_->data();
    for (Eigen::Index k = 0; k < v.size(); ++k, row += kUnknowns) {
      const double vk = v[k];
      s0 += row[0] * vk, s1 += row[1] * vk, s2 += row[2] * vk, s3 += row[3] * vk, s4 += row[4] * vk;
    }
    return Vector(s0, s1, s2, s3, s4);
  }

  /// How much a step lowers the cost ½|r|² in the linear model: −(Jᵀr)ᵀδ − ½·δᵀJᵀJδ.
  double decrease(const Vector& step) const {
    return -gradient_.dot(step) - step.dot(normal_ * step) / 2;
  }

  /// (JᵀJ)·v.
  Vector normalTimes(const Vector& v) const { return normal_ * v; }

  /// Factorises JᵀJ + μ·D² (Cholesky, the columns scaled by D) for solve(), without the
  /// unknowns `held`; pivoted LDLᵀ only where rounding leaves it not positive definite.
  void damp(double damping, const Vector& scale, const std::array<bool, kUnknowns>& held) {
    inverseScale_ = scale.cwiseInverse();
    Square scaled = inverseScale_.asDiagonal() * normal_ * inverseScale_.asDiagonal();
    scaled.diagonal().array() += damping;
    for (int k = 0; k < kUnknowns; ++k) {
      if (!held[k]) continue;
      scaled.row(k).setZero();
      scaled.col(k).setZero();
      scaled(k, k) = 1;
    }
    held_ = held;
    pivoted_ = !cholesky_.factorise(scaled);
    if (pivoted_) ldlt_.compute(scaled);
  }

  /// The damped step −(JᵀJ + μ·D²)⁻¹·g for a gradient g such as Jᵀr; zero in the held unknowns.
  Vector solve(Vector gradient) const {
    gradient = inverseScale_.cwiseProduct(gradient);
    for (int k = 0; k < kUnknowns; ++k) {
      if (held_[k]) gradient[k] = 0;
    }
    return -inverseScale_.cwiseProduct(pivoted_ ? Vector(ldlt_.solve(gradient))
                                                : cholesky_.solve(gradient));
  }

  const Vector& gradient() const { return gradient_; }
  const Square& normal() const { return normal_; }

 private:
  const Jacobian* J_ = nullptr;
  Square normal_;
  Vector gradient_, inverseScale_;
  std::array<bool, kUnknowns> held_{};
  SmallCholesky cholesky_;
  Eigen::LDLT<Square> ldlt_;
  bool pivoted_ = false;
};

/// The second-order correction a of a step v along the curved valleys this problem has
/// (Transtrum's geodesic acceleration): the residuals' second directional derivative from one
/// more evaluation, r'' ≈ (2/h)·((r(x + h·v) − r(x))/h − J·v), solved as the step was,
/// J·a = −r''. Zero where it would not be a small correction (|a| > 0.75·|v|, scaled) or
/// cannot be had (the probe leaves the bounds or the model). `r` holds the probe's residuals,
/// kept from one call to the next so that a solve allocates them once.
Vector geodesicAcceleration(const ResidualFunction& residuals, const Point& at, const Vector& v,
                            const NormalEquations& problem, const Bounds& bounds,
                            const Vector& scale, Eigen::VectorXd& r) {
  constexpr double probe = 0.1;
  Unknowns x;
  for (int k = 0; k < kUnknowns; ++k) x[k] = at.x[k] + probe * v[k];
  if (bounds.clamped(x) != x) return Vector::Zero();
  r.resize(at.r.size());
  if (!residuals.evaluate(x.data(), r.data(), nullptr)) return Vector::Zero();
  // Jᵀr'' without forming r'': Jᵀ(r − r₀)/h − JᵀJ·v, times 2/h.
  r -= at.r;
  const Vector curvature = (2 / probe) * (problem.project(r) / probe - problem.normalTimes(v));
  Vector a = problem.solve(curvature);
  if (!a.allFinite() || scale.cwiseProduct(a).norm() > 0.75 * scale.cwiseProduct(v).norm()) {
    return Vector::Zero();
  }
  return a;
}

}  // namespace

const char* solveStatusName(SolveStatus status) {
  switch (status) {
    case SolveStatus::convergedOnGradient:
      return "converged_on_gradient";
    case SolveStatus::convergedOnStep:
      return "converged_on_step";
    case SolveStatus::convergedOnCost:
      return "converged_on_cost";
    case SolveStatus::iterationLimit:
      return "iteration_limit";
    case SolveStatus::stuck:
      return "stuck";
    case SolveStatus::startFailed:
      return "start_failed";
  }
  return "";
}

Unknowns Bounds::clamped(Unknowns x) const {
  for (int k = 0; k < kUnknowns; ++k) x[k] = std::clamp(x[k], lower[k], upper[k]);
  return x;
}

Minimum levenbergMarquardt(const ResidualFunction& residuals, const Unknowns& start,
                           const Bounds& bounds, int maxIterations, const SolveSettings& settings) {
  Point current{bounds.clamped(start), {}, {}, 0};
  Minimum minimum{current.x, 0, SolveStatus::startFailed, 0, {}};
  if (!evaluate(residuals, current)) return minimum;
  minimum.status = SolveStatus::iterationLimit;

  Vector scale = Vector::Ones();
  double damping = settings.firstDamping, growth = 2;
  Point trial;
  Eigen::VectorXd probed;  // the residuals of the acceleration's probe
  NormalEquations problem;
  bool moved = true;                      // current is a new point, not yet factorised
  int lastFailure = -recentFailures - 1;  // the iteration whose step last failed to evaluate
  for (int iteration = 1; iteration <= maxIterations; ++iteration) {
    stopIfAsked();  // a fit asked to stop goes no further (fit_stop.h)
    minimum.iterations = iteration;
    if (moved) {
      problem.factorise(current.J, current.r);
      // The columns' norms from JᵀJ's diagonal, their squares.
      for (int k = 0; k < kUnknowns; ++k) {
        scale[k] = std::max({scale[k], std::sqrt(problem.normal()(k, k)), 1e-300});
      }
      moved = false;
    }
    // An unknown on its bound that the step pushes outwards stays there: its column leaves the
    // problem and the others are solved again, so that they do not move as if it had gone on.
    std::array<bool, kUnknowns> held{};
    problem.damp(damping, scale, held);
    Vector step = problem.solve(problem.gradient());
    for (int pass = 0; pass < kUnknowns; ++pass) {
      bool fixed = false;
      for (int k = 0; k < kUnknowns; ++k) {
        const bool outwards = (current.x[k] <= bounds.lower[k] && step[k] < 0) ||
                              (current.x[k] >= bounds.upper[k] && step[k] > 0);
        if (outwards && !held[k]) held[k] = fixed = true;
      }
      if (!fixed) break;
      problem.damp(damping, scale, held);
      step = problem.solve(problem.gradient());
    }
    const double promised = problem.decrease(step);
    // A step that promises next to nothing is not worth an evaluation.
    if (current.cost <= settings.roundingCost) {
      minimum.status = SolveStatus::convergedOnCost;
      break;
    }
    if (!(promised > settings.tolerance / 100 * current.cost) ||
        (current.cost <= settings.knownCost && !(promised > settings.tolerance * current.cost))) {
      minimum.status = SolveStatus::convergedOnGradient;
      break;
    }
    if (promised > accelerationThreshold * current.cost) {
      step += geodesicAcceleration(residuals, current, step, problem, bounds, scale, probed) / 2;
    }

    Unknowns next;
    for (int k = 0; k < kUnknowns; ++k) next[k] = current.x[k] + step[k];
    trial.x = bounds.clamped(next);
    Vector taken;
    for (int k = 0; k < kUnknowns; ++k) taken[k] = trial.x[k] - current.x[k];
    const Vector xVector = Eigen::Map<const Vector>(current.x.data());
    if ((scale.cwiseProduct(taken)).norm() <=
        stepTolerance * ((scale.cwiseProduct(xVector)).norm() + stepTolerance)) {
      minimum.status = iteration - lastFailure <= recentFailures ? SolveStatus::stuck
                                                                 : SolveStatus::convergedOnStep;
      break;
    }
    const bool evaluated = evaluate(residuals, trial);
    if (!evaluated) lastFailure = iteration;
    const double predicted = problem.decrease(taken);
    if (evaluated && trial.cost < current.cost) {
      const double gain = predicted > 0 ? (current.cost - trial.cost) / predicted : 1;
      const bool settled = current.cost - trial.cost <= settings.tolerance * current.cost;
      std::swap(current, trial);
      moved = true;
      if (current.cost == 0) {
        minimum.status = SolveStatus::convergedOnCost;
        break;
      }
      if (settled) {
        minimum.status = iteration - lastFailure <= recentFailures ? SolveStatus::stuck
                                                                   : SolveStatus::convergedOnCost;
        break;
      }
      damping *= std::max(1.0 / 3, 1 - std::pow(2 * gain - 1, 3));
      growth = 2;
    } else {
      damping *= growth;
      growth *= 2;
      // A step that promised less than the tolerance and still raised the cost has met the
      // cost's own rounding: more damping only repeats it, a doubling an evaluation.
      const bool belowRounding = evaluated && !(promised > settings.tolerance * current.cost);
      if (damping > largestDamping || belowRounding) {
        minimum.status = iteration - lastFailure <= recentFailures ? SolveStatus::stuck
                                                                   : SolveStatus::convergedOnStep;
        break;
      }
    }
  }
  minimum.x = current.x;
  minimum.cost = current.cost;
  minimum.at.residuals.assign(current.r.begin(), current.r.end());
  minimum.at.jacobian.assign(current.J.data(), current.J.data() + current.J.size());
  return minimum;
}

}  // namespace fit
