#pragma once

#include <string>

/// @brief The single-diode model of an illuminated cell, solved exactly.
///
/// The model, with V the terminal voltage [V] and I the terminal current [A], counted positive
/// in the diode's forward direction (a lit cell delivers power with I < 0):
///
///     I = Io·(exp((V − Rs·I)/a) − 1) − IL + (V − Rs·I)/Rsh
///
/// with IL = Jph·S [A], Io = Jo·S [A] and a = n·k·T/q [V], q = 1.602e-19 C and k = 1.381e-23 J/K
/// (the same constants, with the same digits, as the START run). Every parameter and constant is
/// taken as the exact value of its double; "exact" results are the true solutions for those
/// values, rounded to double.
namespace model {

inline constexpr double elementaryCharge = 1.602e-19;   ///< q [C]
inline constexpr double boltzmannConstant = 1.381e-23;  ///< k [J/K]
inline constexpr double inputPowerDensity = 0.1;        ///< Pin [W/cm²], as the efficiency box

/// The seven inputs, in the input boxes' order and units.
struct CellParameters {
  double S = 0;    ///< area [cm²]
  double Jph = 0;  ///< photocurrent density [A/cm²]
  double Rs = 0;   ///< series resistance [Ω]
  double Rsh = 0;  ///< shunt resistance [Ω]
  double Jo = 0;   ///< saturation current density [A/cm²]
  double n = 0;    ///< ideality factor
  double T = 0;    ///< temperature [K]
};

/// The model's domain: Rs ≥ 0, Rsh > 0, Jo ≥ 0, n > 0, T > 0, S > 0, Jph any, all finite, and
/// the derived IL, Io and a finite. Returns an empty text when `cell` lies in it, otherwise a
/// one-line message (UTF-8) that names the first parameter outside it, in the input order:
///   checkDomain({0.5, 0.01, -1, ...}) -> "Rs は 0 以上の有限の数でなければなりません (-1)"
std::string checkDomain(const CellParameters& cell);

}  // namespace model
