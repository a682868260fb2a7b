#include "conditions_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "fit/cell_bounds.h"
#include "fit/current_residuals.h"
#include "fit/fit_error.h"
#include "fit/levenberg_marquardt.h"
#include "fit/parameter_covariance.h"
#include "fit/parameter_status.h"
#include "fit/steep_inverse.h"
#include "model/figures.h"
#include "model/single_diode.h"
#include "point_figures.h"

namespace conditions {
namespace {

using fit::kGsh;
using fit::kIL;
using fit::kLogIo;
using fit::kN;
using fit::kRs;
using fit::kUnknowns;
using fit::Unknowns;

/// How many single-curve fits start the joint one, its iterations and αsc's secant steps.
constexpr std::size_t maxStarts = 4;
constexpr int maxIterations = 400;
constexpr int maxSecantSteps = 40;

/// A curve's unknowns from the reference ones, with their derivatives.
struct LocalUnknowns {
  Unknowns x{};
  std::array<double, std::size_t(kUnknowns) * kUnknowns> byReference{};  ///< ∂x_j/∂x_ref, row-major
  double ILByAlpha = 0;  ///< ∂IL_j/∂αsc (the only one)
};

/// The law taken to one curve's conditions, on the fit's unknowns.
class CurveLaw {
 public:
  CurveLaw(const ConditionsLaw& law, model::OperatingConditions at, double S)
      : pvsyst_(std::holds_alternative<model::PvsystLaw>(law)),
        ratio_(at.G / model::referenceIrradiance),
        temperatureChange_(at.T - model::standardTemperature) {
    const double kq = model::boltzmannConstant / model::elementaryCharge;
    if (const auto* deSoto = std::get_if<model::DeSotoLaw>(&law)) {
      slopeFactor_ = 1 - deSoto->adjust / 100;
      // the law on a unit cell without αsc gives ln(Io/Io_ref) (and checks the conditions)
      model::DeSotoLaw withoutAlpha = *deSoto;
      withoutAlpha.alphaSc = 0;
      const model::CellParameters unit{S, 0, 0, 1, 1 / S, 1, model::standardTemperature};
      logIoShift_ = std::log(model::deSotoCell(unit, withoutAlpha, at).Jo * S);
    } else {
      const auto& p = std::get<model::PvsystLaw>(law);
      // the law on a plausible cell checks the conditions and the coefficients
      const model::CellParameters probe{
          S, 1, 0, p.RshZero, 1e-10, p.cells, model::standardTemperature};
      model::pvsystCell(probe, p, at);
      cells_ = p.cells;
      nShift_ = p.cells * p.muGamma * temperatureChange_;
      RshZero_ = p.RshZero;
      darkAt_ = std::exp(-p.RshExp * ratio_);
      darkAtReference_ = std::exp(-p.RshExp);
      logIoShift_ = 3 * std::log(at.T / model::standardTemperature);
      gapTerm_ = p.EgRef / kq * (1 / model::standardTemperature - 1 / at.T);
    }
  }

  /// x_j = f_j(x_ref, αsc) and its derivatives; false where the law leaves its domain.
  bool local(const Unknowns& reference, double alphaSc, LocalUnknowns& out) const {
    out.byReference.fill(0);
    auto d = [&](int row, int column) -> double& {
      return out.byReference[row * kUnknowns + column];
    };
    out.x[kIL] = ratio_ * (reference[kIL] + alphaSc * slopeFactor_ * temperatureChange_);
    d(kIL, kIL) = ratio_;
    out.ILByAlpha = ratio_ * slopeFactor_ * temperatureChange_;
    out.x[kRs] = reference[kRs];
    d(kRs, kRs) = 1;
    if (!pvsyst_) {
      out.x[kGsh] = ratio_ * reference[kGsh];
      d(kGsh, kGsh) = ratio_;
      out.x[kLogIo] = reference[kLogIo] + logIoShift_;
      d(kLogIo, kLogIo) = 1;
      out.x[kN] = reference[kN];
      d(kN, kN) = 1;
      return true;
    }
    // Rsh_j = base·(1 − e_j) + Rsh_0·e_j, base = max(0, (Rsh_ref − Rsh_0·e_ref)/(1 − e_ref))
    const double RshRef = 1 / reference[kGsh];
    double base = (RshRef - RshZero_ * darkAtReference_) / (1 - darkAtReference_);
    double baseByRsh = 1 / (1 - darkAtReference_);
    if (base < 0) base = 0, baseByRsh = 0;
    const double Rsh = base * (1 - darkAt_) + RshZero_ * darkAt_;
    out.x[kGsh] = 1 / Rsh;
    d(kGsh, kGsh) = out.x[kGsh] * out.x[kGsh] * baseByRsh * (1 - darkAt_) * RshRef * RshRef;
    // n_j = n + Ns·μγ·ΔT;  ln Io_j = ln Io + 3·ln(T/T_ref) + EgRef/(k'·γ)·(1/T_ref − 1/T)
    out.x[kN] = reference[kN] + nShift_;
    d(kN, kN) = 1;
    const double gamma = out.x[kN] / cells_;
    if (!(gamma > 0)) return false;
    out.x[kLogIo] = reference[kLogIo] + logIoShift_ + gapTerm_ / gamma;
    d(kLogIo, kLogIo) = 1;
    d(kLogIo, kN) = -gapTerm_ / (gamma * gamma * cells_);
    return true;
  }

