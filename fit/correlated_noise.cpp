#include "correlated_noise.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>

#include "residual_function.h"
#include "steep_inverse.h"
#include "whitened_residuals.h"

namespace fit {
namespace {

/// ρ = largestRho·(1 + e^−t)⁻¹ keeps the noise stationary.
constexpr double largestRho = 0.9995;
/// The shares `white` and `voltage` as e^t, t within ±limitExponent.
constexpr double limitExponent = 30;
/// The grid of ρ for the noise's own uncertainty: −log₁₀(1 − ρ) = 0, 0.1, …, 3.3
/// (ρ = 0 … 0.9995).
constexpr int rhoGrid = 34;
constexpr double rhoStep = 0.1;
/// χ²₁ at 95 %: the ρ whose −2·ℓ_R is within it of the lowest are the confidence set.
constexpr double confidenceChiSquare = 3.841458820694124;
/// χ²₁ at 99 %: the grid's top counts as allowed, for the test of an unbounded variance, while
/// its −2·ℓ_R is within this of the lowest. One curve's likelihood rejects a ρ near 1 at 95 %
/// by chance on about one curve in twenty, and the offset's variance at the ρ it then keeps
/// is far too small (its intervals held the truth in a quarter to four fifths of those fits).
constexpr double unboundedChiSquare = 6.634896601021214;
/// A variance that grows by more than this over the last decade of 1 − ρ grows with the
/// wandering part's level σ² = τ²/(1 − ρ²) (by 10 for an offset alone).
constexpr double growingVariance = 2;

using Point = std::array<double, 3>;

/// Nelder–Mead on the first `dimensions` coordinates (reflection 1, expansion 2, contraction
/// ½, shrink ½) from `start` with steps `step`, until the simplex's values agree to 1e-7 or
/// after `maxEvaluations`.
Point nelderMead(const std::function<double(const Point&)>& f, Point start, int dimensions,
                 double step, int maxEvaluations) {
  std::vector<Point> simplex(std::size_t(dimensions) + 1, start);
  std::vector<double> values(simplex.size());
  for (int d = 0; d < dimensions; ++d) simplex[std::size_t(d) + 1][std::size_t(d)] += step;
  for (std::size_t v = 0; v < simplex.size(); ++v) values[v] = f(simplex[v]);
  int evaluations = int(simplex.size());
  const auto along = [&](const Point& from, const Point& to, double t) {
    Point p = from;
    for (int d = 0; d < dimensions; ++d) p[d] = from[d] + t * (to[d] - from[d]);
    return p;
  };
  while (evaluations < maxEvaluations) {
    std::vector<std::size_t> order(simplex.size());
    for (std::size_t v = 0; v < order.size(); ++v) order[v] = v;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return values[a] < values[b]; });
    const std::size_t best = order.front(), worst = order.back(), second = order[order.size() - 2];
    if (values[worst] - values[best] <= 1e-7 * (1 + std::fabs(values[best]))) break;
    Point centroid{};
    for (std::size_t v : order) {
      if (v == worst) continue;
      for (int d = 0; d < dimensions; ++d) centroid[d] += simplex[v][d] / dimensions;
    }
    const Point reflected = along(simplex[worst], centroid, 2);
    const double fr = f(reflected);
    ++evaluations;
    if (fr < values[best]) {
      const Point expanded = along(simplex[worst], centroid, 3);
      const double fe = f(expanded);
      ++evaluations;
      simplex[worst] = fe < fr ? expanded : reflected;
      values[worst] = std::min(fe, fr);
    } else if (fr < values[second]) {
      simplex[worst] = reflected;
      values[worst] = fr;
    } else {
      const Point contracted = along(simplex[worst], centroid, 0.5);
      const double fc = f(contracted);
      ++evaluations;
      if (fc < values[worst]) {
        simplex[worst] = contracted;
        values[worst] = fc;
      } else {
        for (std::size_t v = 0; v < simplex.size(); ++v) {
          if (v == best) continue;
          simplex[v] = along(simplex[best], simplex[v], 0.5);
          values[v] = f(simplex[v]);
          ++evaluations;
        }
      }
    }
  }
  return simplex[std::size_t(std::min_element(values.begin(), values.end()) - values.begin())];
}

