#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <vector>

#include "app/analysis_window/analysis_chart.h"

namespace app {

/// @brief 画像の設定: how 画像を保存 writes the chart: the raster's size in pixels, its
/// resolution, and the legend's texts as the report needs them.
///
/// It opens on `options` for the legend `legend` (the texts the chart draws now) and, when
/// accepted, options() holds the choice; a legend text left as drawn, or emptied, is not
/// replaced.
///   TImageOptionsDialog dialog(this, options, analysisLegendTexts(content, view), chartSize);
///   if (dialog.exec() == QDialog::Accepted) options = dialog.options();
class TImageOptionsDialog : public QDialog {
 public:
  TImageOptionsDialog(QWidget* parent, const ChartImageOptions& options, const QStringList& legend,
                      QSize chartSize);

  QSpinBox *WidthBox, *HeightBox;  ///< [pixels]
  QSpinBox* DpiBox;
  std::vector<QLineEdit*> LegendBoxes;  ///< one a legend text, in the legend's order
  QDialogButtonBox* Buttons;

  ChartImageOptions options() const;

 private:
  QStringList legend_;
  ChartImageOptions given_;
};

}  // namespace app