  /// The reference unknowns of a curve's: the inverse of local, for starts.
  Unknowns reference(const Unknowns& x, double alphaSc) const {
    Unknowns r = x;
    r[kIL] = x[kIL] / ratio_ - alphaSc * slopeFactor_ * temperatureChange_;
    if (!pvsyst_) {
      r[kGsh] = x[kGsh] / ratio_;
      r[kLogIo] = x[kLogIo] - logIoShift_;
      return r;
    }
    r[kN] = x[kN] - nShift_;
    r[kLogIo] = x[kLogIo] - logIoShift_ - gapTerm_ / (x[kN] / cells_);
    const double base = std::max(0.0, (1 / x[kGsh] - RshZero_ * darkAt_) / (1 - darkAt_));
    r[kGsh] = 1 / (base * (1 - darkAtReference_) + RshZero_ * darkAtReference_);
    return r;
  }

 private:
  bool pvsyst_;
  double ratio_;              ///< G/G_ref
  double temperatureChange_;  ///< T − T_ref [K]
  double slopeFactor_ = 1;    ///< 1 − Adjust/100
  double logIoShift_ = 0;     ///< De Soto: ln of the Io ratio; PVsyst: 3·ln(T/T_ref)
  double cells_ = 1, nShift_ = 0, RshZero_ = 0, darkAt_ = 0, darkAtReference_ = 0, gapTerm_ = 0;
};

/// Every curve's residuals through the law, stacked, at a given αsc.
class JointResiduals : public fit::ResidualFunction {
 public:
  JointResiduals(const std::vector<CurveAtConditions>& curves, const std::vector<CurveLaw>& laws)
      : laws_(laws) {
    for (const CurveAtConditions& c : curves) {
      parts_.emplace_back(c.curve.voltages, c.curve.currents, c.at.T);
      size_ += c.curve.voltages.size();
    }
  }
  std::size_t size() const override { return size_; }
  bool evaluate(const double* x, double* residuals, double* jacobian) const override {
    return evaluateWithAlpha(x, residuals, jacobian, nullptr);
  }
  /// As evaluate, also writing ∂r/∂αsc into `alphaColumn` (size() values) unless null.
  bool evaluateWithAlpha(const double* x, double* residuals, double* jacobian,
                         double* alphaColumn) const {
    Unknowns reference;
    std::copy(x, x + kUnknowns, reference.begin());
    std::size_t row = 0;
    LocalUnknowns local;
    double localRow[kUnknowns];
    const bool withRows = jacobian || alphaColumn;
    std::vector<double> scratch(withRows && !jacobian ? size_ * kUnknowns : 0);
    double* rowsBase = jacobian ? jacobian : scratch.data();
    for (std::size_t j = 0; j < parts_.size(); ++j) {
      if (!laws_[j].local(reference, alphaSc, local)) return false;
      double* rows = withRows ? rowsBase + row * kUnknowns : nullptr;
      if (!parts_[j].evaluate(local.x.data(), residuals + row, rows)) return false;
      for (std::size_t p = 0; rows && p < parts_[j].size(); ++p) {
        double* r = rows + p * kUnknowns;
        std::copy(r, r + kUnknowns, localRow);
        if (alphaColumn) alphaColumn[row + p] = localRow[kIL] * local.ILByAlpha;
        for (int k = 0; k < kUnknowns; ++k) {
          double sum = 0;
          for (int i = 0; i < kUnknowns; ++i)
            sum += localRow[i] * local.byReference[i * kUnknowns + k];
          r[k] = sum;
        }
      }
      row += parts_[j].size();
    }
    return true;
  }
  double alphaSc = 0;

