#include "analysis/stc_view.h"

#include "conditions/translation.h"
#include "model/quad.h"

namespace analysis {
namespace {

const model::Quad zeroCelsius = model::Quad(27315) / 100;  // [K]

}  // namespace

StcView stcView(const fit::MeasuredCurve& curve, const model::CellParameters& fitted,
                const conditions::ConditionsLaw& law, model::OperatingConditions at) {
  model::CellParameters measuredCell = fitted;
  if (fitted.T != at.T) {
    measuredCell.n = static_cast<double>(model::Quad(fitted.n) * fitted.T / at.T);
    measuredCell.T = at.T;
  }
  const conditions::ModelTranslation moved =
      conditions::translateByModel({curve.voltages, curve.currents}, measuredCell, law, at, {});
  StcView view{{}, SolvedCell(moved.translatedCell)};
  for (std::size_t k = 0; k < moved.points.voltages.size(); ++k)
    view.measured.push_back({moved.points.voltages[k], moved.points.currents[k]});
  return view;
}

model::CellFigures withIrradiance(model::CellFigures figures, double S, double G) {
  if (figures.Pmax) {
    // G [W/m²] on S [cm²]: G·S/10⁴ W.
    figures.Eta =
        static_cast<double>(model::Quad(*figures.Pmax) * 10000 / (model::Quad(G) * model::Quad(S)));
  } else {
    figures.Eta.reset();
  }
  return figures;
}

double kelvinFromCelsius(double celsius) {
  return static_cast<double>(model::Quad(celsius) + zeroCelsius);
}

double celsiusFromKelvin(double kelvin) {
  return static_cast<double>(model::Quad(kelvin) - zeroCelsius);
}

}  // namespace analysis
