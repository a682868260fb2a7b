#include "app/analysis_window/fit_panel.h"

#include <QFileInfo>
#include <QFormLayout>

#include "app/analysis_window/number_display.h"

namespace app {
namespace {

QString signText(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? QStringLiteral("generator (発電で電流が正)")
                                                : QStringLiteral("load (発電で電流が負)");
}

}  // namespace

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
  panel->addRow(QStringLiteral("符号:"), SignFound = value());
  const char* const fittedNames[5] = {"Jph [A/cm^2]:", "Rs [Ω]:", "Rsh [Ω]:", "Jo [A/cm^2]:", "n:"};
  for (int k = 0; k < 5; ++k)
    panel->addRow(QString::fromUtf8(fittedNames[k]), FittedParameters[k] = value());
  panel->addRow(QStringLiteral("RMSE [mA]:"), Rmse = value());
}

void TFitPanel::showCurve(const std::optional<analysis::LoadedCurve>& loaded,
                          const std::optional<analysis::FittedCell>& fitted) {
  const QString fileName = loaded ? QString::fromStdString(loaded->fileName) : QString();
  FileName->setText(loaded ? QFileInfo(fileName).fileName() : QStringLiteral("—"));
  FileName->setToolTip(fileName);
  if (loaded) {
    PointsUsed->setText(QString::number(loaded->curve.voltages.size()));
    LinesSkipped->setText(QString::number(loaded->curve.skippedLines));
    SignFound->setText(signText(loaded->curve.sign));
  } else {
    PointsUsed->clear();
    LinesSkipped->clear();
    SignFound->clear();
  }
  const std::optional<double> fit::StandardErrors::*errorOf[5] = {
      &fit::StandardErrors::Jph, &fit::StandardErrors::Rs, &fit::StandardErrors::Rsh,
      &fit::StandardErrors::Jo, &fit::StandardErrors::n};
  const double model::CellParameters::*valueOf[5] = {
      &model::CellParameters::Jph, &model::CellParameters::Rs, &model::CellParameters::Rsh,
      &model::CellParameters::Jo, &model::CellParameters::n};
  for (int k = 0; k < 5; ++k) {
    QString text;
    if (fitted) {
      text = significant(fitted->result.cell.*valueOf[k]);
      if (const std::optional<double> error = fitted->result.standardErrors.*errorOf[k])
        text += QStringLiteral(" ± ") + significant(*error, 2);
    }
    FittedParameters[k]->setText(text);
  }
  Rmse->setText(fitted ? significant(fitted->result.rmse * 1000, 4) : QString());
}

}  // namespace app
