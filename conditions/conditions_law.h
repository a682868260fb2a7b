#pragma once

#include <variant>

#include "model/operating_conditions.h"

/// @brief A law of operating conditions, chosen at run time: De Soto (or CEC) or PVsyst, and
/// the device's cell by it at any conditions and back to its reference.
namespace conditions {

/// The law that takes a device's reference cell to other conditions, with its coefficients.
using ConditionsLaw = std::variant<model::DeSotoLaw, model::PvsystLaw>;

/// The cell of a device with reference cell `reference` at `at` by `law` (deSotoCell or
/// pvsystCell); errors as those.
///   cellAtConditions(reference, model::PvsystLaw{0.0045, 60, 0, 2500}, {800, 318.15})
model::CellParameters cellAtConditions(const model::CellParameters& reference,
                                       const ConditionsLaw& law, model::OperatingConditions at);

/// The reference cell at G_ref and 298.15 K of a device whose cell at `at` is `measured`, by
/// `law`: its inverse (deSotoReferenceCell or pvsystReferenceCell); errors as those.
///   referenceCellAtConditions(cellAtConditions(ref, law, at), law, at) -> ref
model::CellParameters referenceCellAtConditions(const model::CellParameters& measured,
                                                const ConditionsLaw& law,
                                                model::OperatingConditions at);

}  // namespace conditions
