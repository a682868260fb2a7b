#include "initial_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

#include <Eigen/Dense>

#include "growth.h"
#include "model/cell.h"
#include "point_sample.h"

namespace fit {
namespace {

/// The linearised starts are ranked on at most this many of the points (see initialEstimates).
constexpr std::size_t rankingPoints = 25;

struct Line {
  double intercept, slope;  ///< y = intercept + slope·x
};

/// Least-squares line through the points `order[first, last)`.
Line fitLine(const std::vector<double>& x, const std::vector<double>& y,
             const std::vector<std::size_t>& order, std::size_t first, std::size_t last) {
  double mx = 0, my = 0;
  const double count = double(last - first);
  for (std::size_t k = first; k < last; ++k) {
    mx += x[order[k]] / count;
    my += y[order[k]] / count;
  }
  double sxy = 0, sxx = 0;
  for (std::size_t k = first; k < last; ++k) {
    sxy += (x[order[k]] - mx) * (y[order[k]] - my);
    sxx += (x[order[k]] - mx) * (x[order[k]] - mx);
  }
  const double slope = sxx > 0 ? sxy / sxx : 0;
  return {my - slope * mx, slope};
}

/// The points' indices by ascending voltage, equal voltages in their order; a sweep's are
/// already in order and need no sort.
std::vector<std::size_t> ascendingOrder(const std::vector<double>& V) {
  std::vector<std::size_t> order(V.size());
  std::iota(order.begin(), order.end(), 0);
  if (!std::is_sorted(V.begin(), V.end())) {
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return V[a] < V[b]; });
  }
  return order;
}

/// A start and how well the linearised model fits the points with it.
struct RankedStart {
  Unknowns x;
  double misfit;  ///< Σ of the linearised residuals' squares [A²]
};

/// The sums over the points of the rows (d_k, −1, Vd_k) times each other and times I_k: those
/// without d_k depend on Rs only (ShuntSums), those with it on a too (DiodeSums).
struct ShuntSums {
  double v1 = 0, vv = 0, i1 = 0, vi = 0, ii = 0;
};
struct DiodeSums {
  double dd = 0, d1 = 0, dv = 0, di = 0;
};

/// For given Rs and a, the model is linear in Io, IL and Gsh once the measured currents stand
/// in for I on the right: I_k = Io·(exp(Vd_k/a) − 1) − IL + Vd_k·Gsh, Vd_k = V_k − Rs·I_k.
/// Solved by its normal equations, columns scaled to unit length (a start needs no more
/// precision), from the sums over the `count` points: the misfit comes from the same sums.
/// Where the solution's Gsh is not positive and `shuntless` is above 0, Io and IL alone with
/// Gsh at it. Nothing when the solution is not physical.
std::optional<RankedStart> linearisedStart(std::size_t count, const ShuntSums& shunt,
                                           const DiodeSums& diode, double Rs, double a,
                                           double shuntless) {
  const auto [v1, vv, i1, vi, ii] = shunt;
  const auto [dd, d1, dv, di] = diode;
  Eigen::Matrix3d normal;
  normal << dd, -d1, dv,        //
      -d1, double(count), -v1,  //
      dv, -v1, vv;
  const Eigen::Vector3d projection(di, -i1, vi);
  if (!normal.allFinite()) return std::nullopt;
  const Eigen::Vector3d scale = normal.diagonal().cwiseSqrt();
  if (!(scale.minCoeff() > 0)) return std::nullopt;
  const Eigen::Matrix3d scaled =
      scale.cwiseInverse().asDiagonal() * normal * scale.cwiseInverse().asDiagonal();
  const Eigen::Vector3d solution =
      scaled.ldlt().solve(scale.cwiseInverse().asDiagonal() * projection).cwiseQuotient(scale);
  Eigen::Vector3d chosen = solution;
  if (!(solution[2] > 0) && shuntless > 0) {
    // No shunt the points can show (a curve without reverse bias, or few points): the diode
    // and IL alone, Io·d_k − IL = I_k, with the shunt at `shuntless`.
    const double determinant = dd * double(count) - d1 * d1;
    if (!(determinant > 0)) return std::nullopt;
    chosen = {(di * double(count) - d1 * i1) / determinant, (d1 * di - dd * i1) / determinant,
              shuntless};
  }
  const double Io = chosen[0], IL = chosen[1], Gsh = chosen[2];
  if (!(Io > 0) || !(Gsh > 0) || !(IL > 0)) return std::nullopt;
  const double logIo = std::log(Io);
  if (!std::isfinite(logIo)) return std::nullopt;
  // |A·s − I|² = |I|² − 2·sᵀAᵀI + sᵀAᵀA·s
  const double misfit =
      std::max(0.0, ii - 2 * chosen.dot(projection) + chosen.dot(normal * chosen));
  if (!std::isfinite(misfit)) return std::nullopt;
  return RankedStart{{IL, Rs, Gsh, logIo, a}, misfit};
}