 private:
  const std::vector<CurveLaw>& laws_;
  std::vector<fit::CurrentResiduals> parts_;
  std::size_t size_ = 0;
};

/// The cost's derivative in αsc at an optimum of the other unknowns: Σ r·∂r/∂αsc.
double costSlopeInAlpha(const JointResiduals& residuals, const Unknowns& x) {
  std::vector<double> r(residuals.size()), column(residuals.size());
  if (!residuals.evaluateWithAlpha(x.data(), r.data(), nullptr, column.data())) return NAN;
  double sum = 0;
  for (std::size_t k = 0; k < r.size(); ++k) sum += r[k] * column[k];
  return sum;
}

/// The covariance s²·(JᵀJ)⁺ of the fitted unknowns (αsc last, when fitted) at x, in the
/// unknowns' own units, over the free ones and the directions in which the cost is not flat
/// (fit/steep_inverse.h): 0 in the rows and columns of the others, which `estimated` leaves
/// false; nothing estimated where the points are too few.
struct JointCovariance {
  Eigen::MatrixXd matrix;
  std::vector<bool> estimated;
};

JointCovariance unknownCovariance(const JointResiduals& residuals, const Unknowns& x, double cost,
                                  const std::array<bool, kUnknowns>& free, bool withAlpha) {
  const int count = kUnknowns + (withAlpha ? 1 : 0);
  JointCovariance out{Eigen::MatrixXd::Zero(count, count), std::vector<bool>(count, false)};
  std::vector<int> index;  // the free unknowns, αsc last
  for (int k = 0; k < count; ++k) {
    if (k == kUnknowns || free[std::size_t(k)]) index.push_back(k);
  }
  const std::size_t m = residuals.size(), p = index.size();
  if (m <= p) return out;
  std::vector<double> r(m), rows(m * kUnknowns), column(m);
  if (!residuals.evaluateWithAlpha(x.data(), r.data(), rows.data(), column.data())) return out;
  Eigen::MatrixXd J(m, p);
  for (std::size_t row = 0; row < m; ++row) {
    for (std::size_t i = 0; i < p; ++i)
      J(row, i) = index[i] == kUnknowns ? column[row] : rows[row * kUnknowns + index[i]];
  }
  const fit::SteepInverse steep = fit::steepInverse(J.transpose() * J);
  if (!steep.valid) return out;
  const double variance = 2 * cost / double(m - p);
  const Eigen::VectorXd inverseScale = steep.scale.cwiseInverse();
  const Eigen::MatrixXd covariance =
      variance * inverseScale.asDiagonal() * steep.inverse * inverseScale.asDiagonal();
  for (std::size_t i = 0; i < p; ++i) {
    if (steep.flat[i] || !std::isfinite(covariance(i, i))) continue;
    out.estimated[index[i]] = true;
    for (std::size_t j = 0; j < p; ++j) {
      if (!steep.flat[j]) out.matrix(index[i], index[j]) = covariance(i, j);
    }
  }
  return out;
}

/// αsc's first guess: the slope of the points' Isc·G_ref/G against T (least squares).
double alphaFromShortCircuits(const std::vector<CurveAtConditions>& curves) {
  std::vector<double> T, current;
  for (const CurveAtConditions& c : curves) {
    const auto figures = pointFigures({c.curve.voltages, c.curve.currents});
    if (!figures.Isc) continue;
    T.push_back(c.at.T);
    current.push_back(-*figures.Isc * model::referenceIrradiance / c.at.G);
  }
  double meanT = 0, meanI = 0;
  for (std::size_t k = 0; k < T.size(); ++k) meanT += T[k], meanI += current[k];
  if (T.empty()) return 0;
  meanT /= double(T.size()), meanI /= double(T.size());
  double sxy = 0, sxx = 0;
  for (std::size_t k = 0; k < T.size(); ++k) {
    sxy += (T[k] - meanT) * (current[k] - meanI);
    sxx += (T[k] - meanT) * (T[k] - meanT);
  }
  return sxx > 0 ? sxy / sxx : 0;
}

double lawAlpha(const ConditionsLaw& law) {
  return std::visit([](const auto& l) { return l.alphaSc; }, law);
}

/// Whether `found` is a better optimum than `best`: converged over not, then the lower cost.
bool better(const fit::Minimum& found, const std::optional<fit::Minimum>& best) {
  const bool foundConverged = fit::converged(found.status);
  const bool bestConverged = best && fit::converged(best->status);
  return !best || (foundConverged && !bestConverged) ||
         (foundConverged == bestConverged && found.cost < best->cost);
}

}  // namespace

double distanceFromStc(model::OperatingConditions at) {
  return std::fabs(std::log(at.G / model::referenceIrradiance)) +
         std::fabs(at.T - model::standardTemperature) / 50;
}

ConditionsFitResult fitAcrossConditions(const std::vector<CurveAtConditions>& curves, double S,
                                        const model::DeSotoLaw& law) {
  return fitAcrossConditions(curves, S, ConditionsLaw(law), false);
}

ConditionsFitResult fitAcrossConditions(const std::vector<CurveAtConditions>& curves, double S,
                                        const ConditionsLaw& law, bool fitAlphaSc) {
  if (curves.empty()) throw fit::FitError("曲線がありません");
  if (fitAlphaSc && std::all_of(curves.begin(), curves.end(), [&](const CurveAtConditions& c) {
        return c.at.T == curves.front().at.T;
      })) {
    throw fit::FitError("αsc を当てはめるには二つ以上の温度の曲線が要ります");
  }
  std::vector<CurveLaw> laws;
  laws.reserve(curves.size());
  for (const CurveAtConditions& c : curves) laws.emplace_back(law, c.at, S);
  JointResiduals residuals(curves, laws);
  residuals.alphaSc = fitAlphaSc ? alphaFromShortCircuits(curves) : lawAlpha(law);

  std::vector<std::size_t> order(curves.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return distanceFromStc(curves[a].at) < distanceFromStc(curves[b].at);
  });
  std::optional<fit::Minimum> best;
  for (std::size_t s = 0; s < std::min(maxStarts, order.size()); ++s) {
    const CurveAtConditions& c = curves[order[s]];
    const fit::FitResult single = fit::fitCurves({c.curve}, S, c.at.T);
    const Unknowns x{single.cell.Jph * S, single.cell.Rs, 1 / single.cell.Rsh,
                     std::log(single.cell.Jo * S), single.cell.n};
    const fit::Minimum found =
        fit::levenbergMarquardt(residuals, laws[order[s]].reference(x, residuals.alphaSc),
                                fit::physicalBounds(), maxIterations);
    if (better(found, best)) best = found;
  }

