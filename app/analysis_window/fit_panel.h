#pragma once

#include <QGroupBox>
#include <QLabel>
#include <array>
#include <optional>

#include "analysis/analysis_state.h"

namespace app {

/// @brief The analysis window's panel of the measured curve and its fit: the file, the points
/// used and lines skipped, the sign convention found, the five fitted parameters with their
/// standard errors, and the RMSE. Its labels can be selected with the mouse, to copy a value.
class TFitPanel : public QGroupBox {
 public:
  explicit TFitPanel(QWidget* parent);

  QLabel *FileName, *PointsUsed, *LinesSkipped, *SignFound, *Rmse;
  std::array<QLabel*, 5> FittedParameters;  ///< Jph Rs Rsh Jo n, each with its standard error

  /// Shows `loaded` and `fitted`; "—" as the file's name and empty values without them.
  void showCurve(const std::optional<analysis::LoadedCurve>& loaded,
                 const std::optional<analysis::FittedCell>& fitted);
};

}  // namespace app
