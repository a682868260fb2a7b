#pragma once

#include <vector>

#include "conditions_fit.h"
#include "translation.h"

namespace conditions {

/// The coefficients of IEC 60891 procedures 1, 2 and 4 as one set of curves of a device gives
/// them (procedure 4's Ns and ε are the device's, not read from curves: `four` keeps the
/// defaults).
struct ProcedureCoefficients {
  ProcedureOneCoefficients one;
  ProcedureTwoCoefficients two;
  ProcedureFourCoefficients four;
};

/// Determines the procedures' coefficients from curves of one device at several conditions, as
/// the standard describes, each curve's own figures read from its points (pointFigures):
///   α, β    the least-squares slopes of Isc and Voc against T over the curves at one
///           irradiance (the irradiance with the most temperatures, nearest 1000 W/m² on a tie)
///   a       procedure 2's: the slope of Voc against ln G over the curves at one temperature
///           (the temperature with the most irradiances, nearest 25 °C on a tie), over Voc_ref
///   Rs      the value in [0, 0.2·Voc_ref/Isc_ref] for which the curves at that temperature,
///           translated to STC with κ = 0, agree best in Pmax (least RMS spread, golden
///           sections), for each procedure
///   κ       then, with that Rs, the value in ±Rs_max/50 for which the curves at that
///           irradiance agree best
///   Rs (4)  procedure 4's: as procedure 1's, the curves at that temperature translated to
///           1000 W/m² at the same temperature (its Rs enters with the irradiance alone, so
///           Ns and ε do not), and α procedure 1's
/// with α_rel = α/Isc_ref and β_rel = β/Voc_ref, Isc_ref and Voc_ref those of the curve nearest
/// STC. Conditions count as equal within 1 W/m² and 0.05 K. Throws ConditionsError when no
/// irradiance has curves at two temperatures, no temperature curves at two irradiances, or a
/// curve has no Isc or Voc among its points.
ProcedureCoefficients determineProcedureCoefficients(const std::vector<CurveAtConditions>& set);

}  // namespace conditions