/// How many of the first points the estimate reads: whole curves while they fit within
/// maxNoisePoints, else the first curve's first maxNoisePoints.
std::size_t pointsRead(std::size_t points, const std::vector<std::size_t>& starts) {
  std::size_t read = std::min(points, maxNoisePoints);
  for (std::size_t start : starts) {
    if (start > 0 && points > maxNoisePoints && start <= maxNoisePoints) read = start;
  }
  return read;
}

/// The least squares of y_k on a·u_k + b·v_k with a, b ≥ 0, from its sums of products.
struct TwoTermFit {
  double uu = 0, uv = 0, vv = 0, uy = 0, vy = 0;
  double u4 = 0, u3v = 0, u2v2 = 0, uv3 = 0, v4 = 0;  // for the estimate's covariance

  void add(double u, double v, double y) {
    uu += u * u;
    uv += u * v;
    vv += v * v;
    uy += u * y;
    vy += v * y;
    u4 += u * u * u * u;
    u3v += u * u * u * v;
    u2v2 += u * u * v * v;
    uv3 += u * v * v * v;
    v4 += v * v * v * v;
  }
  /// (a, b); nothing when b = 0 (or the regressors are degenerate).
  std::optional<std::pair<double, double>> solve() const {
    const double determinant = uu * vv - uv * uv;
    if (!(determinant > 0)) return std::nullopt;
    double a = (vv * uy - uv * vy) / determinant, b = (uu * vy - uv * uy) / determinant;
    if (!(b > 0)) return std::nullopt;
    if (a < 0) {
      a = 0;
      b = vy / vv;
    }
    return std::pair{a, b};
  }
  /// Var a, Cov(a, b), Var b of the solution (a, b) where each y_k is a square of a normal
  /// residual, Var y_k = 2·m_k², m_k = a·u_k + b·v_k: (XᵀX)⁻¹·Σ 2·m_k²·x_k·x_kᵀ·(XᵀX)⁻¹. With a
  /// on its bound 0, b alone varies.
  std::array<double, 3> covariance(double a, double b) const {
    const double mu = 2 * (a * a * u4 + 2 * a * b * u3v + b * b * u2v2),
                 muv = 2 * (a * a * u3v + 2 * a * b * u2v2 + b * b * uv3),
                 mv = 2 * (a * a * u2v2 + 2 * a * b * uv3 + b * b * v4);
    if (!(a > 0)) return {0, 0, mv / (vv * vv)};
    const double determinant = uu * vv - uv * uv;
    // (XᵀX)⁻¹ = [vv, −uv; −uv, uu]/determinant.
    const double p = vv / determinant, q = -uv / determinant, r = uu / determinant;
    const double aa = p * (p * mu + q * muv) + q * (p * muv + q * mv);
    const double ab = p * (q * mu + r * muv) + q * (q * muv + r * mv);
    const double bb = q * (q * mu + r * muv) + r * (q * muv + r * mv);
    return {aa, ab, bb};
  }
};

/// The least squares of r_k² on (1, s_k²) with a, b ≥ 0: the variances a + b·s_k² of
/// independent residuals whose voltage noise makes them grow with the curve's steepness.
/// Nothing without sensitivities, or when the residuals show no voltage part (b = 0).
std::optional<std::pair<double, double>> varianceLine(const std::vector<double>& r,
                                                      const std::vector<double>& s) {
  if (s.size() != r.size() || r.size() < 3) return std::nullopt;
  TwoTermFit line;
  for (std::size_t k = 0; k < r.size(); ++k) line.add(1, s[k] * s[k], r[k] * r[k]);
  return line.solve();
}

using Row = Eigen::Matrix<double, kUnknowns, 1>;
using Square = Eigen::Matrix<double, kUnknowns, kUnknowns>;

