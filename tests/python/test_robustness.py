"""No input from Python crashes the module: each call answers or raises a Python exception."""
import numpy as np
from hypothesis import given, settings, strategies as st

import solariv

any_double = st.floats(allow_nan=True, allow_infinity=True, allow_subnormal=True)
# Mostly plausible cells, with any double in any place now and then.
parameter = st.one_of(st.floats(1e-3, 1e3), st.floats(0, 1e-6), any_double)
cells = st.tuples(*[parameter] * 7)
odd_arguments = st.one_of(any_double, st.none(), st.text(max_size=5), st.lists(any_double, max_size=3),
                          st.integers(), st.binary(max_size=4))


@given(cells, st.lists(any_double, min_size=1, max_size=8))
@settings(max_examples=400)
def test_the_model_answers_or_says_why(cell, values):
    figures = solariv.exact(*cell, errors="nan")
    assert bool(figures["ok"]) == np.isfinite(figures["Isc"])
    try:
        solariv.exact(*cell)
        assert figures["ok"]
    except solariv.ModelError as error:
        assert not figures["ok"] and str(error)
    for solve in (solariv.current, solariv.voltage):
        solved = solve(np.array(values), cell, errors="nan")
        assert solved.shape == (len(values),)
        try:
            assert np.isfinite(solve(np.array(values), cell)).all()
        except solariv.ModelError as error:
            assert np.isnan(solved[error.index])
    try:
        V, I = solariv.sample_curve(cell, len(values) + 1)
        assert len(V) == len(I) <= len(values) + 1 and np.isfinite(I).all()
    except solariv.ModelError as error:
        assert str(error)


@given(st.lists(odd_arguments, min_size=7, max_size=7))
@settings(max_examples=200)
def test_odd_arguments_raise_python_exceptions(arguments):
    try:
        solariv.exact(*arguments, errors="nan")
    except (TypeError, ValueError):
        pass
    try:
        solariv.current(arguments[0], arguments)
    except (TypeError, ValueError):
        pass


@given(st.binary(max_size=300) | st.text(alphabet="0123456789.,;eE+- \t\r\n#naif", max_size=300))
@settings(max_examples=300)
def test_any_file_is_read_or_refused(tmp_path_factory, content):
    path = tmp_path_factory.mktemp("curve") / "c.txt"
    path.write_bytes(content if isinstance(content, bytes) else content.encode())
    try:
        curve = solariv.read_curve(path)
    except solariv.FitError as error:
        assert str(error).startswith(str(path) + ": ")
        return
    assert len(curve) > 0 and np.isfinite(curve.voltages).all() and np.isfinite(curve.currents).all()
    result = solariv.fit_many([curve])[0]
    assert (result.error is None) == (result.rmse is not None)


@given(st.lists(st.tuples(any_double, any_double), max_size=40), st.sampled_from(["A", "mA"]),
       st.sampled_from(["auto", "load", "generator"]))
@settings(max_examples=300)
def test_any_points_are_fitted_or_refused(points, unit, sign):
    V = np.array([p[0] for p in points], dtype=float)
    I = np.array([p[1] for p in points], dtype=float)
    try:
        result = solariv.fit(V, I, current_unit=unit, sign=sign)
    except solariv.FitError as error:
        assert str(error).startswith("curve: ")
        return
    assert result.error is None and np.isfinite(result.rmse)


CURVE_V = np.linspace(0, 0.66, 30)
CURVE_I = solariv.current(CURVE_V, (1.0, 0.03, 0.1, 1000.0, 1e-11, 1.3, 300.0))


@given(st.dictionaries(st.sampled_from(["Jph", "Rs", "Rsh", "Jo", "n"]), any_double, max_size=5),
       st.one_of(st.none(), st.tuples(st.one_of(st.none(), any_double),
                                      st.one_of(st.none(), any_double))),
       st.sampled_from(["absolute", "relative", "auto"]), st.sampled_from(["ls", "fgls"]))
@settings(max_examples=300)
def test_any_choices_are_fitted_or_refused(held, voltages, residual, estimator):
    try:
        result = solariv.fit(CURVE_V, CURVE_I, held=held, range=voltages, residual=residual,
                             estimator=estimator)
    except (solariv.FitError, ValueError) as error:
        assert str(error)
        return
    assert np.isfinite(result.rmse) and result.residual in ("absolute", "relative")
    assert all(result.status[name] == "held" for name in held)
