#include "fit_bindings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "fit/cell_fit.h"
#include "fit/fit_error.h"
#include "fit/measured_curve.h"
#include "fit/parameter_interval.h"
#include "model/quantity_table.h"
#include "parallel_for.h"

namespace python {
namespace {

namespace py = pybind11;
using namespace py::literals;

/// S [cm²] and T [K] where none are given, as solariv-fit's.
constexpr double defaultArea = 1;
constexpr double defaultTemperature = 300;

/// One curve's fit, or why there is none: what one element of solariv-fit --json holds.
struct FitAnswer {
  std::vector<std::string> files;
  std::optional<fit::FitResult> result;
  std::string error;
};

fit::ReadOptions readOptions(const std::string& unit, const std::string& sign,
                             const std::optional<std::string>& columns = std::nullopt) {
  fit::ReadOptions options;
  if (columns) {
    options.columns = fit::parseColumnChoice(*columns);
    if (!options.columns) {
      throw py::value_error(
          "columns is VOLTAGE,CURRENT, each a column number (1 = the first) or a header name");
    }
  }
  if (unit != "mA" && unit != "A") throw py::value_error("current_unit is mA or A");
  options.unit = unit == "A" ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  if (sign == "auto") {
    options.sign = fit::SignConvention::automatic;
  } else if (sign == "load" || sign == "generator") {
    options.sign = sign == "load" ? fit::SignConvention::load : fit::SignConvention::generator;
  } else {
    throw py::value_error("sign is auto, load or generator");
  }
  return options;
}

/// The fields of solariv-fit --json's element after "figures", as FitResult's attributes.
constexpr const char* detailFields[] = {"status",        "correlation", "warnings",
                                        "solver_status", "held",        "range",
                                        "residual",      "estimator",   "measured_figures"};

/// held, range, residual and estimator as solariv-fit's --hold, --range, --residual and
/// --estimator take them: held {"Jph": 0, "n": 1.2}, range (vmin, vmax) with None for no limit
/// on that side.
fit::FitOptions fitOptions(const py::object& held, const py::object& range,
                           const std::string& residual, const std::string& estimator) {
  fit::FitOptions options;
  if (!held.is_none()) {
    if (!py::isinstance<py::dict>(held)) {
      throw py::type_error("held is a dict of NAME: VALUE, NAME one of " +
                           fit::fittedParameterNames());
    }
    for (const auto& [key, value] : held.cast<py::dict>()) {
      const std::optional<int> parameter = py::isinstance<py::str>(key)
                                               ? fit::fittedParameterNamed(key.cast<std::string>())
                                               : std::nullopt;
      if (!parameter) {
        throw py::value_error("held takes NAME: VALUE with NAME one of " +
                              fit::fittedParameterNames());
      }
      if (!PyNumber_Check(value.ptr()) || py::isinstance<py::bool_>(value)) {
        throw py::type_error("held's values are numbers");
      }
      options.held[*parameter] = value.cast<double>();
    }
  }
  if (!range.is_none()) {
    const auto sides = range.cast<std::vector<std::optional<double>>>();
    if (sides.size() != 2) throw py::value_error("range is (VMIN, VMAX)");
    fit::VoltageRange given;
    if (sides[0]) given.low = *sides[0];
    if (sides[1]) given.high = *sides[1];
    if (!(given.low <= given.high)) throw py::value_error("range: VMIN must not exceed VMAX");
    options.range = given;
  }
  const auto choice = fit::residualChoiceNamed(residual);
  if (!choice) throw py::value_error("residual is absolute, relative or auto");
  options.residual = *choice;
  const auto chosen = fit::estimatorNamed(estimator);
  if (!chosen) throw py::value_error("estimator is fgls, ls or region");
  options.estimator = *chosen;
  return options;
}

/// The given S and T, as solariv-fit's --area and --temperature take them.
void checkGiven(double area, double temperature) {
  if (!(area > 0) || !std::isfinite(area)) {
    throw py::value_error("area must be a positive finite number");
  }
  if (!(temperature > 0) || !std::isfinite(temperature)) {
    throw py::value_error("temperature must be a positive finite number");
  }
}

/// A file's path as the file system's bytes (str, bytes or os.PathLike, as open() takes it).
std::string pathBytes(const py::object& path) {
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  std::string bytes = encoded;
  if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return bytes;
}

bool isPath(const py::handle& item) {
  return py::isinstance<py::str>(item) || py::isinstance<py::bytes>(item) ||
         py::hasattr(item, "__fspath__");
}

std::vector<double> oneDimensional(const py::object& values, const char* name) {
  const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
  if (!array) throw py::type_error(std::string(name) + " must be an array of numbers");
  if (array.ndim() != 1) throw py::value_error(std::string(name) + " must be one-dimensional");
  return {array.data(), array.data() + array.size()};
}

py::array_t<double> asArray(const std::vector<double>& values) {
  return py::array_t<double>(py::ssize_t(values.size()), values.data());
}

const char* signName(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? "generator" : "load";
}

py::object optionalNumber(const std::optional<double>& value) {
  return value ? py::object(py::float_(*value)) : py::object(py::none());
}

py::list texts(const std::vector<std::string>& values) {
  py::list list;
  for (const std::string& value : values) list.append(pythonText(value));
  return list;
}

py::dict parameters(const model::CellParameters& cell) {
  py::dict out;
  for (const model::ParameterEntry& parameter : model::parameterTable)
    out[parameter.name] = cell.*parameter.value;
  return out;
}

py::dict standardErrors(const fit::StandardErrors& errors) {
  py::dict out;
  for (int k = 0; k < fit::fitted::count; ++k)
    out[fit::fittedParameterName(k)] = optionalNumber(errors[k]);
  return out;
}

/// Each parameter's 95 % interval (fit::intervals95), [low, high] with high None where it has
/// no upper end, None where the parameter has no standard error.
py::dict intervals(const model::CellParameters& cell, const fit::StandardErrors& errors) {
  const auto intervals = fit::intervals95(cell, errors);
  py::dict out;
  for (int k = 0; k < fit::fitted::count; ++k) {
    const std::optional<fit::Interval>& interval = intervals[std::size_t(k)];
    if (!interval) {
      out[fit::fittedParameterName(k)] = py::none();
      continue;
    }
    py::list bounds;
    bounds.append(interval->low);
    bounds.append(optionalNumber(interval->high));
    out[fit::fittedParameterName(k)] = bounds;
  }
  return out;
}

py::dict figures(const model::CellFigures& figures) {
  py::dict out;
  for (const model::FigureEntry& figure : model::figureTable)
    out[figure.name] = optionalNumber(figures.*figure.value);
  return out;
}

py::object measuredFigure(const std::optional<fit::MeasuredValue>& figure) {
  if (!figure) return py::none();
  return py::dict("value"_a = figure->value, "uncertainty"_a = figure->uncertainty);
}

py::dict measuredFigures(const fit::MeasuredFigures& m) {
  return py::dict("Isc"_a = measuredFigure(m.Isc), "Voc"_a = measuredFigure(m.Voc),
                  "Pmax"_a = measuredFigure(m.Pmax), "Vmax"_a = measuredFigure(m.Vmax),
                  "Imax"_a = measuredFigure(m.Imax), "FF"_a = measuredFigure(m.FF));
}

/// The fields after "figures": each parameter's status and held value, the correlation
/// ([i][j] in the order Jph, Rs, Rsh, Jo, n), the warnings, and what the fit used.
void addDetails(py::dict& out, const fit::FitResult& r) {
  py::dict status, held;
  for (int k = 0; k < fit::fitted::count; ++k) {
    status[fit::fittedParameterName(k)] = fit::parameterStatusName(r.status[k]);
    held[fit::fittedParameterName(k)] = optionalNumber(r.held[k]);
  }
  out["status"] = status;
  py::list correlation;
  if (r.correlation) {
    for (const auto& row : *r.correlation) correlation.append(py::cast(row));
  }
  out["correlation"] = r.correlation ? py::object(correlation) : py::object(py::none());
  out["warnings"] = texts(r.warnings);
  out["solver_status"] = fit::solveStatusName(r.solverStatus);
  out["held"] = held;
  out["range"] = py::dict("low"_a = r.rangeUsed.low, "high"_a = r.rangeUsed.high);
  out["residual"] = fit::residualChoiceName(r.residual);
  out["estimator"] = fit::estimatorName(r.estimator);
  out["measured_figures"] = measuredFigures(r.measured);
}

/// The fields of solariv-fit --json's element, None where it has null.
py::dict answerDict(const FitAnswer& answer) {
  py::dict out;
  out["files"] = texts(answer.files);
  const std::optional<fit::FitResult>& r = answer.result;
  out["points"] = r ? py::object(py::int_(r->points)) : py::object(py::none());
  out["skipped_lines"] = r ? py::object(py::int_(r->skippedLines)) : py::object(py::none());
  out["sign"] = r ? py::object(py::str(signName(r->sign))) : py::object(py::none());
  out["parameters"] = r ? py::object(parameters(r->cell)) : py::object(py::none());
  out["standard_errors"] =
      r ? py::object(standardErrors(r->standardErrors)) : py::object(py::none());
  out["intervals_95"] =
      r ? py::object(intervals(r->cell, r->standardErrors)) : py::object(py::none());
  out["rmse"] = r ? py::object(py::float_(r->rmse)) : py::object(py::none());
  out["figures"] = r ? py::object(figures(r->figures)) : py::object(py::none());
  if (r) {
    addDetails(out, *r);
  } else {
    for (const char* name : detailFields) out[name] = py::none();
    out["warnings"] = py::list();
  }
  out["error"] = r ? py::object(py::none()) : py::object(pythonText(answer.error));
  return out;
}

/// One field of answerDict.
py::object field(const FitAnswer& answer, const char* name) { return answerDict(answer)[name]; }

/// Reads (where `path` is set) and fits one curve; a FitError becomes the answer's error.
FitAnswer fitOne(const std::string* path, const fit::MeasuredCurve* curve, double area,
                 double temperature, const fit::ReadOptions& options,
                 const fit::FitOptions& fitting) {
  FitAnswer answer{{path ? *path : curve->name}, std::nullopt, {}};
  try {
    answer.result =
        path ? fit::fitCurves({fit::readCurveFile(*path, options)}, area, temperature, fitting)
             : fit::fitCurves({*curve}, area, temperature, fitting);
  } catch (const fit::FitError& e) {
    answer.error = e.what();
  }
  return answer;
}

/// The curve of arrays V [V] and I (`unit`) by the reader's rules; solariv.FitError otherwise.
fit::MeasuredCurve curveOfArrays(const py::object& V, const py::object& I, const std::string& unit,
                                 const std::string& sign, const std::string& name) {
  const fit::ReadOptions options = readOptions(unit, sign);
  std::vector<double> voltages = oneDimensional(V, "V"), currents = oneDimensional(I, "I");
  try {
    return fit::measuredCurve(name, std::move(voltages), std::move(currents), options);
  } catch (const fit::FitError& e) {
    raiseFitError(e.what());
  }
}

FitAnswer fitArguments(const py::object& V, const py::object& I, double area, double temperature,
                       const std::string& unit, const std::string& sign, const std::string& name,
                       const py::object& held, const py::object& range, const std::string& residual,
                       const std::string& estimator) {
  checkGiven(area, temperature);
  const fit::FitOptions fitting = fitOptions(held, range, residual, estimator);
  std::vector<fit::MeasuredCurve> curves;
  if (I.is_none()) {
    if (py::isinstance<fit::MeasuredCurve>(V)) {
      curves.push_back(V.cast<const fit::MeasuredCurve&>());
    } else if (py::isinstance<py::sequence>(V) && !py::isinstance<py::str>(V)) {
      for (py::handle item : V) {
        if (!py::isinstance<fit::MeasuredCurve>(item)) {
          throw py::type_error("fit takes V and I, a Curve, or a list of Curves");
        }
        curves.push_back(item.cast<const fit::MeasuredCurve&>());
      }
    } else {
      throw py::type_error("fit takes V and I, a Curve, or a list of Curves");
    }
  } else {
    curves.push_back(curveOfArrays(V, I, unit, sign, name));
  }
  FitAnswer answer;
  for (const fit::MeasuredCurve& curve : curves) answer.files.push_back(curve.name);
  {
    py::gil_scoped_release released;
    try {
      answer.result = fit::fitCurves(curves, area, temperature, fitting);
    } catch (const fit::FitError& e) {
      answer.error = e.what();
    }
  }
  if (!answer.result) raiseFitError(answer.error);
  return answer;
}

py::list fitMany(const py::sequence& items, double area, double temperature,
                 const std::string& unit, const std::string& sign,
                 const std::optional<std::string>& columns, const py::object& held,
                 const py::object& range, const std::string& residual, const std::string& estimator,
                 const py::object& threads) {
  checkGiven(area, temperature);
  const fit::FitOptions fitting = fitOptions(held, range, residual, estimator);
  const fit::ReadOptions options = readOptions(unit, sign, columns);
  const unsigned threadsToUse = threadCount(threads);
  // Paths are read, and curves fitted, on the threads; the curves' Python objects are kept
  // here meanwhile, so that their C++ curves stay where they are.
  std::vector<py::object> kept;
  std::vector<std::optional<std::string>> paths;
  std::vector<const fit::MeasuredCurve*> curves;
  for (py::handle item : items) {
    kept.push_back(py::reinterpret_borrow<py::object>(item));
    if (py::isinstance<fit::MeasuredCurve>(item)) {
      paths.emplace_back();
      curves.push_back(&item.cast<const fit::MeasuredCurve&>());
    } else if (isPath(item)) {
      paths.emplace_back(pathBytes(kept.back()));
      curves.push_back(nullptr);
    } else {
      throw py::type_error("fit_many takes curve files' paths and Curves; item " +
                           std::to_string(kept.size() - 1) + " is neither");
    }
  }
  std::vector<FitAnswer> answers(kept.size());
  {
    py::gil_scoped_release released;
    parallelFor(answers.size(), 1, threadsToUse, [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k < end; ++k) {
        answers[k] =
            fitOne(paths[k] ? &*paths[k] : nullptr, curves[k], area, temperature, options, fitting);
      }
    });
  }
  py::list results;
  for (FitAnswer& answer : answers) results.append(py::cast(std::move(answer)));
  return results;
}

}  // namespace