  bool alphaSettled = !fitAlphaSc;  // the secant steps met their tolerance
  if (fitAlphaSc) {
    // secant steps on the cost's slope in αsc, each solve from the last optimum
    double bestAlpha = residuals.alphaSc, previousAlpha = bestAlpha;
    double previousSlope = costSlopeInAlpha(residuals, best->x);
    double alpha =
        previousAlpha + 1e-3 * (std::fabs(previousAlpha) + 1e-4 * std::fabs(best->x[kIL]));
    for (int step = 0; step < maxSecantSteps && std::isfinite(alpha); ++step) {
      residuals.alphaSc = alpha;
      const fit::Minimum found =
          fit::levenbergMarquardt(residuals, best->x, fit::physicalBounds(), maxIterations);
      const double slope = costSlopeInAlpha(residuals, found.x);
      if (!fit::converged(found.status) || !std::isfinite(slope)) break;
      best = found, bestAlpha = alpha;
      if (slope == 0 || slope == previousSlope) {
        alphaSettled = true;
        break;
      }
      const double next = alpha - slope * (alpha - previousAlpha) / (slope - previousSlope);
      previousAlpha = alpha, previousSlope = slope;
      if (std::fabs(next - alpha) <= 1e-12 * std::fabs(alpha)) {
        alphaSettled = true;
        break;
      }
      alpha = next;
    }
    residuals.alphaSc = bestAlpha;
  }