/// (JᵀJ)⁺ over the free unknowns, 0 in the others' rows and columns.
std::optional<Square> normalInverse(const ResidualsAtOptimum& at) {
  Square normal = Square::Zero();
  for (std::size_t k = 0; k < at.residuals.size(); ++k) {
    for (int i = 0; i < kUnknowns; ++i) {
      for (int j = 0; j <= i; ++j) {
        normal(i, j) += at.jacobian[k * kUnknowns + std::size_t(i)] *
                        at.jacobian[k * kUnknowns + std::size_t(j)];
      }
    }
  }
  normal = normal.selfadjointView<Eigen::Lower>();
  const std::optional<UnknownsMatrix> A = freeNormalInverse(normal, at.free);
  if (!A) return std::nullopt;
  return eigenView(*A);
}

/// The variances a + b·s_k² of independent noise from the residuals of a least-squares fit,
/// allowing for what the fit takes out of each: with H = J·A·Jᵀ, A = (JᵀJ)⁺ over the free columns,
///     E r_k² = a·(1 − h_kk) + b·(s_k²·(1 − 2·h_kk) + Σ_j H_kj²·s_j²),
///     Σ_j H_kj²·s_j² = J_k·A·B·A·J_kᵀ,   B = Σ_j s_j²·J_j·J_jᵀ,
/// and r_k² regressed on those two terms. The steep points, where s_k² is large, are few and
/// have most of the leverage: the fit takes out much of their noise, and a regression on
/// (1, s_k²) found about 0.6 of b on a low-Rsh cell's curves (b = 0 on one in five), its
/// intervals of Jph, Rs and Rsh holding the truth in 89 % of fits.
std::optional<TwoTermFit> leveragedVarianceLine(const ResidualsAtOptimum& at, const Square& A) {
  const std::size_t n = at.residuals.size();
  if (at.sensitivity.size() != n || n < 3) return std::nullopt;
  // Plain loops over the 5 × 5 products: Eigen's fixed-size rank updates cost several times as
  // much here.
  constexpr int m = kUnknowns;
  double B[m][m] = {};
  for (std::size_t k = 0; k < n; ++k) {
    const double* row = &at.jacobian[k * kUnknowns];
    const double q = at.sensitivity[k] * at.sensitivity[k];
    for (int i = 0; i < m; ++i) {
      for (int j = 0; j <= i; ++j) B[i][j] += q * row[i] * row[j];
    }
  }
  Square full;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) full(i, j) = full(j, i) = B[i][j];
  }
  const Square sandwich = A * full * A;
  TwoTermFit line;
  for (std::size_t k = 0; k < n; ++k) {
    const double* row = &at.jacobian[k * kUnknowns];
    double leverage = 0, spread = 0;
    for (int i = 0; i < m; ++i) {
      double a = 0, c = 0;
      for (int j = 0; j < m; ++j) {
        a += A(i, j) * row[j];
        c += sandwich(i, j) * row[j];
      }
      leverage += row[i] * a;
      spread += row[i] * c;
    }
    const double q = at.sensitivity[k] * at.sensitivity[k];
    line.add(1 - leverage, q * (1 - 2 * leverage) + spread, at.residuals[k] * at.residuals[k]);
  }
  return line;
}