/// The linearised starts for one Rs and its values of a, appended to `ranked` in their order
/// with a turned into n: the sums without d_k once for all, those with it for four values of a
/// at a time in one pass over the points (their exponentials independent of each other, which
/// the processor overlaps). Each sum is taken in the points' order, as one start alone would.
void appendLinearisedStarts(const std::vector<double>& V, const std::vector<double>& I, double Rs,
                            const std::vector<double>& as, double shuntless, double thermal,
                            std::vector<RankedStart>& ranked) {
  constexpr std::size_t most = 4;
  ShuntSums shunt;
  for (std::size_t k = 0; k < V.size(); ++k) {
    const double Vd = V[k] - Rs * I[k];
    shunt.v1 += Vd, shunt.vv += Vd * Vd;
    shunt.i1 += I[k], shunt.vi += Vd * I[k], shunt.ii += I[k] * I[k];
  }
  for (std::size_t first = 0; first < as.size(); first += most) {
    const std::size_t count = std::min(most, as.size() - first);
    std::array<double, most> inverseA{};
    for (std::size_t j = 0; j < count; ++j) inverseA[j] = 1 / as[first + j];
    std::array<DiodeSums, most> diode{};
    for (std::size_t k = 0; k < V.size(); ++k) {
      const double Vd = V[k] - Rs * I[k];
      for (std::size_t j = 0; j < count; ++j) {
        const double d = growthOf(Vd * inverseA[j]).lessOne;
        diode[j].dd += d * d, diode[j].d1 += d, diode[j].dv += d * Vd, diode[j].di += d * I[k];
      }
    }
    for (std::size_t j = 0; j < count; ++j) {
      if (auto start = linearisedStart(V.size(), shunt, diode[j], Rs, as[first + j], shuntless)) {
        start->x[kN] /= thermal;  // a → n
        ranked.push_back(*start);
      }
    }
  }
}

}  // namespace

std::vector<Unknowns> initialEstimates(const std::vector<double>& V, const std::vector<double>& I,
                                       double T, std::optional<double> heldRs,
                                       std::optional<double> heldN, bool thorough) {
  const std::vector<std::size_t> order = ascendingOrder(V);
  const std::size_t count = order.size();
  const std::size_t few = std::max<std::size_t>(3, count / 8);

  // Short circuit: the few points nearest 0 V.
  std::size_t nearest = 0;
  for (std::size_t k = 1; k < count; ++k) {
    if (std::fabs(V[order[k]]) < std::fabs(V[order[nearest]])) nearest = k;
  }
  const std::size_t first = nearest > few / 2 ? std::min(nearest - few / 2, count - few) : 0;
  const Line shortCircuit = fitLine(V, I, order, first, std::min(count, first + few));
  const double IL = std::max(-shortCircuit.intercept, 1e-12 * (std::fabs(I[order[0]]) + 1e-30));

  // Open circuit: the first crossing of I = 0, else the last points.
  std::size_t crossing = count - 1;
  for (std::size_t k = 1; k < count; ++k) {
    if (I[order[k - 1]] < 0 && I[order[k]] >= 0) {
      crossing = k;
      break;
    }
  }
  const std::size_t last = std::min(count, crossing + 2);
  const std::size_t from = last >= 4 ? last - 4 : 0;
  const Line openCircuit = fitLine(I, V, order, from, last);  // V as a line in I
  double Voc = openCircuit.intercept;
  if (!(Voc > 0)) Voc = std::max(V[order[count - 1]], 1e-3);
  const double span = std::max(Voc, V[order[count - 1]] - V[order[0]]);
  double Roc = openCircuit.slope;
  if (!(Roc > 0)) Roc = 0.1 * Voc / IL;
  double Rsh = shortCircuit.slope > 0 ? 1 / shortCircuit.slope : 1e4 * span / IL;
  Rsh = std::max(Rsh, 10 * Roc);
  const double Gsh = 1 / Rsh;
  // Thorough: the shunt left out (at this Gsh) where the points show none.
  const double shunt = thorough ? 1e-6 * IL / span : 0;

  const double thermal = model::boltzmannConstant * T / model::elementaryCharge;
  // The linearised model is solved and ranked on at most `rankingPoints` of the points,
  // evenly taken: a start needs no more, and each candidate costs an exponential a point.
  const std::optional<PointSample> sample = evenlyTaken(V, I, nullptr, rankingPoints);
  const std::vector<double>& rankV = sample ? sample->V : V;
  const std::vector<double>& rankI = sample ? sample->I : I;
  std::vector<RankedStart> ranked;
  std::vector<double> as;  // the values of a for one Rs
  // Rs near Roc leaves the diode a small share of the open-circuit slope, to which a is most
  // sensitive there: 0.95 spares curves of high Rs a long way down from 0.9.
  for (double share : {0.02, 0.3, 0.6, 0.9, 0.95}) {
    if (heldRs && share != 0.02) break;
    const double Rs = heldRs ? *heldRs : share * Roc;
    const double diodeAtOpen = IL - Voc * Gsh;
    const double slope = 1 / (Roc - Rs) - Gsh;
    if (!heldN && (!(diodeAtOpen > 0) || !(slope > 0))) continue;
    const double aFromSlopes =
        heldN ? *heldN * thermal : std::clamp(diodeAtOpen / slope, 1e-3 * thermal, 1e4 * thermal);
    as.clear();
    for (double factor : {0.6, 1.0, 1.6}) {
      if (!heldN || factor == 1.0) as.push_back(aFromSlopes * factor);
    }
    appendLinearisedStarts(rankV, rankI, Rs, as, shunt, thermal, ranked);
  }
  // Where the slopes give few starts (few points, no reverse bias), or thorough, also a from
  // Voc as cells have it, Voc = a·ln(IL/Io) with ln(IL/Io) between 12 and 35.
  if ((thorough || ranked.size() < 3) && !heldN) {
    for (double share : {0.02, 0.3}) {
      if (heldRs && share != 0.02) break;
      const double Rs = heldRs ? *heldRs : share * Roc;
      as.clear();
      for (double decades : {12.0, 18.0, 25.0, 35.0}) as.push_back(Voc / decades);
      appendLinearisedStarts(rankV, rankI, Rs, as, shunt, thermal, ranked);
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedStart& a, const RankedStart& b) { return a.misfit < b.misfit; });
  std::vector<Unknowns> starts;
  starts.reserve(ranked.size() + 1);
  for (const RankedStart& start : ranked) starts.push_back(start.x);
  if (starts.empty()) {
    // A curve without a recognisable diode: an ordinary silicon cell of that photocurrent.
    const double a = thermal * std::max(1.0, Voc / (25 * thermal));
    starts.push_back({IL, 0.05 * Roc, Gsh, std::log(IL) - Voc / a, a / thermal});
  }
  return starts;
}

