"""Synthetic measured curves, for the tests and the benchmark: exact curves of random cells
with noise on the current, written as the program's listing is (V, then I in mA)."""
import os

import numpy as np

import solariv


def random_cell(rng):
    """A plausible cell: S, Jph [A/cm²], Rs, Rsh [Ω], Jo [A/cm²], n, T [K]."""
    return (1.0, rng.uniform(0.02, 0.04), rng.uniform(0.01, 0.5), rng.uniform(200, 5000),
            10 ** rng.uniform(-12, -9), rng.uniform(1.0, 1.8), 300.0)


def noisy_curve(rng, cell, points=100, noise=1e-3):
    """`points` voltages from 0 to just past Voc and their currents [A], noise relative to Isc."""
    figures = solariv.exact(*cell)
    V = np.linspace(0, 1.02 * float(figures["Voc"]), points)
    I = solariv.current(V, cell) + noise * abs(float(figures["Isc"])) * rng.standard_normal(points)
    return V, I


def write_curves(folder, count, seed=1):
    """Writes `count` curve files to `folder`; returns their paths and cells."""
    rng = np.random.default_rng(seed)
    paths, cells = [], []
    for k in range(count):
        cell = random_cell(rng)
        V, I = noisy_curve(rng, cell)
        path = os.path.join(folder, f"curve_{k:05d}.txt")
        with open(path, "w", encoding="ascii") as out:
            out.write("V [V]  I [mA]\n")
            out.writelines(f"{v!r}\t{i * 1000!r}\n" for v, i in zip(V, I))
        paths.append(path)
        cells.append(cell)
    return paths, cells
