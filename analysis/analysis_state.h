#pragma once

#include <optional>
#include <string>

#include "analysis/chart_content.h"
#include "analysis/solved_cell.h"
#include "fit/cell_fit.h"
#include "fit/measured_curve.h"

namespace analysis {

/// A measured curve as read from its file.
struct LoadedCurve {
  std::string fileName;  ///< as the user chose it (UTF-8)
  std::string text;      ///< kept, to read again in another unit
  fit::MeasuredCurve curve;
};

/// A fit of the loaded curve: the fit's result and its cell solved for drawing.
struct FittedCell {
  fit::FitResult result;
  SolvedCell solved;  ///< with the figures the fit computed
};

/// @brief What the analysis window shows, kept apart from the window: the input boxes' cell
/// (as last converted), the measured curve, and the cell fitted to it.
///
/// A fit belongs to the curve it was started on: each curve loaded (or read again) counts one
/// generation on, and a fit of an older generation is refused when it arrives.
///   AnalysisState s;
///   s.loadCurve("a.txt", "0 -5\n…", {});   // generation 1, no fit
///   const int g = s.generation();          // start a fit of it …
///   s.acceptFit(g, result);                // true: shown
///   s.loadCurve("b.txt", …);  s.acceptFit(g, other);  // false: a fit of a.txt
class AnalysisState {
 public:
  /// Solves `cell` as the input boxes' cell. Throws ModelError for a cell outside the model's
  /// domain or with a figure beyond a double; then the last cell stays.
  void setInputCell(const model::CellParameters& cell);

  /// Reads `text` as the points of `fileName` and makes them the measured curve, dropping the
  /// fit. Throws FitError; then nothing changes.
  void loadCurve(std::string fileName, std::string text, const fit::ReadOptions& options);
  /// Reads the loaded text again with other options (another unit). Throws FitError; then
  /// nothing changes. Does nothing without a loaded curve.
  void rereadCurve(const fit::ReadOptions& options);

  /// The loaded curve's generation, to hand to acceptFit() with the fit's result.
  int generation() const { return generation_; }
  /// Shows `result` as the fit of the loaded curve if that is still the curve of `generation`;
  /// otherwise changes nothing and returns false.
  bool acceptFit(int generation, fit::FitResult result);

  const std::optional<SolvedCell>& inputCell() const { return input_; }
  const std::optional<LoadedCurve>& loaded() const { return loaded_; }
  const std::optional<FittedCell>& fitted() const { return fitted_; }

  /// From short to open circuit of every cell shown, and over every measured voltage; {0, 0}
  /// with nothing to show. With `followMeasurement`, over the measured voltages alone while a
  /// curve is loaded.
  model::VoltageSpan shownSpan(bool followMeasurement = false) const;
  /// The chart's content over shownSpan(followMeasurement), each cell's curve with
  /// `curvePoints` points; the fitted curve's confidence band with `band`. The measured curve is
  /// labelled with its file's name, and has its residuals where it has a fit.
  ChartContent chartContent(int curvePoints, bool followMeasurement = false,
                            bool band = false) const;

 private:
  void replaceCurve(LoadedCurve loaded);

  std::optional<SolvedCell> input_;
  std::optional<LoadedCurve> loaded_;
  std::optional<FittedCell> fitted_;
  int generation_ = 0;
};

}  // namespace analysis
