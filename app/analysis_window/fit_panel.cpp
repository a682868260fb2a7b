/*
 * Builds and fills the analysis window's panel for a loaded curve and its fit. The constructor
 * lays out one mouse-selectable label per value in a form, plus a hidden red notice. showCurve
 * fills the labels from the loaded curve and the fit result, or empties them, then calls showUnits
 * so the RMSE is written in the current display units. showUnits keeps the units, and rmse_ keeps
 * the fit's RMSE, so a later change of units can relabel and rescale the RMSE without the fit.
 * statusReason gives the text shown in place of a standard error.
 */
#include "app/analysis_window/fit_panel.h"

#include <QFileInfo>
#include <QFormLayout>

#include "app/analysis_window/number_display.h"
#include "fit/parameter_interval.h"

namespace app {
namespace {

/// The 95 % interval, for the tooltip beside value ± error (Rsh's and Jo's are not
/// symmetric); empty for none.
///   "95 %: 3.45283e4 … 7.09425e4"
QString intervalText(const std::optional<fit::Interval>& interval) {
  // Without an interval the tooltip is empty, so hovering shows nothing; a missing high end is
  // written as 上限なし instead of a number.
  if (!interval) return {};
  return QStringLiteral("95 %: ") + significant(interval->low) + QStringLiteral(" … ") +
         (interval->high ? significant(*interval->high) : QStringLiteral("上限なし"));
}

QString signText(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? QStringLiteral("generator (発電で電流が正)")
                                                : QStringLiteral("load (発電で電流が負)");
}

}  // namespace

// Every status has its case, and ok breaks out to the empty text, so a parameter that has a
// standard error gets no suffix.
QString statusReason(fit::ParameterStatus status) {
  switch (status) {
    case fit::ParameterStatus::atBound:
      return QStringLiteral("(境界上: 誤差なし)");
    case fit::ParameterStatus::undetermined:
      return QStringLiteral("(データから決まりません)");
    case fit::ParameterStatus::held:
      return QStringLiteral("(固定)");
    case fit::ParameterStatus::ok:
      break;
  }
  return {};
}

TFitPanel::TFitPanel(QWidget* parent) : QGroupBox(QStringLiteral("実測データとフィット"), parent) {
  auto* panel = new QFormLayout(this);
  panel->setVerticalSpacing(2);
  const auto value = [this] {
    auto* label = new QLabel(this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
  };
  panel->addRow(QStringLiteral("ファイル:"), FileName = value());
  FileName->setWordWrap(true);
  panel->addRow(QStringLiteral("使用した点:"), PointsUsed = value());
  panel->addRow(QStringLiteral("読み飛ばした行:"), LinesSkipped = value());
  panel->addRow(QStringLiteral("列 (電圧, 電流):"), ColumnsRead = value());
  panel->addRow(QStringLiteral("符号:"), SignFound = value());
  const char* const fittedNames[5] = {"Jph [A/cm^2]:", "Rs [Ω]:", "Rsh [Ω]:", "Jo [A/cm^2]:", "n:"};
  for (int k = 0; k < 5; ++k)
    panel->addRow(QString::fromUtf8(fittedNames[k]), FittedParameters[k] = value());
  panel->addRow(QStringLiteral("RMSE [mA]:"), Rmse = value());
  panel->addRow(QStringLiteral("当てはめの S [cm^2]:"), FitArea = value());
  panel->addRow(QStringLiteral("当てはめの T [K]:"), FitTemperature = value());
  GivensNotice = new QLabel(this);
  GivensNotice->setWordWrap(true);
  GivensNotice->setStyleSheet(QStringLiteral("color: #b00000"));
  GivensNotice->hide();
  panel->addRow(GivensNotice);
}

void TFitPanel::showCurve(const std::optional<analysis::LoadedCurve>& loaded,
                          const std::optional<analysis::FittedCell>& fitted,
                          const analysis::SolvedCell* inputs) {
  const QString fileName = loaded ? QString::fromStdString(loaded->fileName) : QString();
  FileName->setText(loaded ? QFileInfo(fileName).fileName() : QStringLiteral("—"));
  FileName->setToolTip(fileName);
  if (loaded) {
    PointsUsed->setText(QString::number(loaded->curve.voltages.size()));
    LinesSkipped->setText(QString::number(loaded->curve.skippedLines));
    SignFound->setText(signText(loaded->curve.sign));
    ColumnsRead->setText(
        QStringLiteral("%1, %2").arg(loaded->curve.voltageColumn).arg(loaded->curve.currentColumn));
  } else {
    PointsUsed->clear();
    ColumnsRead->clear();
    LinesSkipped->clear();
    SignFound->clear();
  }
  // The intervals are computed once for all parameters from the fitted cell and its standard
  // errors; without a fit, every entry is empty.
  const auto intervals = fitted
                             ? fit::intervals95(fitted->result.cell, fitted->result.standardErrors)
                             : fit::PerParameter<std::optional<fit::Interval>>{};
  for (int k = 0; k < fit::fitted::count; ++k) {
    QString text, interval;
    if (fitted) {
      const double value = fitted->result.cell.*fit::fittedParameter(k).value;
      const fit::ParameterStatus status = fitted->result.status[k];
      // An ok parameter shows its value ± standard error; any other shows the bare value, a dash
      // and the reason, e.g. a held n reads as its value followed by "— (固定)".
      text = status == fit::ParameterStatus::ok
                 ? withError(value, fitted->result.standardErrors[k])
                 : significant(value) + QStringLiteral(" — ") + statusReason(status);
      if (status == fit::ParameterStatus::ok) interval = intervalText(intervals[std::size_t(k)]);
    }
    FittedParameters[k]->setText(text);
    FittedParameters[k]->setToolTip(interval);
  }
  rmse_ = fitted ? std::optional(fitted->result.rmse) : std::nullopt;
  // Re-renders the RMSE from the new rmse_ with the units already held, since showUnits is the
  // only place the RMSE text is written.
  showUnits(units_);
  FitArea->setText(fitted ? significant(fitted->result.cell.S) : QString());
  FitTemperature->setText(fitted ? significant(fitted->result.cell.T) : QString());
  // The fit's cell has the S and T it was given: other inputs make another cell.
  const bool otherGivens =
      fitted && inputs &&
      (inputs->cell.S != fitted->result.cell.S || inputs->cell.T != fitted->result.cell.T);
  // The notice is shown only when there is both a fit and an input cell whose S or T compares
  // unequal to the fit's; its text is cleared while hidden.
  GivensNotice->setVisible(otherGivens);
  GivensNotice->setText(otherGivens ? QStringLiteral("入力欄の S または T は当てはめのものと異なり"
                                                     "ます: 入力欄のセルはフィットしたセルでは"
                                                     "ありません")
                                    : QString());
}

void TFitPanel::showUnits(const analysis::DisplayUnits& units) {
  units_ = units;
  // The RMSE row's label is found through the form layout and renamed to carry the current unit;
  // rmse_ is in amperes, so multiplying by scale gives the shown unit, at 4 significant digits.
  if (auto* label = qobject_cast<QLabel*>(static_cast<QFormLayout*>(layout())->labelForField(Rmse)))
    label->setText(QString::fromStdString(units.currentLabel("RMSE")) + ':');
  Rmse->setText(rmse_ ? significant(*rmse_ * units.scale, 4) : QString());
}

}  // namespace app
