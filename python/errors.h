#pragma once

#include <pybind11/pybind11.h>

#include <string>

/// @brief Where the module's C++ meets Python's exceptions and texts.
namespace python {

/// Adds solariv.ModelError and solariv.FitError (both ValueError) to `module`.
void addExceptions(pybind11::module_& module);

/// Raises solariv.ModelError with `message`, its `index` attribute set to `index` (the
/// failing element's index in the broadcast shape, None for one cell).
[[noreturn]] void raiseModelError(const std::string& message, pybind11::object index);

/// Raises solariv.FitError with `message`.
[[noreturn]] void raiseFitError(const std::string& message);

/// `text` (UTF-8, as the model and the reader write it) as a Python str. Bytes that are no
/// UTF-8, as a file name or a file's field may hold, become lone surrogates as os.fsdecode
/// makes them, so that no message is lost to a decoding error.
pybind11::str pythonText(const std::string& text);

/// The threads a call may use: None for one a core, otherwise a positive int.
unsigned threadCount(const pybind11::object& threads);

}  // namespace python