/// −2·ℓ_R of the noise model for the (scaled) free Jacobian columns and the residuals.
class RestrictedLikelihood {
 public:
  RestrictedLikelihood(const ResidualsAtOptimum& at, std::size_t points)
      : at_(at), points_(points) {
    for (int j = 0; j < kUnknowns; ++j) {
      if (at.free[std::size_t(j)]) columns_.push_back(j);
    }
    p_ = Eigen::Index(columns_.size());
    data_.resize(points * std::size_t(p_ + 1));
    scale_.assign(columns_.size(), 0);
    for (std::size_t k = 0; k < points; ++k) {
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        const double v = at.jacobian[k * kUnknowns + std::size_t(columns_[c])];
        scale_[c] += v * v;
      }
    }
    for (double& s : scale_) s = s > 0 ? 1 / std::sqrt(s) : 0;
    for (std::size_t k = 0; k < points; ++k) {
      double* row = &data_[k * std::size_t(p_ + 1)];
      row[0] = at.residuals[k];
      for (std::size_t c = 0; c < columns_.size(); ++c) {
        row[c + 1] = at.jacobian[k * kUnknowns + std::size_t(columns_[c])] * scale_[c];
      }
    }
    double squares = 0;
    for (std::size_t k = 0; k < points; ++k) {
      const double s = at.sensitivity.empty() ? 0 : at.sensitivity[k];
      squares += s * s / double(points);
    }
    meanSensitivity_ = squares;
  }

  bool hasVoltagePart() const { return meanSensitivity_ > 0; }
  Eigen::Index freeCount() const { return p_; }
  /// The free unknowns, in the order of the scaled columns.
  const std::vector<int>& columns() const { return columns_; }

  NoiseModel modelAt(const Point& t) const {
    NoiseModel noise;
    noise.rho = largestRho / (1 + std::exp(-t[0]));
    noise.variance = 1;
    noise.white = std::exp(std::clamp(t[1], -limitExponent, limitExponent));
    noise.voltage = hasVoltagePart() ? std::exp(std::clamp(t[2], -limitExponent, limitExponent)) /
                                           meanSensitivity_
                                     : 0;
    return noise;
  }

  /// −2·ℓ_R (without its constant), and Q/(n − p), the variance σ² it implies; with
  /// `inverseDiagonal`, also the diagonal of (J̃ᵀJ̃)⁻¹ over the scaled free columns.
  std::pair<double, double> evaluate(const NoiseModel& noise,
                                     Eigen::VectorXd* inverseDiagonal = nullptr) const {
    const std::vector<std::size_t> starts = curveStartsRead();
    const NoiseFilter filter(noise, points_, starts, sensitivityRead());
    std::vector<double> whitened = data_;
    const std::size_t width = std::size_t(p_ + 1);
    for (std::size_t c = 0; c < width; ++c) filter.whiten(whitened.data() + c, width);
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>
        all(whitened.data(), Eigen::Index(points_), Eigen::Index(width));
    const Eigen::MatrixXd gram = all.transpose() * all;
    const Eigen::MatrixXd normal = gram.bottomRightCorner(p_, p_);
    const Eigen::VectorXd cross = gram.bottomLeftCorner(p_, 1);
    const Eigen::LDLT<Eigen::MatrixXd> ldlt(normal);
    const double Q = gram(0, 0) - (p_ > 0 ? cross.dot(ldlt.solve(cross)) : 0);
    const double dof = double(points_) - double(p_);
    double logNormal = 0;
    for (Eigen::Index i = 0; i < p_; ++i) logNormal += std::log(ldlt.vectorD()[i]);
    if (!(Q > 0) || !std::isfinite(logNormal)) return {HUGE_VAL, 0};
    if (inverseDiagonal) {
      *inverseDiagonal = ldlt.solve(Eigen::MatrixXd::Identity(p_, p_)).diagonal();
    }
    return {dof * std::log(Q / dof) + filter.logDeterminant() + logNormal, Q / dof};
  }

 private:
  std::vector<std::size_t> curveStartsRead() const {
    std::vector<std::size_t> starts;
    for (std::size_t s : at_.curveStarts) {
      if (s < points_) starts.push_back(s);
    }
    return starts;
  }
  std::vector<double> sensitivityRead() const {
    if (at_.sensitivity.empty()) return {};
    return {at_.sensitivity.begin(), at_.sensitivity.begin() + std::ptrdiff_t(points_)};
  }

  const ResidualsAtOptimum& at_;
  std::size_t points_;
  std::vector<int> columns_;
  Eigen::Index p_ = 0;
  std::vector<double> data_;  // per point: the residual, then the scaled free columns
  std::vector<double> scale_;
  double meanSensitivity_ = 0;
};

