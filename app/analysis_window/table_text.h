#pragma once

#include <QString>
#include <QTableWidget>

namespace app {

/// The whole of `table` as tab-separated text, to paste into a spreadsheet: a first line of the
/// column headers after an empty cell, then one line per row, its header and then its cells'
/// texts as shown; lines end in "\n". An empty cell stays an empty field.
///   \t走査\t厳密
///   Voc [V]\t0.6\t0.600112
QString tableText(const QTableWidget& table);

}  // namespace app
