"""solariv.read_curve, curve, fit and fit_many: solariv-fit's results and messages, to the bit."""
import os
import subprocess
import sys

import numpy as np
import pytest

import solariv
from conftest import command, run_json, same_bits
from synthetic_curves import write_curves

CELL = (0.5, 0.01, 10.0, 50000.0, 1e-13, 1.0, 300.0)


@pytest.fixture(name="curve_files")
def fixture_curve_files(tmp_path):
    """Four good curve files and the bad ones, each bad in its own way."""
    paths, _ = write_curves(str(tmp_path), 4, seed=7)
    bad = {
        "malformed.txt": "0 -1\n0.1 abc\n",
        "few_voltages.txt": "0 -5\n0.1 -4.9\n0.2 -4.8\n",
        "empty.txt": "",
        "binary.txt": "0.1 1\n\0\x01",
    }
    for name, text in bad.items():
        (tmp_path / name).write_text(text)
        paths.append(str(tmp_path / name))
    paths.append(str(tmp_path / "missing.txt"))
    return paths


def test_fit_many_gives_the_commands_json_to_the_bit(curve_files):
    expected, status = run_json(command("SOLARIV_FIT"), "--area", "0.5", "--temperature", "310",
                                *curve_files)
    assert status == 1  # some failed
    results = solariv.fit_many(curve_files, area=0.5, temperature=310.0)
    assert len(results) == len(expected["fits"])
    for result, fit in zip(results, expected["fits"]):
        assert same_bits(result.as_dict(), fit), fit["files"]
    assert sum(result.error is None for result in results) == 4
    assert results[-1].error == curve_files[-1] + ": ファイルを開けません"
    assert results[0].parameters == results[0].as_dict()["parameters"]


def test_fit_gives_the_commands_result_for_the_same_points(tmp_path):
    V = np.linspace(-0.1, 0.66, 60)
    I = solariv.current(V, CELL) * (1 + 1e-3 * np.sin(37 * V))
    path = tmp_path / "amperes.txt"
    path.write_text("".join(f"{v!r} {i!r}\n" for v, i in zip(V, I)))
    expected, status = run_json(command("SOLARIV_FIT"), "--area", "0.5", "--current-unit", "A",
                                str(path))
    assert status == 0
    result = solariv.fit(V, I, area=0.5, name=str(path))
    assert same_bits(result.as_dict(), expected["fits"][0])
    curve = solariv.read_curve(path, current_unit="A")
    assert same_bits(solariv.fit(curve, area=0.5).as_dict(), expected["fits"][0])
    # In the generator convention and in mA, flipped and divided as the reader does.
    flipped = solariv.fit(V, -I * 1000, area=0.5, current_unit="mA", name=str(path))
    assert flipped.sign == "generator"
    assert same_bits(flipped.parameters, solariv.fit(V, I * 1000 / 1000, area=0.5).parameters)


def test_joint_fit_is_the_commands_joint_fit(curve_files):
    files = curve_files[:2]
    expected, _ = run_json(command("SOLARIV_FIT"), "--joint", *files)
    joint = solariv.fit([solariv.read_curve(f) for f in files])
    assert same_bits(joint.as_dict(), expected["fits"][0])


# Bad calls and bad curves, and what each raises.
BAD_FITS = [
    (dict(V=[0, 0.1, 0.2], I=[-5, -4.9, -4.8]), solariv.FitError,
     "curve: 電圧の異なる点が 5 つ以上必要です"),
    (dict(V=[0, 0.1], I=[-5]), solariv.FitError, r"curve: 電圧と電流の数が違います \(2, 1\)"),
    (dict(V=[0, np.inf], I=[1, 2]), solariv.FitError, "curve: 点 2: 有限の数ではありません"),
    (dict(V=[0, 1], I=[0, 0]), solariv.FitError, "curve: 電流がすべて 0 です"),
    (dict(V=[], I=[]), solariv.FitError, "curve: 測定点がありません"),
    (dict(V=[[0, 1]], I=[[1, 2]]), ValueError, "V must be one-dimensional"),
    (dict(V=["a", "b"], I=[1, 2]), TypeError, "V must be an array of numbers"),
    (dict(V=np.linspace(0, 0.6, 9), I=np.linspace(-1, 1, 9), area=0), ValueError,
     "area must be a positive finite number"),
    (dict(V=np.linspace(0, 0.6, 9), I=np.linspace(-1, 1, 9), temperature=np.nan), ValueError,
     "temperature must be a positive finite number"),
    (dict(V=np.linspace(0, 0.6, 9), I=np.linspace(-1, 1, 9), current_unit="uA"), ValueError,
     "current_unit is mA or A"),
    (dict(V=np.linspace(0, 0.6, 9), I=np.linspace(-1, 1, 9), sign="up"), ValueError,
     "sign is auto, load or generator"),
    (dict(V=np.linspace(0, 0.6, 9)), TypeError, "fit takes V and I, a Curve, or a list of Curves"),
    (dict(V=[np.linspace(0, 0.6, 9)]), TypeError, "fit takes V and I"),
]


