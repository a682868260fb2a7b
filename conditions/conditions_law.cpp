#include "conditions_law.h"

namespace conditions {

model::CellParameters cellAtConditions(const model::CellParameters& reference,
                                       const ConditionsLaw& law, model::OperatingConditions at) {
  if (const auto* deSoto = std::get_if<model::DeSotoLaw>(&law)) {
    return model::deSotoCell(reference, *deSoto, at);
  }
  return model::pvsystCell(reference, std::get<model::PvsystLaw>(law), at);
}

model::CellParameters referenceCellAtConditions(const model::CellParameters& measured,
                                                const ConditionsLaw& law,
                                                model::OperatingConditions at) {
  if (const auto* deSoto = std::get_if<model::DeSotoLaw>(&law)) {
    return model::deSotoReferenceCell(measured, *deSoto, at);
  }
  return model::pvsystReferenceCell(measured, std::get<model::PvsystLaw>(law), at);
}

}  // namespace conditions
