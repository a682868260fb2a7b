#include "parameter_status.h"

#include <cmath>

namespace fit {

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
    for (std::size_t b = 0; b < count; ++b) {
      if (a == b || status[b] != ParameterStatus::ok) continue;
      correlation[a][b] = sign[a] * sign[b] * entry(a, b) / std::sqrt(entry(a, a) * entry(b, b));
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
  bool any = false;
  for (int k = 0; k < kUnknowns; ++k) {
    if (bounds.lower[k] == bounds.upper[k]) {
      out.status[k] = ParameterStatus::held;
    } else if (!(x[k] > bounds.lower[k] && x[k] < bounds.upper[k])) {
      out.status[k] = ParameterStatus::atBound;
    } else {
      out.status[k] = freeParameterStatus(values[k], errorOf(errors, k), k == kLogIo);
    }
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