/// Whether the residuals where the curve is least steep (the pairs of neighbours within a curve
/// whose sensitivities s_k² both lie below their median) are correlated: their signs agree, or
/// their lag-one autocorrelation Σ r_k·r_{k−1} / Σ r_k² over those pairs is, beyond
/// max(3/√pairs, 0.1). A voltage noise large where the curve is steep leaves the current's noise
/// alone there, and its correlation shows in the signs and in the values; a smooth wander that
/// the fit has mostly taken out keeps a small, smooth rest whose signs follow it less closely
/// than its values.
bool quietResidualsCorrelated(const std::vector<double>& r, const std::vector<std::size_t>& starts,
                              const std::vector<double>& s) {
  if (s.size() != r.size() || r.size() < 4) return false;
  std::vector<double> squares(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) squares[k] = s[k] * s[k];
  std::vector<double> sorted = squares;
  const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  const double median = *middle;
  double agreement = 0, lagged = 0, residualSquares = 0;
  std::size_t pairs = 0;
  for (std::size_t k = 1; k < r.size(); ++k) {
    if (squares[k] >= median || squares[k - 1] >= median) continue;
    if (std::binary_search(starts.begin(), starts.end(), k)) continue;
    const double product = r[k] * r[k - 1];
    agreement += product > 0 ? 1 : product < 0 ? -1 : 0;
    lagged += product;
    residualSquares += r[k] * r[k];
    ++pairs;
  }
  if (pairs < 10) return false;
  const double threshold = std::max(3 / std::sqrt(double(pairs)), 0.1);
  return agreement / double(pairs) > threshold ||
         (residualSquares > 0 && lagged / residualSquares > threshold);
}

/// The summed test's lags and its threshold in standard deviations √(lags/n).
constexpr std::size_t summedLags = 3;
constexpr double summedShare = 2.6;

/// Σ_{l=1…summedLags} of the lag-l autocorrelation of `values` within each curve (Σ v_k·v_{k−l}
/// over Σ v²), and of their signs (Σ sgn(v_k·v_{k−l}) over the pairs), in one pass.
std::pair<double, double> summedAutocorrelations(const std::vector<double>& values,
                                                 const std::vector<std::size_t>& starts) {
  double squares = 0, lagged[summedLags] = {}, agreeing[summedLags] = {};
  std::size_t pairs[summedLags] = {};
  std::size_t curve = 0, first = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    while (curve < starts.size() && starts[curve] <= k) first = starts[curve++];
    squares += values[k] * values[k];
    for (std::size_t lag = 1; lag <= summedLags && k >= first + lag; ++lag) {
      const double product = values[k] * values[k - lag];
      lagged[lag - 1] += product;
      agreeing[lag - 1] += product > 0 ? 1 : product < 0 ? -1 : 0;
      ++pairs[lag - 1];
    }
  }
  if (!(squares > 0)) return {0, 0};
  double sum = 0, signs = 0;
  for (std::size_t lag = 0; lag < summedLags; ++lag) {
    sum += lagged[lag] / squares;
    if (pairs[lag]) signs += agreeing[lag] / double(pairs[lag]);
  }
  return {sum, signs};
}

}  // namespace

double lagOneAutocorrelation(const std::vector<double>& r, const std::vector<std::size_t>& starts) {
  double lagged = 0, squares = 0;
  for (std::size_t k = 0; k < r.size(); ++k) {
    squares += r[k] * r[k];
    if (k > 0 && !std::binary_search(starts.begin(), starts.end(), k)) lagged += r[k] * r[k - 1];
  }
  return squares > 0 ? lagged / squares : 0;
}

double signAutocorrelation(const std::vector<double>& r, const std::vector<std::size_t>& starts) {
  double agreement = 0;
  std::size_t pairs = 0;
  for (std::size_t k = 1; k < r.size(); ++k) {
    if (std::binary_search(starts.begin(), starts.end(), k)) continue;
    const double product = r[k] * r[k - 1];
    agreement += product > 0 ? 1 : product < 0 ? -1 : 0;
    ++pairs;
  }
  return pairs ? agreement / double(pairs) : 0;
}

bool residualsCorrelated(const std::vector<double>& r, const std::vector<std::size_t>& starts,
                         const std::vector<double>& sensitivity) {
  if (r.empty()) return false;
  const double threshold = std::max(3 / std::sqrt(double(r.size())), 0.1);
  if (lagOneAutocorrelation(r, starts) > threshold || signAutocorrelation(r, starts) > threshold) {
    return true;
  }
  if (quietResidualsCorrelated(r, starts, sensitivity)) return true;
  const std::optional<std::pair<double, double>> line = varianceLine(r, sensitivity);
  std::vector<double> standardised = r;
  if (line) {
    for (std::size_t k = 0; k < r.size(); ++k) {
      const double variance = line->first + line->second * sensitivity[k] * sensitivity[k];
      standardised[k] = variance > 0 ? r[k] / std::sqrt(variance) : 0;
    }
    if (lagOneAutocorrelation(standardised, starts) > threshold) return true;
  }
  const double summedThreshold = summedShare * std::sqrt(double(summedLags) / double(r.size()));
  // The standardised residuals' signs are the residuals' own.
  const auto [summed, summedSigns] = summedAutocorrelations(standardised, starts);
  return summed > summedThreshold || summedSigns > summedThreshold;
}

