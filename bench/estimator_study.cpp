// Which estimator gets a cell's parameters back best from noisy curves: plain least squares in
// the current (what solariv-fit does), effective-variance weighting (each residual over
// √(σI² + (dI/dV)²·σV²), the first-order errors-in-variables estimator, reweighted three times),
// and least squares on residuals whitened for an AR(1) correlation estimated from the plain
// fit's residuals (feasible generalised least squares).
// The noise: 0.05 % on each voltage, 0.1 % on each current, the current's noise correlated from
// point to point (AR(1) with the ρ given, 0.8 by default); 200 curves of 100 points a cell.
// Prints the root-mean-square relative error of each parameter for each estimator.
// Run: build/bench/solariv_estimator_study [ρ]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "fit/cell_bounds.h"
#include "fit/current_residuals.h"
#include "fit/initial_estimate.h"
#include "fit/levenberg_marquardt.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

const fit::Bounds& bounds = fit::physicalBounds();

/// Residuals and Jacobian rows multiplied by fixed weights.
class Weighted : public fit::ResidualFunction {
 public:
  Weighted(const fit::ResidualFunction& inner, std::vector<double> weights)
      : inner_(inner), weights_(std::move(weights)) {}
  std::size_t size() const override { return inner_.size(); }
  bool evaluate(const double* x, double* r, double* J) const override {
    if (!inner_.evaluate(x, r, J)) return false;
    for (std::size_t k = 0; k < size(); ++k) {
      r[k] *= weights_[k];
      for (int p = 0; J && p < fit::kUnknowns; ++p) J[k * fit::kUnknowns + p] *= weights_[k];
    }
    return true;
  }

 private:
  const fit::ResidualFunction& inner_;
  std::vector<double> weights_;
};

/// Residuals whitened for an AR(1) correlation ρ along the voltage order:
/// e_j = (r_j − ρ·r_{j−1})/√(1 − ρ²).
class Whitened : public fit::ResidualFunction {
 public:
  Whitened(const fit::ResidualFunction& inner, std::vector<std::size_t> order, double rho)
      : inner_(inner), order_(std::move(order)), rho_(rho) {}
  std::size_t size() const override { return inner_.size(); }
  bool evaluate(const double* x, double* r, double* J) const override {
    std::vector<double> raw(size()), rawJ(J ? size() * fit::kUnknowns : 0);
    if (!inner_.evaluate(x, raw.data(), J ? rawJ.data() : nullptr)) return false;
    const double c = 1 / std::sqrt(1 - rho_ * rho_);
    for (std::size_t j = 0; j < order_.size(); ++j) {
      const std::size_t k = order_[j];
      const std::size_t before = j ? order_[j - 1] : k;
      const double rho = j ? rho_ : 0, factor = j ? c : 1;
      r[k] = (raw[k] - rho * raw[before]) * factor;
      for (int p = 0; J && p < fit::kUnknowns; ++p) {
        J[k * fit::kUnknowns + p] =
            (rawJ[k * fit::kUnknowns + p] - rho * rawJ[before * fit::kUnknowns + p]) * factor;
      }
    }
    return true;
  }

 private:
  const fit::ResidualFunction& inner_;
  std::vector<std::size_t> order_;
  double rho_;
};

model::CellParameters cellOf(const fit::Unknowns& x, double T) {
  return {1, x[fit::kIL], x[fit::kRs], 1 / x[fit::kGsh], std::exp(x[fit::kLogIo]), x[fit::kN], T};
}

