#pragma once

#include <string>
#include <vector>

#include "fit/cell_fit.h"

/// @brief What solariv-fit prints of one fit, as JSON and as text; the analysis window's fit
/// report is the same texts, so that a report and the command's output read alike.
namespace report {

/// One element of solariv-fit --json's "fits" array: {"files": [...], "points": …,
/// "skipped_lines": …, "sign": …, "parameters": {…}, "standard_errors": {…}, "rmse": …,
/// "figures": {…}, "status": {…}, …, "measured_figures": {…}, "error": null} in SI units.
/// Without a `result` every member but "files" is null (or empty) and "error" holds `error`.
std::string fitJson(const std::vector<std::string>& files, const fit::FitResult* result,
                    const std::string& error);

/// The whole JSON document solariv-fit --json prints for this one fit: {"fits": [ … ]} and a
/// newline.
std::string fitJsonDocument(const fit::FitResult& result);

/// The fit as solariv-fit prints it: the files, points, S and T, each parameter with its
/// standard error or status, the RMSE, the residual and range used, the measured points'
/// figures, the warnings, the fitted cell's figures and, last, its seven parameter texts.
std::string fitText(const fit::FitResult& result);

}  // namespace report
