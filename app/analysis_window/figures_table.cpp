#include "app/analysis_window/figures_table.h"

#include <QHeaderView>
#include <cmath>

#include "analysis/value_text.h"
#include "app/analysis_window/figure_rows.h"
#include "app/analysis_window/number_display.h"
#include "calc/errors.h"
#include "calc/number_text.h"

namespace app {
namespace {

/// The scan's figure relative to the exact one, in percent, and a background that tells its
/// size at a glance: within 0.1 %, within 1 %, beyond.
void showScanError(QTableWidgetItem& item, double scan, double exact) {
  const double relative = (scan - exact) / std::fabs(exact);
  item.setText(QString::fromStdString(analysis::percentText(relative, decimalSeparator())));
  const double size = std::fabs(relative);
  item.setBackground(size <= 1e-3   ? QColor(214, 240, 214)
                     : size <= 1e-2 ? QColor(255, 242, 196)
                                    : QColor(248, 208, 208));
}

bool sameCell(const calc::WorkingValues& w, const model::CellParameters& c) {
  return w.S == c.S && w.Jph == c.Jph && w.Rs == c.Rs && w.Rsh == c.Rsh && w.Jo == c.Jo &&
         w.n == c.n && w.T == c.T;
}

}  // namespace

TFiguresTable::TFiguresTable(QWidget* parent)
    : QTableWidget(int(model::figureTable.size()), 5, parent) {
  setHorizontalHeaderLabels({QStringLiteral("走査"), QStringLiteral("厳密"),
                             QStringLiteral("走査の誤差"), QStringLiteral("実測フィット"),
                             QStringLiteral("実測")});
  QStringList rowLabels;
  for (const model::FigureEntry& figure : model::figureTable)
    rowLabels << QString::fromStdString(model::rowLabel(figure));
  setVerticalHeaderLabels(rowLabels);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);  // Tab moves on to the next control
  // Each column as wide as its widest text, the last one taking what is left.
  horizontalHeader()->setStretchLastSection(true);
  const int rowHeight = fontMetrics().height() + 6;
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < columnCount(); ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      setItem(r, c, item);
    }
  }
  horizontalHeaderItem(scanErrorColumn)
      ->setToolTip(
          QStringLiteral("走査の結果の厳密値からの相対誤差 (START 後に入力が変わると空欄)"));
  setFixedHeight(horizontalHeader()->sizeHint().height() + rowHeight * rowCount() +
                 2 * frameWidth());
}

void TFiguresTable::showFigures(int column, const analysis::SolvedCell* solved) {
  for (int r = 0; r < int(model::figureTable.size()); ++r) {
    const model::FigureEntry& row = model::figureTable[r];
    QString text;
    if (solved) {
      const std::optional<double> figure = solved->figures.*row.value;
      text = figure ? significant(*figure * row.toShownUnit) : QStringLiteral("—");
    }
    setText(r, column, text);
  }
  fitColumns();
}

void TFiguresTable::setText(int row, int column, const QString& text) {
  QTableWidgetItem& cell = *item(row, column);
  cell.setText(text);
  cell.setToolTip(text);
}

void TFiguresTable::fitColumns() {
  resizeColumnsToContents();
  int width = verticalHeader()->sizeHint().width() + 2 * frameWidth();
  for (int c = 0; c < columnCount(); ++c) width += columnWidth(c);
  setMinimumWidth(width);
}

void TFiguresTable::showExact(const analysis::SolvedCell& exact) {
  showFigures(exactColumn, &exact);
}

void TFiguresTable::showFitted(const analysis::SolvedCell* fitted) {
  showFigures(fitColumn, fitted);
}

void TFiguresTable::showMeasured(const fit::MeasuredFigures* measured) {
  for (int r = 0; r < int(model::figureTable.size()); ++r) {
    const double toShownUnit = model::figureTable[r].toShownUnit;
    QString text;
    if (measured && measuredFigureOf[r]) {
      const std::optional<fit::MeasuredValue>& figure = measured->*measuredFigureOf[r];
      text = figure ? withError(figure->value * toShownUnit, figure->uncertainty * toShownUnit)
                    : QStringLiteral("—");
    }
    setText(r, measuredColumn, text);
  }
  fitColumns();
}

void TFiguresTable::showScan(const std::array<QLineEdit*, 9>& results,
                             const calc::WorkingValues& state, const analysis::SolvedCell* exact) {
  // The error is shown only while the input boxes still hold the cell START last read, and
  // compares what the scan column shows: the result box's text, as the user reads it.
  const bool current = exact && sameCell(state, exact->cell);
  for (int r = 0; r < int(model::figureTable.size()); ++r) {
    const model::FigureEntry& row = model::figureTable[r];
    const QString shown = results[r]->text();
    setText(r, scanColumn, shown);
    QTableWidgetItem& error = *item(r, scanErrorColumn);
    error.setText(QString());
    error.setBackground(QBrush());
    if (!current || shown.isEmpty()) continue;
    const std::optional<double>& figure = exact->figures.*row.value;
    if (!figure || *figure == 0) continue;
    try {
      const double scan = calc::parseNumber(shown.toStdString(), decimalSeparator());
      showScanError(error, scan, *figure * row.toShownUnit);
    } catch (const calc::Error&) {
      // A text the user typed that is not a number: no error to show.
    }
  }
  fitColumns();
}

}  // namespace app
