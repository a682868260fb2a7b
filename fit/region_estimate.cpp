#include "region_estimate.h"

#include <Eigen/Dense>
#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <random>

#include "current_residuals.h"
#include "model/cell.h"
#include "voltage_sensitivity.h"

namespace fit {
namespace {

/// The least-squares polynomial of degree `degree` (1 or 2) of y in x over `points`: its
/// coefficients c0, c1, c2.
std::optional<std::array<double, 3>> polynomial(const std::vector<double>& x,
                                                const std::vector<double>& y,
                                                const std::vector<std::size_t>& points,
                                                int degree) {
  if (points.size() < std::size_t(degree) + 1) return std::nullopt;
  // Centred and scaled abscissae keep the normal equations well conditioned.
  double centre = 0, spread = 0;
  for (std::size_t k : points) centre += x[k] / double(points.size());
  for (std::size_t k : points) spread = std::max(spread, std::fabs(x[k] - centre));
  if (!(spread > 0)) return std::nullopt;
  double A[3][4] = {};
  for (std::size_t k : points) {
    const double t = (x[k] - centre) / spread;
    const double powers[3] = {1, t, t * t};
    for (int i = 0; i <= degree; ++i) {
      for (int j = 0; j <= degree; ++j) A[i][j] += powers[i] * powers[j];
      A[i][3] += powers[i] * y[k];
    }
  }
  const int m = degree + 1;
  for (int c = 0; c < m; ++c) {  // Gauss–Jordan; the matrix is positive definite
    if (!(std::fabs(A[c][c]) > 0)) return std::nullopt;
    for (int r = 0; r < m; ++r) {
      if (r == c) continue;
      const double f = A[r][c] / A[c][c];
      for (int j = c; j <= 3; ++j) A[r][j] -= f * A[c][j];
    }
  }
  double t[3] = {};
  for (int i = 0; i < m; ++i) t[i] = A[i][3] / A[i][i];
  // Back from t = (x − centre)/spread to x.
  const double s = spread, c = centre;
  std::array<double, 3> out{};
  out[0] = t[0] - t[1] * c / s + t[2] * c * c / (s * s);
  out[1] = t[1] / s - 2 * t[2] * c / (s * s);
  out[2] = t[2] / (s * s);
  return out;
}

/// The open-circuit voltage of the unknowns x (a the diode's thermal voltage times n): the root
/// of IL − Io·(exp(V/a) − 1) − V·Gsh, by Newton's method from a·ln(IL/Io + 1), where the
/// function, concave and falling, is negative, so the steps approach the root from above.
double openCircuitVoltage(const Unknowns& x, double a) {
  const double Io = std::exp(x[kLogIo]);
  double V = a * std::log1p(x[kIL] / Io);
  for (int step = 0; step < 50; ++step) {
    const double f = x[kIL] - Io * std::expm1(V / a) - V * x[kGsh];
    const double slope = -Io / a * std::exp(V / a) - x[kGsh];
    const double next = V - f / slope;
    if (!(std::fabs(next - V) > 1e-12 * V)) return next;
    V = next;
  }
  return V;
}

/// Io is tied to n by the open-circuit point: at fixed IL, Gsh and Voc, ln Io = ln(IL − Voc·Gsh)
/// − Voc/(n·Vt), so an n off by δ moves ln Io by (Voc/Vt)·(1/n − 1/(n + δ)), more for an n too
/// high than for one too low. The replicates of a cell whose n is too high spread less in ln Io
/// than the true cell's would, and ln Io's ± from them alone missed the truth on one in eight
/// of the low-Rsh curves that got one. So it is widened to hold at least the image of n's
/// interval's lower end, n − 1.96·σ_n (floored at n/10: an interval that reaches n = 0 leaves Io
/// unbounded, and its ± of decades then marks Jo undetermined).
void widenLogIoForN(RegionFit& fit, double T) {
  auto& C = fit.covariance.matrix;
  const double varianceN = C[kN * kUnknowns + kN], varianceLogIo = C[kLogIo * kUnknowns + kLogIo];
  if (!(varianceN > 0) || !(varianceLogIo > 0) || !std::isfinite(varianceN)) return;
  const double n = fit.x[kN], thermal = model::boltzmannConstant * T / model::elementaryCharge;
  const double Voc = openCircuitVoltage(fit.x, n * thermal);
  if (!(Voc > 0) || !std::isfinite(Voc)) return;
  const double nLow = std::max(n - 1.96 * std::sqrt(varianceN), 0.1 * n);
  const double sigma = Voc / thermal * (1 / nLow - 1 / n) / 1.96;
  if (sigma * sigma <= varianceLogIo) return;
  std::array<double, kUnknowns> factors;
  factors.fill(1);
  factors[kLogIo] = sigma / std::sqrt(varianceLogIo);
  widen(fit.covariance, factors);
}

/// The points' indices by rising voltage.
std::vector<std::size_t> voltageOrder(const std::vector<double>& V) {
  std::vector<std::size_t> order(V.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return V[a] < V[b]; });
  return order;
}

/// regionEstimate with the points' order by voltage given: the bootstrap's replicates share
/// the voltages, and sorting them was a quarter of each estimate's cost.
std::optional<Unknowns> estimateInOrder(const std::vector<double>& V, const std::vector<double>& I,
                                        double T, const std::vector<std::size_t>& order) {
  const std::size_t count = V.size();
  if (count < 6) return std::nullopt;
  // Voc, roughly: the first crossing of I = 0 from below.
  double Voc = 0;
  std::size_t crossing = 0;
  for (std::size_t k = 1; k < count && !crossing; ++k) {
    const double a = I[order[k - 1]], b = I[order[k]];
    if (a < 0 && b >= 0 && V[order[k]] > 0) {
      crossing = k;
      Voc = V[order[k - 1]] + (V[order[k]] - V[order[k - 1]]) * (-a) / (b - a);
    }
  }
  if (!crossing || !(Voc > 0)) return std::nullopt;

  std::vector<std::size_t> shortPoints;
  for (std::size_t k : order) {
    if (V[k] <= 0.2 * Voc) shortPoints.push_back(k);
  }
  if (shortPoints.size() < 3) shortPoints.assign(order.begin(), order.begin() + 3);
  const auto shortLine = polynomial(V, I, shortPoints, 1);
  if (!shortLine) return std::nullopt;
  const double Isc = -(*shortLine)[0];
  if (!(Isc > 0)) return std::nullopt;

  std::vector<std::size_t> openPoints;
  for (std::size_t k : order) {
    if (std::fabs(I[k]) <= 0.25 * Isc && V[k] > 0) openPoints.push_back(k);
  }
  if (openPoints.size() < 3) {
    openPoints.clear();
    for (std::size_t k = crossing >= 2 ? crossing - 2 : 0; k < std::min(count, crossing + 2); ++k)
      openPoints.push_back(order[k]);
  }
  const auto openCurve = polynomial(I, V, openPoints, openPoints.size() >= 5 ? 2 : 1);
  // A noisy open-circuit region may show no slope: Rs then starts from 0.
  if (openCurve && (*openCurve)[0] > 0) Voc = (*openCurve)[0];
  const double Roc = openCurve && (*openCurve)[1] > 0 ? (*openCurve)[1] : 0;

  const double thermal = model::boltzmannConstant * T / model::elementaryCharge;
  double Rs = std::max(0.0, 0.5 * Roc), Gsh = 0, IL = Isc, Io = 0, a = 0;
  std::vector<double> Vd(count), z(count);
  for (int round = 0; round < 5; ++round) {
    // The short-circuit points less the diode's current so far: z = −IL + Gsh·Vd.
    for (std::size_t k : shortPoints) {
      Vd[k] = V[k] - Rs * I[k];
      z[k] = I[k] - (round ? Io * std::expm1(Vd[k] / a) : 0);
    }
    const auto shunt = polynomial(Vd, z, shortPoints, 1);
    if (!shunt || !(-(*shunt)[0] > 0)) return std::nullopt;
    IL = -(*shunt)[0];
    // A shunt the points cannot show (a flat or rising short-circuit current): a negligible one.
    Gsh = std::max((*shunt)[1], 1e-12 * Isc / Voc);
    // ln y = ln Io + V/a − (Rs/a)·I, weighted by y², with V in Voc and I in Isc.
    Eigen::Matrix3d normal = Eigen::Matrix3d::Zero();
    Eigen::Vector3d projection = Eigen::Vector3d::Zero();
    std::size_t used = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const double y = I[k] + IL - (V[k] - Rs * I[k]) * Gsh;
      if (!(V[k] > 0) || !(y >= 0.05 * IL)) continue;
      const Eigen::Vector3d row(1, V[k] / Voc, I[k] / Isc);
      normal += y * y * row * row.transpose();
      projection += y * y * std::log(y) * row;
      ++used;
    }
    if (used < 4) return std::nullopt;
    const Eigen::Vector3d beta = normal.ldlt().solve(projection);
    if (!(beta[1] > 0)) return std::nullopt;
    a = Voc / beta[1];
    Io = std::exp(beta[0]);
    Rs = std::max(0.0, -beta[2] / Isc * a);
  }
  const Unknowns x{IL, Rs, Gsh, std::log(Io), a / thermal};
  for (double value : x) {
    if (!std::isfinite(value)) return std::nullopt;
  }
  if (!(Io > 0)) return std::nullopt;
  return x;
}

