"""solariv.exact, current and voltage: the commands' numbers to the bit, broadcasting, errors."""
import doctest
import os
import threading

import numpy as np
import pytest

import solariv
from conftest import command, run_json, same_bits

FIGURES = ["Voc", "Isc", "Pmax", "Vmax", "Imax", "FF", "Eta", "Roc", "Rsc"]
DEFAULT_CELL = (0.5, 0.01, 10.0, 50000.0, 1e-13, 1.0, 300.0)

# Cells and what solariv-exact answers for them; the odd ones say why they are here.
CELLS = [
    DEFAULT_CELL,
    (1.0, 0.035, 0.2, 300.0, 1e-10, 1.5, 310.0),
    (100.0, 0.04, 0.001, 10.0, 1e-12, 1.2, 350.0),   # a large, low-resistance module cell
    (1.0, 0.0, 1.0, 1000.0, 1e-12, 1.5, 300.0),      # no power quadrant: only Isc and Rsc
    (1.0, -0.01, 1.0, 1000.0, 1e-12, 1.5, 300.0),    # negative photocurrent
    (1.0, 0.01, 0.0, 1e12, 0.0, 1.0, 300.0),         # no diode (Jo = 0), no series resistance
    (1.0, 0.01, -1.0, 1000.0, 1e-12, 1.5, 300.0),    # outside the domain: Rs < 0
    (1.0, 0.01, 1.0, 0.0, 1e-12, 1.5, 300.0),        # Rsh = 0
    (1.0, 0.01, 1.0, 1000.0, 1e-12, 1.5, -5.0),      # T < 0
    (1e300, 1e300, 1.0, 1000.0, 1e-12, 1.5, 300.0),  # Jph·S beyond a double
]


def command_cells(cells, *options):
    texts = [repr(float(x)) for cell in cells for x in cell]
    answer, _ = run_json(command("SOLARIV_EXACT"), *options, *texts)
    return answer["cells"]


def test_exact_gives_the_commands_figures_to_the_bit():
    expected = command_cells(CELLS)
    columns = np.array(CELLS).T
    got = solariv.exact(*columns, errors="nan")
    for k, cell in enumerate(expected):
        assert bool(got["ok"][k]) == (cell["error"] is None), CELLS[k]
        figures = {name: None if np.isnan(got[name][k]) else float(got[name][k])
                   for name in FIGURES}
        assert same_bits(figures, cell["figures"] or dict.fromkeys(FIGURES)), CELLS[k]
        if cell["error"] is not None:
            with pytest.raises(solariv.ModelError) as raised:
                solariv.exact(*CELLS[k])
            assert str(raised.value) == cell["error"]
            assert raised.value.index == ()


def test_current_gives_the_commands_curve_to_the_bit():
    points = 40
    for cell, answer in zip(CELLS[:3], command_cells(CELLS[:3], "--points", str(points))):
        voc = answer["figures"]["Voc"]
        V, I = solariv.sample_curve(cell, points)
        assert same_bits(V.tolist(), [p[0] for p in answer["curve"]])
        assert same_bits(I.tolist(), [p[1] for p in answer["curve"]])
        # The same points through current, and Voc through voltage.
        assert same_bits(solariv.current(V, cell).tolist(), I.tolist())
        assert same_bits(float(solariv.voltage(0.0, cell)), voc)
    # A span of one's own, and what sample_curve refuses.
    V, I = solariv.sample_curve(DEFAULT_CELL, 5, span=(-0.25, 0.25))
    assert V.tolist() == [-0.25, -0.125, 0.0, 0.125, 0.25]
    assert same_bits(I.tolist(), solariv.current(V, DEFAULT_CELL).tolist())
    with pytest.raises(ValueError, match="points must be at least 2"):
        solariv.sample_curve(DEFAULT_CELL, 1)
    with pytest.raises(ValueError, match="two finite voltages"):
        solariv.sample_curve(DEFAULT_CELL, 5, span=(0, np.inf))
    with pytest.raises(solariv.ModelError, match="Rs"):
        solariv.sample_curve(CELLS[6], 10)


def test_voltage_inverts_current():
    V = np.linspace(-0.5, 0.8, 101)
    back = solariv.voltage(solariv.current(V, DEFAULT_CELL), DEFAULT_CELL)
    # V(I(V)) = V up to the rounding of I, amplified by the slope dV/dI (Rsh at reverse bias).
    np.testing.assert_allclose(back, V, rtol=0, atol=1e-9)


def test_arguments_broadcast_like_numpy():
    V = np.linspace(0, 0.6, 7)
    Jph = np.array([[0.01], [0.02], [0.03]])
    cell = {"S": 0.5, "Jph": Jph, "Rs": 10, "Rsh": 50000, "Jo": 1e-13, "n": 1, "T": 300}
    grid = solariv.current(V, cell)
    assert grid.shape == (3, 7)
    for row, jph in enumerate(Jph[:, 0]):
        one = solariv.current(V, (0.5, jph, 10, 50000, 1e-13, 1, 300))
        assert same_bits(grid[row].tolist(), one.tolist())
    figures = solariv.exact(0.5, Jph, 10, 50000, 1e-13, np.array([1.0, 1.5]), 300)
    assert figures["Voc"].shape == (3, 2) and figures["ok"].all()
    assert np.isscalar(solariv.exact(*DEFAULT_CELL)["Voc"])
    assert np.isscalar(solariv.current(0.3, DEFAULT_CELL))
    assert solariv.current(np.zeros((0, 3)), DEFAULT_CELL).shape == (0, 3)
    with pytest.raises(ValueError):
        solariv.current(np.zeros(3), {**cell, "Jph": np.zeros(4)})


