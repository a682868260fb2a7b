#include "model_bindings.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#include "broadcast.h"
#include "errors.h"
#include "model/curve_samples.h"
#include "model/figures.h"
#include "model/model_error.h"
#include "model/quantity_table.h"
#include "model/single_diode.h"
#include "parallel_for.h"

namespace python {
namespace {

namespace py = pybind11;

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
/// Elements a thread takes at a time: enough to make handing them out cheap.
constexpr std::size_t elementsPerChunk = 256;

/// errors="raise" or errors="nan".
bool raisesErrors(const std::string& errors) {
  if (errors != "raise" && errors != "nan") throw py::value_error("errors is 'raise' or 'nan'");
  return errors == "raise";
}

/// The failure at the lowest index, whichever thread met it.
class FirstFailure {
 public:
  void note(std::size_t index, const char* message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!index_ || index < *index_) {
      index_ = index;
      message_ = message;
    }
  }
  /// Raises solariv.ModelError for it, if there was one and errors are raised.
  void raiseIf(bool raising, const Broadcast& arguments) const {
    if (raising && index_) raiseModelError(message_, arguments.index(*index_));
  }

 private:
  std::mutex mutex_;
  std::optional<std::size_t> index_;
  std::string message_;
};

/// The cell of element `i` from the seven arguments from `first` on, in the table's order.
model::CellParameters cellAt(const Broadcast& arguments, std::size_t first, std::size_t i) {
  model::CellParameters cell;
  for (std::size_t k = 0; k < model::parameterTable.size(); ++k)
    cell.*model::parameterTable[k].value = arguments.value(first + k, i);
  return cell;
}

/// The seven parameters of `cell`: a mapping with the keys S … T (a FitResult's parameters),
/// an object with such `parameters` (a FitResult), or a sequence of seven in that order.
std::vector<py::object> cellArguments(py::object cell) {
  if (py::hasattr(cell, "parameters") && !py::isinstance<py::dict>(cell)) {
    cell = cell.attr("parameters");
  }
  std::vector<py::object> parameters;
  if (PyMapping_Check(cell.ptr()) && !PySequence_Check(cell.ptr())) {
    for (const model::ParameterEntry& parameter : model::parameterTable) {
      if (!PyMapping_HasKeyString(cell.ptr(), parameter.name)) {
        throw py::key_error(std::string("cell has no ") + parameter.name);
      }
      parameters.push_back(cell[parameter.name]);
    }
  } else if (PySequence_Check(cell.ptr()) && PySequence_Size(cell.ptr()) == 7) {
    for (py::handle parameter : cell)
      parameters.push_back(py::reinterpret_borrow<py::object>(parameter));
  } else {
    throw py::type_error(
        "cell is a mapping with the keys S, Jph, Rs, Rsh, Jo, n and T, a FitResult, or a "
        "sequence of those seven");
  }
  return parameters;
}

/// Whether two cells are the same doubles, bit for bit (a zero's sign included).
bool sameBits(const model::CellParameters& a, const model::CellParameters& b) {
  for (const model::ParameterEntry& parameter : model::parameterTable) {
    if (std::bit_cast<std::uint64_t>(a.*parameter.value) !=
        std::bit_cast<std::uint64_t>(b.*parameter.value))
      return false;
  }
  return true;
}

/// The curve's current or voltage at each element; `known` names what is given: "V" for
/// I(V), "I" for V(I).
py::object solveCurve(py::object given, py::object cell, const char* known, bool raising,
                      unsigned threads) {
  std::vector<py::object> arguments = cellArguments(std::move(cell));
  arguments.insert(arguments.begin(), std::move(given));
  const Broadcast broadcast(arguments);
  py::array_t<double> solutions = broadcast.newArray<double>();
  double* const out = solutions.mutable_data();
  const bool currentOfVoltage = known[0] == 'V';
  FirstFailure failure;
  {
    py::gil_scoped_release released;
    parallelFor(broadcast.size(), elementsPerChunk, threads,
                [&](std::size_t begin, std::size_t end) {
                  // Neighbouring elements mostly share a cell: its diode is built once for them.
                  std::optional<model::SingleDiode> diode;
                  model::CellParameters built;
                  for (std::size_t i = begin; i < end; ++i) {
                    const model::CellParameters parameters = cellAt(broadcast, 1, i);
                    const double x = broadcast.value(0, i);
                    try {
                      if (!diode || !sameBits(parameters, built)) {
                        diode.reset();
                        built = parameters;
                        diode.emplace(parameters);
                      }
                      if (!std::isfinite(x)) {
                        throw model::ModelError(model::domainMessage(known, "", x));
                      }
                      out[i] = currentOfVoltage ? diode->current(x) : diode->voltage(x);
                    } catch (const model::ModelError& e) {
                      out[i] = notANumber;
                      failure.note(i, e.what());
                    }
                  }
                });
  }
  failure.raiseIf(raising, broadcast);
  return broadcast.returned(solutions);
}

/// The exact curve at `points` even voltages of `span` ((from, to) [V]; None: the cell's working
/// span, [0, Voc] for a lit cell), as solariv-exact --points samples it: (V, I) arrays.
py::tuple sampledCurve(const py::object& cell, int points, const py::object& span) {
  if (points < 2) throw py::value_error("points must be at least 2");
  std::vector<double> values;
  for (const py::object& parameter : cellArguments(cell))
    values.push_back(parameter.cast<double>());
  const model::CellParameters parameters{values[0], values[1], values[2], values[3],
                                         values[4], values[5], values[6]};
  std::vector<model::CurvePoint> curve;
  try {
    const model::SingleDiode diode(parameters);
    model::VoltageSpan voltages;
    if (span.is_none()) {
      voltages = model::workingSpan(diode, model::exactFigures(parameters));
    } else {
      const auto [from, to] = span.cast<std::pair<double, double>>();
      if (!std::isfinite(from) || !std::isfinite(to)) {
        throw py::value_error("span is (from, to), two finite voltages");
      }
      voltages = {from, to};
    }
    curve = model::sampleCurve(diode, voltages, points);
  } catch (const model::ModelError& e) {
    raiseModelError(e.what(), py::none());
  }
  py::array_t<double> V(py::ssize_t(curve.size())), I(py::ssize_t(curve.size()));
  for (std::size_t k = 0; k < curve.size(); ++k) {
    V.mutable_data()[k] = curve[k].V;
    I.mutable_data()[k] = curve[k].I;
  }
  return py::make_tuple(V, I);
}

constexpr std::size_t figureCount = model::figureTable.size();

py::dict exact(const py::object& S, const py::object& Jph, const py::object& Rs,
               const py::object& Rsh, const py::object& Jo, const py::object& n,
               const py::object& T, const std::string& errors, const py::object& threads) {
  const bool raising = raisesErrors(errors);
  const unsigned threadsToUse = threadCount(threads);
  const Broadcast broadcast({S, Jph, Rs, Rsh, Jo, n, T});
  std::vector<py::array_t<double>> columns;
  double* out[figureCount];
  for (std::size_t k = 0; k < figureCount; ++k) {
    columns.push_back(broadcast.newArray<double>());
    out[k] = columns.back().mutable_data();
  }
  py::array_t<bool> answered = broadcast.newArray<bool>();
  bool* const ok = answered.mutable_data();
  FirstFailure failure;
  {
    py::gil_scoped_release released;
    parallelFor(
        broadcast.size(), elementsPerChunk, threadsToUse, [&](std::size_t begin, std::size_t end) {
          for (std::size_t i = begin; i < end; ++i) {
            try {
              const model::CellFigures figures = model::exactFigures(cellAt(broadcast, 0, i));
              for (std::size_t k = 0; k < figureCount; ++k) {
                out[k][i] = (figures.*model::figureTable[k].value).value_or(notANumber);
              }
              ok[i] = true;
            } catch (const model::ModelError& e) {
              for (double* column : out) column[i] = notANumber;
              ok[i] = false;
              failure.note(i, e.what());
            }
          }
        });
  }
  failure.raiseIf(raising, broadcast);
  py::dict result;
  for (std::size_t k = 0; k < figureCount; ++k) {
    result[model::figureTable[k].name] = broadcast.returned(columns[k]);
  }
  result["ok"] = broadcast.returned(answered);
  return result;
}

}  // namespace