@pytest.mark.parametrize("arguments, error, message", BAD_FITS)
def test_bad_fits_raise_with_the_readers_messages(arguments, error, message):
    with pytest.raises(error, match=message):
        solariv.fit(**arguments)


def test_read_curve_raises_solariv_fits_messages(curve_files, tmp_path):
    for path in curve_files[4:]:
        done = subprocess.run([command("SOLARIV_FIT"), path], capture_output=True, check=False)
        with pytest.raises(solariv.FitError) as raised:
            solariv.fit(solariv.read_curve(path))
        assert done.stderr.decode() == f"solariv-fit: {raised.value}\n"
    with pytest.raises(ValueError, match="embedded null byte"):
        solariv.read_curve(str(tmp_path / "a\0b"))
    # A name and a field that are no UTF-8 still give their message.
    odd = os.fsencode(str(tmp_path)) + b"/\xff.txt"
    with open(odd, "wb") as out:
        out.write(b"0 -1\n0.1 \xfe\n")
    with pytest.raises(solariv.FitError) as raised:
        solariv.read_curve(odd)
    assert str(raised.value).startswith(os.fsdecode(odd) + ": 行 2: ")
    result = solariv.fit_many([odd])[0]
    assert result.files == [os.fsdecode(odd)] and result.error == str(raised.value)


def test_fit_many_does_not_depend_on_the_threads(tmp_path):
    paths, _ = write_curves(str(tmp_path), 40, seed=11)
    curves = [solariv.read_curve(p) for p in paths]
    one = [r.as_dict() for r in solariv.fit_many(curves, threads=1)]
    many = [r.as_dict() for r in solariv.fit_many(paths, threads=5)]
    assert same_bits(one, many)
    assert same_bits(one[3], solariv.fit(curves[3]).as_dict())
    with pytest.raises(TypeError, match="item 1 is neither"):
        solariv.fit_many([paths[0], 3])


