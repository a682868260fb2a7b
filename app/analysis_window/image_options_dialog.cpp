#include "app/analysis_window/image_options_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

TImageOptionsDialog::TImageOptionsDialog(QWidget* parent, const ChartImageOptions& options,
                                         const QStringList& legend, QSize chartSize)
    : QDialog(parent), legend_(legend), given_(options) {
  setWindowTitle(QStringLiteral("画像の設定"));
  const QSize pixels = options.pixels.isEmpty() ? chartSize : options.pixels;
  const auto sizeBox = [this](int value) {
    auto* box = new QSpinBox(this);
    box->setRange(16, chartImageLargestSide);
    box->setSuffix(QStringLiteral(" 画素"));
    box->setValue(value);
    return box;
  };
  WidthBox = sizeBox(pixels.width());
  HeightBox = sizeBox(pixels.height());
  DpiBox = new QSpinBox(this);
  DpiBox->setRange(24, 1200);
  DpiBox->setSuffix(QStringLiteral(" dpi"));
  DpiBox->setValue(options.dotsPerInch);
  DpiBox->setToolTip(QStringLiteral("96 dpi で画面と同じ大きさの文字と線"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("幅(&W):"), WidthBox);
  form->addRow(QStringLiteral("高さ(&H):"), HeightBox);
  form->addRow(QStringLiteral("解像度(&R):"), DpiBox);
  form->addRow(new QLabel(QStringLiteral("PNG と JPEG に。SVG と PDF はグラフの大きさで。"), this));
  form->addRow(new QLabel(QStringLiteral("凡例の文字:"), this));
  for (const QString& text : legend) {
    auto* box = new QLineEdit(options.legend.value(text, text), this);
    box->setPlaceholderText(text);
    LegendBoxes.push_back(box);
    form->addRow(box);
  }
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* whole = new QVBoxLayout(this);
  whole->addLayout(form);
  whole->addWidget(Buttons);
}

ChartImageOptions TImageOptionsDialog::options() const {
  // Edits of texts that are not drawn now are kept, for when they are shown again.
  ChartImageOptions chosen = given_;
  chosen.pixels = QSize(WidthBox->value(), HeightBox->value());
  chosen.dotsPerInch = DpiBox->value();
  for (std::size_t k = 0; k < LegendBoxes.size(); ++k) {
    const QString drawn = legend_[int(k)], edited = LegendBoxes[k]->text().trimmed();
    if (edited.isEmpty() || edited == drawn)
      chosen.legend.remove(drawn);
    else
      chosen.legend.insert(drawn, edited);
  }
  return chosen;
}

}  // namespace app
