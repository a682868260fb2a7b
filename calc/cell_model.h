#pragma once

#include <cmath>
#include <limits>

/// @brief The constants of the single-diode model and of the sweep's fixed grids.
///
/// Model, with V the terminal voltage and I the terminal current (positive in the diode's
/// forward direction, so a lit cell at V = 0 carries about −Jph·S):
///   Vd    = V − Rs·I                                 junction voltage [V]
///   Id    = (exp(q·Vd / (n·k·T)) − 1) · Io,  Io = Jo·S   diode current [A]
///   Icalc = Id − Jph·S + Vd/Rsh                      model current [A]
///   I is a solution point when |I − Icalc| ≤ 5e-8 A.
namespace calc::model {

constexpr double q = 1.602e-19;  ///< elementary charge [C], these digits exactly
constexpr double k = 1.381e-23;  ///< Boltzmann's constant [J/K], these digits exactly

constexpr double firstVoltage = -0.2;  ///< [V]
constexpr double voltageStep = 0.001;  ///< [V], added to a running sum
constexpr double voltageEnd = 0.8;     ///< the sweep goes on while V < this [V]

constexpr double firstCurrent = -0.0051;  ///< [A]
constexpr double currentStep = 1e-7;      ///< [A], added to a running sum
constexpr double currentEnd = 0.01;       ///< the scan goes on while I < this [A]

constexpr double tolerance = 5e-8;  ///< |I − Icalc| ≤ this makes a solution point [A]

/// From this argument on the exponential is +infinity, without an error.
constexpr double expOverflowArgument = 709.7822265625;

/// The model's exponential: exp(x), and +infinity from expOverflowArgument on.
inline double exponential(double x) {
  return x >= expOverflowArgument ? std::numeric_limits<double>::infinity() : std::exp(x);
}

}  // namespace calc::model
