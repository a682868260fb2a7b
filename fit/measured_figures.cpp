#include "measured_figures.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace fit {
namespace {

/// A polynomial y = c₀ + c₁·x + … fitted by least squares, with the covariance of its
/// coefficients s²·(XᵀX)⁻¹ (s² the residuals' squares over points − coefficients; zero when
/// the points leave no degree of freedom).
struct Polynomial {
  Eigen::VectorXd c;
  Eigen::MatrixXd covariance;
};

/// x and y centred on x0: the polynomial is in (x − x0), which keeps the columns well scaled.
std::optional<Polynomial> fitPolynomial(const std::vector<double>& x, const std::vector<double>& y,
                                        const std::vector<std::size_t>& chosen, double x0,
                                        int degree) {
  const Eigen::Index rows = Eigen::Index(chosen.size()), columns = degree + 1;
  if (rows < columns) return std::nullopt;
  Eigen::MatrixXd X(rows, columns);
  Eigen::VectorXd Y(rows);
  for (Eigen::Index r = 0; r < rows; ++r) {
    const double u = x[chosen[r]] - x0;
    for (Eigen::Index p = 0; p < columns; ++p) X(r, p) = std::pow(u, double(p));
    Y[r] = y[chosen[r]];
  }
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(X);
  if (qr.rank() < columns) return std::nullopt;
  Polynomial fitted{qr.solve(Y), {}};
  const double dof = double(rows - columns);
  const double variance = dof > 0 ? (X * fitted.c - Y).squaredNorm() / dof : 0;
  fitted.covariance = variance * (X.transpose() * X).inverse();
  return fitted;
}

/// The `few` indices whose `key` is nearest `target`.
std::vector<std::size_t> nearest(const std::vector<double>& key, double target, std::size_t few) {
  std::vector<std::size_t> order(key.size());
  std::iota(order.begin(), order.end(), 0);
  few = std::min(few, order.size());
  std::partial_sort(
      order.begin(), order.begin() + std::ptrdiff_t(few), order.end(),
      [&](auto a, auto b) { return std::fabs(key[a] - target) < std::fabs(key[b] - target); });
  order.resize(few);
  return order;
}

}  // namespace

MeasuredFigures measuredFigures(const std::vector<double>& V, const std::vector<double>& I) {
  MeasuredFigures figures;
  if (V.size() < 3) return figures;
  const auto [lowV, highV] = std::minmax_element(V.begin(), V.end());
  const auto [lowI, highI] = std::minmax_element(I.begin(), I.end());
  // A line through the points nearest each axis; a tenth of the points, three at the least.
  const std::size_t few = std::max<std::size_t>(3, V.size() / 10);
  if (*lowV <= 0 && *highV >= 0) {
    if (auto line = fitPolynomial(V, I, nearest(V, 0, few), 0, 1)) {
      figures.Isc = MeasuredValue{line->c[0], std::sqrt(line->covariance(0, 0))};
    }
  }
  if (!(*lowI < 0 && *highI > 0)) return figures;
  if (auto line = fitPolynomial(I, V, nearest(I, 0, few), 0, 1); line && line->c[0] > 0) {
    figures.Voc = MeasuredValue{line->c[0], std::sqrt(line->covariance(0, 0))};
  }
  // The largest −V·I between short and open circuit, and a quadratic through its neighbours.
  std::vector<double> power(V.size());
  std::size_t peak = 0;
  for (std::size_t k = 0; k < V.size(); ++k) {
    power[k] = -V[k] * I[k];
    if (V[k] > 0 && I[k] < 0 && power[k] > power[peak]) peak = k;
  }
  if (!(power[peak] > 0)) return figures;
  const std::size_t around = std::max<std::size_t>(5, V.size() / 20);
  const auto quadratic = fitPolynomial(V, power, nearest(V, V[peak], around), V[peak], 2);
  if (!quadratic || !(quadratic->c[2] < 0)) return figures;
  const double c1 = quadratic->c[1], c2 = quadratic->c[2];
  const double shift = -c1 / (2 * c2);  // the peak of c₀ + c₁·u + c₂·u², u = V − V[peak]
  // Pmax = c₀ − c₁²/(4c₂), Vmax = V[peak] − c₁/(2c₂): their gradients in (c₀, c₁, c₂).
  const Eigen::Vector3d dP(1, -c1 / (2 * c2), c1 * c1 / (4 * c2 * c2));
  const Eigen::Vector3d dV(0, -1 / (2 * c2), c1 / (2 * c2 * c2));
  const double Pmax = quadratic->c[0] - c1 * c1 / (4 * c2), Vmax = V[peak] + shift;
  if (!(Vmax > 0) || !(Pmax > 0)) return figures;
  const double sP = std::sqrt(dP.dot(quadratic->covariance * dP));
  const double sV = std::sqrt(dV.dot(quadratic->covariance * dV));
  figures.Pmax = MeasuredValue{Pmax, sP};
  figures.Vmax = MeasuredValue{Vmax, sV};
  const double Imax = -Pmax / Vmax;
  figures.Imax = MeasuredValue{Imax, std::fabs(Imax) * std::hypot(sP / Pmax, sV / Vmax)};
  if (figures.Isc && figures.Voc && figures.Isc->value < 0) {
    const double Isc = std::fabs(figures.Isc->value), Voc = figures.Voc->value;
    const double FF = Pmax / (Isc * Voc);
    const double relative =
        std::sqrt(std::pow(sP / Pmax, 2) + std::pow(figures.Isc->uncertainty / Isc, 2) +
                  std::pow(figures.Voc->uncertainty / Voc, 2));
    figures.FF = MeasuredValue{FF, FF * relative};
  }
  return figures;
}

}  // namespace fit