std::vector<Unknowns> darkEstimates(const std::vector<double>& V, const std::vector<double>& I,
                                    const std::vector<double>& w, double T) {
  const double thermal = model::boltzmannConstant * T / model::elementaryCharge;
  const std::vector<std::size_t> order = ascendingOrder(V);
  // The steepest d ln I/dV between forward points of positive current: 1/a where the diode
  // rules, before Rs bends the curve over.
  double steepest = 0;
  std::size_t largest = order.back();
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::size_t p = order[k - 1], q = order[k];
    if (std::fabs(I[q]) > std::fabs(I[largest])) largest = q;
    if (V[p] > 0 && I[p] > 0 && I[q] > I[p] && V[q] > V[p]) {
      steepest = std::max(steepest, std::log(I[q] / I[p]) / (V[q] - V[p]));
    }
  }
  const double aSteepest = steepest > 0 ? 1 / steepest : 2 * thermal;
  const double resistance = I[largest] != 0 ? std::fabs(V[largest] / I[largest]) : 1;
  std::vector<RankedStart> ranked;
  for (double share : {0.0, 1e-3, 1e-2, 0.1, 0.3}) {
    const double Rs = share * resistance;
    for (double factor : {0.7, 1.0, 1.5}) {
      const double a = std::clamp(aSteepest * factor, 1e-3 * thermal, 1e5 * thermal);
      // Weighted normal equations of the columns d_k and Vd_k.
      double dd = 0, dv = 0, vv = 0, di = 0, vi = 0, ii = 0;
      for (std::size_t k = 0; k < V.size(); ++k) {
        const double Vd = V[k] - Rs * I[k];
        const double d = growthOf(Vd / a).lessOne * w[k], v = Vd * w[k], y = I[k] * w[k];
        dd += d * d, dv += d * v, vv += v * v, di += d * y, vi += v * y, ii += y * y;
      }
      const double determinant = dd * vv - dv * dv;
      if (!(determinant > 0) || !std::isfinite(determinant)) continue;
      double Io = (di * vv - vi * dv) / determinant, Gsh = (dd * vi - dv * di) / determinant;
      if (!(Gsh > 0)) {  // no shunt to be seen: the diode alone, a large shunt
        Io = di / dd;
        Gsh = 1e-6 / resistance;
      }
      if (!(Io > 0)) continue;
      const double logIo = std::log(Io);
      if (!std::isfinite(logIo)) continue;
      const double misfit =
          ii - 2 * (Io * di + Gsh * vi) + Io * Io * dd + 2 * Io * Gsh * dv + Gsh * Gsh * vv;
      ranked.push_back({{0, Rs, Gsh, logIo, a / thermal}, std::max(0.0, misfit)});
    }
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedStart& a, const RankedStart& b) { return a.misfit < b.misfit; });
  std::vector<Unknowns> starts;
  starts.reserve(ranked.size());
  for (const RankedStart& start : ranked) starts.push_back(start.x);
  if (starts.empty()) starts.push_back({0, 0, 1e-6 / resistance, std::log(1e-12), 1.5});
  return starts;
}

}  // namespace fit
