#pragma once

#include <vector>

#include "conditions_law.h"
#include "model/cell.h"

/// @brief A measured curve moved from the conditions it was measured at, (G1, T1), to others,
/// (G2, T2): by the model, or by the correction procedures 1, 2 and 4 of IEC 60891.
///
/// Points are in the program's convention: V [V], I [A] negative where the device delivers
/// power. The procedures' equations are written in the generator convention (Ig = −I), as the
/// standard writes them.
namespace conditions {

struct CurvePoints {
  std::vector<double> voltages;  ///< [V]
  std::vector<double> currents;  ///< [A], load convention
};

/// Each measured point moved by the model's own change between two conditions: the point keeps
/// its place along the curve, and the current moves by what the model's current does there,
///     V2 = V1·Voc2/Voc1,   I2 = I1 + I₂(V2) − I₁(V1)
/// with I₁, I₂ the exact curves of the cells `before` (at the measured conditions) and `after`.
/// The points' noise is carried as measured (not scaled by Isc2/Isc1, which would multiply it
/// tenfold from 100 W/m² to 1000 W/m²), and the model's error where it fits the points does not
/// enter; points on the curve of `before` land on that of `after` (within an ulp or two).
/// Throws ModelError when a cell has no open circuit (Jph ≤ 0).
CurvePoints movePointsByModel(const CurvePoints& measured, const model::CellParameters& before,
                              const model::CellParameters& after);

/// The translation by the model: the cell fitted at (G1, T1) taken to its reference by the
/// law's inverse (De Soto, CEC or PVsyst) and from there to (G2, T2); the points moved by
/// movePointsByModel.
struct ModelTranslation {
  model::CellParameters referenceCell;   ///< at G_ref and 298.15 K
  model::CellParameters translatedCell;  ///< at (G2, T2)
  CurvePoints points;
};

/// Throws ModelError when a cell leaves the model's domain or has no open circuit (Jph ≤ 0).
ModelTranslation translateByModel(const CurvePoints& measured, const model::CellParameters& fitted,
                                  const ConditionsLaw& law, model::OperatingConditions from,
                                  model::OperatingConditions to);

/// IEC 60891 procedure 1's coefficients, in absolute units.
struct ProcedureOneCoefficients {
  double alpha = 0;  ///< α, dIsc/dT [A/K]
  double beta = 0;   ///< β, dVoc/dT [V/K]
  double Rs = 0;     ///< the internal series resistance [Ω]
  double kappa = 0;  ///< κ, the curve correction factor [Ω/K]
};

/// Procedure 1, with Isc1 the measured short-circuit current (generator convention, > 0):
///     I2 = I1 + Isc1·(G2/G1 − 1) + α·(T2 − T1)
///     V2 = V1 − Rs·(I2 − I1) − κ·I2·(T2 − T1) + β·(T2 − T1)
CurvePoints translateByProcedureOne(const CurvePoints& measured, double Isc1,
                                    const ProcedureOneCoefficients& c,
                                    model::OperatingConditions from, model::OperatingConditions to);

/// IEC 60891 procedure 2's coefficients, relative to the values at (G1, T1).
struct ProcedureTwoCoefficients {
  double alphaRelative = 0;  ///< α_rel [1/K]
  double betaRelative = 0;   ///< β_rel [1/K]
  double a = 0;              ///< the irradiance correction factor for Voc [–]
  double Rs = 0;             ///< Rs' [Ω]
  double kappa = 0;          ///< κ' [Ω/K]
};

/// Procedure 2, with Voc1 the measured open-circuit voltage:
///     I2 = I1·(1 + α_rel·(T2 − T1))·G2/G1
///     V2 = V1 + Voc1·(β_rel·(T2 − T1) + a·ln(G2/G1)) − Rs'·(I2 − I1) − κ'·I2·(T2 − T1)
CurvePoints translateByProcedureTwo(const CurvePoints& measured, double Voc1,
                                    const ProcedureTwoCoefficients& c,
                                    model::OperatingConditions from, model::OperatingConditions to);

/// IEC 60891 procedure 4's coefficients: for crystalline silicon without known temperature
/// coefficients of the voltage, the voltage's change in T taken from the band gap instead.
struct ProcedureFourCoefficients {
  double alpha = 0;        ///< α, dIsc/dT [A/K]
  double Rs = 0;           ///< the internal series resistance [Ω]
  double cells = 0;        ///< Ns, the cells in series [–]
  double bandGap = 1.232;  ///< ε, the voltage Voc extrapolates to per cell at 0 K [V] (c-Si)
};

/// Procedure 4, with Isc1 the measured short-circuit current (generator convention, > 0) and
/// T in K: the irradiance first, then the temperature,
///     I' = I1 + Isc1·(G2/G1 − 1)                 V' = V1 − Rs·(I' − I1)
///     I2 = I' + α·(T2 − T1)                      V2 = V' + (T2 − T1)/T1·(V' − Ns·ε)
/// The voltage's term in T moves each voltage along the straight line through Ns·ε at 0 K (a
/// silicon cell's open-circuit voltage, extrapolated linearly in T, reaches about its band gap
/// there), so no β is needed. The equations as the research package IVcorrection (B. Li, LBNL)
/// implements IEC 60891:2021's procedure 4.
///   G2 = G1, T2 = T1: every point stays where it is
///   a point at V' = Ns·ε keeps its voltage at any T2
CurvePoints translateByProcedureFour(const CurvePoints& measured, double Isc1,
                                     const ProcedureFourCoefficients& c,
                                     model::OperatingConditions from,
                                     model::OperatingConditions to);

}  // namespace conditions