std::optional<NoiseModel> estimateNoise(const ResidualsAtOptimum& at) {
  const std::size_t points = pointsRead(at.residuals.size(), at.curveStarts);
  const RestrictedLikelihood likelihood(at, points);
  if (points <= std::size_t(likelihood.freeCount()) + 2) return std::nullopt;
  const auto objective = [&](const Point& t) {
    return likelihood.evaluate(likelihood.modelAt(t)).first;
  };
  // The best of a grid of ρ and shares starts the simplex.
  Point best{};
  double bestValue = HUGE_VAL;
  const std::vector<double> voltageShares =
      likelihood.hasVoltagePart() ? std::vector<double>{-6, -2, 2} : std::vector<double>{0};
  for (double rho : {0.3, 0.8, 0.95, 0.99}) {
    for (double white : {-6.0, -2.0, 2.0, 6.0}) {
      for (double voltage : voltageShares) {
        const Point t{std::log(rho / (largestRho - rho)), white, voltage};
        const double value = objective(t);
        if (value < bestValue) {
          bestValue = value;
          best = t;
        }
      }
    }
  }
  if (!std::isfinite(bestValue)) return std::nullopt;
  best = nelderMead(objective, best, likelihood.hasVoltagePart() ? 3 : 2, 1, 300);
  NoiseModel noise = likelihood.modelAt(best);
  noise.variance = likelihood.evaluate(noise).second;
  if (!(noise.variance > 0)) return std::nullopt;
  return noise;
}

std::array<double, kUnknowns> noiseUncertaintyFactors(const ResidualsAtOptimum& at,
                                                      const NoiseModel& estimate) {
  std::array<double, kUnknowns> factors;
  factors.fill(1);
  const std::size_t points = pointsRead(at.residuals.size(), at.curveStarts);
  const RestrictedLikelihood likelihood(at, points);
  if (!(estimate.rho > 0) || points <= std::size_t(likelihood.freeCount())) return factors;
  NoiseModel shape = estimate;
  shape.variance = 1;
  Eigen::VectorXd atEstimate;
  const auto [estimateValue, estimateVariance] = likelihood.evaluate(shape, &atEstimate);
  if (!std::isfinite(estimateValue)) return factors;
  atEstimate *= estimateVariance;
  // Along ρ, the short-range parts held as shares of the innovation variance σ²·(1 − ρ²).
  const double innovationShare = 1 - estimate.rho * estimate.rho;
  std::vector<double> values(rhoGrid);
  std::vector<Eigen::VectorXd> variances(rhoGrid);
  double lowest = estimateValue;
  for (int g = 0; g < rhoGrid; ++g) {
    const double rho = 1 - std::pow(10.0, -rhoStep * g);
    NoiseModel noise = shape;
    noise.rho = rho;
    noise.white = estimate.white * (1 - rho * rho) / innovationShare;
    noise.voltage = estimate.voltage * (1 - rho * rho) / innovationShare;
    const auto [value, variance] = likelihood.evaluate(noise, &variances[std::size_t(g)]);
    values[std::size_t(g)] = value;
    variances[std::size_t(g)] *= variance;
    lowest = std::min(lowest, value);
  }
  const auto inside = [&](int g) { return values[std::size_t(g)] - lowest <= confidenceChiSquare; };
  const int top = rhoGrid - 1, decadeBelow = top - int(std::lround(1 / rhoStep));
  for (Eigen::Index c = 0; c < likelihood.freeCount(); ++c) {
    double largest = atEstimate[c];
    for (int g = 0; g < rhoGrid; ++g) {
      if (inside(g)) largest = std::max(largest, variances[std::size_t(g)][c]);
    }
    // Still growing with the offset's level where ρ reaches its top: no bound. Where the
    // likelihood could not be evaluated a decade below the top, no bound can be shown either.
    const Eigen::VectorXd& below = variances[std::size_t(decadeBelow)];
    const bool unbounded =
        values[std::size_t(top)] - lowest <= unboundedChiSquare &&
        (below.size() <= c || variances[std::size_t(top)][c] > growingVariance * below[c]);
    const double ratio = unbounded ? HUGE_VAL : largest / atEstimate[c];
    if (!std::isnan(ratio) && ratio > 0) {
      factors[std::size_t(likelihood.columns()[std::size_t(c)])] = std::sqrt(ratio);
    }
  }
  return factors;
}

