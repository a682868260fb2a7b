#pragma once

#include "run_sink.h"
#include "working_values.h"

namespace calc {

/// @brief One START run with the same result as runLiteralSweep, bit for bit, in a fraction of
/// the work.
///
/// Everything observable is the same: the solution points in the same order, the pixels, the
/// listing lines and box texts, the error at the same trial with the same message, and the
/// working values left behind (V, I, Vd, Id, PlotX, PlotY, the figures).
///
/// How: at a fixed voltage every quantity of a trial is a monotone function of the trial
/// current, whatever the parameters' signs: Vd = V − Rs·I, the exponent, the diode current,
/// Jph·S and Vd/Rsh each move one way, and every rounded IEEE operation is monotone in its
/// operands. So the values at the two ends of a block of consecutive trials bound every trial
/// inside it, d = I − Icalc included. A block whose bounds keep |d| clear of the tolerance,
/// with a margin for the exponential's last-bit wobble, and whose bounds are finite (so no
/// trial in it can raise an error) holds no solution point and is skipped. Other blocks are
/// halved; small ones are scanned exactly as the literal sweep scans them, with every check.
/// A block in which every exponent overflows is skipped too when that overflow is harmless
/// (Io ≠ 0: the trials are infinite and no solution).
///
/// Voltages are scanned on a second thread too once a run has proved long by the work it
/// counted (never for a plausible cell); `report`, when given, says whether it was.
///
/// Throws calc::Error where the run ends early, as runLiteralSweep does.
struct FastSweepReport {
  bool helperThread = false;
};
void runFastSweep(WorkingValues& w, RunSink& sink);
void runFastSweep(WorkingValues& w, RunSink& sink, FastSweepReport& report);

}  // namespace calc
