#include "app/analysis_window/table_text.h"

namespace app {
namespace {

QString headerText(const QTableWidgetItem* header) { return header ? header->text() : QString(); }

}  // namespace

QString tableText(const QTableWidget& table) {
  QString text;
  for (int c = 0; c < table.columnCount(); ++c)
    text += QLatin1Char('\t') + headerText(table.horizontalHeaderItem(c));
  text += QLatin1Char('\n');
  for (int r = 0; r < table.rowCount(); ++r) {
    text += headerText(table.verticalHeaderItem(r));
    for (int c = 0; c < table.columnCount(); ++c) {
      const QTableWidgetItem* item = table.item(r, c);
      text += QLatin1Char('\t') + (item ? item->text() : QString());
    }
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace app
