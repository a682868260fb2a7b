#pragma once

#include "run_sink.h"
#include "working_values.h"

namespace calc {

/// The capture windows of the figure step, in A and V.
namespace capture {
inline constexpr double openCircuitCurrent = 0.0001;    ///< Voc: |I| ≤ this, bounds included
inline constexpr double shortCircuitVoltage = 0.00001;  ///< Isc: |V| ≤ this, bounds included
inline constexpr double rocCurrent = 0.5;  ///< Roc samples: 0 < |I| < this, bounds excluded
inline constexpr double rscNear = 0.008;   ///< Rsc samples: near < |V| < far, bounds excluded
inline constexpr double rscFar = 0.01;
}  // namespace capture

/// @brief The samples of the two slope resistances, taken during one START run only.
///
/// Each pair holds V and I of the latest solution point inside its window (bounds excluded):
///   Roc 1: −0.5 A < I < 0      Roc 2: 0 < I < 0.5 A
///   Rsc 1: −0.01 V < V < −0.008 V    Rsc 2: 0.008 V < V < 0.01 V
/// A slope is computed only once both samples of its pair exist in this run.
struct FigureSamples {
  bool hasRoc1 = false, hasRoc2 = false, hasRsc1 = false, hasRsc2 = false;
  double RocV1 = 0, RocI1 = 0, RocV2 = 0, RocI2 = 0;
  double RscV1 = 0, RscI1 = 0, RscV2 = 0, RscI2 = 0;
};

/// The figure step for the solution point in w.V, w.I, in this order: open-circuit capture
/// (|I| ≤ 0.0001 → Voc, Edit8), short-circuit capture (|V| ≤ 0.00001 → Isc, Edit9 in mA),
/// power quadrant (I ≤ 0 and Isc ≤ I → CheckMaxPower, Edit10 … Edit12 in mW, V, mA),
/// Roc = ΔV/ΔI → Edit15, Rsc = ΔV/ΔI → Edit16.
///
/// Two samples of Rsc on the same trial current give Rsc = ΔV / 0 = ±infinity ("INF") rather
/// than an error: a high shunt resistance makes the current flat around short circuit, and the
/// rest of the curve is still worth having.
void figureStep(WorkingValues& w, RunSink& sink, FigureSamples& samples);

/// Vp ← V, Ip ← I, P ← |Vp × Ip|; a P above Pmax becomes the new maximum (Pmax, Vmax, Imax).
/// A power that only equals Pmax leaves the maximum alone.
void CheckMaxPower(WorkingValues& w);

/// After the sweep: FF = Pmax / (|Isc| × Voc) → Edit13; Pin = 0.1 W/cm²;
/// Eta = Pmax / (Pin × S) → Edit14 in %.
void closingFigureStep(WorkingValues& w, RunSink& sink);

}  // namespace calc
