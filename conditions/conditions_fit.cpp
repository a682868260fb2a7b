#include "conditions_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "fit/cell_bounds.h"
#include "fit/current_residuals.h"
#include "fit/fit_error.h"
#include "fit/levenberg_marquardt.h"
#include "model/figures.h"
#include "model/single_diode.h"
#include "point_figures.h"

namespace conditions {
namespace {

using fit::kGsh;
using fit::kIL;
using fit::kLogIo;
using fit::kUnknowns;
using fit::Unknowns;

/// How many single-curve fits start the joint one, and its iterations.
constexpr std::size_t maxStarts = 4;
constexpr int maxIterations = 400;

/// The curve's unknowns from the reference ones: x_j = scale ⊙ x_ref + shift, by the law.
struct LawMap {
  Unknowns scale{}, shift{};
};

LawMap lawMap(const model::DeSotoLaw& law, model::OperatingConditions at, double S) {
  // the law on a unit cell gives the curve's IL for IL_ref = 0 and ln(Io/Io_ref) at once
  const model::CellParameters unit{S, 0, 0, 1, 1 / S, 1, model::standardTemperature};
  const model::CellParameters moved = model::deSotoCell(unit, law, at);
  const double irradianceRatio = at.G / model::referenceIrradiance;
  LawMap map;
  map.scale = {irradianceRatio, 1, irradianceRatio, 1, 1};
  map.shift[kIL] = moved.Jph * S;              // G/G_ref·slope·ΔT
  map.shift[kLogIo] = std::log(moved.Jo * S);  // ln of the law's Io ratio
  return map;
}

/// Every curve's residuals through the law, stacked.
class JointResiduals : public fit::ResidualFunction {
 public:
  JointResiduals(const std::vector<CurveAtConditions>& curves, const std::vector<LawMap>& maps)
      : maps_(maps) {
    for (const CurveAtConditions& c : curves) {
      parts_.emplace_back(c.curve.voltages, c.curve.currents, c.at.T);
      size_ += c.curve.voltages.size();
    }
  }
  std::size_t size() const override { return size_; }
  bool evaluate(const double* x, double* residuals, double* jacobian) const override {
    std::size_t row = 0;
    for (std::size_t j = 0; j < parts_.size(); ++j) {
      Unknowns local;
      for (int k = 0; k < kUnknowns; ++k) local[k] = maps_[j].scale[k] * x[k] + maps_[j].shift[k];
      double* rows = jacobian ? jacobian + row * kUnknowns : nullptr;
      if (!parts_[j].evaluate(local.data(), residuals + row, rows)) return false;
      if (rows) {
        for (std::size_t p = 0; p < parts_[j].size(); ++p) {
          for (int k = 0; k < kUnknowns; ++k) rows[p * kUnknowns + k] *= maps_[j].scale[k];
        }
      }
      row += parts_[j].size();
    }
    return true;
  }

 private:
  const std::vector<LawMap>& maps_;
  std::vector<fit::CurrentResiduals> parts_;
  std::size_t size_ = 0;
};

/// Standard errors of the reference Jph, Rs, Rsh, Jo, n from s²·(JᵀJ)⁻¹ at the optimum.
fit::StandardErrors referenceErrors(const fit::Minimum& optimum, std::size_t count, double S) {
  if (count <= kUnknowns) return {};
  using Square = Eigen::Matrix<double, kUnknowns, kUnknowns>;
  const Square normal =
      Eigen::Map<const Eigen::Matrix<double, kUnknowns, kUnknowns, Eigen::RowMajor>>(
          optimum.normalMatrix.data());
  const Eigen::Matrix<double, kUnknowns, 1> scale = normal.diagonal().cwiseSqrt();
  if (!(scale.minCoeff() > 0) || !scale.allFinite()) return {};
  const Eigen::FullPivLU<Square> lu(scale.cwiseInverse().asDiagonal() * normal *
                                    scale.cwiseInverse().asDiagonal());
  if (!lu.isInvertible()) return {};
  const Square inverse = lu.inverse();
  const double variance = 2 * optimum.cost / double(count - kUnknowns);
  const Unknowns& x = optimum.x;
  const double chain[kUnknowns] = {1 / S, 1, 1 / (x[kGsh] * x[kGsh]), std::exp(x[kLogIo]) / S, 1};
  std::optional<double> errors[kUnknowns];
  for (int k = 0; k < kUnknowns; ++k) {
    const double value = chain[k] * std::sqrt(variance * inverse(k, k)) / scale[k];
    if (std::isfinite(value)) errors[k] = value;
  }
  return {errors[0], errors[1], errors[2], errors[3], errors[4]};
}

double distanceFromStc(model::OperatingConditions at) {
  return std::fabs(std::log(at.G / model::referenceIrradiance)) +
         std::fabs(at.T - model::standardTemperature) / 50;
}

}  // namespace

ConditionsFitResult fitAcrossConditions(const std::vector<CurveAtConditions>& curves, double S,
                                        const model::DeSotoLaw& law) {
  if (curves.empty()) throw fit::FitError("曲線がありません");
  std::vector<LawMap> maps;
  maps.reserve(curves.size());
  for (const CurveAtConditions& c : curves) maps.push_back(lawMap(law, c.at, S));
  const JointResiduals residuals(curves, maps);

  std::vector<std::size_t> order(curves.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return distanceFromStc(curves[a].at) < distanceFromStc(curves[b].at);
  });
  std::optional<fit::Minimum> best;
  for (std::size_t s = 0; s < std::min(maxStarts, order.size()); ++s) {
    const CurveAtConditions& c = curves[order[s]];
    const fit::FitResult single = fit::fitCurves({c.curve}, S, c.at.T);
    const model::CellParameters start = model::deSotoReferenceCell(single.cell, law, c.at);
    const Unknowns x{start.Jph * S, start.Rs, 1 / start.Rsh, std::log(start.Jo * S), start.n};
    const fit::Minimum found =
        fit::levenbergMarquardt(residuals, x, fit::physicalBounds(), maxIterations);
    const bool foundConverged = fit::converged(found.status);
    if (!best || (foundConverged && !fit::converged(best->status)) ||
        (foundConverged == fit::converged(best->status) && found.cost < best->cost)) {
      best = found;
    }
  }

  ConditionsFitResult result;
  const Unknowns& x = best->x;
  result.reference = {S,
                      x[kIL] / S,
                      x[fit::kRs],
                      1 / x[kGsh],
                      std::exp(x[kLogIo]) / S,
                      x[fit::kN],
                      model::standardTemperature};
  result.standardErrors = referenceErrors(*best, residuals.size(), S);
  result.converged = fit::converged(best->status);
  result.rmse = std::sqrt(2 * best->cost / double(residuals.size()));
  result.curves.reserve(curves.size());
  for (const CurveAtConditions& c : curves) {
    const model::CellParameters cell = model::deSotoCell(result.reference, law, c.at);
    const model::SingleDiode diode(cell);
    CurveFitReport report;
    double sum = 0;
    for (std::size_t k = 0; k < c.curve.voltages.size(); ++k) {
      const double r = diode.current(c.curve.voltages[k]) - c.curve.currents[k];
      sum += r * r;
    }
    report.rmse = std::sqrt(sum / double(c.curve.voltages.size()));
    const auto measured = pointFigures({c.curve.voltages, c.curve.currents});
    const auto exact = model::exactFigures(cell);
    if (measured.Pmax && exact.Pmax) report.pmaxError = *exact.Pmax - *measured.Pmax;
    result.curves.push_back(report);
  }
  return result;
}

}  // namespace conditions
