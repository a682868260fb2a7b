#pragma once

#include <pybind11/pybind11.h>

namespace python {

/// Adds Curve, FitResult, curve, read_curve, fit and fit_many to `module`.
void addFitFunctions(pybind11::module_& module);

}  // namespace python
