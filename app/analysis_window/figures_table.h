#pragma once

#include <QLineEdit>
#include <QTableWidget>
#include <array>

#include "analysis/solved_cell.h"
#include "calc/working_values.h"
#include "fit/measured_figures.h"

namespace app {

/// @brief The analysis window's table of the nine figures (rows Voc … Rsc, in the result
/// boxes' units, six significant digits) in four columns: 走査 (the result boxes' texts), 厳密
/// (the input boxes' cell),
/// 走査の誤差 (the scan against the exact figure, coloured by its size), 実測フィット, 実測 (the
/// measured points' own figures) and STC (the fitted device taken to STC).
///
/// Read-only; a figure the model cannot give shows as "—", a column with nothing to show is
/// empty. Each column is as wide as its widest text, and each cell's tooltip holds its text.
/// The error compares the scan column's text with the exact figure in the box's unit.
class TFiguresTable : public QTableWidget {
 public:
  enum Column { scanColumn, exactColumn, scanErrorColumn, fitColumn, measuredColumn, stcColumn };

  explicit TFiguresTable(QWidget* parent);

  /// The exact column: the figures of `exact`.
  void showExact(const analysis::SolvedCell& exact);
  /// The scan column from the result boxes, and its error against `exact` while the inputs of
  /// the last START (`state`) are still those of `exact`.
  void showScan(const std::array<QLineEdit*, 9>& results, const calc::WorkingValues& state,
                const analysis::SolvedCell* exact);
  /// The fit's column: the figures of `fitted`, or empty without one.
  void showFitted(const analysis::SolvedCell* fitted);
  /// The 実測 column: the figures of the measured points themselves (local fits near short and
  /// open circuit and around the highest power), or empty without them.
  void showMeasured(const fit::MeasuredFigures* measured);
  /// The STC column: the figures of the fitted device at 1000 W/m² and 25 °C, or empty without
  /// them.
  void showStc(const analysis::SolvedCell* atStc);

 private:
  void showFigures(int column, const analysis::SolvedCell* solved);
  void setText(int row, int column, const QString& text);
  /// Widens the columns to their texts, and the table's least width to all of them.
  void fitColumns();
};

}  // namespace app
