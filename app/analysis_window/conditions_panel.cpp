#include "app/analysis_window/conditions_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>

#include "app/analysis_window/number_display.h"
#include "calc/errors.h"
#include "calc/number_text.h"

namespace app {
namespace {

/// The number in `box`, or nothing for an empty box; a text that does not convert throws
/// calc::Error starting with `name`.
std::optional<double> readBox(const QLineEdit* box, const char* name) {
  const QString text = box->text().trimmed();
  if (text.isEmpty()) return std::nullopt;
  try {
    return calc::parseNumber(text.toStdString(), decimalSeparator());
  } catch (const calc::Error& e) {
    throw calc::Error(std::string(name).append(": ").append(e.what()));
  }
}

/// A header's number as the box shows it: 12 significant digits, so that 25 °C read as
/// 298.15 K shows as "25" and reads back to the same kelvin.
QString boxText(double value) {
  return QString::number(value, 'g', 12).replace('.', QString::fromStdString(decimalSeparator()));
}

}  // namespace

TConditionsPanel::TConditionsPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("測定条件"), parent) {
  // Two controls a row, so that the side panel stays within a small screen's height.
  auto* form = new QFormLayout(this);
  form->setVerticalSpacing(2);
  const auto box = [this](const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setMaximumWidth(90);
    return edit;
  };
  const auto pair = [this](QWidget* first, const QString& label, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(new QLabel(label, this));
    row->addWidget(second);
    row->addStretch(1);
    return row;
  };
  IrradianceBox = box(QString());
  TemperatureBox = box(QString());
  for (QLineEdit* unknown : {IrradianceBox, TemperatureBox})
    unknown->setPlaceholderText(QStringLiteral("不明"));
  form->addRow(QStringLiteral("G [W/m²]:"),
               pair(IrradianceBox, QStringLiteral("T [°C]:"), TemperatureBox));
  // αsc, which every law takes, above the law's choice, so that PVsyst's own coefficients and
  // the message that names what is missing come right under the choice that shows them (the
  // creation order is the keyboard's order).
  AlphaBox = box(QStringLiteral("0"));
  StcBox = new QCheckBox(QStringLiteral("STC に換算(&Q)"), this);
  StcBox->setToolTip(
      QStringLiteral("実測とフィットを 1000 W/m²、25 °C に換算して表示し、表に STC の列を出す"));
  auto* alphaRow = new QHBoxLayout;
  alphaRow->addWidget(AlphaBox);
  alphaRow->addWidget(StcBox);
  alphaRow->addStretch(1);
  form->addRow(QStringLiteral("αsc [A/K]:"), alphaRow);
  LawBox = new QComboBox(this);
  LawBox->addItems({QStringLiteral("De Soto"), QStringLiteral("CEC"), QStringLiteral("PVsyst")});
  AdjustBox = box(QStringLiteral("0"));
  AdjustBox->setEnabled(false);
  form->addRow(QStringLiteral("法則:"), pair(LawBox, QStringLiteral("Adjust [%]:"), AdjustBox));
  // PVsyst's own coefficients, two a row, rows of the panel's own form (so that their boxes
  // line up with those above) shown while PVsyst is chosen.
  CellsBox = box(QString());
  RshZeroBox = box(QString());
  for (QLineEdit* needed : {CellsBox, RshZeroBox})
    needed->setPlaceholderText(QStringLiteral("必須"));
  RshExpBox = box(QStringLiteral("5.5"));
  MuGammaBox = box(QStringLiteral("0"));
  QLayout* const pvsystRows[] = {pair(CellsBox, QStringLiteral("Rsh_0 [Ω]:"), RshZeroBox),
                                 pair(RshExpBox, QStringLiteral("μγ [1/K]:"), MuGammaBox)};
  form->addRow(QStringLiteral("Ns:"), pvsystRows[0]);
  form->addRow(QStringLiteral("Rsh_exp:"), pvsystRows[1]);
  QObject::connect(LawBox, &QComboBox::currentIndexChanged, this,
                   [this, form, pvsystRows](int index) {
                     AdjustBox->setEnabled(index == 1);
                     for (QLayout* row : pvsystRows) form->setRowVisible(row, index == 2);
                   });
  Problem = new QLabel(this);
  Problem->setWordWrap(true);
  Problem->setStyleSheet(QStringLiteral("color: #b00000"));
  Problem->hide();
  form->addRow(Problem);
  // As wide as the PVsyst rows ask, shown or not, so that choosing the law leaves the side
  // panel's width as it is.
  setMinimumWidth(sizeHint().width());
  for (QLayout* row : pvsystRows) form->setRowVisible(row, false);
}

void TConditionsPanel::showHeader(const conditions::MeasurementConditions& header) {
  IrradianceBox->setText(header.G ? boxText(*header.G) : QString());
  TemperatureBox->setText(header.T ? boxText(analysis::celsiusFromKelvin(*header.T)) : QString());
}

std::optional<double> TConditionsPanel::irradiance() const {
  const std::optional<double> G = readBox(IrradianceBox, "G");
  if (G && !(*G > 0)) throw calc::Error("G は正の数でなければなりません");
  return G;
}

std::optional<model::OperatingConditions> TConditionsPanel::measuredAt() const {
  const std::optional<double> G = irradiance();
  const std::optional<double> T = readBox(TemperatureBox, "T");
  if (!G || !T) return std::nullopt;
  return model::OperatingConditions{*G, analysis::kelvinFromCelsius(*T)};
}

conditions::ConditionsLaw TConditionsPanel::law() const {
  const double alphaSc = readBox(AlphaBox, "αsc").value_or(0);
  if (LawBox->currentIndex() == 2) {
    const std::optional<double> cells = readBox(CellsBox, "Ns"),
                                RshZero = readBox(RshZeroBox, "Rsh_0");
    if (!cells || !RshZero) throw calc::Error("PVsyst には Ns と Rsh_0 が要ります");
    model::PvsystLaw pvsyst;
    pvsyst.alphaSc = alphaSc;
    pvsyst.cells = *cells;
    pvsyst.RshZero = *RshZero;
    pvsyst.RshExp = readBox(RshExpBox, "Rsh_exp").value_or(pvsyst.RshExp);
    pvsyst.muGamma = readBox(MuGammaBox, "μγ").value_or(pvsyst.muGamma);
    return pvsyst;
  }
  model::DeSotoLaw deSoto;
  deSoto.alphaSc = alphaSc;
  if (LawBox->currentIndex() == 1) deSoto.adjust = readBox(AdjustBox, "Adjust").value_or(0);
  return deSoto;
}

void TConditionsPanel::showProblem(const QString& problem) {
  Problem->setText(problem);
  Problem->setVisible(!problem.isEmpty());
}

}  // namespace app
