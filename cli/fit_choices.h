#pragma once

#include <string>

#include "command_call.h"
#include "fit/fit_options.h"

/// @brief solariv-fit's choices of how to fit: --hold, --range, --residual and --estimator.
namespace cli {

/// Takes one of the fit's choices into `options`, reading its value from `values`; false for
/// another option (`problem` empty) or a wrong value (`problem` set):
///   --hold Jph=0,n=1.2   Jph held at 0 A/cm² and n at 1.2 (any of Jph, Rs, Rsh, Jo, n)
///   --range 0:0.7        the points from 0 V to 0.7 V; either side may be left empty ("0:")
///   --residual absolute|relative|auto
///   --estimator ls|fgls|region
bool readFitChoice(const std::string& option, ArgumentCursor& values, fit::FitOptions& options,
                   std::string& problem);

}  // namespace cli
