// The solariv module for Python: the exact single-diode model and the fits of measured curves,
// the same code as solariv-exact and solariv-fit, over numpy arrays.
#include <pybind11/pybind11.h>

#include "errors.h"
#include "fit_bindings.h"
#include "model_bindings.h"

PYBIND11_MODULE(solariv, module) {
  module.doc() =
      R"(The single-diode model of a solar cell, solved exactly, and fitted to measured curves.

The model, V the terminal voltage [V] and I the terminal current [A] (negative where the cell
delivers power):

    I = Io*(exp((V - Rs*I)/a) - 1) - IL + (V - Rs*I)/Rsh
    IL = Jph*S [A],  Io = Jo*S [A],  a = n*k*T/q [V],  q = 1.602e-19 C,  k = 1.381e-23 J/K

with S the area [cm^2], Jph the photocurrent density [A/cm^2], Rs and Rsh the series and shunt
resistances [ohm], Jo the saturation current density [A/cm^2], n the ideality factor and T the
temperature [K]. Every result is within one ulp of the true solution for the doubles given,
and the same, to the bit, as the commands solariv-exact and solariv-fit print.

    exact(S, Jph, Rs, Rsh, Jo, n, T)   the nine figures (Voc, Isc, Pmax, Vmax, Imax, FF, Eta,
                                       Roc, Rsc) of every cell, broadcast like numpy
    current(V, cell), voltage(I, cell) the exact curve, over voltages or currents and cells
    sample_curve(cell, points)         the curve at even voltages, as solariv-exact --points
    read_curve(path), curve(V, I)      a measured curve, by solariv-fit's reading rules
    fit(V, I, area=, temperature=)     Jph, Rs, Rsh, Jo and n fitted; a FitResult (held=,
                                       range=, residual=, estimator= as solariv-fit's)
    fit_many(curves, threads=None)     many curves (Curves or files) fitted on every core

Array work runs without the GIL, spread over the cores (threads=None). Errors are exceptions:
solariv.ModelError (a cell outside the model's domain, a result beyond a double) and
solariv.FitError (a curve that cannot be read or fitted), both ValueError, with the commands'
messages; exact, current and voltage give NaN instead with errors="nan".

>>> import solariv, numpy as np
>>> cell = (0.5, 0.01, 10, 50000, 1e-13, 1, 300)   # S Jph Rs Rsh Jo n T
>>> solariv.exact(*cell)["Pmax"]                  # W
0.0025121976639759904
>>> solariv.current([0, 0.3, 0.6], cell)          # A at 0, 0.3 and 0.6 V
array([-0.004999  , -0.00499296, -0.00305044])
>>> V = np.linspace(0, 0.65, 30)
>>> r = solariv.fit(V, solariv.current(V, cell), area=0.5)
>>> r.parameters["Rs"], r.rmse                    # ohm, A
(9.999999999999522, 1.9712821064634104e-17)
)";
  python::addExceptions(module);
  python::addModelFunctions(module);
  python::addFitFunctions(module);
}
