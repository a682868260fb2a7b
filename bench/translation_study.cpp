// How well each translation to STC recovers a module's STC curve from curves measured across
// an IEC 61853-1 matrix (100 to 1100 W/m², 15 to 75 °C): by the model (fit at the measured T,
// the De Soto law to STC) and by IEC 60891 procedures 1 and 2, whose coefficients are found
// from the same matrix as the standard describes: α and β from Isc and Voc against T at
// 1000 W/m², procedure 2's a from Voc against ln G at 25 °C, Rs from the curves at 25 °C and
// κ from those at 1000 W/m², each the value that makes the translated Pmax agree best (a
// golden-section search on their spread). The same α is the model's αsc.
// Modules: a high-shunt and a low-shunt 60-cell module, the curves exact or with noise
// (0.05 % on each voltage, 0.1 % on each current, independent), 100 points from 0 to 1.01·Voc.
// The model also once more with the device fitted to the whole matrix at once (solariv-fit
// --conditions) instead of to each curve alone.
// Prints a table: for each module and noise, each method's Pmax bias (mean relative error of
// the translated points' Pmax), its RMS, and the RMS current error of the translated points
// against the exact STC curve, relative to Isc; and the same for the fitted device's own STC
// curve at the translated voltages (the points' noise left out).
// Run: build/bench/solariv_translation_study
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "conditions/conditions_fit.h"
#include "conditions/point_figures.h"
#include "conditions/translation.h"
#include "fit/cell_fit.h"
#include "model/figures.h"
#include "model/single_diode.h"

namespace {

using conditions::CurvePoints;
using model::OperatingConditions;

struct Measured {
  OperatingConditions at;
  CurvePoints points;
};

const OperatingConditions stc{1000, 298.15};

CurvePoints curveOf(const model::CellParameters& cell, std::mt19937_64* noise) {
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  std::normal_distribution<double> unit(0, 1);
  CurvePoints p;
  for (int k = 0; k < 100; ++k) {
    double V = 1.01 * Voc * k / 99, I = diode.current(V);
    if (noise) {
      I *= 1 + 1e-3 * unit(*noise);
      V *= 1 + 5e-4 * unit(*noise);
    }
    p.voltages.push_back(V);
    p.currents.push_back(I);
  }
  return p;
}

/// The least-squares slope of y against x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (std::size_t k = 0; k < x.size(); ++k) mx += x[k] / x.size(), my += y[k] / y.size();
  double sxy = 0, sxx = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sxy += (x[k] - mx) * (y[k] - my);
    sxx += (x[k] - mx) * (x[k] - mx);
  }
  return sxy / sxx;
}

/// The minimum of f on [low, high] by golden sections.
double goldenMinimum(const std::function<double(double)>& f, double low, double high) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  double a = low, b = high, c = b - r * (b - a), d = a + r * (b - a);
  double fc = f(c), fd = f(d);
  for (int step = 0; step < 60; ++step) {
    if (fc < fd) {
      b = d, d = c, fd = fc, c = b - r * (b - a), fc = f(c);
    } else {
      a = c, c = d, fc = fd, d = a + r * (b - a), fd = f(d);
    }
  }
  return (a + b) / 2;
}

/// The spread (RMS about the mean) of the translated Pmax of `curves`.
double pmaxSpread(const std::vector<const Measured*>& curves,
                  const std::function<CurvePoints(const Measured&)>& translate) {
  std::vector<double> p;
  double mean = 0;
  for (const Measured* m : curves) {
    p.push_back(conditions::pointFigures(translate(*m)).Pmax.value_or(0));
    mean += p.back() / curves.size();
  }
  double sum = 0;
  for (double v : p) sum += (v - mean) * (v - mean);
  return std::sqrt(sum / p.size());
}

struct Score {
  double biasSum = 0, squareSum = 0, currentSquareSum = 0;
  int curves = 0, points = 0;
  void add(const CurvePoints& translated, const model::SingleDiode& truth, double Pmax,
           double Isc) {
    const double error = (conditions::pointFigures(translated).Pmax.value_or(0) - Pmax) / Pmax;
    biasSum += error;
    squareSum += error * error;
    ++curves;
    for (std::size_t k = 0; k < translated.voltages.size(); ++k) {
      const double e = (translated.currents[k] - truth.current(translated.voltages[k])) / Isc;
      currentSquareSum += e * e;
      ++points;
    }
  }
};

