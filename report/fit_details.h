#pragma once

#include <optional>
#include <string>

#include "fit/cell_fit.h"
#include "fit/parameter_interval.h"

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

/// After uncertaintyText, a parameter's 95 % interval (fit::intervals95):
/// "  (95 %: 8.04 … 11.96)", "  (95 %: 459.6 … 上限なし)"; "" for none.
std::string intervalText(const std::optional<fit::Interval>& interval);

/// The five fitted parameters' 95 % intervals (fit::intervals95) as a JSON object appended to
/// `out`: {"Jph": [low, high], …}, high null where it has no upper end, null for none.
void appendIntervalsJson(std::string& out,
                         const fit::PerParameter<std::optional<fit::Interval>>& intervals);

/// The lines after the fitted values: the residual and the range used, the measured points'
/// figures, and one "警告: …" line per warning.
std::string fitDetailsText(const fit::FitResult& result);

}  // namespace report
