// How well each translation to STC recovers a module's STC curve from curves measured across
// an IEC 61853-1 matrix (100 to 1100 W/m², 15 to 75 °C): by the model and by IEC 60891
// procedures 1, 2 and 4 (with the module's 60 cells and the silicon ε), whose coefficients are
// determined from the same matrix as the standard describes (conditions/procedure_coefficients.h).
// The model translates the measured points, moving each by the model's own change between the two
// conditions (conditions::movePointsByModel), with the device
//   - fitted to the curve alone at its T and taken to STC by the De Soto law, or
//   - fitted to the whole matrix at once, αsc too (solariv-fit --conditions), as the
//     procedures' coefficients come from the whole matrix.
// The matrix's fitted αsc is the single-curve translation's too. Modules: a high-shunt and a
// low-shunt 60-cell module, the curves exact or with noise (0.05 % on each voltage, 0.1 % on
// each current, independent), 100 points from 0 to 1.01·Voc; the STC curve itself is not
// scored. Prints a table: for each module and noise, each method's Pmax bias (mean relative
// error of the translated points' Pmax), its RMS, and the RMS current error of the translated
// points against the exact STC curve, relative to Isc; and, for the single-curve fit, the same
// for the fitted device's own STC curve at the translated voltages (the points' noise left out).
// Run: build/bench/solariv_translation_study
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "conditions/conditions_fit.h"
#include "conditions/point_figures.h"
#include "conditions/procedure_coefficients.h"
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
  std::vector<conditions::CurveAtConditions> set;
  set.reserve(matrix.size());
  for (const Measured& m : matrix)
    set.push_back({{"m", m.points.voltages, m.points.currents}, m.at});
  const conditions::ProcedureCoefficients c = conditions::determineProcedureCoefficients(set);
  // the device fitted to the whole matrix at once, αsc too
  const conditions::ConditionsFitResult across =
      conditions::fitAcrossConditions(set, 1, conditions::ConditionsLaw(model::DeSotoLaw{}), true);
  model::DeSotoLaw found = law;
  found.alphaSc = across.alphaSc;

  const model::CellParameters truthCell = model::deSotoCell(reference, law, stc);
  const model::SingleDiode truth(truthCell);
  const double Pmax = *model::exactFigures(truthCell).Pmax, Isc = -truth.current(0);
  conditions::ProcedureFourCoefficients four = c.four;
  four.cells = 60;
  Score byModel, byModelCell, byMatrixModel, byOne, byTwo, byFour;
  for (const Measured& m : matrix) {
    if (m.at.G == stc.G && m.at.T == stc.T) continue;
    // this curve alone: fitted at its T, taken to STC by the law with the matrix's αsc
    fit::MeasuredCurve curve{"m", m.points.voltages, m.points.currents};
    const fit::FitResult fitted = fit::fitCurves({curve}, 1, m.at.T);
    const auto translation = conditions::translateByModel(m.points, fitted.cell, found, m.at, stc);
    byModel.add(translation.points, truth, Pmax, Isc);
    // the fitted device's own curve at STC, at the same voltages: the points' noise left out
    CurvePoints cellCurve{translation.points.voltages, {}};
    const model::SingleDiode translatedCell(translation.translatedCell);
    for (double V : cellCurve.voltages) cellCurve.currents.push_back(translatedCell.current(V));
    byModelCell.add(cellCurve, truth, Pmax, Isc);
    // the device fitted to the whole matrix, from this curve's conditions to STC
    byMatrixModel.add(
        conditions::movePointsByModel(m.points, model::deSotoCell(across.reference, found, m.at),
                                      model::deSotoCell(across.reference, found, stc)),
        truth, Pmax, Isc);
    const auto f = conditions::pointFigures(m.points);
    byOne.add(conditions::translateByProcedureOne(m.points, -*f.Isc, c.one, m.at, stc), truth, Pmax,
              Isc);
    byTwo.add(conditions::translateByProcedureTwo(m.points, *f.Voc, c.two, m.at, stc), truth, Pmax,
              Isc);
    byFour.add(conditions::translateByProcedureFour(m.points, -*f.Isc, four, m.at, stc), truth,
               Pmax, Isc);
  }
  auto row = [&](const char* method, const Score& s) {
    std::printf("| %s | %s | %s | %+.3e | %.3e | %.3e |\n", name, noisy ? "noisy" : "exact", method,
                s.biasSum / s.curves, std::sqrt(s.squareSum / s.curves),
                std::sqrt(s.currentSquareSum / s.points));
  };
  row("model, the curve alone", byModel);
  row("model, the curve alone: its fitted curve", byModelCell);
  row("model fitted across the matrix", byMatrixModel);
  row("procedure 1", byOne);
  row("procedure 2", byTwo);
  row("procedure 4", byFour);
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
