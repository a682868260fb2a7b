#include "measured_figures.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace fit {
namespace {

/// A polynomial y = c₀ + c₁·x + … of `Columns` coefficients fitted by least squares, with the
/// covariance of its coefficients s²·(XᵀX)⁻¹ (s² the residuals' squares over points −
/// coefficients; zero when the points leave no degree of freedom). The coefficient count is
/// fixed, so that the small matrices of the coefficients live on the stack.
template <int Columns>
struct Polynomial {
  Eigen::Matrix<double, Columns, 1> c;
  Eigen::Matrix<double, Columns, Columns> covariance;
};

/// The fit in matrices of type `Matrix` (rows as many as `chosen`).
template <int Columns, class Matrix>
std::optional<Polynomial<Columns>> fitPolynomialIn(const std::vector<double>& x,
                                                   const std::vector<double>& y,
                                                   const std::vector<std::size_t>& chosen,
                                                   double x0) {
  using Vector = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, Matrix::MaxRowsAtCompileTime, 1>;
  const Eigen::Index rows = Eigen::Index(chosen.size());
  Matrix X(rows, Columns);
  Vector Y(rows);
  for (Eigen::Index r = 0; r < rows; ++r) {
    const double u = x[chosen[r]] - x0;
    double power = 1;
    for (Eigen::Index p = 0; p < Columns; ++p, power *= u) X(r, p) = power;
    Y[r] = y[chosen[r]];
  }
  const Eigen::ColPivHouseholderQR<Matrix> qr(X);
  if (qr.rank() < Columns) return std::nullopt;
  Polynomial<Columns> fitted{qr.solve(Y), {}};
  const double dof = double(rows - Columns);
  const double variance = dof > 0 ? (X * fitted.c - Y).squaredNorm() / dof : 0;
  const Eigen::Matrix<double, Columns, Columns> normal = X.transpose() * X;
  fitted.covariance = variance * normal.partialPivLu().inverse();
  return fitted;
}

/// Up to this many points a fit's matrices live on the stack: as many as Eigen's QR rounds
/// the same on them as on heap matrices (for a line up to 64 at least, beyond two columns up to
/// 8; beyond that it takes other kernels for them, which round differently).
template <int Columns>
constexpr std::size_t stackRows = Columns == 2 ? 64 : 8;

/// x and y centred on x0: the polynomial is in (x − x0), which keeps the columns well scaled.
template <int Columns>
std::optional<Polynomial<Columns>> fitPolynomial(const std::vector<double>& x,
                                                 const std::vector<double>& y,
                                                 const std::vector<std::size_t>& chosen,
                                                 double x0) {
  using Small =
      Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, stackRows<Columns>, Columns>;
  if (chosen.size() < Columns) return std::nullopt;
  if (chosen.size() <= stackRows<Columns>) return fitPolynomialIn<Columns, Small>(x, y, chosen, x0);
  return fitPolynomialIn<Columns, Eigen::MatrixXd>(x, y, chosen, x0);
}

/// The `few` indices whose `key` is nearest `target`, nearest first. Where the keys come in
/// order (a sweep's voltages, most curves' currents), they are a window around the target,
/// grown from its two sides in turn without a sort.
std::vector<std::size_t> nearest(const std::vector<double>& key, double target, std::size_t few) {
  few = std::min(few, key.size());
  const auto distance = [&](std::size_t k) { return std::fabs(key[k] - target); };
  std::vector<std::size_t> order;
  if (std::is_sorted(key.begin(), key.end())) {
    order.reserve(few);
    std::size_t above = std::size_t(std::lower_bound(key.begin(), key.end(), target) - key.begin());
    std::size_t below = above;  // the window is [below, above)
    while (order.size() < few) {
      const bool takeBelow =
          below > 0 && (above == key.size() || distance(below - 1) <= distance(above));
      order.push_back(takeBelow ? --below : above++);
    }
    return order;
  }
  std::vector<double> distances(key.size());
  for (std::size_t k = 0; k < key.size(); ++k) distances[k] = distance(k);
  order.resize(key.size());
  std::iota(order.begin(), order.end(), 0);
  std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(few), order.end(),
                    [&](auto a, auto b) { return distances[a] < distances[b]; });
  order.resize(few);
  return order;
}

