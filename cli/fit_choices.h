#pragma once

#include <string>

#include "command_call.h"
#include "fit/cell_fit.h"

/// @brief solariv-fit's choices of how to fit (--hold, --range, --residual, --estimator) and
/// what the result says beyond the parameters: the statuses, the correlation, the warnings,
/// what was held and used, and the figures of the measured points.
namespace cli {

/// Takes one of the fit's choices into `options`, reading its value from `values`; false for
/// another option (`problem` empty) or a wrong value (`problem` set):
///   --hold Jph=0,n=1.2   Jph held at 0 A/cm² and n at 1.2 (any of Jph, Rs, Rsh, Jo, n)
///   --range 0:0.7        the points from 0 V to 0.7 V; either side may be left empty ("0:")
///   --residual absolute|relative|auto
///   --estimator ls|fgls|region
bool readFitChoice(const std::string& option, ArgumentCursor& values, fit::FitOptions& options,
                   std::string& problem);

/// The result's fields beyond the parameters, as JSON members without braces:
/// "status", "correlation", "warnings", "solver_status", "held", "range", "residual",
/// "estimator", "measured_figures"; `result` null gives each its empty value.
std::string fitDetailsJson(const fit::FitResult* result);

/// The text after a parameter's value: "  ± 0.0016", "  (固定)", "  — (範囲の端)" or
/// "  — (点からは決まりません)".
std::string uncertaintyText(fit::ParameterStatus status, const std::optional<double>& error);

/// The lines after the fitted values: the residual and the range used, the measured points'
/// figures, and one "警告: …" line per warning.
std::string fitDetailsText(const fit::FitResult& result);

}  // namespace cli
