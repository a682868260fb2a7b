#!/usr/bin/python3
"""solariv from Python against the same computations in numpy and scipy, side by side in one run.

    PYTHONPATH=build/python bench/python_bench.py [--cells 1000000] [--curves 10000]
                                                  [--scipy-curves 200] [--sample 100]

1. solariv.exact on --cells random cells against numpy: Isc and Voc from the explicit Lambert W
   form (scipy.special.lambertw, in log form where its argument overflows), Pmax by golden
   section on P(V).
2. solariv.current on as many points (one random voltage from -0.2 V to 1.1 Voc on each cell)
   against the explicit form and against scipy.optimize.newton, vectorised, on the implicit
   equation.
3. solariv.fit_many on --curves noisy synthetic curves against scipy.optimize.least_squares on
   the same residuals (current from the explicit form), on the first --scipy-curves of them.

Each side's time is measured in the same run; the ratios are other/solariv. Accuracy: each
side's worst relative error against a 50-digit reference (mpmath) on --sample elements.
"""
import argparse
import os
import sys
import time

import mpmath
import numpy as np
import scipy.optimize
import scipy.special

import solariv

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))
from synthetic_curves import noisy_curve, random_cell  # noqa: E402

Q, K = 1.602e-19, 1.381e-23  # the model's constants, with its digits


def random_cells(rng, count):
    """Plausible cells as arrays: S, Jph, Rs, Rsh, Jo, n, T."""
    return (np.ones(count), rng.uniform(0.02, 0.04, count), rng.uniform(0.01, 0.5, count),
            rng.uniform(200, 5000, count), 10 ** rng.uniform(-12, -9, count),
            rng.uniform(1.0, 1.8, count), np.full(count, 300.0))


def timed(function, *arguments, **keywords):
    start = time.perf_counter()
    value = function(*arguments, **keywords)
    return value, time.perf_counter() - start


# --- numpy and scipy: the explicit form --------------------------------------------------

def lambertw_of_exp(log_argument):
    """W(exp(x)) for arrays x; where exp(x) overflows, Newton's method on w + ln w = x."""
    w = np.empty_like(log_argument)
    small = log_argument < 700
    w[small] = scipy.special.lambertw(np.exp(log_argument[small])).real
    x = log_argument[~small]
    big = x - np.log(x)
    for _ in range(6):
        big = big - (big + np.log(big) - x) / (1 + 1 / big)
    w[~small] = big
    return w


def numpy_current(V, S, Jph, Rs, Rsh, Jo, n, T):
    """I(V) [A], load convention, from the explicit form
    Ig = (Rsh(IL+Io) - V)/(Rs+Rsh) - (a/Rs) W(Rs Io Rsh/(a(Rs+Rsh)) exp(Rsh(Rs(IL+Io)+V)/(a(Rs+Rsh))))."""
    IL, Io, a = Jph * S, Jo * S, n * K * T / Q
    total = Rs + Rsh
    log_argument = (np.log(Rs * Io * Rsh / (a * total)) + Rsh * (Rs * (IL + Io) + V) / (a * total))
    generated = (Rsh * (IL + Io) - V) / total - a / Rs * lambertw_of_exp(log_argument)
    return -generated


def numpy_voltage_at_zero_current(S, Jph, Rs, Rsh, Jo, n, T):
    """Voc [V] = (IL+Io) Rsh - a W(Io Rsh/a exp(Rsh(IL+Io)/a))."""
    IL, Io, a = Jph * S, Jo * S, n * K * T / Q
    return (IL + Io) * Rsh - a * lambertw_of_exp(np.log(Io * Rsh / a) + Rsh * (IL + Io) / a)


def numpy_figures(cells):
    """Isc, Voc and the maximum power point by golden section on P(V) = -V I(V) in [0, Voc]."""
    isc = numpy_current(np.zeros_like(cells[0]), *cells)
    voc = numpy_voltage_at_zero_current(*cells)
    ratio = (np.sqrt(5) - 1) / 2
    power = lambda V: -V * numpy_current(V, *cells)  # noqa: E731
    low, high = np.zeros_like(voc), voc.copy()
    c, d = high - ratio * (high - low), low + ratio * (high - low)
    p_c, p_d = power(c), power(d)
    # One new point an iteration: the maximum stays in [low, d] or in [c, high].
    while np.max((high - low) / voc) > 1e-10:
        left = p_c > p_d
        high, low = np.where(left, d, high), np.where(left, low, c)
        c, d, p_c, p_d = (np.where(left, high - ratio * (high - low), d), np.where(left, c, low + ratio * (high - low)),
                          p_d, p_c)
        fresh = np.where(left, c, d)
        p_fresh = power(fresh)
        p_c, p_d = np.where(left, p_fresh, p_c), np.where(left, p_d, p_fresh)
    vmax = (low + high) / 2
    return {"Isc": isc, "Voc": voc, "Vmax": vmax, "Pmax": power(vmax)}


