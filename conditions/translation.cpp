#include "translation.h"

#include <cmath>

#include "model/figures.h"
#include "model/model_error.h"
#include "model/single_diode.h"

namespace conditions {

ModelTranslation translateByModel(const CurvePoints& measured, const model::CellParameters& fitted,
                                  const model::DeSotoLaw& law, model::OperatingConditions from,
                                  model::OperatingConditions to) {
  ModelTranslation translation;
  translation.referenceCell = model::deSotoReferenceCell(fitted, law, from);
  translation.translatedCell = model::deSotoCell(translation.referenceCell, law, to);
  const model::SingleDiode before(fitted), after(translation.translatedCell);
  const model::CellFigures figuresBefore = model::exactFigures(fitted);
  const model::CellFigures figuresAfter = model::exactFigures(translation.translatedCell);
  if (!figuresBefore.Voc || !figuresAfter.Voc) {
    throw model::ModelError("開放電圧がありません (Jph ≤ 0): 換算できません");
  }
  const double voltageScale = *figuresAfter.Voc / *figuresBefore.Voc;
  const double currentScale = *figuresAfter.Isc / *figuresBefore.Isc;
  for (std::size_t k = 0; k < measured.voltages.size(); ++k) {
    const double V1 = measured.voltages[k], I1 = measured.currents[k];
    const double V2 = V1 * voltageScale;
    translation.points.voltages.push_back(V2);
    translation.points.currents.push_back(after.current(V2) +
                                          (I1 - before.current(V1)) * currentScale);
  }
  return translation;
}

CurvePoints translateByProcedureOne(const CurvePoints& measured, double Isc1,
                                    const ProcedureOneCoefficients& c,
                                    model::OperatingConditions from,
                                    model::OperatingConditions to) {
  const double dT = to.T - from.T;
  CurvePoints translated;
  for (std::size_t k = 0; k < measured.voltages.size(); ++k) {
    const double I1 = -measured.currents[k], V1 = measured.voltages[k];
    const double I2 = I1 + Isc1 * (to.G / from.G - 1) + c.alpha * dT;
    const double V2 = V1 - c.Rs * (I2 - I1) - c.kappa * I2 * dT + c.beta * dT;
    translated.voltages.push_back(V2);
    translated.currents.push_back(-I2);
  }
  return translated;
}

CurvePoints translateByProcedureTwo(const CurvePoints& measured, double Voc1,
                                    const ProcedureTwoCoefficients& c,
                                    model::OperatingConditions from,
                                    model::OperatingConditions to) {
  const double dT = to.T - from.T;
  const double voltageShift = Voc1 * (c.betaRelative * dT + c.a * std::log(to.G / from.G));
  const double currentFactor = (1 + c.alphaRelative * dT) * (to.G / from.G);
  CurvePoints translated;
  for (std::size_t k = 0; k < measured.voltages.size(); ++k) {
    const double I1 = -measured.currents[k], V1 = measured.voltages[k];
    const double I2 = I1 * currentFactor;
    const double V2 = V1 + voltageShift - c.Rs * (I2 - I1) - c.kappa * I2 * dT;
    translated.voltages.push_back(V2);
    translated.currents.push_back(-I2);
  }
  return translated;
}

}  // namespace conditions
