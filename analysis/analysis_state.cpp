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

AnalysisState::Measured AnalysisState::read(std::string fileName, std::string text,
                                            const fit::ReadOptions& options) {
  LoadedCurve loaded{std::move(fileName), std::move(text), {}, options.columns};
  loaded.curve = fit::parseCurve(loaded.text, loaded.fileName, options);
  return {std::move(loaded), std::nullopt};
}

void AnalysisState::loadCurve(std::string fileName, std::string text,
                              const fit::ReadOptions& options) {
  Measured measured = read(std::move(fileName), std::move(text), options);
  curves_.clear();
  curves_.push_back(std::move(measured));
  current_ = 0;
  ++generation_;
}

void AnalysisState::addCurve(std::string fileName, std::string text,
                             const fit::ReadOptions& options) {
  curves_.push_back(read(std::move(fileName), std::move(text), options));
  current_ = curves_.size() - 1;
  ++generation_;
}

void AnalysisState::rereadCurve(const fit::ReadOptions& options) {
  // All read first, so that a curve that fails leaves every one as it was.
  std::vector<Measured> reread;
  for (const Measured& measured : curves_) {
    fit::ReadOptions own = options;
    own.columns = measured.loaded->columns;
    reread.push_back(read(measured.loaded->fileName, measured.loaded->text, own));
  }
  curves_ = std::move(reread);
  ++generation_;
}

void AnalysisState::selectCurve(std::size_t index) {
  if (index >= curves_.size() || index == current_) return;
  current_ = index;
  ++generation_;  // a fit running for the last current curve is not this one's
}

std::vector<fit::MeasuredCurve> AnalysisState::measuredCurves() const {
  std::vector<fit::MeasuredCurve> curves;
  curves.reserve(curves_.size());
  for (const Measured& measured : curves_) curves.push_back(measured.loaded->curve);
  return curves;
}

const std::optional<LoadedCurve>& AnalysisState::loaded() const {
  static const std::optional<LoadedCurve> none;
  return curves_.empty() ? none : curves_[current_].loaded;
}

const std::optional<FittedCell>& AnalysisState::fitted() const {
  static const std::optional<FittedCell> none;
  return curves_.empty() ? none : curves_[current_].fitted;
}

bool AnalysisState::acceptFit(int generation, fit::FitResult result, bool joint) {
  if (generation != generation_ || curves_.empty()) return false;
  SolvedCell solved(result.cell, result.figures);
  const FittedCell fittedCell{std::move(result), solved};
  if (joint) {
    for (Measured& measured : curves_) measured.fitted = fittedCell;
  } else {
    curves_[current_].fitted = fittedCell;
  }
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
  const auto widenToMeasurements = [&] {
    for (const Measured& measured : curves_)
      for (double V : measured.loaded->curve.voltages) widen(V, V);
  };
  if (followMeasurement && !curves_.empty()) {
    widenToMeasurements();
    return span;
  }
  const std::optional<FittedCell>& current = fitted();
  for (const SolvedCell* solved :
       {input_ ? &*input_ : nullptr, current ? &current->solved : nullptr}) {
    if (solved) {
      const model::VoltageSpan own = model::workingSpan(solved->diode, solved->figures);
      widen(own.from, own.to);
    }
  }
  widenToMeasurements();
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
  // The blue line is the current curve's fit; every curve shows its residuals against its own.
  if (const std::optional<FittedCell>& current = fitted()) {
    content.fitted = model::drawingCurve(current->solved.diode, span, curvePoints);
    content.fittedMaximumPower = maximumPower(current->solved);
    if (band)
      content.fittedBand =
          confidenceBand(current->result, current->solved.diode, span, curvePoints);
  }
  for (std::size_t k = 0; k < curves_.size(); ++k) {
    const Measured& measured = curves_[k];
    content.measured.push_back(measuredSeries(
        measured.loaded->curve, measured.fitted ? &measured.fitted->solved.diode : nullptr,
        measuredSeriesColour(k),
        std::filesystem::path(measured.loaded->fileName).filename().string()));
  }
  return content;
}

}  // namespace analysis
