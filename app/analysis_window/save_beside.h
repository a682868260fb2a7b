#pragma once

#include <QString>

namespace app {

/// The name a save dialog suggests for what is made of the data file `dataFile`: in its folder,
/// its base name followed by `ending`; "" without a data file.
///   suggestedName("/lab/cell3.csv", "_report.txt") -> "/lab/cell3_report.txt"
///   suggestedName("/lab/run.2.txt", ".png")        -> "/lab/run.2.png"
QString suggestedName(const QString& dataFile, const QString& ending);

}  // namespace app
