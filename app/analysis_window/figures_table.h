#pragma once

#include <QLineEdit>
#include <QTableWidget>
#include <array>

#include "analysis/solved_cell.h"
#include "calc/working_values.h"

namespace app {

/// @brief The analysis window's table of the nine figures (rows Voc … Rsc, in the result
/// boxes' units) in four columns: 走査 (the result boxes' texts), 厳密 (the input boxes' cell),
/// 走査の誤差 (the scan against the exact figure, coloured by its size) and 実測フィット.
///
/// Read-only; a figure the model cannot give shows as "—", a column with nothing to show is
/// empty.
class TFiguresTable : public QTableWidget {
 public:
  enum Column { scanColumn, exactColumn, scanErrorColumn, fitColumn };

  explicit TFiguresTable(QWidget* parent);

  /// The exact column: the figures of `exact`.
  void showExact(const analysis::SolvedCell& exact);
  /// The scan column from the result boxes, and its error against `exact` while the inputs of
  /// the last START (`state`) are still those of `exact`.
  void showScan(const std::array<QLineEdit*, 9>& results, const calc::WorkingValues& state,
                const analysis::SolvedCell* exact);
  /// The fit's column: the figures of `fitted`, or empty without one.
  void showFitted(const analysis::SolvedCell* fitted);

 private:
  void showFigures(int column, const analysis::SolvedCell* solved);
};

}  // namespace app