/// The bootstrap's noise curves: the residuals' noise model, its wander AR(1) restarting at
/// each curve's first point, its independent part at each point's sensitivity.
class NoiseDraws {
 public:
  NoiseDraws(const NoiseModel& noise, const std::vector<std::size_t>& curveStarts,
             const std::vector<double>& s, std::uint64_t seed)
      : noise_(noise), curveStarts_(curveStarts), random_(seed) {
    white_.reserve(s.size());
    for (double sk : s) white_.push_back(std::sqrt(noise.whiteVariance(sk)));
  }

  /// One noise curve, as many points as sensitivities.
  void draw(std::vector<double>& out) {
    const double sigma = std::sqrt(noise_.variance),
                 innovation = std::sqrt(1 - noise_.rho * noise_.rho);
    out.resize(white_.size());
    double wander = 0;
    for (std::size_t k = 0; k < white_.size(); ++k) {
      const bool start = k == 0 || std::binary_search(curveStarts_.begin(), curveStarts_.end(), k);
      wander = start ? unit_(random_) : noise_.rho * wander + innovation * unit_(random_);
      out[k] = sigma * wander + white_[k] * unit_(random_);
    }
  }

 private:
  NoiseModel noise_;
  const std::vector<std::size_t>& curveStarts_;
  std::vector<double> white_;
  std::mt19937_64 random_;
  std::normal_distribution<double> unit_{0, 1};
};

