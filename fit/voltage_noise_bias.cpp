#include "voltage_noise_bias.h"

#include <Eigen/Dense>
#include <cmath>

#include "current_residuals.h"
#include "steep_inverse.h"

namespace fit {

std::optional<std::array<double, kUnknowns>> voltageNoiseBias(
    const std::vector<double>& V, double T, const std::vector<double>* weights, const Unknowns& x,
    const std::array<bool, kUnknowns>& free, double voltageVariance, const NoiseFilter* filter) {
  using Row = Eigen::Matrix<double, kUnknowns, 1>;
  using Square = Eigen::Matrix<double, kUnknowns, kUnknowns>;
  // A relative step well above the rounding of the model's differences and well below the
  // curve's bend, n·kT/q over V (a few percent).
  constexpr double step = 1e-3;
  const std::size_t n = V.size();
  if (filter && filter->points() != n) return std::nullopt;
  const std::vector<double> zeros(n, 0);
  // The model current (times the weight) and its Jacobian at the voltages V·(1 + shift).
  const auto at = [&](double shift, std::vector<double>& f, std::vector<double>& J) {
    std::vector<double> shifted(V);
    for (double& v : shifted) v *= 1 + shift;
    f.resize(n);
    J.resize(n * kUnknowns);
    return CurrentResiduals(shifted, zeros, T, weights).evaluate(x.data(), f.data(), J.data());
  };
  std::vector<double> f0, J0, fUp, JUp, fDown, JDown;
  if (!at(0, f0, J0) || !at(step, fUp, JUp) || !at(-step, fDown, JDown)) return std::nullopt;

  // Per point: the bend c_k, then the Jacobian row; whitened alike.
  constexpr std::size_t width = 1 + kUnknowns;
  std::vector<double> rows(n * width);
  for (std::size_t k = 0; k < n; ++k) {
    rows[k * width] = (fUp[k] + fDown[k] - 2 * f0[k]) / (step * step);
    for (std::size_t j = 0; j < kUnknowns; ++j) rows[k * width + 1 + j] = J0[k * kUnknowns + j];
  }
  std::vector<double> weight(n, 1);  // W_kk
  if (filter) {
    for (std::size_t c = 0; c < width; ++c) filter->whiten(rows.data() + c, width);
    weight = filter->inverseDiagonal();
  }
  std::vector<double> slope(n);
  std::vector<Row> moving(n);  // J'_k
  Square normal = Square::Zero();
  Row excess = Row::Zero();
  for (std::size_t k = 0; k < n; ++k) {
    const Row whitened = Eigen::Map<const Row>(&rows[k * width + 1]);
    normal.selfadjointView<Eigen::Lower>().rankUpdate(whitened);
    slope[k] = (fUp[k] - fDown[k]) / (2 * step);
    moving[k] = (Eigen::Map<const Row>(&JUp[k * kUnknowns]) -
                 Eigen::Map<const Row>(&JDown[k * kUnknowns])) /
                (2 * step);
    excess += 0.5 * rows[k * width] * whitened + weight[k] * slope[k] * moving[k];
  }
  normal = normal.selfadjointView<Eigen::Lower>();

  const std::optional<UnknownsMatrix> inverse = freeNormalInverse(normal, free);
  if (!inverse) return std::nullopt;
  const auto A = eigenView(*inverse);  // (J̃ᵀJ̃)⁺
  if (!filter) {
    for (std::size_t k = 0; k < n; ++k) {
      const Row row = Eigen::Map<const Row>(&J0[k * kUnknowns]), spread = A * row;
      excess -= slope[k] * (moving[k].dot(spread) * row + row.dot(spread) * moving[k]);
    }
  }
  const Row bias = -voltageVariance * (A * excess);
  std::array<double, kUnknowns> out{};
  for (int j = 0; j < kUnknowns; ++j) out[std::size_t(j)] = std::isfinite(bias[j]) ? bias[j] : 0;
  return out;
}

}  // namespace fit