void addModelFunctions(py::module_& module) {
  using namespace py::literals;
  module.def("exact", &exact, "S"_a, "Jph"_a, "Rs"_a, "Rsh"_a, "Jo"_a, "n"_a, "T"_a, py::kw_only(),
             "errors"_a = "raise", "threads"_a = py::none(),
             R"(exact(S, Jph, Rs, Rsh, Jo, n, T, *, errors="raise", threads=None) -> dict

The cell's nine figures, exact: each within one ulp of the true value of the model

    I = Io*(exp((V - Rs*I)/a) - 1) - IL + (V - Rs*I)/Rsh,
    IL = Jph*S,  Io = Jo*S,  a = n*k*T/q,  q = 1.602e-19 C,  k = 1.381e-23 J/K

(V [V], I [A], negative where the cell delivers power), the same numbers, to the bit, as
solariv-exact --json.

Arguments: S area [cm^2], Jph photocurrent density [A/cm^2], Rs and Rsh resistances [ohm],
Jo saturation current density [A/cm^2], n ideality factor, T temperature [K]; each a number
or an array, broadcast against each other as numpy does.

Returns a dict of arrays in the broadcast shape (numpy scalars for scalar arguments):
  Voc [V]     V(0)
  Isc [A]     I(0), negative for a lit cell
  Pmax [W]    the largest -V*I between short and open circuit; Vmax [V], Imax [A] its point
  FF          Pmax / (|Isc|*Voc)
  Eta         Pmax / (0.1 W/cm^2 * S), a fraction
  Roc, Rsc    dV/dI [ohm] at open and at short circuit
  ok          True where the cell was answered
A cell without a power quadrant (Jph*S <= 0) has only Isc and Rsc; its other figures are NaN.

Errors: a cell outside the domain (Rs >= 0, Rsh > 0, Jo >= 0, n > 0, T > 0, S > 0, all
finite) or a figure beyond a double raises solariv.ModelError with solariv-exact's message,
for the first such element (its `index`); with errors="nan" its figures are NaN and ok False.
threads: None for one a core; the work is done without the GIL.

>>> f = solariv.exact(0.5, 0.01, 10, 50000, 1e-13, 1, 300)
>>> f["Voc"], f["FF"]
(0.6549615616556946, 0.7672817004116607)
)");
  module.def(
      "current",
      [](py::object V, py::object cell, const std::string& errors, const py::object& threads) {
        return solveCurve(std::move(V), std::move(cell), "V", raisesErrors(errors),
                          threadCount(threads));
      },
      "V"_a, "cell"_a, py::kw_only(), "errors"_a = "raise", "threads"_a = py::none(),
      R"(current(V, cell, *, errors="raise", threads=None) -> array

The terminal current I [A] at the voltage V [V] on the exact curve of the model

    I = Io*(exp((V - Rs*I)/a) - 1) - IL + (V - Rs*I)/Rsh

(see exact), within one ulp: the Lambert W form, refined by Newton's method in binary128.
The same numbers, to the bit, as the curve of solariv-exact --json --points.

cell: a mapping with the keys S, Jph, Rs, Rsh, Jo, n, T (a FitResult's parameters), a
FitResult, or a sequence of the seven in that order. V and each parameter may be numbers or
arrays; all are broadcast together, so one curve at many voltages, many cells at one voltage,
or a grid of both (V of shape (m,), parameters of shape (k, 1)) are one call.

Errors: a cell outside the domain, a V that is not finite, or a current beyond a double
raises solariv.ModelError (the first such element, its `index`); with errors="nan" that
element is NaN. threads: None for one a core; the work is done without the GIL.

>>> solariv.current(0.5, (0.5, 0.01, 10, 50000, 1e-13, 1, 300))
-0.004905956546451383
)");
  module.def("sample_curve", &sampledCurve, "cell"_a, "points"_a, "span"_a = py::none(),
             R"(sample_curve(cell, points, span=None) -> (V, I)

The exact curve (see current) at `points` (>= 2) evenly spaced voltages of span = (from, to)
[V], both ends included and the last one `to` exactly: the curve solariv-exact --json --points
prints, to the bit. span None is the cell's working span: [0, Voc], or for a cell without a
power quadrant [0, a*ln 101]. Voltages whose current is beyond a double are left out. cell as
current takes it, one cell; raises solariv.ModelError for a cell outside the domain.

>>> V, I = solariv.sample_curve((0.5, 0.01, 10, 50000, 1e-13, 1, 300), 3)
>>> V[-1] == solariv.exact(0.5, 0.01, 10, 50000, 1e-13, 1, 300)["Voc"], I[0]
(True, -0.004999000199664558)
)");
  module.def(
      "voltage",
      [](py::object I, py::object cell, const std::string& errors, const py::object& threads) {
        return solveCurve(std::move(I), std::move(cell), "I", raisesErrors(errors),
                          threadCount(threads));
      },
      "I"_a, "cell"_a, py::kw_only(), "errors"_a = "raise", "threads"_a = py::none(),
      R"(voltage(I, cell, *, errors="raise", threads=None) -> array

The terminal voltage V [V] at the current I [A] on the exact curve (see current), within one
ulp; voltage(0, cell) is the cell's Voc. Arguments, broadcasting and errors as for current
(an I that is not finite, or a voltage beyond a double, is an error).
)");
}

}  // namespace python