/// A seed from the bits of the currents (FNV-1a over their words).
std::uint64_t seedOf(const std::vector<double>& I) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (double current : I) {
    hash ^= std::bit_cast<std::uint64_t>(current);
    hash *= 0x100000001b3;
  }
  return hash;
}

/// The estimates' mean and, about it, their covariance (at least two estimates).
struct Spread {
  Unknowns mean{};
  UnknownsMatrix covariance{};
};
Spread spreadOf(const std::vector<Unknowns>& estimates) {
  Spread out;
  const double count = double(estimates.size());
  for (const Unknowns& x : estimates) {
    for (int j = 0; j < kUnknowns; ++j) out.mean[j] += x[j] / count;
  }
  for (const Unknowns& x : estimates) {
    for (int i = 0; i < kUnknowns; ++i) {
      for (int j = 0; j < kUnknowns; ++j) {
        out.covariance[i * kUnknowns + j] +=
            (x[i] - out.mean[i]) * (x[j] - out.mean[j]) / (count - 1);
      }
    }
  }
  return out;
}

/// The model's currents of the cell x at the voltages V; nothing where they fail.
std::optional<std::vector<double>> modelCurrents(const std::vector<double>& V, double T,
                                                 const Unknowns& x) {
  std::vector<double> model(V.size());
  const std::vector<double> zeros(V.size(), 0);
  if (!CurrentResiduals(V, zeros, T).evaluate(x.data(), model.data(), nullptr)) return {};
  return model;
}

