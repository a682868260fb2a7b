#pragma once

#include <QLineEdit>
#include <QTableWidget>
#include <array>
#include <optional>

#include "analysis/display_units.h"
#include "analysis/solved_cell.h"
#include "calc/working_values.h"
#include "fit/measured_figures.h"
#include "model/quantity_table.h"

namespace app {

/// @brief The analysis window's table of the nine figures (rows Voc … Rsc, six significant
/// digits) in six columns: 走査 (the result boxes' texts), 厳密 (the input boxes' cell), 走査の誤差
/// (the scan against the exact figure, coloured by its size), 実測フィット, 実測 (the measured
/// points' own figures) and STC (the fitted device taken to STC).
///
/// Currents and powers are shown in the display units and convention (showUnits), and the row
/// labels name them: "Isc [A]", "Pmax [W]"; voltages, FF, η and resistances as the result boxes
/// show them. The 走査 column shows each result box's text with its decimal separator moved and
/// its sign flipped as the units ask, its digits kept: "-4.999" (mA) reads "-0.004999" in A and
/// "4.999" in the generator convention. 走査の誤差 is (走査 − 厳密) / |厳密| of the two numbers
/// shown, so it is the same in every unit and changes sign with the convention for currents.
///
/// Read-only; a figure the model cannot give shows as "—", a column with nothing to show is
/// empty. Each column is as wide as the widest text it has held, so that the table keeps still
/// while the user types, and each cell's tooltip holds its text.
class TFiguresTable : public QTableWidget {
 public:
  enum Column { scanColumn, exactColumn, scanErrorColumn, fitColumn, measuredColumn, stcColumn };

  explicit TFiguresTable(QWidget* parent);

  /// The units and convention currents and powers are shown in; every column follows.
  void showUnits(const analysis::DisplayUnits& units);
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
  static constexpr std::size_t rows = model::figureTable.size();

  /// What the scan column shows of one result box: its text, and its error against the exact
  /// figure in the box's unit and the load convention (nothing while it has none).
  struct ScanFigure {
    QString text;
    std::optional<double> error;
  };

  void renderLabels();
  void renderFigures(int column, const std::optional<model::CellFigures>& figures);
  void renderMeasured();
  void renderScan();
  /// Sets a cell's text and tooltip; true when the text changed.
  bool setText(int row, int column, const QString& text);
  /// Widens the columns to their texts (never narrowing one), and the table's least width to
  /// all of them.
  void fitColumns();
  /// Fits the columns once a render has changed a text.
  void fitColumnsIfChanged();

  analysis::DisplayUnits units_;
  std::optional<model::CellFigures> exact_, fitted_, atStc_;
  std::optional<fit::MeasuredFigures> measured_;
  std::array<ScanFigure, rows> scan_;
  bool textsChanged_ = false;
  std::array<int, 6> widest_{};  ///< the widest each column has been [px]
};

}  // namespace app
