#pragma once

#include <string>

namespace calc {

/// @brief Every working value of the main window, in the order the window declares them.
///
/// One object lives as long as the window. Every double starts at 0 and keeps its value from
/// one START run to the next unless a run step writes it. Internal units: V, A, Ω, K, W, cm²
/// (mA, mW and % appear only in texts).
struct WorkingValues {
  std::string SaveFileName;  ///< the file name last taken from the save dialog

  // Inputs, read from Edit1 … Edit7 at every START.
  double S = 0;    ///< cell area [cm²]
  double Jph = 0;  ///< photocurrent density [A/cm²]
  double Rs = 0;   ///< series resistance [Ω]
  double Rsh = 0;  ///< shunt resistance [Ω]
  double Jo = 0;   ///< diode saturation current density [A/cm²]
  double n = 0;    ///< diode ideality factor
  double T = 0;    ///< cell temperature [K]

  // Characteristic figures.
  double Voc = 0;   ///< open-circuit voltage [V]
  double Isc = 0;   ///< short-circuit current [A], negative for a lit cell
  double Pmax = 0;  ///< largest power magnitude of this run's power-quadrant points [W]
  double P = 0;     ///< |Vp × Ip| [W]
  double Vmax = 0;  ///< voltage of the maximum-power point [V]
  double Vp = 0;    ///< voltage of the latest point handed to CheckMaxPower [V]
  double Imax = 0;  ///< current of the maximum-power point [A]
  double Ip = 0;    ///< current of the latest point handed to CheckMaxPower [A]
  double FF = 0;    ///< fill factor
  double Eta = 0;   ///< conversion efficiency (fraction)
  double Rsc = 0;   ///< chord slope around short circuit [Ω]
  double Roc = 0;   ///< chord slope through the open-circuit point [Ω]

  // Sweep values.
  double V = 0;   ///< voltage of the sweep [V]
  double I = 0;   ///< trial current [A]
  double Vd = 0;  ///< junction voltage of the latest trial [V]
  double Id = 0;  ///< diode current of the latest trial [A]
  double Io = 0;  ///< saturation current Jo × S [A]

  double Pin = 0;  ///< incident light power density [W/cm²]

  // Chart geometry, measured by every chart draw.
  double GraphWidth = 0;
  double GraphHeight = 0;
  double GridX = 0;
  double GridY = 0;
  double GridStepX = 0;
  double GridStepY = 0;
  double OriginX = 0;
  double OriginY = 0;

  // Plot values.
  double ScaleX = 0;  ///< pixels per 0.05 V
  double ScaleY = 0;  ///< pixels per 1 mA
  double PlotX = 0;   ///< x of the latest solution point, unrounded
  double PlotY = 0;   ///< y of the latest solution point, unrounded
};

}  // namespace calc