std::optional<NoiseModel> independentNoise(const ResidualsAtOptimum& at,
                                           const UnknownsMatrix* inverse,
                                           std::array<double, 3>* lineCovariance) {
  const std::size_t n = at.residuals.size();
  std::size_t p = 0;
  for (bool f : at.free) p += f;
  if (n <= p + 2 || at.sensitivity.size() != n) return std::nullopt;
  std::optional<Square> A;
  if (inverse) {
    A = eigenView(*inverse);
  } else {
    A = normalInverse(at);
  }
  if (!A) return std::nullopt;
  const std::optional<TwoTermFit> fitted = leveragedVarianceLine(at, *A);
  if (!fitted) return std::nullopt;
  const std::optional<std::pair<double, double>> line = fitted->solve();
  if (!line) return std::nullopt;
  const auto [a, b] = *line;
  if (lineCovariance) *lineCovariance = fitted->covariance(a, b);
  double sr = 0;
  for (double residual : at.residuals) sr += residual * residual;
  NoiseModel noise;
  // σ² at least a millionth of the mean square, so that voltage = b/σ² stays finite.
  noise.variance = std::max(a, 1e-6 * sr / double(n));
  noise.voltage = b / noise.variance;
  return noise;
}

std::optional<NoiseModel> correlatedNoise(const ResidualFunction& residuals, const Unknowns& x,
                                          const std::array<bool, kUnknowns>& free,
                                          const std::vector<std::size_t>& curveStarts,
                                          const std::vector<double>& sensitivity,
                                          const Evaluation* known) {
  std::optional<Evaluation> evaluated;
  if (!known) {
    if (!(evaluated = evaluationAt(residuals, x))) return std::nullopt;
    known = &*evaluated;
  }
  if (!residualsCorrelated(known->residuals, curveStarts, sensitivity)) return std::nullopt;
  return estimateNoise({known->residuals, known->jacobian, free, curveStarts, sensitivity});
}

UnknownsMatrix noiseMiddle(const ResidualsAtOptimum& at, const NoiseModel& noise) {
  using Vector = Eigen::Matrix<double, kUnknowns, 1>;
  Eigen::Matrix<double, kUnknowns, kUnknowns> middle =
      Eigen::Matrix<double, kUnknowns, kUnknowns>::Zero();
  Vector mask;
  for (int j = 0; j < kUnknowns; ++j) mask[j] = at.free[std::size_t(j)] ? 1 : 0;
  Vector running = Vector::Zero();  // S_{k−1} = Σ_{i<k} ρ^(k−1−i)·J_i within the curve
  for (std::size_t k = 0; k < at.residuals.size(); ++k) {
    if (std::binary_search(at.curveStarts.begin(), at.curveStarts.end(), k)) running.setZero();
    const Vector row = Eigen::Map<const Vector>(&at.jacobian[k * kUnknowns]).cwiseProduct(mask);
    const double s = at.sensitivity.empty() ? 0 : at.sensitivity[k];
    const double h = noise.white + noise.voltage * s * s;
    const Vector before = noise.rho * running;
    middle += (1 + h) * row * row.transpose() + row * before.transpose() + before * row.transpose();
    running = row + before;
  }
  middle *= noise.variance;
  UnknownsMatrix out{};
  eigenView(out) = middle;
  return out;
}

}  // namespace fit
