#pragma once

#include <optional>
#include <string>

#include "fit/cell_fit.h"

/// @brief What a fit's result says beyond the parameters: the statuses, the correlation, the
/// warnings, what was held and used, and the figures of the measured points.
namespace report {

/// The result's fields beyond the parameters, as JSON members without braces:
/// "status", "correlation", "warnings", "solver_status", "held", "range", "residual",
/// "estimator", "measured_figures"; `result` null gives each its empty value. Appended to `out`.
void appendFitDetailsJson(std::string& out, const fit::FitResult* result);

/// The text after a parameter's value: "  ± 0.0016", "  (固定)", "  — (範囲の端)" or
/// "  — (点からは決まりません)".
std::string uncertaintyText(fit::ParameterStatus status, const std::optional<double>& error);

/// After uncertaintyText, the 95 % interval of fitted parameter `parameter` (fitted:: order)
/// as fit::interval95 gives it: "  (95 %: 8.04 … 11.96)", "  (95 %: 459.6 … 上限なし)";
/// "" without a standard error.
std::string intervalText(int parameter, double value, const std::optional<double>& error);

/// The 95 % intervals of the five fitted parameters of `cell` as a JSON object appended to
/// `out`: {"Jph": [low, high], …}, high null where it has no upper end, null for a parameter
/// without a standard error.
void appendIntervalsJson(std::string& out, const model::CellParameters& cell,
                         const fit::StandardErrors& errors);

/// The lines after the fitted values: the residual and the range used, the measured points'
/// figures, and one "警告: …" line per warning.
std::string fitDetailsText(const fit::FitResult& result);

}  // namespace report