def newton_current(V, S, Jph, Rs, Rsh, Jo, n, T):
    """I(V) by scipy.optimize.newton, vectorised, on F(I) = Io(exp((V-Rs I)/a)-1) - IL + (V-Rs I)/Rsh - I."""
    IL, Io, a = Jph * S, Jo * S, n * K * T / Q
    F = lambda I: Io * np.expm1((V - Rs * I) / a) - IL + (V - Rs * I) / Rsh - I  # noqa: E731
    dF = lambda I: -Rs * Io / a * np.exp((V - Rs * I) / a) - Rs / Rsh - 1  # noqa: E731
    with np.errstate(all="ignore"):
        root, converged, _ = scipy.optimize.newton(F, -IL + V / Rsh, dF, tol=1e-15, maxiter=100,
                                                   full_output=True, disp=False)
    return np.where(converged, root, np.nan)


# --- the 50-digit reference ---------------------------------------------------------------

mpmath.mp.dps = 50


class ReferenceCell:
    """The model at 50 digits, in the junction voltage Vd = V - Rs I, where I is explicit."""

    def __init__(self, S, Jph, Rs, Rsh, Jo, n, T):
        m = mpmath.mpf
        self.IL, self.Io, self.Rs, self.Rsh = m(Jph) * m(S), m(Jo) * m(S), m(Rs), m(Rsh)
        self.a = m(n) * m(K) * m(T) / m(Q)

    def I(self, Vd):  # noqa: E743
        return self.Io * mpmath.expm1(Vd / self.a) - self.IL + Vd / self.Rsh

    def g(self, Vd):
        return self.Io * mpmath.exp(Vd / self.a) / self.a + 1 / self.Rsh

    def newton(self, F, dF, Vd):
        for _ in range(100):
            step = F(Vd) / dF(Vd)
            Vd -= step
            if abs(step) < mpmath.mpf(10) ** -45 * (1 + abs(Vd)):
                return Vd
        raise RuntimeError("the reference did not converge")

    def current(self, V, start):
        V = mpmath.mpf(V)
        Vd = self.newton(lambda x: x + self.Rs * self.I(x) - V, lambda x: 1 + self.Rs * self.g(x),
                         V - self.Rs * mpmath.mpf(start))
        return self.I(Vd)

    def voc(self, start):
        return self.newton(self.I, self.g, mpmath.mpf(start))

    def maximum_power(self, vmax, imax):
        """(Vmax, Pmax) where d(V I)/dVd = (1 + Rs g) I + (Vd + Rs I) g = 0."""
        a, Rs = self.a, self.Rs
        F = lambda x: (1 + Rs * self.g(x)) * self.I(x) + (x + Rs * self.I(x)) * self.g(x)  # noqa: E731
        def dF(x):
            dg = self.Io * mpmath.exp(x / a) / a ** 2
            return (Rs * dg * self.I(x) + 2 * (1 + Rs * self.g(x)) * self.g(x)
                    + (x + Rs * self.I(x)) * dg)
        Vd = self.newton(F, dF, mpmath.mpf(vmax) - Rs * mpmath.mpf(imax))
        V = Vd + Rs * self.I(Vd)
        return V, -V * self.I(Vd)


def worst_error(values, references):
    """The largest relative error; inf where a value is not finite."""
    worst = 0.0
    for value, reference in zip(values, references):
        if not np.isfinite(value):
            return float("inf")
        worst = max(worst, float(abs((mpmath.mpf(value) - reference) / reference)))
    return worst


# --- the fit ------------------------------------------------------------------------------