void study(const char* name, const model::CellParameters& reference, bool noisy) {
  const model::DeSotoLaw law{0.0045, 0};
  std::mt19937_64 noise(61853);
  std::vector<Measured> matrix;
  for (double G : {100.0, 200.0, 400.0, 600.0, 800.0, 1000.0, 1100.0}) {
    for (double Tc : {15.0, 25.0, 50.0, 75.0}) {
      const OperatingConditions at{G, Tc + 273.15};
      matrix.push_back(
          {at, curveOf(model::deSotoCell(reference, law, at), noisy ? &noise : nullptr)});
    }
  }
  // α, β at 1000 W/m²; a at 25 °C
  std::vector<double> Ts, Iscs, Vocs, lnGs, Vocs25;
  std::vector<const Measured*> at25, at1000;
  const Measured* stcCurve = nullptr;
  for (const Measured& m : matrix) {
    const auto f = conditions::pointFigures(m.points);
    if (m.at.G == 1000) {
      Ts.push_back(m.at.T), Iscs.push_back(-*f.Isc), Vocs.push_back(*f.Voc), at1000.push_back(&m);
    }
    if (m.at.T == 298.15)
      lnGs.push_back(std::log(m.at.G)), Vocs25.push_back(*f.Voc), at25.push_back(&m);
    if (m.at.G == 1000 && m.at.T == 298.15) stcCurve = &m;
  }
  const auto stcFigures = conditions::pointFigures(stcCurve->points);
  const double alpha = slope(Ts, Iscs), beta = slope(Ts, Vocs);
  const double IscRef = -*stcFigures.Isc, VocRef = *stcFigures.Voc;
  const double a = slope(lnGs, Vocs25) / VocRef;
  const double RsLimit = 0.2 * VocRef / IscRef;

  auto one = [&](const Measured& m, double Rs, double kappa) {
    return conditions::translateByProcedureOne(m.points, -*conditions::pointFigures(m.points).Isc,
                                               {alpha, beta, Rs, kappa}, m.at, stc);
  };
  auto two = [&](const Measured& m, double Rs, double kappa) {
    return conditions::translateByProcedureTwo(m.points, *conditions::pointFigures(m.points).Voc,
                                               {alpha / IscRef, beta / VocRef, a, Rs, kappa}, m.at,
                                               stc);
  };
  const double Rs1 = goldenMinimum(
      [&](double Rs) { return pmaxSpread(at25, [&](const Measured& m) { return one(m, Rs, 0); }); },
      0, RsLimit);
  const double kappa1 = goldenMinimum(
      [&](double k) {
        return pmaxSpread(at1000, [&](const Measured& m) { return one(m, Rs1, k); });
      },
      -RsLimit / 50, RsLimit / 50);
  const double Rs2 = goldenMinimum(
      [&](double Rs) { return pmaxSpread(at25, [&](const Measured& m) { return two(m, Rs, 0); }); },
      0, RsLimit);
  const double kappa2 = goldenMinimum(
      [&](double k) {
        return pmaxSpread(at1000, [&](const Measured& m) { return two(m, Rs2, k); });
      },
      -RsLimit / 50, RsLimit / 50);

  const model::CellParameters truthCell = model::deSotoCell(reference, law, stc);
  const model::SingleDiode truth(truthCell);
  const double Pmax = *model::exactFigures(truthCell).Pmax, Isc = -truth.current(0);
  model::DeSotoLaw found = law;
  found.alphaSc = alpha;
  Score byModel, byModelCell, byMatrixModel, byOne, byTwo;
  std::vector<conditions::CurveAtConditions> all;
  all.reserve(matrix.size());
  for (const Measured& m : matrix) {
    all.push_back({{"m", m.points.voltages, m.points.currents}, m.at});
  }
  const model::CellParameters matrixReference =
      conditions::fitAcrossConditions(all, 1, found).reference;
  for (const Measured& m : matrix) {
    if (m.at.G == stc.G && m.at.T == stc.T) continue;
    fit::MeasuredCurve curve{"m", m.points.voltages, m.points.currents};
    const fit::FitResult fitted = fit::fitCurves({curve}, 1, m.at.T);
    const auto translation = conditions::translateByModel(m.points, fitted.cell, found, m.at, stc);
    byModel.add(translation.points, truth, Pmax, Isc);
    // the fitted device's own curve at STC, at the same voltages: the points' noise left out
    CurvePoints cellCurve{translation.points.voltages, {}};
    const model::SingleDiode translatedCell(translation.translatedCell);
    for (double V : cellCurve.voltages) cellCurve.currents.push_back(translatedCell.current(V));
    byModelCell.add(cellCurve, truth, Pmax, Isc);
    // the device fitted to the whole matrix at once, at this curve's conditions
    byMatrixModel.add(
        conditions::translateByModel(m.points, model::deSotoCell(matrixReference, found, m.at),
                                     found, m.at, stc)
            .points,
        truth, Pmax, Isc);
    byOne.add(one(m, Rs1, kappa1), truth, Pmax, Isc);
    byTwo.add(two(m, Rs2, kappa2), truth, Pmax, Isc);
  }
  auto row = [&](const char* method, const Score& s) {
    std::printf("| %s | %s | %s | %+.3e | %.3e | %.3e |\n", name, noisy ? "noisy" : "exact", method,
                s.biasSum / s.curves, std::sqrt(s.squareSum / s.curves),
                std::sqrt(s.currentSquareSum / s.points));
  };
  row("model", byModel);
  row("model's fitted curve", byModelCell);
  row("model fitted across the matrix", byMatrixModel);
  row("procedure 1", byOne);
  row("procedure 2", byTwo);
}

}  // namespace

int main() {
  // S, Jph, Rs, Rsh, Jo, n, T at STC
  const model::CellParameters highShunt{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
  const model::CellParameters lowShunt{1, 9.0054, 0.2997, 40, 6.03e-11, 57.5, 298.15};
  std::printf("| module | curves | translation | Pmax bias | Pmax RMS | I RMS / Isc |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (bool noisy : {false, true}) {
    study("high shunt (501 Ω)", highShunt, noisy);
    study("low shunt (40 Ω)", lowShunt, noisy);
  }
}