def test_a_fit_result_and_its_parameters_are_cells():
    V = np.linspace(0, 0.65, 30)
    result = solariv.fit(V, solariv.current(V, DEFAULT_CELL), area=0.5)
    from_result = solariv.current(V, result)
    assert same_bits(from_result.tolist(), solariv.current(V, result.parameters).tolist())
    assert same_bits(from_result.tolist(),
                     solariv.current(V, list(result.parameters.values())).tolist())
    for bad in [(1, 2, 3), {"S": 1}, 3.0, "0.5 0.01 10 50000 1e-13 1 300"]:
        with pytest.raises((TypeError, KeyError)):
            solariv.current(V, bad)


def test_the_first_failing_element_is_raised_or_nan():
    Rs = np.array([[1.0, -1.0], [-2.0, 1.0]])
    with pytest.raises(solariv.ModelError) as raised:
        solariv.exact(1, 0.01, Rs, 1000, 1e-12, 1.5, 300, threads=2)
    assert raised.value.index == (0, 1)
    assert str(raised.value) == "Rs は 0 以上の有限の数でなければなりません (-1)"
    figures = solariv.exact(1, 0.01, Rs, 1000, 1e-12, 1.5, 300, errors="nan")
    assert figures["ok"].tolist() == [[True, False], [False, True]]
    assert np.isnan(figures["Voc"]).tolist() == [[False, True], [True, False]]
    # A voltage that is no number, and a current beyond a double far into forward bias
    # (without a series resistance to hold it back).
    no_rs = (1, 0.01, 0, 1000, 1e-12, 1, 300)
    V = np.array([0.3, np.nan, 100])
    I = solariv.current(V, no_rs, errors="nan")
    assert np.isfinite(I[0]) and np.isnan(I[1:]).all()
    with pytest.raises(solariv.ModelError, match=r"V は有限の数でなければなりません \(nan\)"):
        solariv.current(V, no_rs)
    with pytest.raises(solariv.ModelError) as raised:
        solariv.current(V[2:], no_rs)
    assert raised.value.index == (0,)
    with pytest.raises(ValueError, match="errors is 'raise' or 'nan'"):
        solariv.exact(*DEFAULT_CELL, errors="ignore")


def threads_now():
    """The process's threads now, as /proc/self/status says ("Threads:\t3")."""
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("Threads:"))


def most_threads_during(call):
    """The most threads that `call` ran on at once: the calling one and those it started,
    beyond the threads the process had before (numpy's, say) and the watcher's own. A watcher
    thread reads threads_now over and over until the call returns (the module's array work
    runs without the GIL, so the watcher runs beside it)."""
    before = threads_now()
    most, watching, done = [0], threading.Event(), threading.Event()

    def watch():
        while True:
            most[0] = max(most[0], threads_now())
            watching.set()
            if done.is_set():
                return

    watcher = threading.Thread(target=watch)
    watcher.start()
    watching.wait()
    try:
        call()
    finally:
        done.set()
        watcher.join()
    return most[0] - before


# threads=None is one thread for each core the process may run on (its affinity, as taskset
# -c sets it), not one for each core of the machine.
@pytest.mark.parametrize("cores", [1, 2])
def test_threads_by_default_are_those_of_the_cores_it_may_run_on(cores):
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < cores:
        pytest.skip(f"the process may run on {len(allowed)} core(s)")
    V = np.linspace(-0.1, 0.7, 400_000)
    os.sched_setaffinity(0, allowed[:cores])
    try:
        assert most_threads_during(lambda: solariv.current(V, DEFAULT_CELL)) <= cores
    finally:
        os.sched_setaffinity(0, allowed)


def test_results_do_not_depend_on_the_threads():
    rng = np.random.default_rng(3)
    count = 5000
    cells = (np.ones(count), rng.uniform(0, 0.04, count), rng.uniform(0, 1, count),
             rng.uniform(10, 1e5, count), 10 ** rng.uniform(-14, -8, count),
             rng.uniform(1, 2, count), rng.uniform(250, 350, count))
    one = solariv.exact(*cells, threads=1)
    many = solariv.exact(*cells, threads=7)
    for name in FIGURES:
        assert one[name].tobytes() == many[name].tobytes()
    V = rng.uniform(-1, 1, count)
    assert (solariv.current(V, cells, threads=1).tobytes()
            == solariv.current(V, cells, threads=3).tobytes())
    for bad in [0, -1]:
        with pytest.raises(ValueError):
            solariv.exact(*DEFAULT_CELL, threads=bad)
    with pytest.raises(TypeError):
        solariv.exact(*DEFAULT_CELL, threads=1.5)


def test_help_reads_like_the_readme():
    text = solariv.__doc__
    assert "I = Io*(exp((V - Rs*I)/a) - 1) - IL + (V - Rs*I)/Rsh" in text
    for name in ["exact", "current", "voltage", "sample_curve", "read_curve", "curve", "fit", "fit_many"]:
        assert getattr(solariv, name).__doc__.startswith(name + "("), name
    assert issubclass(solariv.ModelError, ValueError) and issubclass(solariv.FitError, ValueError)


def test_the_docstrings_examples_hold():
    failed, tried = doctest.testmod(solariv, extraglobs={"solariv": solariv}, verbose=False)
    assert tried >= 8 and failed == 0