def test_reading_and_fitting_leave_the_interpreter_free(tmp_path):
    # In a process of its own: fit_many reads standard input, a pipe that this process's main
    # thread fills with more than the pipe holds and then closes. The read ends only once the
    # pipe is closed, and the main thread needs the interpreter to get there: the call ends
    # only if it gave up the GIL while reading; holding it, the process would hang.
    paths, _ = write_curves(str(tmp_path), 1, seed=5)
    script = f"""
import os, threading, solariv
with open({paths[0]!r}, encoding="ascii") as curve_file:
    text = "#" * 200000 + "\\n" + curve_file.read()
read, write = os.pipe()
os.dup2(read, 0)
os.close(read)
results = []
reader = threading.Thread(target=lambda: results.extend(solariv.fit_many(["-"])))
reader.start()
with os.fdopen(write, "w") as out:
    out.write(text)
reader.join()
print(repr(results[0].parameters["Rs"]))
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=300, check=True)
    assert float(done.stdout) == solariv.fit_many(paths)[0].parameters["Rs"]


def test_columns_are_chosen_as_the_command_chooses_them(tmp_path):
    path = tmp_path / "tracer.csv"
    V = np.linspace(0, 0.66, 30)
    I = solariv.current(V, CELL) * 1000
    path.write_text("No.,P,V,I\n" + "".join(f"{k},{v * i!r},{v!r},{i!r}\n"
                                           for k, (v, i) in enumerate(zip(V, I))))
    for columns in [None, "V,I", "3,4"]:
        options = ["--columns", columns] if columns else []
        expected, status = run_json(command("SOLARIV_FIT"), *options, str(path))
        assert status == 0
        result = solariv.fit_many([path], columns=columns)[0]
        assert same_bits(result.as_dict(), expected["fits"][0])
    with pytest.raises(ValueError, match="columns is VOLTAGE,CURRENT"):
        solariv.read_curve(path, columns="V")


@pytest.fixture(name="lit_and_dark")
def fixture_lit_and_dark(tmp_path):
    """A lit curve file and a dark one (no photocurrent, decades of current), in mA."""
    [lit], _ = write_curves(str(tmp_path), 1, seed=13)
    V = np.linspace(0.05, 0.7, 40)
    dark_cell = (1.0, 0.0, 0.5, 2000.0, 1e-11, 1.4, 300.0)
    I = solariv.current(V, dark_cell) * (1 + 1e-3 * np.sin(53 * V))
    dark = tmp_path / "dark.txt"
    dark.write_text("".join(f"{v!r} {i * 1000!r}\n" for v, i in zip(V, I)))
    return {"lit": lit, "dark": str(dark)}


# solariv-fit's choices and the same as the module's arguments.
CHOICES = [
    ("lit", [], {}),
    ("lit", ["--hold", "Jph=0.03,n=1.2"], dict(held={"Jph": 0.03, "n": 1.2})),
    ("lit", ["--range", "0.1:0.5"], dict(range=(0.1, 0.5))),
    ("lit", ["--range", "0.2:"], dict(range=(0.2, None))),
    ("lit", ["--residual", "relative"], dict(residual="relative")),
    ("lit", ["--estimator", "fgls"], dict(estimator="fgls")),
    ("dark", [], {}),  # auto: relative for a dark curve
    ("dark", ["--hold", "Jph=0", "--residual", "absolute"], dict(held={"Jph": 0},
                                                                 residual="absolute")),
]


@pytest.mark.parametrize("curve, options, arguments", CHOICES)
def test_the_fits_choices_give_the_commands_json(lit_and_dark, curve, options, arguments):
    path = lit_and_dark[curve]
    expected, status = run_json(command("SOLARIV_FIT"), *options, path)
    assert status == 0, expected
    [many] = solariv.fit_many([path], **arguments)
    assert same_bits(many.as_dict(), expected["fits"][0])
    one = solariv.fit(solariv.read_curve(path), **arguments)
    assert same_bits(one.as_dict(), expected["fits"][0])
    assert one.status == expected["fits"][0]["status"]
    assert one.residual in ("absolute", "relative") and one.warnings == many.warnings


# Choices that are none, and fits the choices make impossible.
BAD_CHOICES = [
    (dict(held={"Voc": 1}), ValueError, "held takes NAME: VALUE"),
    (dict(held=[("Jph", 1)]), TypeError, "held is a dict"),
    (dict(held={"Jph": "0.1"}), TypeError, "held's values are numbers"),
    (dict(range=(0.5, 0.1)), ValueError, "range: VMIN must not exceed VMAX"),
    (dict(range=(0.1,)), ValueError, r"range is \(VMIN, VMAX\)"),
    (dict(residual="squared"), ValueError, "residual is absolute, relative or auto"),
    (dict(estimator="ml"), ValueError, "estimator is fgls, ls or region"),
]


@pytest.mark.parametrize("arguments, error, message", BAD_CHOICES)
def test_bad_choices_raise(lit_and_dark, arguments, error, message):
    with pytest.raises(error, match=message):
        solariv.fit(solariv.read_curve(lit_and_dark["lit"]), **arguments)
    with pytest.raises(error, match=message):
        solariv.fit_many([lit_and_dark["lit"]], **arguments)


@pytest.mark.parametrize("options, arguments", [
    (["--hold", "Rs=-1"], dict(held={"Rs": -1})),
    (["--range", "0.30:0.31"], dict(range=(0.30, 0.31))),
])
def test_impossible_choices_give_the_commands_message(lit_and_dark, options, arguments):
    path = lit_and_dark["lit"]
    done = subprocess.run([command("SOLARIV_FIT"), *options, path], capture_output=True,
                          check=False)
    assert done.returncode == 1
    with pytest.raises(solariv.FitError) as raised:
        solariv.fit(solariv.read_curve(path), **arguments)
    assert done.stderr.decode() == f"solariv-fit: {raised.value}\n"
    assert solariv.fit_many([path], **arguments)[0].error == str(raised.value)