/// The peak of P(u) = c₀ + c₁·u + c₂·u² + c₃·u³ nearest u = 0: P'(u) = 0 by twenty steps of
/// Newton's method from the quadratic's peak, with P'' < 0 there (fewer where a step leaves u
/// as it was: the steps after it would too). Nothing where there is no such peak.
struct Peak {
  double shift, power;
};
std::optional<Peak> peakOf(const Eigen::Vector4d& c) {
  if (!(c[2] < 0)) return std::nullopt;
  double u = -c[1] / (2 * c[2]);
  for (int step = 0; step < 20; ++step) {
    const double slope = c[1] + 2 * c[2] * u + 3 * c[3] * u * u, bend = 2 * c[2] + 6 * c[3] * u;
    if (!(bend < 0)) return std::nullopt;
    const double next = u - slope / bend;
    if (next == u) break;
    u = next;
  }
  if (!std::isfinite(u)) return std::nullopt;
  return Peak{u, c[0] + u * (c[1] + u * (c[2] + u * c[3]))};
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
    if (auto line = fitPolynomial<2>(V, I, nearest(V, 0, few), 0)) {
      figures.Isc = MeasuredValue{line->c[0], std::sqrt(line->covariance(0, 0))};
    }
  }
  // A curve that delivers power and ends at I = 0, to the rounding of its currents, reaches
  // Voc; a dark curve passes I = 0 at V = 0 and has none.
  bool deliversPower = false;
  for (std::size_t k = 0; k < V.size(); ++k)
    deliversPower = deliversPower || (V[k] > 0 && I[k] < 0);
  if (!deliversPower || !(*lowI < 0 && *highI >= -1e-12 * std::fabs(*lowI))) return figures;
  // V(I) bends within a few thermal voltages of Voc, so a line through a tenth of the points
  // there misses it by millivolts: a parabola through the nearest fortieth, six at the least.
  const std::size_t nearOpenCircuit = std::max<std::size_t>(6, V.size() / 40);
  if (auto parabola = fitPolynomial<3>(I, V, nearest(I, 0, nearOpenCircuit), 0);
      parabola && parabola->c[0] > 0) {
    figures.Voc = MeasuredValue{parabola->c[0], std::sqrt(parabola->covariance(0, 0))};
  }
  // The largest −V·I between short and open circuit, and a cubic through its neighbours.
  std::vector<double> power(V.size());
  std::size_t peak = 0;
  for (std::size_t k = 0; k < V.size(); ++k) {
    power[k] = -V[k] * I[k];
    if (V[k] > 0 && I[k] < 0 && power[k] > power[peak]) peak = k;
  }
  if (!(power[peak] > 0)) return figures;
  const std::size_t around = std::max<std::size_t>(7, V.size() / 20);
  const auto cubic = fitPolynomial<4>(V, power, nearest(V, V[peak], around), V[peak]);
  if (!cubic) return figures;
  const std::optional<Peak> top = peakOf(cubic->c);
  if (!top) return figures;
  // The uncertainties by the coefficients' covariance and the peak's gradient in them, taken
  // by central differences.
  Eigen::Vector4d dP, dV;
  for (int j = 0; j < 4; ++j) {
    const double h = 1e-6 * (std::fabs(cubic->c[j]) + std::sqrt(cubic->covariance(j, j))) + 1e-300;
    Eigen::Vector4d up = cubic->c, down = cubic->c;
    up[j] += h;
    down[j] -= h;
    const std::optional<Peak> a = peakOf(up), b = peakOf(down);
    if (!a || !b) return figures;
    dP[j] = (a->power - b->power) / (2 * h);
    dV[j] = (a->shift - b->shift) / (2 * h);
  }
  const double Pmax = top->power, Vmax = V[peak] + top->shift;
  if (!(Vmax > 0) || !(Pmax > 0)) return figures;
  const double sP = std::sqrt(dP.dot(cubic->covariance * dP));
  const double sV = std::sqrt(dV.dot(cubic->covariance * dV));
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
