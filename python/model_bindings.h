#pragma once

#include <pybind11/pybind11.h>

namespace python {

/// Adds exact, current and voltage to `module`.
void addModelFunctions(pybind11::module_& module);

}  // namespace python