  ConditionsFitResult result;
  const Unknowns& x = best->x;
  result.reference = {S,
                      x[kIL] / S,
                      x[kRs],
                      1 / x[kGsh],
                      std::exp(x[kLogIo]) / S,
                      x[kN],
                      model::standardTemperature};
  // the covariance of the unknowns: the fit's shared one over the five (correlated noise
  // allowed for); with αsc, which it does not take, s²·(JᵀJ)⁺ over all six
  const fit::Bounds& bounds = fit::physicalBounds();
  const std::array<bool, kUnknowns> free = fit::freeUnknowns(x, bounds);
  JointCovariance unknowns;
  if (fitAlphaSc) {
    unknowns = unknownCovariance(residuals, x, best->cost, free, true);
  } else {
    std::vector<std::size_t> starts;
    std::size_t start = 0;
    double floor = 0;  // (1e-15·I)² over the points: exact curves keep the plain covariance
    for (const CurveAtConditions& c : curves) {
      starts.push_back(start);
      start += c.curve.voltages.size();
      for (double I : c.curve.currents) floor += 1e-30 * I * I;
    }
    const fit::UnknownsCovariance shared =
        fit::optimumCovariance(residuals, x, free, starts, floor / double(start));
    unknowns.matrix =
        Eigen::Map<const Eigen::Matrix<double, kUnknowns, kUnknowns, Eigen::RowMajor>>(
            shared.matrix.data());
    unknowns.estimated.assign(shared.estimated.begin(), shared.estimated.end());
  }
  // each parameter by the cell fit's rule; αsc has no bounds
  fit::UnknownsCovariance five;
  for (int i = 0; i < kUnknowns; ++i) {
    five.estimated[std::size_t(i)] = unknowns.estimated[std::size_t(i)];
    for (int j = 0; j < kUnknowns; ++j)
      five.matrix[std::size_t(i) * kUnknowns + std::size_t(j)] = unknowns.matrix(i, j);
  }
  const fit::AssessedParameters assessed = fit::assessParameters(x, five, S, bounds);
  result.status = assessed.status;
  result.standardErrors = assessed.standardErrors;
  std::vector<fit::ParameterStatus> statuses(assessed.status.begin(), assessed.status.end());
  if (fitAlphaSc) {
    std::optional<double> error;
    if (unknowns.estimated[kUnknowns]) error = std::sqrt(unknowns.matrix(kUnknowns, kUnknowns));
    result.alphaScStatus = fit::freeParameterStatus(residuals.alphaSc, error, false);
    if (result.alphaScStatus == fit::ParameterStatus::ok) result.alphaScError = error;
    statuses.push_back(*result.alphaScStatus);
  }
  if (std::find(unknowns.estimated.begin(), unknowns.estimated.end(), true) !=
      unknowns.estimated.end()) {
    // the parameters' covariance: the unknowns' through the diagonal chain ∂p/∂x
    Eigen::VectorXd chain(unknowns.matrix.rows());
    chain.head<kUnknowns>() << 1 / S, 1, -1 / (x[kGsh] * x[kGsh]), std::exp(x[kLogIo]) / S, 1;
    if (fitAlphaSc) chain[kUnknowns] = 1;
    const Eigen::MatrixXd covariance = chain.asDiagonal() * unknowns.matrix * chain.asDiagonal();
    std::vector<double> entries;
    result.covariance.assign(covariance.rows(), std::vector<double>(covariance.cols()));
    for (Eigen::Index i = 0; i < covariance.rows(); ++i) {
      for (Eigen::Index j = 0; j < covariance.cols(); ++j) {
        result.covariance[i][j] = covariance(i, j);
        entries.push_back(covariance(i, j));
      }
    }
    if (std::find(statuses.begin(), statuses.end(), fit::ParameterStatus::ok) != statuses.end())
      result.correlation =
          fit::correlationOf(entries, statuses, std::vector<double>(statuses.size(), 1));
  }
  for (std::size_t k = 0; k < statuses.size(); ++k) {
    std::string warning = fit::statusWarning(
        k < kUnknowns ? fit::fittedParameterName(int(k)) : "alpha_sc", statuses[k]);
    if (!warning.empty()) result.warnings.push_back(std::move(warning));
  }
  result.alphaSc = residuals.alphaSc;
  result.alphaScFitted = fitAlphaSc;
  result.converged = fit::converged(best->status) && alphaSettled;
  result.rmse = std::sqrt(2 * best->cost / double(residuals.size()));
  ConditionsLaw used = law;
  std::visit([&](auto& l) { l.alphaSc = result.alphaSc; }, used);
  result.curves.reserve(curves.size());
  for (const CurveAtConditions& c : curves) {
    const model::CellParameters cell = cellAtConditions(result.reference, used, c.at);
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
