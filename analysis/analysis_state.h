#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/chart_content.h"
#include "analysis/solved_cell.h"
#include "fit/cell_fit.h"
#include "fit/column_choice.h"
#include "fit/measured_curve.h"

namespace analysis {

/// A measured curve as read from its file.
struct LoadedCurve {
  std::string fileName;  ///< as the user chose it (UTF-8)
  std::string text;      ///< kept, to read again in another unit
  fit::MeasuredCurve curve;
  std::optional<fit::ColumnChoice> columns;  ///< as the user chose them; nothing: the reader's
};

/// A fit of the loaded curve: the fit's result and its cell solved for drawing.
struct FittedCell {
  fit::FitResult result;
  SolvedCell solved;  ///< with the figures the fit computed
};

/// @brief What the analysis window shows, kept apart from the window: the input boxes' cell
/// (as last converted), the measured curves, and the cell fitted to each.
///
/// One of the curves is the current one: loaded() and fitted() are its, and a fit is of it, or
/// of all the curves together (one cell for all, as solariv-fit --joint fits them). A fit
/// belongs to the curves it was started on: each curve loaded, added, read again or chosen
/// counts one generation on, and a fit of an older generation is refused when it arrives.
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

  /// Reads `text` as the points of `fileName` and makes them the only measured curve, dropping
  /// every fit. Throws FitError; then nothing changes.
  void loadCurve(std::string fileName, std::string text, const fit::ReadOptions& options);
  /// The same, but beside the curves there are: the new one is the last, and current.
  void addCurve(std::string fileName, std::string text, const fit::ReadOptions& options);
  /// Reads every loaded text again with other options (another unit), each in its own columns,
  /// dropping the fits. Throws FitError; then nothing changes.
  void rereadCurve(const fit::ReadOptions& options);
  /// Makes curve `index` (< curveCount()) the current one.
  void selectCurve(std::size_t index);

  std::size_t curveCount() const { return curves_.size(); }
  std::size_t currentCurve() const { return current_; }
  const LoadedCurve& curve(std::size_t index) const { return *curves_[index].loaded; }
  /// Every loaded curve's points, in the order loaded: what a joint fit fits.
  std::vector<fit::MeasuredCurve> measuredCurves() const;

  /// The loaded curve's generation, to hand to acceptFit() with the fit's result.
  int generation() const { return generation_; }
  /// Shows `result` as the fit of the current curve, or with `joint` of every curve, if the
  /// curves are still those of `generation`; otherwise changes nothing and returns false.
  bool acceptFit(int generation, fit::FitResult result, bool joint = false);

  const std::optional<SolvedCell>& inputCell() const { return input_; }
  /// The current curve, and its fit; nothing without a curve.
  const std::optional<LoadedCurve>& loaded() const;
  const std::optional<FittedCell>& fitted() const;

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
  /// A curve and its fit (`loaded` always holds one: it is optional for loaded()'s sake).
  struct Measured {
    std::optional<LoadedCurve> loaded;
    std::optional<FittedCell> fitted;
  };
  static Measured read(std::string fileName, std::string text, const fit::ReadOptions& options);

  std::optional<SolvedCell> input_;
  std::vector<Measured> curves_;
  std::size_t current_ = 0;
  int generation_ = 0;
};

}  // namespace analysis
