#include "app/analysis_window/figures_table.h"

#include <QHeaderView>
#include <cmath>

#include "app/analysis_window/figure_rows.h"
#include "app/analysis_window/number_display.h"

namespace app {
namespace {

/// The scan's figure relative to the exact one, in percent, and a background that tells its
/// size at a glance: within 0.1 %, within 1 %, beyond.
void showScanError(QTableWidgetItem& item, double scan, double exact) {
  const double relative = (scan - exact) / std::fabs(exact);
  QString text = significant(relative * 100, 2) + QStringLiteral(" %");
  if (relative > 0) text.prepend(u'+');
  item.setText(text);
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

TFiguresTable::TFiguresTable(QWidget* parent) : QTableWidget(int(figureRows.size()), 4, parent) {
  setHorizontalHeaderLabels({QStringLiteral("走査"), QStringLiteral("厳密"),
                             QStringLiteral("走査の誤差"), QStringLiteral("実測フィット")});
  QStringList rowLabels;
  for (const FigureRow& row : figureRows) rowLabels << QString::fromUtf8(row.label);
  setVerticalHeaderLabels(rowLabels);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);  // Tab moves on to the next control
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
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
  for (int r = 0; r < int(figureRows.size()); ++r) {
    QString text;
    if (solved) {
      const std::optional<double> figure = solved->figures.*figureRows[r].exact;
      text = figure ? significant(*figure * figureRows[r].toBoxUnit) : QStringLiteral("—");
    }
    item(r, column)->setText(text);
  }
}

void TFiguresTable::showExact(const analysis::SolvedCell& exact) {
  showFigures(exactColumn, &exact);
}

void TFiguresTable::showFitted(const analysis::SolvedCell* fitted) {
  showFigures(fitColumn, fitted);
}

void TFiguresTable::showScan(const std::array<QLineEdit*, 9>& results,
                             const calc::WorkingValues& state, const analysis::SolvedCell* exact) {
  // The error is shown only while the input boxes still hold the cell START last read.
  const bool current = exact && sameCell(state, exact->cell);
  for (int r = 0; r < int(figureRows.size()); ++r) {
    const QString shown = results[r]->text();
    item(r, scanColumn)->setText(shown);
    QTableWidgetItem& error = *item(r, scanErrorColumn);
    error.setText(QString());
    error.setBackground(QBrush());
    if (!current || shown.isEmpty()) continue;
    const std::optional<double>& figure = exact->figures.*figureRows[r].exact;
    if (figure && *figure != 0) showScanError(error, state.*figureRows[r].scan, *figure);
  }
}

}  // namespace app