fit::Minimum effectiveVariance(const fit::CurrentResiduals& plain, fit::Minimum m,
                               const std::vector<double>& V, double fullScale, double T) {
  for (int round = 0; round < 3; ++round) {
    const model::SingleDiode diode(cellOf(m.x, T));
    std::vector<double> weights;
    for (double v : V) {
      const double h = 1e-6 * std::max(std::fabs(v), 1e-3);
      const double slope = (diode.current(v + h) - diode.current(v - h)) / (2 * h);
      const double sigmaI = 1e-3 * std::fabs(diode.current(v)) + 1e-6 * fullScale;
      const double sigmaV = 5e-4 * std::fabs(v) + 1e-6;
      weights.push_back(1 / std::sqrt(sigmaI * sigmaI + slope * slope * sigmaV * sigmaV));
    }
    m = fit::levenbergMarquardt(Weighted(plain, weights), m.x, bounds, 400);
  }
  return m;
}

fit::Minimum whitened(const fit::CurrentResiduals& plain, fit::Minimum m,
                      const std::vector<double>& V) {
  std::vector<std::size_t> order(V.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return V[a] < V[b]; });
  for (int round = 0; round < 2; ++round) {
    std::vector<double> r(V.size());
    plain.evaluate(m.x.data(), r.data(), nullptr);
    double lagged = 0, squares = 0;
    for (std::size_t j = 1; j < order.size(); ++j) {
      lagged += r[order[j]] * r[order[j - 1]];
      squares += r[order[j]] * r[order[j]];
    }
    const double rho = std::clamp(lagged / squares, 0.0, 0.99);
    m = fit::levenbergMarquardt(Whitened(plain, order, rho), m.x, bounds, 400);
  }
  return m;
}

void study(const char* name, const model::CellParameters& cell, double rho) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc, fullScale = cell.Jph * cell.S;
  const double truth[fit::kUnknowns] = {fullScale, cell.Rs, 1 / cell.Rsh,
                                        std::log(cell.Jo * cell.S), cell.n};
  std::mt19937_64 random(7);
  std::normal_distribution<double> unit(0, 1);
  constexpr int sets = 200, count = 100;
  double squares[3][fit::kUnknowns] = {};
  for (int set = 0; set < sets; ++set) {
    std::vector<double> V, I;
    double drift = 0;
    for (int k = 0; k < count; ++k) {
      const double v = Voc * (-0.1 + 1.12 * k / (count - 1)), i = diode.current(v);
      drift = rho * drift + std::sqrt(1 - rho * rho) * unit(random);
      V.push_back(v * (1 + 5e-4 * unit(random)));
      I.push_back(i + 1e-3 * std::fabs(i) * drift);
    }
    const fit::CurrentResiduals plain(V, I, cell.T);
    const fit::Minimum leastSquares =
        fit::levenbergMarquardt(plain, fit::initialEstimates(V, I, cell.T)[0], bounds, 400);
    const fit::Minimum estimates[3] = {leastSquares,
                                       effectiveVariance(plain, leastSquares, V, fullScale, cell.T),
                                       whitened(plain, leastSquares, V)};
    for (int e = 0; e < 3; ++e) {
      for (int p = 0; p < fit::kUnknowns; ++p) {
        const double error = p == fit::kLogIo ? std::expm1(estimates[e].x[p] - truth[p])
                                              : estimates[e].x[p] / truth[p] - 1;
        squares[e][p] += error * error / sets;
      }
    }
  }
  const char* names[fit::kUnknowns] = {"Jph", "Rs", "Rsh⁻¹", "Jo", "n"};
  std::printf("%s, rho %.2f: rms relative error  plain LS / effective variance / whitened\n", name,
              rho);
  for (int p = 0; p < fit::kUnknowns; ++p) {
    std::printf("  %-6s %.3e  %.3e  %.3e\n", names[p], std::sqrt(squares[0][p]),
                std::sqrt(squares[1][p]), std::sqrt(squares[2][p]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double rho = argc > 1 ? std::atof(argv[1]) : 0.8;
  study("default cell", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, rho);
  study("72-cell module", {243.36, 0.0365, 0.35, 320, 2e-12, 73, 298.15}, rho);
  study("low shunt", {0.5, 0.01, 10, 150, 1e-13, 1, 300}, rho);
}
