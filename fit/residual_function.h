#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "unknowns.h"

namespace fit {

/// The residuals and the Jacobian (rows of kUnknowns, row-major) of one evaluation, kept so
/// that what follows a solve need not evaluate its optimum again.
struct Evaluation {
  std::vector<double> residuals, jacobian;
};

/// @brief Residuals of the fit's unknowns and their Jacobian, as the minimiser sees them.
class ResidualFunction {
 public:
  virtual ~ResidualFunction() = default;
  virtual std::size_t size() const = 0;
  /// Writes the residuals and, unless `jacobian` is null, the Jacobian (size() rows of
  /// kUnknowns, row-major). Returns false where a residual or a derivative is not a finite
  /// double.
  virtual bool evaluate(const double* x, double* residuals, double* jacobian) const = 0;
};

/// @brief Residuals of a curve's points at temperature T: what CurrentResiduals and
/// NewtonStepResiduals share.
class CurveResiduals : public ResidualFunction {
 public:
  /// Keeps references to the points (and the weights), which must outlive it. With `weights`,
  /// each residual and its Jacobian row are multiplied by the point's weight w_k.
  CurveResiduals(const std::vector<double>& voltages, const std::vector<double>& currents, double T,
                 const std::vector<double>* weights = nullptr)
      : voltages_(voltages), currents_(currents), T_(T), weights_(weights) {}

  std::size_t size() const override { return voltages_.size(); }

 protected:
  /// Multiplies residual k and, when there is one, its Jacobian row by the point's weight.
  void weigh(std::size_t k, double* residual, double* row) const {
    const double w = (*weights_)[k];
    *residual *= w;
    if (row) {
      for (int j = 0; j < kUnknowns; ++j) row[j] *= w;
    }
  }

  const std::vector<double>& voltages_;
  const std::vector<double>& currents_;
  double T_;
  const std::vector<double>* weights_;
};

/// The residuals and Jacobian of `residuals` at x; nothing where they fail.
inline std::optional<Evaluation> evaluationAt(const ResidualFunction& residuals,
                                              const Unknowns& x) {
  Evaluation at{std::vector<double>(residuals.size()),
                std::vector<double>(residuals.size() * kUnknowns)};
  if (!residuals.evaluate(x.data(), at.residuals.data(), at.jacobian.data())) return std::nullopt;
  return at;
}

}  // namespace fit
