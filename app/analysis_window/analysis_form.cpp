#include "app/analysis_window/analysis_form.h"

#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>
#include <filesystem>
#include <limits>

#include "analysis/scan_reach.h"
#include "app/analysis_window/curves_csv.h"
#include "app/analysis_window/image_options_dialog.h"
#include "app/analysis_window/number_display.h"
#include "app/analysis_window/window_placement.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "app/shared/form_wiring.h"
#include "calc/errors.h"
#include "calc/number_text.h"
#include "fit/dark_curve.h"
#include "fit/fit_error.h"

namespace app {
namespace {

/// Points on each drawn or saved curve: finer than the chart's pixels at any usual size.
constexpr int curvePoints = 400;
constexpr int csvPoints = 201;

const char* const inputNames[7] = {"S", "Jph", "Rs", "Rsh", "Jo", "n", "T"};

QPushButton* makeButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TAnalysisForm::TAnalysisForm(const MainWindowView& mainWindow)
    : QWidget(nullptr, Qt::Window),
      main_(mainWindow),
      fitRunner_(std::make_unique<FitRunner>()),
      openDialog_(this, QFileDialog::AcceptOpen,
                  {QStringLiteral("テキスト・CSV (*.txt *.csv *.dat)"),
                   QStringLiteral("すべてのファイル (*)")}),
      imageDialog_(this, QFileDialog::AcceptSave,
                   {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("JPEG 画像 (*.jpg *.jpeg)"),
                    QStringLiteral("SVG 画像 (*.svg)"), QStringLiteral("PDF (*.pdf)")}),
      curvesDialog_(this, QFileDialog::AcceptSave, {QStringLiteral("CSV (*.csv)")}) {
  setWindowTitle(QStringLiteral("I-V 解析"));
  setAttribute(Qt::WA_QuitOnClose, false);
  openDialog_.dialog().setWindowTitle(QStringLiteral("実測データを開く"));
  imageDialog_.dialog().setWindowTitle(QStringLiteral("画像を保存"));
  curvesDialog_.dialog().setWindowTitle(QStringLiteral("曲線を保存"));
  createControls();
  bindHandlers();
  busyTimer_.setSingleShot(true);
  busyTimer_.setInterval(busyDelay);
  QObject::connect(&busyTimer_, &QTimer::timeout, this, [this] { setBusy(fitRunner_->busy()); });
  InputChange(nullptr);
  refreshScanColumn();
  refreshFit();
  resize(1000, 640);
}

TAnalysisForm::~TAnalysisForm() = default;

void TAnalysisForm::createControls() {
  Chart = new TAnalysisChart(this);

  ShowExactBox = new QCheckBox(QStringLiteral("厳密解(&E)"), this);
  ShowMeasuredBox = new QCheckBox(QStringLiteral("実測(&M)"), this);
  ShowFittedBox = new QCheckBox(QStringLiteral("フィット(&T)"), this);
  ShowMaximumPowerBox = new QCheckBox(QStringLiteral("最大電力点(&W)"), this);
  ScaleToMeasurementBox = new QCheckBox(QStringLiteral("目盛りを実測に合わせる(&S)"), this);
  for (QCheckBox* box : viewBoxes()) box->setChecked(true);

  ScanNotice = new QLabel(this);
  ScanNotice->setWordWrap(true);
  ScanNotice->setStyleSheet(QStringLiteral("color: #b00000"));
  ScanNotice->hide();
  FiguresTable = new TFiguresTable(this);
  FitPanel = new TFitPanel(this);

  UnitLabel = new QLabel(QStringLiteral("電流の単位(&U):"), this);
  UnitBox = new QComboBox(this);
  UnitBox->addItems({QStringLiteral("mA"), QStringLiteral("A")});
  UnitLabel->setBuddy(UnitBox);

  OpenButton = makeButton(QStringLiteral("実測データを開く(&O)..."), this);
  FitButton = makeButton(QStringLiteral("当てはめ(&F)"), this);
  ApplyButton = makeButton(QStringLiteral("入力欄へ反映(&P)"), this);
  SaveImageButton = makeButton(QStringLiteral("画像を保存(&I)..."), this);
  SaveCurvesButton = makeButton(QStringLiteral("曲線を保存(&C)..."), this);
  CloseButton = makeButton(QStringLiteral("閉じる(&X)"), this);
  ImageOptionsButton = makeButton(QStringLiteral("画像の設定(&K)..."), this);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  QObject::connect(escape, &QShortcut::activated, this, [this] { close(); });

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(true);
  BusyBar = new QProgressBar(StatusBar);
  BusyBar->setRange(0, 0);  // no known end: a moving bar
  BusyBar->setMaximumWidth(120);
  BusyBar->hide();
  StatusBar->addPermanentWidget(BusyBar);
  CancelFitButton = makeButton(QStringLiteral("中止"), StatusBar);
  CancelFitButton->hide();
  StatusBar->addPermanentWidget(CancelFitButton);

  auto* fitOptions = new QFormLayout;
  fitOptions->setVerticalSpacing(2);
  auto* holdRow = new QHBoxLayout;
  const char* const heldNames[5] = {"Jph", "Rs", "Rsh", "Jo", "n"};
  for (int k = 0; k < 5; ++k) {
    HoldBoxes[k] = new QCheckBox(QString::fromUtf8(heldNames[k]), this);
    HoldBoxes[k]->setToolTip(QStringLiteral("入力欄の値に固定して当てはめる"));
    holdRow->addWidget(HoldBoxes[k]);
  }
  holdRow->addStretch(1);
  fitOptions->addRow(QStringLiteral("固定:"), holdRow);
  auto* rangeRow = new QHBoxLayout;
  RangeLowBox = new QLineEdit(this);
  RangeHighBox = new QLineEdit(this);
  for (QLineEdit* box : {RangeLowBox, RangeHighBox}) {
    box->setPlaceholderText(QStringLiteral("制限なし"));
    box->setMaximumWidth(90);
  }
  rangeRow->addWidget(RangeLowBox);
  rangeRow->addWidget(new QLabel(QStringLiteral("…"), this));
  rangeRow->addWidget(RangeHighBox);
  rangeRow->addStretch(1);
  fitOptions->addRow(QStringLiteral("電圧の範囲 [V]:"), rangeRow);
  ResidualBox = new QComboBox(this);
  ResidualBox->addItems(
      {QStringLiteral("自動 (暗電流は相対)"), QStringLiteral("絶対"), QStringLiteral("相対")});
  fitOptions->addRow(QStringLiteral("残差:"), ResidualBox);

  auto* buttons = new QGridLayout;
  buttons->addWidget(OpenButton, 0, 0, 1, 2);
  buttons->addWidget(UnitLabel, 1, 0);
  buttons->addWidget(UnitBox, 1, 1);
  buttons->addWidget(FitButton, 2, 0);
  buttons->addWidget(ApplyButton, 2, 1);
  buttons->addWidget(SaveImageButton, 3, 0);
  buttons->addWidget(SaveCurvesButton, 3, 1);
  buttons->addWidget(ImageOptionsButton, 4, 0);
  buttons->addWidget(CloseButton, 4, 1);

  auto* side = new QVBoxLayout;
  side->addWidget(ScanNotice);
  side->addWidget(FiguresTable);
  side->addWidget(FitPanel);
  side->addLayout(fitOptions);
  side->addStretch(1);
  side->addLayout(buttons);

  auto* sideWidget = new QWidget(this);
  sideWidget->setLayout(side);
  side->setContentsMargins(0, 0, 0, 0);

  auto* viewRow = new QHBoxLayout;
  viewRow->addWidget(new QLabel(QStringLiteral("表示:"), this));
  for (QCheckBox* box : viewBoxes()) viewRow->addWidget(box);
  viewRow->addStretch(1);
  createDisplayControls();
  auto* displayRow = new QHBoxLayout;
  for (QCheckBox* box : displayBoxes()) displayRow->addWidget(box);
  auto* unitLabel = new QLabel(QStringLiteral("表示単位(&N):"), this);
  unitLabel->setBuddy(DisplayUnitBox);
  displayRow->addWidget(unitLabel);
  displayRow->addWidget(DisplayUnitBox);
  displayRow->addStretch(1);
  auto* chartSide = new QVBoxLayout;
  chartSide->setContentsMargins(0, 0, 0, 0);
  chartSide->addWidget(Chart, 1);
  chartSide->addLayout(viewRow);
  chartSide->addLayout(displayRow);
  auto* chartWidget = new QWidget(this);
  chartWidget->setLayout(chartSide);

  // The user sets the share of the chart and the side panel; the panel is never narrower than
  // its table's texts.
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->addWidget(chartWidget);
  Splitter->addWidget(sideWidget);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  Splitter->setChildrenCollapsible(false);

  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(8, 8, 8, 0);
  whole->addWidget(Splitter, 1);
  whole->addWidget(StatusBar);

  // Keyboard order: the open button first, then down the controls as they stand.
  setTabChain({OpenButton,           UnitBox,          FitButton,     ApplyButton,
               SaveImageButton,      SaveCurvesButton, CloseButton,   FiguresTable,
               HoldBoxes[0],         HoldBoxes[1],     HoldBoxes[2],  HoldBoxes[3],
               HoldBoxes[4],         RangeLowBox,      RangeHighBox,  ResidualBox,
               ShowExactBox,         ShowMeasuredBox,  ShowFittedBox, ShowMaximumPowerBox,
               ScaleToMeasurementBox});
  setTabChain({ScaleToMeasurementBox, LogCurrentBox, ShowResidualsBox, ShowBandBox, GeneratorBox,
               DisplayUnitBox});
  setTabChain({SaveCurvesButton, ImageOptionsButton, CloseButton});
  OpenButton->setFocus();
}

void TAnalysisForm::createDisplayControls() {
  LogCurrentBox = new QCheckBox(QStringLiteral("対数電流軸(&L)"), this);
  LogCurrentBox->setToolTip(QStringLiteral("|I| を対数目盛りで (暗電流の曲線を開くと入ります)"));
  ShowResidualsBox = new QCheckBox(QStringLiteral("残差(&D)"), this);
  ShowResidualsBox->setChecked(true);
  ShowBandBox = new QCheckBox(QStringLiteral("信頼帯(&B)"), this);
  ShowBandBox->setToolTip(QStringLiteral("フィットの 95 % 信頼帯 (パラメータの共分散から)"));
  GeneratorBox = new QCheckBox(QStringLiteral("発電を正に(&G)"), this);
  GeneratorBox->setToolTip(QStringLiteral("短絡電流を正として表示 (内部の符号は変わりません)"));
  DisplayUnitBox = new QComboBox(this);
  DisplayUnitBox->addItems({QStringLiteral("自動 (1 A を超えれば A・W)"), QStringLiteral("mA・mW"),
                            QStringLiteral("A・W")});
}

std::array<QCheckBox*, 4> TAnalysisForm::displayBoxes() const {
  return {LogCurrentBox, ShowResidualsBox, ShowBandBox, GeneratorBox};
}

void TAnalysisForm::bindHandlers() {
  for (QLineEdit* input : main_.inputs)
    bindHandler(this, input, &QLineEdit::textChanged, &TAnalysisForm::InputChange);
  for (QLineEdit* result : main_.results)
    bindHandler(this, result, &QLineEdit::textChanged, &TAnalysisForm::ResultChange);
  bindHandler(this, UnitBox, &QComboBox::currentIndexChanged, &TAnalysisForm::UnitBoxChange);
  bindHandler(this, OpenButton, &QPushButton::clicked, &TAnalysisForm::OpenButtonClick);
  bindHandler(this, FitButton, &QPushButton::clicked, &TAnalysisForm::FitButtonClick);
  bindHandler(this, CancelFitButton, &QPushButton::clicked, &TAnalysisForm::CancelFitButtonClick);
  for (QCheckBox* box : viewBoxes())
    bindHandler(this, box, &QCheckBox::toggled, &TAnalysisForm::ViewBoxClick);
  for (QCheckBox* box : displayBoxes())
    bindHandler(this, box, &QCheckBox::toggled, &TAnalysisForm::ViewBoxClick);
  bindHandler(this, DisplayUnitBox, &QComboBox::currentIndexChanged, &TAnalysisForm::ViewBoxClick);
  bindHandler(this, ImageOptionsButton, &QPushButton::clicked,
              &TAnalysisForm::ImageOptionsButtonClick);
  bindHandler(this, ApplyButton, &QPushButton::clicked, &TAnalysisForm::ApplyButtonClick);
  bindHandler(this, SaveImageButton, &QPushButton::clicked, &TAnalysisForm::SaveImageButtonClick);
  bindHandler(this, SaveCurvesButton, &QPushButton::clicked, &TAnalysisForm::SaveCurvesButtonClick);
  bindHandler(this, CloseButton, &QPushButton::clicked, &TAnalysisForm::CloseButtonClick);
}

void TAnalysisForm::showInFront() {
  if (!placed_) {
    // Beside the main window at its first showing, so that its inputs and START stay in
    // view; afterwards wherever it was left.
    const QWidget* mainWindow = main_.inputs[0]->window();
    const QRect screen =
        (mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen())
            ->availableGeometry();
    resize(size().boundedTo(screen.size() - QSize(16, 40)));
    const QSize frame = size() + (frameGeometry().size() - geometry().size());
    move(besideMainWindow(mainWindow->frameGeometry(), frame, screen));
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
}

std::array<QCheckBox*, 5> TAnalysisForm::viewBoxes() const {
  return {ShowExactBox, ShowMeasuredBox, ShowFittedBox, ShowMaximumPowerBox, ScaleToMeasurementBox};
}

void TAnalysisForm::ViewBoxClick(QObject*) {
  analysis::ChartView view;
  view.exact = ShowExactBox->isChecked();
  view.measured = ShowMeasuredBox->isChecked();
  view.fitted = ShowFittedBox->isChecked();
  view.maximumPower = ShowMaximumPowerBox->isChecked();
  view.scaleToMeasurement = ScaleToMeasurementBox->isChecked();
  view.logCurrent = LogCurrentBox->isChecked();
  view.residuals = ShowResidualsBox->isChecked();
  view.band = ShowBandBox->isChecked();
  view.generator = GeneratorBox->isChecked();
  const analysis::UnitChoice units[3] = {analysis::UnitChoice::automatic,
                                         analysis::UnitChoice::milli, analysis::UnitChoice::base};
  view.unit = units[DisplayUnitBox->currentIndex()];
  Chart->setView(view);
  refreshChart();  // the span drawn follows the scale's choice
}

double TAnalysisForm::readInput(int k) const {
  try {
    return calc::parseNumber(main_.inputs[k]->text().toStdString(), decimalSeparator());
  } catch (const calc::Error& e) {
    throw calc::Error(std::string(inputNames[k]).append(": ").append(e.what()));
  }
}

model::CellParameters TAnalysisForm::readInputs() const {
  return {readInput(0), readInput(1), readInput(2), readInput(3),
          readInput(4), readInput(5), readInput(6)};
}

void TAnalysisForm::InputChange(QObject*) {
  // The model answers in microseconds, so every keystroke recomputes. A text that does not
  // convert, or a cell outside the model, leaves the last curve and says why below.
  try {
    state_.setInputCell(readInputs());
  } catch (const std::exception& e) {
    StatusBar->showMessage(QString::fromStdString(calc::displayText(e.what())));
    return;
  }
  StatusBar->clearMessage();
  FiguresTable->showExact(*state_.inputCell());
  const QString notice =
      QString::fromStdString(analysis::scanGridNotice(state_.inputCell()->figures));
  ScanNotice->setText(notice);
  ScanNotice->setVisible(!notice.isEmpty());
  refreshScanColumn();
  refreshFit();
  refreshChart();
}

void TAnalysisForm::ResultChange(QObject*) {
  // START rewrites the boxes many times in one handler; one refresh when it has returned.
  if (scanRefreshQueued_) return;
  scanRefreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    scanRefreshQueued_ = false;
    guarded([this] { refreshScanColumn(); });
  });
}

void TAnalysisForm::refreshScanColumn() {
  const std::optional<analysis::SolvedCell>& exact = state_.inputCell();
  FiguresTable->showScan(main_.results, *main_.state, exact ? &*exact : nullptr);
}

void TAnalysisForm::refreshChart() {
  Chart->setContent(
      state_.chartContent(curvePoints, Chart->view().scaleToMeasurement, Chart->view().band));
  FitPanel->showUnits(analysis::contentUnits(Chart->content(), Chart->view()));
}

void TAnalysisForm::refreshFit() {
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  FiguresTable->showFitted(fitted ? &fitted->solved : nullptr);
  FiguresTable->showMeasured(fitted ? &fitted->result.measured : nullptr);
  const std::optional<analysis::SolvedCell>& inputs = state_.inputCell();
  FitPanel->showCurve(state_.loaded(), fitted, inputs ? &*inputs : nullptr);
  updateFitButton();
  ApplyButton->setEnabled(fitted.has_value());
}

fit::ReadOptions TAnalysisForm::readOptions() const {
  fit::ReadOptions options;
  options.unit =
      UnitBox->currentIndex() == 1 ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  return options;
}

fit::FitOptions TAnalysisForm::readFitOptions() const {
  fit::FitOptions options;
  for (int k = 0; k < 5; ++k)
    if (HoldBoxes[k]->isChecked()) options.held[k] = readInput(k + 1);
  const auto bound = [](const QLineEdit* box, const char* name, double none) {
    const QString text = box->text().trimmed();
    if (text.isEmpty()) return none;
    try {
      return calc::parseNumber(text.toStdString(), decimalSeparator());
    } catch (const calc::Error& e) {
      throw calc::Error(std::string(name).append(": ").append(e.what()));
    }
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double low = bound(RangeLowBox, "電圧の範囲の下限", -inf);
  const double high = bound(RangeHighBox, "電圧の範囲の上限", inf);
  if (low != -inf || high != inf) options.range = fit::VoltageRange{low, high};
  const fit::ResidualChoice residuals[3] = {
      fit::ResidualChoice::automatic, fit::ResidualChoice::absolute, fit::ResidualChoice::relative};
  options.residual = residuals[ResidualBox->currentIndex()];
  return options;
}

void TAnalysisForm::openCurveFile(const QString& fileName) {
  const std::string path = QFile::encodeName(fileName).toStdString();
  std::error_code ignored;
  // A pipe or a device could block the window for ever; only plain files are read.
  if (std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path, ignored))
    throw fit::FitError(fileName.toStdString() + ": 通常のファイルではありません");
  state_.loadCurve(fileName.toStdString(), fit::readCurveText(path), readOptions());
  curveChanged();
}

void TAnalysisForm::UnitBoxChange(QObject*) {
  // The same text in the other unit.
  if (!state_.loaded()) return;
  state_.rereadCurve(readOptions());
  curveChanged();
}

void TAnalysisForm::curveChanged() {
  // A dark curve reads on decades: the log axis is offered by the fit's own rule for one.
  if (const std::optional<analysis::LoadedCurve>& loaded = state_.loaded())
    LogCurrentBox->setChecked(fit::isDarkCurve(loaded->curve.voltages, loaded->curve.currents));
  // A fit of the curve before, still running, no longer applies.
  if (fitRunner_->busy()) {
    fitRunner_->cancel();
    setBusy(false);
  }
  refreshFit();
  refreshChart();
}

void TAnalysisForm::OpenButtonClick(QObject*) {
  const QString fileName = openDialog_.Execute();
  if (!fileName.isEmpty()) openCurveFile(fileName);
}

void TAnalysisForm::FitButtonClick(QObject*) {
  if (!state_.loaded()) return;
  const double S = readInput(0), T = readInput(6);  // the fit's givens
  const int generation = state_.generation();
  // A fit still running is superseded: the newest press wins.
  fitRunner_->start(
      {{state_.loaded()->curve}, S, T, readFitOptions()},
      [this, generation](std::optional<fit::FitResult> result, const std::string& error) {
        fitFinished(generation, std::move(result), error);
      });
  if (BusyBar->isHidden()) busyTimer_.start();
}

void TAnalysisForm::CancelFitButtonClick(QObject*) {
  fitRunner_->cancel();
  setBusy(false);
  StatusBar->showMessage(QStringLiteral("当てはめを中止しました"));
}

void TAnalysisForm::fitFinished(int generation, std::optional<fit::FitResult> result,
                                const std::string& error) {
  setBusy(false);
  // A fit of a curve replaced meanwhile is dropped, and so is its error.
  if (generation != state_.generation()) return;
  guarded([&] {
    if (!result) throw fit::FitError(error);
    state_.acceptFit(generation, std::move(*result));
    refreshFit();
    refreshChart();
  });
}

void TAnalysisForm::setBusy(bool busy) {
  if (!busy) busyTimer_.stop();
  BusyBar->setVisible(busy);
  CancelFitButton->setVisible(busy);
  if (busy) {
    StatusBar->showMessage(QStringLiteral("当てはめ中…"));
    setCursor(Qt::BusyCursor);
  } else {
    if (StatusBar->currentMessage() == QStringLiteral("当てはめ中…")) StatusBar->clearMessage();
    unsetCursor();
  }
}

void TAnalysisForm::updateFitButton() { FitButton->setEnabled(state_.loaded().has_value()); }

void TAnalysisForm::ApplyButtonClick(QObject*) {
  if (!state_.fitted()) return;
  const fit::FitResult& result = state_.fitted()->result;
  QStringList undetermined;
  for (int k = 0; k < 5; ++k)
    if (result.status[k] == fit::ParameterStatus::undetermined)
      undetermined << QString::fromUtf8(fit::fittedParameterName(k));
  if (!undetermined.isEmpty() &&
      QMessageBox::question(
          this, windowTitle(),
          QStringLiteral("%1 はデータから決まりません。それでも入力欄へ書きますか?")
              .arg(undetermined.join(QStringLiteral(", "))),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  // All seven, S and T too: they were the fit's givens, and the cell is the fit's only with
  // them. Each box shows its text from the start.
  const model::CellParameters cell = state_.fitted()->result.cell;
  const double fittedValues[7] = {cell.S, cell.Jph, cell.Rs, cell.Rsh, cell.Jo, cell.n, cell.T};
  const std::string separator = decimalSeparator();
  for (int k = 0; k < 7; ++k) {
    main_.inputs[k]->setText(
        QString::fromStdString(calc::formatShortest(fittedValues[k], separator)));
    main_.inputs[k]->setCursorPosition(0);
  }
}

void TAnalysisForm::saveChartImage(const QString& fileName) const {
  Chart->saveImage(fileName, imageOptions_);
}

void TAnalysisForm::ImageOptionsButtonClick(QObject*) {
  TImageOptionsDialog dialog(this, imageOptions_,
                             analysisLegendTexts(Chart->content(), Chart->view()), Chart->size());
  if (dialog.exec() == QDialog::Accepted) imageOptions_ = dialog.options();
}

void TAnalysisForm::saveCurves(const QString& fileName) const {
  const std::optional<analysis::SolvedCell>& exact = state_.inputCell();
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  const std::string text =
      curvesCsv(exact ? &exact->diode : nullptr, fitted ? &fitted->solved.diode : nullptr,
                state_.shownSpan(Chart->view().scaleToMeasurement), csvPoints);
  writeWholeFile(fileName, QByteArray::fromStdString(text));
}

void TAnalysisForm::SaveImageButtonClick(QObject*) {
  const QString fileName = imageDialog_.Execute();
  if (!fileName.isEmpty()) saveChartImage(fileName);
}

void TAnalysisForm::SaveCurvesButtonClick(QObject*) {
  const QString fileName = curvesDialog_.Execute();
  if (!fileName.isEmpty()) saveCurves(fileName);
}

void TAnalysisForm::CloseButtonClick(QObject*) { close(); }

}  // namespace app