/// The region estimates of `count` curves of model currents `model` at the voltages V (in
/// `order`), curve b with the noise noise(b): nothing for a curve that gives none.
template <class Noise>
std::vector<std::optional<Unknowns>> replicateEstimates(const std::vector<double>& V, double T,
                                                        const std::vector<std::size_t>& order,
                                                        const std::vector<double>& model,
                                                        std::size_t count, Noise&& noise) {
  std::vector<std::optional<Unknowns>> estimates;
  std::vector<double> replica(V.size());
  for (std::size_t b = 0; b < count; ++b) {
    const std::vector<double>& e = noise(b);
    for (std::size_t k = 0; k < V.size(); ++k) replica[k] = model[k] + e[k];
    estimates.push_back(estimateInOrder(V, replica, T, order));
  }
  return estimates;
}

/// The second level of the bootstrap: the first `calibrating` replicates of the first level,
/// each with `secondLevel` curves made of it, their noises common to all and to the estimate.
constexpr std::size_t calibrating = 80, secondLevel = 12;

/// What the second level finds of the bias-corrected estimate x̂ − b̂ (b̂ and σ̂ the first
/// level's bias and spread at x̂), per unknown: how far it still sits from the cell, and how
/// wide its errors are, both over σ̂.
struct Calibration {
  Unknowns shift, factor;
};

/// A replicate x* made of x̂ stands to x̂ as x̂ to the truth: with its own bias b* and spread σ*,
/// t = (x* − b* − x̂)/σ* is distributed as the corrected estimate's error over its spread. The
/// bias at x̂ is not the one at the truth (on the low-Rsh cell the replicates understate it),
/// and t's mean shows how it moves: the shift. Its spread, widened by the mean's own sampling
/// error (× √(1 + 1/N)), is the factor. b* and σ* are the first level's moved by what curves
/// with common noises show between x* and x̂: b* = b̂ + (their mean at x* − x*) − (their mean
/// at x̂ − x̂), σ*² = σ̂²·(their variance at x*)/(their variance at x̂). Differences and ratios
/// over common noises are far less noisy than a few curves' own mean and spread: with 25
/// curves of its own a replicate's b* was off by a fifth of σ*, the same for all replicates,
/// and shifted t's mean by up to 0.6. Nothing where fewer than 30 replicates get b* and σ*.
std::optional<Calibration> calibration(const std::vector<double>& V, double T,
                                       const std::vector<std::size_t>& order,
                                       const Unknowns& estimate,
                                       const std::vector<Unknowns>& firstLevel, const Spread& first,
                                       NoiseDraws& draws) {
  std::vector<std::vector<double>> noises(secondLevel);
  for (auto& e : noises) draws.draw(e);
  auto withCommonNoises = [&](const Unknowns& x) {
    const auto model = modelCurrents(V, T, x);
    if (!model) return std::vector<std::optional<Unknowns>>(secondLevel);
    return replicateEstimates(
        V, T, order, *model, secondLevel, [&](std::size_t b) -> const auto& { return noises[b]; });
  };
  const std::vector<std::optional<Unknowns>> atEstimate = withCommonNoises(estimate);
  std::vector<Unknowns> t;
  for (std::size_t b = 0; b < firstLevel.size() && b < calibrating; ++b) {
    const Unknowns& x = firstLevel[b];
    const std::vector<std::optional<Unknowns>> atReplicate = withCommonNoises(x);
    std::vector<Unknowns> here, there;  // pairs of estimates, at x* and at x̂
    for (std::size_t k = 0; k < secondLevel; ++k) {
      if (!atReplicate[k] || !atEstimate[k]) continue;
      here.push_back(*atReplicate[k]);
      there.push_back(*atEstimate[k]);
    }
    if (here.size() < secondLevel * 9 / 10) continue;
    const Spread spreadHere = spreadOf(here), spreadThere = spreadOf(there);
    Unknowns ratio;
    bool finite = true;
    for (std::size_t j = 0; j < kUnknowns; ++j) {
      const std::size_t jj = j * kUnknowns + j;
      const double bias = first.mean[j] - estimate[j] + (spreadHere.mean[j] - x[j]) -
                          (spreadThere.mean[j] - estimate[j]);
      const double variance =
          first.covariance[jj] * spreadHere.covariance[jj] / spreadThere.covariance[jj];
      ratio[j] = (x[j] - bias - estimate[j]) / std::sqrt(variance);
      finite = finite && std::isfinite(ratio[j]);
    }
    if (finite) t.push_back(ratio);
  }
  if (t.size() < 30) return std::nullopt;
  const Spread ratios = spreadOf(t);
  Calibration out;
  for (std::size_t j = 0; j < kUnknowns; ++j) {
    out.shift[j] = ratios.mean[j];
    out.factor[j] = std::sqrt(ratios.covariance[j * kUnknowns + j] * (1 + 1 / double(t.size())));
  }
  return out;
}

}  // namespace