def scipy_fit(V, I, T=300.0):
    """least_squares on the residuals I(V; Jph, Rs, Rsh, Jo, n) - I, S = 1, from a start taken
    from the curve: the current at 0 V, the slopes at both ends, n = 1.5."""
    order = np.argsort(V)
    V, I = V[order], I[order]
    IL0 = -I[0]
    Rsh0 = max((V[5] - V[0]) / max(I[5] - I[0], 1e-12), 1.0)
    Rs0 = max((V[-1] - V[-4]) / max(I[-1] - I[-4], 1e-12) * 0.5, 1e-3)
    voc0 = V[np.argmin(np.abs(I))]
    n0 = 1.5
    Io0 = IL0 / np.expm1(voc0 / (n0 * K * T / Q))
    start = np.array([IL0, Rs0, np.log(Rsh0), np.log(Io0), n0])

    def residuals(x):
        with np.errstate(all="ignore"):
            r = numpy_current(V, 1.0, x[0], x[1], np.exp(x[2]), np.exp(x[3]), x[4], T) - I
        return np.where(np.isfinite(r), r, 1e3)

    bounds = ([-np.inf, 1e-9, -np.inf, -80, 0.3], [np.inf, np.inf, 30, 0, 5])
    fitted = scipy.optimize.least_squares(residuals, np.clip(start, *[np.array(b) + 0 for b in bounds]),
                                          bounds=bounds, x_scale="jac", xtol=1e-15, ftol=1e-15,
                                          gtol=1e-15, max_nfev=2000)
    return float(np.sqrt(np.mean(fitted.fun ** 2)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cells", type=int, default=1_000_000)
    parser.add_argument("--curves", type=int, default=10_000)
    parser.add_argument("--scipy-curves", type=int, default=200)
    parser.add_argument("--sample", type=int, default=100)
    arguments = parser.parse_args()
    rng = np.random.default_rng(2026)
    cells = random_cells(rng, arguments.cells)
    sample = rng.choice(arguments.cells, arguments.sample, replace=False)
    references = [ReferenceCell(*(c[k] for c in cells)) for k in sample]

    print(f"== exact figures of {arguments.cells} cells")
    ours, t_ours = timed(solariv.exact, *cells)
    _, t_ours_1 = timed(solariv.exact, *cells, threads=1)
    theirs, t_theirs = timed(numpy_figures, cells)
    print(f"solariv.exact {t_ours:.3f} s (one thread {t_ours_1:.3f} s), numpy+scipy {t_theirs:.3f} s:"
          f" ratio {t_theirs / t_ours:.1f} ({t_theirs / t_ours_1:.1f} on one thread)")
    exact_references = {"Isc": [], "Voc": [], "Vmax": [], "Pmax": []}
    for reference, k in zip(references, sample):
        exact_references["Isc"].append(reference.I(reference.newton(
            lambda x: x + reference.Rs * reference.I(x), lambda x: 1 + reference.Rs * reference.g(x),
            -reference.Rs * mpmath.mpf(ours["Isc"][k]))))
        exact_references["Voc"].append(reference.voc(ours["Voc"][k]))
        vmax, pmax = reference.maximum_power(ours["Vmax"][k], ours["Imax"][k])
        exact_references["Vmax"].append(vmax)
        exact_references["Pmax"].append(pmax)
    for name, values in exact_references.items():
        print(f"  {name:5s} worst relative error: solariv {worst_error(ours[name][sample], values):.2e},"
              f" numpy+scipy {worst_error(theirs[name][sample], values):.2e}")

    print(f"== current at {arguments.cells} points")
    V = rng.uniform(-0.2, 1.1, arguments.cells) * ours["Voc"]
    currents, t_ours = timed(solariv.current, V, cells)
    _, t_ours_1 = timed(solariv.current, V, cells, threads=1)
    explicit, t_explicit = timed(numpy_current, V, *cells)
    newton, t_newton = timed(newton_current, V, *cells)
    print(f"solariv.current {t_ours:.3f} s (one thread {t_ours_1:.3f} s); explicit numpy+lambertw"
          f" {t_explicit:.3f} s, ratio {t_explicit / t_ours:.1f} ({t_explicit / t_ours_1:.1f});"
          f" scipy newton {t_newton:.3f} s, ratio {t_newton / t_ours:.1f} ({t_newton / t_ours_1:.1f});"
          f" newton unconverged {int(np.isnan(newton).sum())}")
    current_references = [r.current(V[k], currents[k]) for r, k in zip(references, sample)]
    print(f"  worst relative error: solariv {worst_error(currents[sample], current_references):.2e},"
          f" explicit {worst_error(explicit[sample], current_references):.2e},"
          f" newton {worst_error(newton[sample], current_references):.2e}")

    print(f"== fits of {arguments.curves} curves (100 points each)")
    curve_rng = np.random.default_rng(7)
    arrays = [noisy_curve(curve_rng, random_cell(curve_rng)) for _ in range(arguments.curves)]
    curves = [solariv.curve(V, I) for V, I in arrays]
    results, t_ours = timed(solariv.fit_many, curves)
    _, t_ours_1 = timed(solariv.fit_many, curves, threads=1)
    few = arguments.scipy_curves
    scipy_rmse, t_scipy = timed(lambda: [scipy_fit(*arrays[k]) for k in range(few)])
    ours_rmse = np.array([r.rmse for r in results[:few]])
    per_ours, per_ours_1, per_scipy = t_ours / len(curves), t_ours_1 / len(curves), t_scipy / few
    print(f"solariv.fit_many {1e6 * per_ours:.0f} µs a curve (one thread {1e6 * per_ours_1:.0f} µs),"
          f" scipy least_squares {1e6 * per_scipy:.0f} µs a curve on {few} of them:"
          f" ratio {per_scipy / per_ours:.0f} ({per_scipy / per_ours_1:.0f} on one thread)")
    worse = np.sum(np.array(scipy_rmse) > ours_rmse * (1 + 1e-6))
    print(f"  RMSE on those {few}: solariv mean {ours_rmse.mean():.6e} A, scipy mean"
          f" {np.mean(scipy_rmse):.6e} A; scipy above solariv's optimum on {worse} curves,"
          f" by {np.max(np.array(scipy_rmse) / ours_rmse):.3g}x at worst;"
          f" solariv failed on {sum(r.error is not None for r in results)}")


if __name__ == "__main__":
    main()
