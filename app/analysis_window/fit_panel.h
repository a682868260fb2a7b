#pragma once

#include <QGroupBox>
#include <QLabel>
#include <array>
#include <optional>

#include "analysis/analysis_state.h"
#include "analysis/display_units.h"

namespace app {

/// Why a fitted parameter has no standard error, as the panel shows it after "—": on a bound,
/// not determined by the data, or held; empty for a parameter that is ok.
QString statusReason(fit::ParameterStatus status);

/// @brief The analysis window's panel of the measured curve and its fit: the file, the points
/// used and lines skipped, the sign convention found, the five fitted parameters with their
/// standard errors, the RMSE, and the S and T the fit was given. Its labels can be selected with
/// the mouse, to copy a value.
/// ColumnsRead shows the columns the voltage and current came from: "1, 2".
class TFitPanel : public QGroupBox {
 public:
  explicit TFitPanel(QWidget* parent);

  QLabel *FileName, *PointsUsed, *LinesSkipped, *ColumnsRead, *SignFound, *Rmse;
  QLabel *FitArea, *FitTemperature;  ///< the S and T the fit was given
  QLabel* GivensNotice;              ///< shown while the input boxes' S or T are not the fit's
  std::array<QLabel*, 5> FittedParameters;  ///< Jph Rs Rsh Jo n, each with its standard error

  /// Shows `loaded` and `fitted`; "—" as the file's name and empty values without them. Each
  /// value to the digits its standard error supports; a parameter that is not ok shows "—"
  /// and the reason instead of its ±. `inputs` is the input boxes' cell, to say
  /// when its S or T are not the fit's.
  void showCurve(const std::optional<analysis::LoadedCurve>& loaded,
                 const std::optional<analysis::FittedCell>& fitted,
                 const analysis::SolvedCell* inputs);
  /// Shows the RMSE in the chart's current unit (mA or A) from now on.
  void showUnits(const analysis::DisplayUnits& units);

 private:
  analysis::DisplayUnits units_;
  std::optional<double> rmse_;  ///< the fit's [A], while there is one
};

}  // namespace app
