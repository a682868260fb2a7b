#include "parameter_status.h"

#include <Eigen/Dense>
#include <cmath>

namespace fit {
namespace {

/// The scaled JᵀJ holds about 16 digits, and the covariance marks a direction flat below 1e-16
/// of its largest eigenvalue; a direction within a million of that edge is still pinned by
/// nothing but the residuals' last bits (a line's Jph, Rs and Rsh, two numbers for three), and a
/// last-bit change in the residuals moves it across. In the correlation of the estimates such a
/// direction is one whose eigenvalue exceeds the smallest by more than 1/roundingEigenvalue:
/// its variance dwarfs that of the best pinned combination as the flat test's eigenvalue is
/// dwarfed by the largest.
constexpr double roundingEigenvalue = 1e-10;
constexpr double roundingComponent = 0.1;

/// Marks undetermined the parameters ok in `status` with a component beyond 0.1 along such a
/// direction of the correlation of their estimates (from `covariance`).
void markRoundingDirections(PerParameter<ParameterStatus>& status,
                            const UnknownsCovariance& covariance) {
  std::array<int, kUnknowns> ok{};
  Eigen::Index m = 0;
  for (int k = 0; k < kUnknowns; ++k) {
    if (status[k] == ParameterStatus::ok) ok[std::size_t(m++)] = k;
  }
  if (m < 2) return;
  const auto entry = [&](int a, int b) {
    return covariance.matrix[std::size_t(a) * kUnknowns + std::size_t(b)];
  };
  // At most five by five: no allocation.
  using Small = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, kUnknowns, kUnknowns>;
  Small correlation(m, m);
  for (Eigen::Index i = 0; i < m; ++i) {
    for (Eigen::Index j = 0; j < m; ++j) {
      const int a = ok[std::size_t(i)], b = ok[std::size_t(j)];
      correlation(i, j) = entry(a, b) / std::sqrt(entry(a, a) * entry(b, b));
    }
  }
  // The condition is at most m·trace(R⁻¹) (the largest eigenvalue at most the trace m, the
  // smallest at least 1/trace(R⁻¹)): the few flops of a Cholesky spare most fits the eigenvalues.
  const Eigen::LLT<Small> cholesky(correlation);
  if (cholesky.info() == Eigen::Success &&
      double(m) * cholesky.solve(Small::Identity(m, m)).trace() < 1 / roundingEigenvalue) {
    return;
  }
  const Eigen::SelfAdjointEigenSolver<Small> eigen(correlation);
  const auto& values = eigen.eigenvalues();  // ascending
  for (Eigen::Index e = m - 1; e > 0 && values[0] <= roundingEigenvalue * values[e]; --e) {
    for (Eigen::Index i = 0; i < m; ++i) {
      if (std::fabs(eigen.eigenvectors()(i, e)) > roundingComponent) {
        status[ok[std::size_t(i)]] = ParameterStatus::undetermined;
      }
    }
  }
}

}  // namespace

const char* parameterStatusName(ParameterStatus status) {
  switch (status) {
    case ParameterStatus::ok:
      return "ok";
    case ParameterStatus::atBound:
      return "at_bound";
    case ParameterStatus::undetermined:
      return "undetermined";
    case ParameterStatus::held:
      return "held";
  }
  return "";
}

ParameterStatus freeParameterStatus(double value, const std::optional<double>& error,
                                    bool logarithmic) {
  // Relative error beyond 100 % (on a logarithm, beyond a decade): undetermined.
  const double bound = logarithmic ? std::log(10.0) * value : std::fabs(value);
  return error && *error <= bound ? ParameterStatus::ok : ParameterStatus::undetermined;
}

std::vector<std::vector<double>> correlationOf(const std::vector<double>& covariance,
                                               const std::vector<ParameterStatus>& status,
                                               const std::vector<double>& sign) {
  const std::size_t count = status.size();
  std::vector<std::vector<double>> correlation(count, std::vector<double>(count, 0));
  const auto entry = [&](std::size_t i, std::size_t j) { return covariance[i * count + j]; };
  for (std::size_t a = 0; a < count; ++a) {
    correlation[a][a] = 1;
    if (status[a] != ParameterStatus::ok) continue;
    for (std::size_t b = a + 1; b < count; ++b) {
      if (status[b] != ParameterStatus::ok) continue;
      // A covariance summed in floating point may differ from its transpose in the last bits;
      // its symmetric part gives one value to both halves of the matrix.
      const double shared = 0.5 * (entry(a, b) + entry(b, a));
      correlation[a][b] = correlation[b][a] =
          sign[a] * sign[b] * shared / std::sqrt(entry(a, a) * entry(b, b));
    }
  }
  return correlation;
}

std::optional<double>& errorOf(StandardErrors& errors, int parameter) {
  std::optional<double> StandardErrors::*const member[fitted::count] = {
      &StandardErrors::Jph, &StandardErrors::Rs, &StandardErrors::Rsh, &StandardErrors::Jo,
      &StandardErrors::n};
  return errors.*member[parameter];
}

const std::optional<double>& errorOf(const StandardErrors& errors, int parameter) {
  return errorOf(const_cast<StandardErrors&>(errors), parameter);
}

std::array<bool, kUnknowns> freeUnknowns(const Unknowns& x, const Bounds& bounds) {
  std::array<bool, kUnknowns> free{};
  for (int k = 0; k < kUnknowns; ++k) free[k] = x[k] > bounds.lower[k] && x[k] < bounds.upper[k];
  return free;
}

AssessedParameters assessParameters(const Unknowns& x, const UnknownsCovariance& covariance,
                                    double S, const Bounds& bounds) {
  AssessedParameters out;
  const StandardErrors errors = standardErrorsOf(x, covariance, S);
  const double values[kUnknowns] = {x[kIL] / S, x[kRs], 1 / x[kGsh], std::exp(x[kLogIo]) / S,
                                    x[kN]};
  for (int k = 0; k < kUnknowns; ++k) {
    if (bounds.lower[k] == bounds.upper[k]) {
      out.status[k] = ParameterStatus::held;
    } else if (!(x[k] > bounds.lower[k] && x[k] < bounds.upper[k])) {
      out.status[k] = ParameterStatus::atBound;
    } else {
      out.status[k] = freeParameterStatus(values[k], errorOf(errors, k), k == kLogIo);
    }
  }
  markRoundingDirections(out.status, covariance);
  bool any = false;
  for (int k = 0; k < kUnknowns; ++k) {
    if (out.status[k] != ParameterStatus::ok) continue;
    errorOf(out.standardErrors, k) = errorOf(errors, k);
    any = true;
  }
  if (!any) return out;
  // Jph, Rs, Jo and n rise with their unknowns; Rsh falls as Gsh rises.
  const std::vector<std::vector<double>> correlation =
      correlationOf({covariance.matrix.begin(), covariance.matrix.end()},
                    {out.status.begin(), out.status.end()}, {1, 1, -1, 1, 1});
  PerParameter<PerParameter<double>> matrix{};
  for (int a = 0; a < kUnknowns; ++a) {
    for (int b = 0; b < kUnknowns; ++b) matrix[a][b] = correlation[a][b];
  }
  out.correlation = matrix;
  return out;
}

std::string statusWarning(const std::string& name, ParameterStatus status, bool wandering) {
  switch (status) {
    case ParameterStatus::undetermined:
      if (wandering) {
        return name + " の誤差はこの点からは決まりません (ノイズが曲線全体に" +
               "わたってさまよい、その大きさを点が限りません)";
      }
      return name + " はこの点からは決まりません (標準誤差が値を超えるか、" +
             "曲線がこの向きに平らです)";
    case ParameterStatus::atBound:
      return name + " がモデルの範囲の端にあります: 最適点は範囲の外です";
    case ParameterStatus::ok:
    case ParameterStatus::held:
      break;
  }
  return {};
}

}  // namespace fit
