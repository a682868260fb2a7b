#include "analysis/analysis_state.h"

#include <algorithm>
#include <filesystem>

#include "model/model_error.h"

namespace analysis {

void AnalysisState::setInputCell(const model::CellParameters& cell) {
  if (const std::string problem = model::checkDomain(cell); !problem.empty())
    throw model::ModelError(problem);
  input_ = SolvedCell(cell);  // solved first: a figure beyond a double keeps the last cell
}

void AnalysisState::loadCurve(std::string fileName, std::string text,
                              const fit::ReadOptions& options) {
  LoadedCurve loaded{std::move(fileName), std::move(text), {}};
  loaded.curve = fit::parseCurve(loaded.text, loaded.fileName, options);
  replaceCurve(std::move(loaded));
}

void AnalysisState::rereadCurve(const fit::ReadOptions& options) {
  if (!loaded_) return;
  LoadedCurve loaded = *loaded_;
  loaded.curve = fit::parseCurve(loaded.text, loaded.fileName, options);
  replaceCurve(std::move(loaded));
}

void AnalysisState::replaceCurve(LoadedCurve loaded) {
  // A fit of the last points, finished or still running, no longer applies.
  loaded_ = std::move(loaded);
  fitted_.reset();
  ++generation_;
}

bool AnalysisState::acceptFit(int generation, fit::FitResult result) {
  if (generation != generation_ || !loaded_) return false;
  SolvedCell solved(result.cell, result.figures);
  fitted_ = FittedCell{std::move(result), solved};
  return true;
}

model::VoltageSpan AnalysisState::shownSpan(bool followMeasurement) const {
  model::VoltageSpan span{0, 0};
  bool any = false;
  const auto widen = [&](double from, double to) {
    span = any ? model::VoltageSpan{std::min(span.from, from), std::max(span.to, to)}
               : model::VoltageSpan{from, to};
    any = true;
  };
  if (followMeasurement && loaded_) {
    for (double V : loaded_->curve.voltages) widen(V, V);
    return span;
  }
  for (const SolvedCell* solved :
       {input_ ? &*input_ : nullptr, fitted_ ? &fitted_->solved : nullptr}) {
    if (solved) {
      const model::VoltageSpan own = model::workingSpan(solved->diode, solved->figures);
      widen(own.from, own.to);
    }
  }
  if (loaded_) {
    for (double V : loaded_->curve.voltages) widen(V, V);
  }
  return span;
}

ChartContent AnalysisState::chartContent(int curvePoints, bool followMeasurement, bool band) const {
  ChartContent content;
  const model::VoltageSpan span = shownSpan(followMeasurement);
  const auto maximumPower = [](const SolvedCell& solved) -> std::optional<model::CurvePoint> {
    if (!solved.figures.Vmax || !solved.figures.Imax) return std::nullopt;
    return model::CurvePoint{*solved.figures.Vmax, *solved.figures.Imax};
  };
  if (input_) {
    content.exact = model::drawingCurve(input_->diode, span, curvePoints);
    content.exactMaximumPower = maximumPower(*input_);
  }
  if (fitted_) {
    content.fitted = model::drawingCurve(fitted_->solved.diode, span, curvePoints);
    content.fittedMaximumPower = maximumPower(fitted_->solved);
  }
  if (fitted_ && band)
    content.fittedBand = confidenceBand(fitted_->result, fitted_->solved.diode, span, curvePoints);
  if (loaded_) {
    content.measured.push_back(measuredSeries(
        loaded_->curve, fitted_ ? &fitted_->solved.diode : nullptr, measuredSeriesColour(0),
        std::filesystem::path(loaded_->fileName).filename().string()));
  }
  return content;
}

}  // namespace analysis
