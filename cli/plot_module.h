#pragma once

#include "sweep_command.h"

/// @brief The one entry of the plot module, the part of solariv-sweep that needs Qt.
///
/// solariv-sweep loads the module only for --plot, so that a plain sweep starts without
/// loading Qt's libraries. The module lives beside the executable (in the build tree) or in
/// ../lib/solariv/ (installed), and is looked for nowhere else.
extern "C" {

/// The name of the function below, for dlsym.
#define SOLARIV_PLOT_ENTRY "solariv_chart_output"

/// Starts a headless Qt (offscreen) on first call and returns the glyphs and PNG writer of the
/// window's chart; they live until the process ends.
const cli::ChartOutput* solariv_chart_output();
}
