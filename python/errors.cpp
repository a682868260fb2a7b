#include "errors.h"

#include "parallel_for.h"

namespace python {
namespace {

// Module-lifetime references, set once at import. Leaked on purpose: exceptions are never
// destroyed while the interpreter runs, and destroying them after it has ended would crash.
PyObject* modelErrorType = nullptr;
PyObject* fitErrorType = nullptr;

[[noreturn]] void raise(PyObject* type, const std::string& message, const char* attribute,
                        pybind11::object value) {
  pybind11::object error =
      pybind11::reinterpret_borrow<pybind11::object>(type)(pythonText(message));
  if (attribute) error.attr(attribute) = std::move(value);
  PyErr_SetObject(type, error.ptr());
  throw pybind11::error_already_set();
}

}  // namespace

void addExceptions(pybind11::module_& module) {
  modelErrorType = PyErr_NewExceptionWithDoc(
      "solariv.ModelError",
      "A cell outside the model's domain, or a result beyond the range of a double.\n\n"
      "str() is the message solariv-exact prints; `index` is the failing element's index in\n"
      "the broadcast shape (a tuple, () for scalars).",
      PyExc_ValueError, nullptr);
  fitErrorType = PyErr_NewExceptionWithDoc(
      "solariv.FitError",
      "A curve that cannot be read or fitted; str() is the message solariv-fit prints,\n"
      "naming the file (or the curve's name) and, where it applies, the line.",
      PyExc_ValueError, nullptr);
  if (!modelErrorType || !fitErrorType) throw pybind11::error_already_set();
  module.attr("ModelError") = pybind11::reinterpret_borrow<pybind11::object>(modelErrorType);
  module.attr("FitError") = pybind11::reinterpret_borrow<pybind11::object>(fitErrorType);
}

void raiseModelError(const std::string& message, pybind11::object index) {
  raise(modelErrorType, message, "index", std::move(index));
}

void raiseFitError(const std::string& message) {
  raise(fitErrorType, message, nullptr, pybind11::none());
}

pybind11::str pythonText(const std::string& text) {
  PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "surrogateescape");
  if (!decoded) throw pybind11::error_already_set();
  return pybind11::reinterpret_steal<pybind11::str>(decoded);
}

unsigned threadCount(const pybind11::object& threads) {
  if (threads.is_none()) return 0;
  if (!PyLong_Check(threads.ptr())) throw pybind11::type_error("threads must be None or an int");
  int overflow = 0;
  const long long count = PyLong_AsLongLongAndOverflow(threads.ptr(), &overflow);
  if (overflow < 0 || (overflow == 0 && count < 1)) {
    throw pybind11::value_error("threads must be None or a positive int");
  }
  // More threads than the work can use are not started (parallelFor's limit).
  return overflow > 0 || count > maxThreads ? maxThreads : unsigned(count);
}

}  // namespace python
