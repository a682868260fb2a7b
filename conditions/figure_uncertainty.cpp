#include "figure_uncertainty.h"

#include <array>
#include <cmath>

namespace conditions {
namespace {

using Figure = std::optional<double> model::CellFigures::*;
constexpr std::array<Figure, 6> propagated = {&model::CellFigures::Pmax, &model::CellFigures::Voc,
                                              &model::CellFigures::Isc,  &model::CellFigures::Vmax,
                                              &model::CellFigures::Imax, &model::CellFigures::FF};

}  // namespace

model::CellFigures figureUncertainties(const CellOf& cellOf, const std::vector<double>& p,
                                       const Covariance& covariance) {
  model::CellFigures result;
  if (covariance.empty()) return result;
  const model::CellFigures centre = model::exactFigures(cellOf(p));
  // gradient[f][k]: the figure's slope in p_k, or nothing
  std::array<std::vector<std::optional<double>>, propagated.size()> gradient;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double step =
        p[k] != 0 ? 1e-6 * std::fabs(p[k]) : 1e-3 * std::sqrt(std::fabs(covariance[k][k]));
    std::vector<double> up = p, down = p;
    up[k] += step, down[k] -= step;
    const model::CellFigures above = model::exactFigures(cellOf(up));
    const model::CellFigures below = model::exactFigures(cellOf(down));
    for (std::size_t f = 0; f < propagated.size(); ++f) {
      const auto& a = above.*propagated[f];
      const auto& b = below.*propagated[f];
      gradient[f].push_back(a && b && step > 0 ? std::optional((*a - *b) / (2 * step))
                                               : std::nullopt);
    }
  }
  for (std::size_t f = 0; f < propagated.size(); ++f) {
    if (!(centre.*propagated[f])) continue;
    double variance = 0;
    bool complete = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
      for (std::size_t j = 0; j < p.size(); ++j) {
        if (covariance[i][j] == 0) continue;
        if (!gradient[f][i] || !gradient[f][j]) complete = false;
        if (complete) variance += *gradient[f][i] * covariance[i][j] * *gradient[f][j];
      }
    }
    if (complete && variance >= 0) result.*propagated[f] = std::sqrt(variance);
  }
  return result;
}

Covariance fitCovariance(const fit::FitResult& result) {
  if (!result.correlation) return {};
  const fit::StandardErrors& se = result.standardErrors;
  const std::optional<double> sigma[fit::fitted::count] = {se.Jph, se.Rs, se.Rsh, se.Jo, se.n};
  Covariance covariance(fit::fitted::count, std::vector<double>(fit::fitted::count, 0));
  for (int i = 0; i < fit::fitted::count; ++i) {
    for (int j = 0; j < fit::fitted::count; ++j) {
      if (sigma[i] && sigma[j]) {
        covariance[i][j] = (*result.correlation)[i][j] * *sigma[i] * *sigma[j];
      }
    }
  }
  return covariance;
}

}  // namespace conditions