void addFitFunctions(py::module_& module) {
  py::class_<fit::MeasuredCurve>(module, "Curve", R"(A measured I-V curve in the model's convention.

Made by read_curve (a file) or curve (arrays). Attributes: name (the file, or the name given),
voltages [V] and currents [A] as numpy arrays in the points' order, currents in the load
convention (negative where the cell delivers power), skipped_lines (header and comment lines
passed over) and sign ("load" or "generator": what the points were given in).
)")
      .def_property_readonly("name", [](const fit::MeasuredCurve& c) { return pythonText(c.name); })
      .def_property_readonly("voltages",
                             [](const fit::MeasuredCurve& c) { return asArray(c.voltages); })
      .def_property_readonly("currents",
                             [](const fit::MeasuredCurve& c) { return asArray(c.currents); })
      .def_property_readonly("skipped_lines",
                             [](const fit::MeasuredCurve& c) { return c.skippedLines; })
      .def_property_readonly("sign", [](const fit::MeasuredCurve& c) { return signName(c.sign); })
      .def("__len__", [](const fit::MeasuredCurve& c) { return c.voltages.size(); })
      .def("__repr__", [](const fit::MeasuredCurve& c) {
        return py::str("<solariv.Curve {!r}: {} points, {}>")
            .format(pythonText(c.name), c.voltages.size(), signName(c.sign));
      });

  py::class_<FitAnswer> result(module, "FitResult",
                               R"(One curve's fit: the fields of solariv-fit --json.

files             the files (or curve names) fitted together
points            the points fitted
skipped_lines     header and comment lines passed over
sign              "load" or "generator": the first curve's convention
parameters        {"S", "Jph", "Rs", "Rsh", "Jo", "n", "T"}: the fitted cell, S and T as given
                  (A/cm^2, ohm, A/cm^2; usable as the cell of current and voltage)
standard_errors   {"Jph", "Rs", "Rsh", "Jo", "n"}, each None where it cannot be given
intervals_95      {"Jph", ...}: each [low, high], the 95 % interval (Rsh's and Jo's on the
                  scales the residuals are near linear in: 1/Rsh, ln Jo), high None where it
                  has no upper end; None where there is no standard error
rmse              root mean square of the current residuals [A]
figures           the fitted cell's exact figures, as exact gives them (None where absent)
status            {"Jph", ...}: "ok" (with its standard error), "at_bound" (on a limit of the
                  model), "undetermined" (its error exceeds its value) or "held"
correlation       5 x 5 nested lists in the order Jph, Rs, Rsh, Jo, n; 1 on the diagonal, 0
                  off it for a parameter that is not ok; None where it cannot be given
warnings          one line per parameter that is not ok ([] for a failed curve)
solver_status     "converged_on_gradient", "converged_on_step", "converged_on_cost",
                  "iteration_limit", "stuck" or "start_failed"
held              {"Jph", ...}: the value a parameter was held at, None where fitted
range             {"low", "high"}: the lowest and highest voltage fitted [V]
residual          "absolute" or "relative": the residual used
estimator         "fgls" (the default), "ls" or "region"
measured_figures  {"Isc", "Voc", "Pmax", "Vmax", "Imax", "FF"} of the points themselves, each
                  {"value", "uncertainty"} (V, A, W, fraction) or None
error             None, or why the curve could not be read or fitted (fit_many only; fit
                  raises solariv.FitError instead); every other field is then None ([] for warnings)
as_dict() gives them all as one dict, as the JSON element holds them.
)");
  result.def_property_readonly("files", [](const FitAnswer& a) { return texts(a.files); })
      .def_property_readonly("points", [](const FitAnswer& a) { return field(a, "points"); })
      .def_property_readonly("skipped_lines",
                             [](const FitAnswer& a) { return field(a, "skipped_lines"); })
      .def_property_readonly("sign", [](const FitAnswer& a) { return field(a, "sign"); })
      .def_property_readonly("parameters",
                             [](const FitAnswer& a) { return field(a, "parameters"); })
      .def_property_readonly("standard_errors",
                             [](const FitAnswer& a) { return field(a, "standard_errors"); })
      .def_property_readonly("intervals_95",
                             [](const FitAnswer& a) { return field(a, "intervals_95"); })
      .def_property_readonly("rmse", [](const FitAnswer& a) { return field(a, "rmse"); })
      .def_property_readonly("figures", [](const FitAnswer& a) { return field(a, "figures"); })
      .def_property_readonly("error", [](const FitAnswer& a) { return field(a, "error"); })
      .def("as_dict", &answerDict, "The fields as one dict, as solariv-fit --json's element.")
      .def("__repr__", [](const FitAnswer& a) {
        return a.result ? py::str("<solariv.FitResult {!r}: rmse {!r} A>")
                              .format(texts(a.files), a.result->rmse)
                        : py::str("<solariv.FitResult {!r}: {}>")
                              .format(texts(a.files), pythonText(a.error));
      });
  for (const char* name : detailFields) {
    result.def_property_readonly(name, [name](const FitAnswer& a) { return field(a, name); });
  }

  module.def(
      "read_curve",
      [](const py::object& path, const std::string& unit, const std::string& sign,
         const std::optional<std::string>& columns) {
        const fit::ReadOptions options = readOptions(unit, sign, columns);
        const std::string bytes = pathBytes(path);
        std::optional<fit::MeasuredCurve> curve;
        std::string error;
        {
          py::gil_scoped_release released;
          try {
            curve = fit::readCurveFile(bytes, options);
          } catch (const fit::FitError& e) {
            error = e.what();
          }
        }
        if (!curve) raiseFitError(error);
        return std::move(*curve);
      },
      "path"_a, py::kw_only(), "current_unit"_a = "mA", "sign"_a = "auto", "columns"_a = py::none(),
      R"(read_curve(path, *, current_unit="mA", sign="auto", columns=None) -> Curve

Reads a measured curve file by solariv-fit's rules: one point a line, voltage [V] then current
(current_unit "mA", the default as in the program's listing, or "A"), separated by blanks or
tabs, a comma or a semicolon (a decimal comma with a semicolon or between blanks); LF, CR LF or
CR; UTF-8 or UTF-16 with its byte-order mark; lines starting with # and header lines are
skipped and counted; at most 64 MiB, a regular file ("-" reads standard input). Files of more
columns ("No., V, I") are read in the columns the header names as voltage and current, or in
those that columns chooses: "VOLTAGE,CURRENT", each a column number (1 = the first) or a header
name, as solariv-fit --columns. sign "auto" finds the convention from the slope (a current
falling with the voltage is the generator convention, and is flipped); "load" or "generator"
forces it. Raises solariv.FitError with solariv-fit's message ("NAME: 行 N: ..." for a bad
line).
)");
  module.def("curve", &curveOfArrays, "V"_a, "I"_a, py::kw_only(), "current_unit"_a = "A",
             "sign"_a = "auto", "name"_a = "curve",
             R"(curve(V, I, *, current_unit="A", sign="auto", name="curve") -> Curve

A curve from arrays: V [V] and I (current_unit "A", the default, or "mA", divided by 1000 as
the reader does), one-dimensional and of one length, by the reader's rules for the sign (see
read_curve). Raises solariv.FitError "NAME: ..." for no points, a number that is not finite,
or a current that is zero throughout.
)");
  module.def(
      "fit", &fitArguments, "V"_a, "I"_a = py::none(), py::kw_only(), "area"_a = defaultArea,
      "temperature"_a = defaultTemperature, "current_unit"_a = "A", "sign"_a = "auto",
      "name"_a = "curve", "held"_a = py::none(), "range"_a = py::none(), "residual"_a = "auto",
      "estimator"_a = "fgls",
      R"(fit(V, I, *, area=1.0, temperature=300.0, current_unit="A", sign="auto", name="curve", held=None, range=None, residual="auto", estimator="fgls") -> FitResult
fit(curve_or_curves, *, area=1.0, temperature=300.0, held=None, ...) -> FitResult

Fits the single-diode model's Jph, Rs, Rsh, Jo and n to a measured curve, the area S [cm^2]
and temperature T [K] given: least squares in the current,

    minimise  sum_k (I_k - I(V_k; Jph, Rs, Rsh, Jo, n))^2,  I(V) the exact curve (see current),

by Levenberg-Marquardt with analytic Jacobians from several starts, Rs >= 0, Rsh > 0, Jo > 0,
n > 0. The same fit, to the bit, as solariv-fit. V [V] and I as curve() takes them (amperes by
default); or a Curve, or a list of Curves fitted together as one cell (solariv-fit --joint).
At least five distinct voltages. Runs without the GIL.
The choices of solariv-fit: held {"Jph": 0, "n": 1.2} holds those parameters at those values
(--hold; Jph and Jo in A/cm^2, Rs and Rsh in ohm); range (vmin, vmax) fits only the points from
vmin to vmax volts, None for no limit on a side (--range); residual "absolute", "relative" (over
each point's own current, for curves spanning decades) or "auto" (relative for a dark curve);
estimator "fgls" (the default: refitted with the residuals whitened for their noise where
they are correlated), "ls" (least squares) or "region" (the region-based estimate).
Raises solariv.FitError with solariv-fit's message for a curve that cannot be fitted (also a
held value outside the model's domain, or too few voltages inside range), and ValueError for an
area or temperature that is not a positive finite number or a choice that is not one.
)");
  module.def(
      "fit_many", &fitMany, "curves"_a, py::kw_only(), "area"_a = defaultArea,
      "temperature"_a = defaultTemperature, "current_unit"_a = "mA", "sign"_a = "auto",
      "columns"_a = py::none(), "held"_a = py::none(), "range"_a = py::none(),
      "residual"_a = "auto", "estimator"_a = "fgls", "threads"_a = py::none(),
      R"(fit_many(curves, *, area=1.0, temperature=300.0, current_unit="mA", sign="auto", columns=None, held=None, range=None, residual="auto", estimator="fgls", threads=None) -> list

Fits each of `curves` on its own, as fit does, side by side on `threads` threads (None: one
a core) without the GIL, and returns their FitResults in the same order; the results do not
depend on the number of threads. Each item is a Curve or a curve file's path (str, bytes or
os.PathLike), read by read_curve's rules with current_unit, sign and columns, and fitted with
held, range, residual and estimator as fit takes them. A file that cannot be
read or fitted gives a FitResult whose error holds solariv-fit's message; the others are still
fitted.
)");
}

}  // namespace python