std::optional<Unknowns> regionEstimate(const std::vector<double>& V, const std::vector<double>& I,
                                       double T) {
  return estimateInOrder(V, I, T, voltageOrder(V));
}

std::optional<RegionFit> regionFit(const std::vector<double>& V, const std::vector<double>& I,
                                   double T, const std::vector<std::size_t>& curveStarts,
                                   int replicates) {
  const std::vector<std::size_t> order = voltageOrder(V);
  const std::optional<Unknowns> estimate = estimateInOrder(V, I, T, order);
  if (!estimate) return std::nullopt;
  RegionFit fit{*estimate, {}};
  const std::size_t n = V.size();
  const std::vector<double> zeros(n, 0);
  std::vector<double> model(n), J(n * kUnknowns), r(n);
  if (!CurrentResiduals(V, zeros, T).evaluate(fit.x.data(), model.data(), J.data())) return fit;
  for (std::size_t k = 0; k < n; ++k) r[k] = model[k] - I[k];
  const std::vector<double> s = voltageSensitivity(V, I, T, nullptr, fit.x);
  const std::array<bool, kUnknowns> all{true, true, true, true, true};
  const ResidualsAtOptimum at{r, J, all, curveStarts, s};
  std::optional<NoiseModel> noise =
      residualsCorrelated(r, curveStarts, s) ? estimateNoise(at) : independentNoise(at);
  if (!noise) {
    double squares = 0;
    for (double residual : r) squares += residual * residual;
    noise = NoiseModel{0, squares / double(n > 5 ? n - 5 : 1), 0, 0};
  }
  // Replicates of the estimated cell with that noise, seeded by the currents: the same curves
  // give the same ±, and the calibration's own sampling error differs from curve to curve as
  // the curves' noise does, rather than being one draw shared by every curve of as many points.
  NoiseDraws draws(*noise, curveStarts, s, seedOf(I));
  std::vector<double> e;
  std::vector<Unknowns> estimates;
  for (const auto& x : replicateEstimates(
           V, T, order, model, std::size_t(replicates), [&](std::size_t) -> const auto& {
             draws.draw(e);
             return e;
           })) {
    if (x) estimates.push_back(*x);
  }
  // Most replicates must give an estimate, or the spread of the rest says too little.
  if (estimates.size() < std::size_t(replicates) * 9 / 10) return fit;
  const Spread first = spreadOf(estimates);
  const std::optional<Calibration> calibrated =
      calibration(V, T, order, fit.x, estimates, first, draws);
  if (!calibrated) return fit;
  // The estimator's bias under that noise, the replicates' mean less the cell they were made
  // of, does not shrink with more points as the spread does: the estimate is corrected for it
  // and for what the second level shows it still lacks (Rs and Gsh no lower than 0), and its
  // ± is the spread times the second level's factor.
  for (std::size_t j = 0; j < kUnknowns; ++j) {
    fit.x[j] -= first.mean[j] - fit.x[j] +
                calibrated->shift[j] * std::sqrt(first.covariance[j * kUnknowns + j]);
  }
  fit.x[kRs] = std::max(fit.x[kRs], 0.0);
  fit.x[kGsh] = std::max(fit.x[kGsh], 0.0);
  fit.covariance.matrix = first.covariance;
  fit.covariance.estimated = all;
  fit.covariance.noise = noise;
  widen(fit.covariance, calibrated->factor);
  if (noise->rho > 0) widen(fit.covariance, noiseUncertaintyFactors(at, *noise));
  widenLogIoForN(fit, T);
  return fit;
}

}  // namespace fit
