#include "app/analysis_window/figures_table.h"

#include <QHeaderView>
#include <algorithm>
#include <cmath>

#include "analysis/value_text.h"
#include "app/analysis_window/figure_rows.h"
#include "app/analysis_window/number_display.h"
#include "calc/errors.h"
#include "calc/number_text.h"

namespace app {
namespace {

/// A relative error in percent, and a background that tells its size at a glance: within
/// 0.1 %, within 1 %, beyond.
void showScanError(QTableWidgetItem& item, double relative) {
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

std::optional<model::CellFigures> figuresOf(const analysis::SolvedCell* solved) {
  return solved ? std::optional(solved->figures) : std::nullopt;
}

}  // namespace

TFiguresTable::TFiguresTable(QWidget* parent) : QTableWidget(int(rows), 6, parent) {
  setHorizontalHeaderLabels({QStringLiteral("走査"), QStringLiteral("厳密"),
                             QStringLiteral("走査の誤差"), QStringLiteral("実測フィット"),
                             QStringLiteral("実測"), QStringLiteral("STC")});
  renderLabels();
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
      ->setToolTip(QStringLiteral(
          "走査の列の値 (結果欄の表示どおり) と厳密の列の値との相対誤差 (走査 − 厳密) / |厳密|: "
          "表示単位によらない (START 後に入力が変わると空欄)"));
  horizontalHeaderItem(stcColumn)->setToolTip(
      QStringLiteral("フィットした素子を 1000 W/m²、25 °C に換算した値"));
  setFixedHeight(horizontalHeader()->sizeHint().height() + rowHeight * rowCount() +
                 2 * frameWidth());
}

void TFiguresTable::showUnits(const analysis::DisplayUnits& units) {
  if (units.scale == units_.scale && units.sign == units_.sign) return;
  units_ = units;
  renderLabels();
  renderFigures(exactColumn, exact_);
  renderFigures(fitColumn, fitted_);
  renderFigures(stcColumn, atStc_);
  renderMeasured();
  renderScan();
  fitColumns();
}

void TFiguresTable::showExact(const analysis::SolvedCell& exact) {
  exact_ = exact.figures;
  renderFigures(exactColumn, exact_);
  fitColumnsIfChanged();
}

void TFiguresTable::showFitted(const analysis::SolvedCell* fitted) {
  fitted_ = figuresOf(fitted);
  renderFigures(fitColumn, fitted_);
  fitColumnsIfChanged();
}

void TFiguresTable::showStc(const analysis::SolvedCell* atStc) {
  atStc_ = figuresOf(atStc);
  renderFigures(stcColumn, atStc_);
  fitColumnsIfChanged();
}

void TFiguresTable::showMeasured(const fit::MeasuredFigures* measured) {
  measured_ = measured ? std::optional(*measured) : std::nullopt;
  renderMeasured();
  fitColumnsIfChanged();
}

void TFiguresTable::showScan(const std::array<QLineEdit*, 9>& results,
                             const calc::WorkingValues& state, const analysis::SolvedCell* exact) {
  // The error is known only while the input boxes still hold the cell START last read. It
  // compares what the scan column shows, the result box's text as the user reads it, in the
  // box's unit: shown in other units both numbers scale alike.
  const bool current = exact && sameCell(state, exact->cell);
  for (std::size_t r = 0; r < rows; ++r) {
    const model::FigureEntry& row = model::figureTable[r];
    ScanFigure& shown = scan_[r];
    shown.text = results[r]->text();
    shown.error.reset();
    if (!current || shown.text.isEmpty()) continue;
    const std::optional<double>& figure = exact->figures.*row.value;
    if (!figure || *figure == 0) continue;
    try {
      const double scan = calc::parseNumber(shown.text.toStdString(), decimalSeparator());
      const double exactShown = *figure * row.toShownUnit;
      shown.error = (scan - exactShown) / std::fabs(exactShown);
    } catch (const calc::Error&) {
      // A text the user typed that is not a number: no error to show.
    }
  }
  renderScan();
  fitColumnsIfChanged();
}

void TFiguresTable::renderLabels() {
  QStringList labels;
  for (const model::FigureEntry& figure : model::figureTable)
    labels << QString::fromStdString(units_.figureLabel(figure));
  setVerticalHeaderLabels(labels);
}

void TFiguresTable::renderFigures(int column, const std::optional<model::CellFigures>& figures) {
  for (std::size_t r = 0; r < rows; ++r) {
    const model::FigureEntry& row = model::figureTable[r];
    QString text;
    if (figures) {
      const std::optional<double> figure = (*figures).*row.value;
      text = figure ? significant(*figure * units_.figureFactor(row)) : QStringLiteral("—");
    }
    textsChanged_ |= setText(int(r), column, text);
  }
}

void TFiguresTable::renderMeasured() {
  for (std::size_t r = 0; r < rows; ++r) {
    const double factor = units_.figureFactor(model::figureTable[r]);
    QString text;
    if (measured_ && measuredFigureOf[r]) {
      const std::optional<fit::MeasuredValue>& figure = (*measured_).*measuredFigureOf[r];
      text = figure ? withError(figure->value * factor, figure->uncertainty * std::fabs(factor))
                    : QStringLiteral("—");
    }
    textsChanged_ |= setText(int(r), measuredColumn, text);
  }
}

void TFiguresTable::renderScan() {
  for (std::size_t r = 0; r < rows; ++r) {
    const model::FigureEntry& row = model::figureTable[r];
    const ScanFigure& shown = scan_[r];
    // A text that is not a number (typed by the user) is shown as it is.
    const std::optional<std::string> text =
        units_.figureText(row, shown.text.toStdString(), decimalSeparator());
    textsChanged_ |= setText(int(r), scanColumn, text ? QString::fromStdString(*text) : shown.text);
    QTableWidgetItem& error = *item(int(r), scanErrorColumn);
    const QString before = error.text();
    if (shown.error) {
      // The shown numbers are the box's times the figure's factor: a negative one (a current
      // in the generator convention) turns the error's sign.
      showScanError(error, std::copysign(1.0, units_.figureFactor(row)) * *shown.error);
    } else {
      error.setText(QString());
      error.setBackground(QBrush());
    }
    textsChanged_ |= error.text() != before;
  }
}

bool TFiguresTable::setText(int row, int column, const QString& text) {
  QTableWidgetItem& cell = *item(row, column);
  if (cell.text() == text) return false;
  cell.setText(text);
  cell.setToolTip(text);
  return true;
}

void TFiguresTable::fitColumnsIfChanged() {
  if (!textsChanged_) return;
  fitColumns();
}

void TFiguresTable::fitColumns() {
  textsChanged_ = false;
  // Columns widen to their texts and do not narrow again: a keystroke that shows an error or
  // one digit fewer would otherwise lay out and repaint the whole side panel.
  const int last = columnCount() - 1;
  int width = verticalHeader()->sizeHint().width() + 2 * frameWidth();
  for (int c = 0; c <= last; ++c) {
    const int needed = std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
    widest_[std::size_t(c)] = std::max(widest_[std::size_t(c)], needed);
    // The last column is stretched over what is left, and needs a width of its own too: else
    // it keeps the header's default section size, wider than its texts, and juts out of the
    // table where the panel is as narrow as the columns.
    setColumnWidth(c, widest_[std::size_t(c)]);
    width += widest_[std::size_t(c)];
  }
  setMinimumWidth(width);
}

}  // namespace app
