#include "translation.h"

#include <cmath>
#include <utility>

#include "model/figures.h"
#include "model/model_error.h"
#include "model/single_diode.h"

namespace conditions {
namespace {

/// Each point through `move`, which takes its (V1, I1) in the generator convention (Ig = −I),
/// as the procedures' equations are written, and gives (V2, I2) in that convention.
template <class Move>
CurvePoints moveEachPoint(const CurvePoints& measured, Move move) {
  CurvePoints moved;
  for (std::size_t k = 0; k < measured.voltages.size(); ++k) {
    const auto [V2, I2] = move(measured.voltages[k], -measured.currents[k]);
    moved.voltages.push_back(V2);
    moved.currents.push_back(-I2);
  }
  return moved;
}

}  // namespace

CurvePoints movePointsByModel(const CurvePoints& measured, const model::CellParameters& before,
                              const model::CellParameters& after) {
  const std::optional<double> VocBefore = model::exactFigures(before).Voc;
  const std::optional<double> VocAfter = model::exactFigures(after).Voc;
  if (!VocBefore || !VocAfter) {
    throw model::ModelError("開放電圧がありません (Jph ≤ 0): 換算できません");
  }
  const model::SingleDiode from(before), to(after);
  const double voltageScale = *VocAfter / *VocBefore;
  CurvePoints moved;
  for (std::size_t k = 0; k < measured.voltages.size(); ++k) {
    const double V1 = measured.voltages[k], I1 = measured.currents[k];
    const double V2 = V1 * voltageScale;
    moved.voltages.push_back(V2);
    moved.currents.push_back(I1 + (to.current(V2) - from.current(V1)));
  }
  return moved;
}

ModelTranslation translateByModel(const CurvePoints& measured, const model::CellParameters& fitted,
                                  const ConditionsLaw& law, model::OperatingConditions from,
                                  model::OperatingConditions to) {
  ModelTranslation translation;
  translation.referenceCell = referenceCellAtConditions(fitted, law, from);
  translation.translatedCell = cellAtConditions(translation.referenceCell, law, to);
  translation.points = movePointsByModel(measured, fitted, translation.translatedCell);
  return translation;
}

CurvePoints translateByProcedureOne(const CurvePoints& measured, double Isc1,
                                    const ProcedureOneCoefficients& c,
                                    model::OperatingConditions from,
                                    model::OperatingConditions to) {
  const double dT = to.T - from.T;
  return moveEachPoint(measured, [&](double V1, double I1) {
    const double I2 = I1 + Isc1 * (to.G / from.G - 1) + c.alpha * dT;
    const double V2 = V1 - c.Rs * (I2 - I1) - c.kappa * I2 * dT + c.beta * dT;
    return std::pair(V2, I2);
  });
}

CurvePoints translateByProcedureTwo(const CurvePoints& measured, double Voc1,
                                    const ProcedureTwoCoefficients& c,
                                    model::OperatingConditions from,
                                    model::OperatingConditions to) {
  const double dT = to.T - from.T;
  const double voltageShift = Voc1 * (c.betaRelative * dT + c.a * std::log(to.G / from.G));
  const double currentFactor = (1 + c.alphaRelative * dT) * (to.G / from.G);
  return moveEachPoint(measured, [&](double V1, double I1) {
    const double I2 = I1 * currentFactor;
    const double V2 = V1 + voltageShift - c.Rs * (I2 - I1) - c.kappa * I2 * dT;
    return std::pair(V2, I2);
  });
}

CurvePoints translateByProcedureFour(const CurvePoints& measured, double Isc1,
                                     const ProcedureFourCoefficients& c,
                                     model::OperatingConditions from,
                                     model::OperatingConditions to) {
  const double dT = to.T - from.T;
  const double currentShift = Isc1 * (to.G / from.G - 1);
  const double voltageFactor = dT / from.T;
  const double pivot = c.cells * c.bandGap;
  return moveEachPoint(measured, [&](double V1, double I1) {
    const double Iprime = I1 + currentShift;
    const double Vprime = V1 - c.Rs * (Iprime - I1);
    return std::pair(Vprime + voltageFactor * (Vprime - pivot), Iprime + c.alpha * dT);
  });
}

}  // namespace conditions
