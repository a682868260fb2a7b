#include "app/analysis_window/analysis_form.h"

#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <filesystem>

#include "app/analysis_window/curves_csv.h"
#include "app/analysis_window/number_display.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "app/shared/form_wiring.h"
#include "calc/errors.h"
#include "calc/number_text.h"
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
      fitRunner_(this),
      openDialog_(this, QFileDialog::AcceptOpen,
                  {QStringLiteral("テキスト・CSV (*.txt *.csv *.dat)"),
                   QStringLiteral("すべてのファイル (*)")}),
      imageDialog_(this, QFileDialog::AcceptSave,
                   {QStringLiteral("PNG 画像 (*.png)"), QStringLiteral("SVG 画像 (*.svg)")}),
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
  QObject::connect(&busyTimer_, &QTimer::timeout, this, [this] { setBusy(fitRunner_.busy()); });
  InputChange(nullptr);
  refreshScanColumn();
  refreshFit();
  resize(1000, 640);
}

TAnalysisForm::~TAnalysisForm() = default;

void TAnalysisForm::createControls() {
  Chart = new TAnalysisChart(this);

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
  CloseButton = makeButton(QStringLiteral("閉じる"), this);

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(true);
  BusyBar = new QProgressBar(StatusBar);
  BusyBar->setRange(0, 0);  // no known end: a moving bar
  BusyBar->setMaximumWidth(120);
  BusyBar->hide();
  StatusBar->addPermanentWidget(BusyBar);

  auto* buttons = new QGridLayout;
  buttons->addWidget(OpenButton, 0, 0, 1, 2);
  buttons->addWidget(UnitLabel, 1, 0);
  buttons->addWidget(UnitBox, 1, 1);
  buttons->addWidget(FitButton, 2, 0);
  buttons->addWidget(ApplyButton, 2, 1);
  buttons->addWidget(SaveImageButton, 3, 0);
  buttons->addWidget(SaveCurvesButton, 3, 1);
  buttons->addWidget(CloseButton, 4, 1);

  auto* side = new QVBoxLayout;
  side->addWidget(FiguresTable);
  side->addWidget(FitPanel);
  side->addStretch(1);
  side->addLayout(buttons);

  auto* sideWidget = new QWidget(this);
  sideWidget->setLayout(side);
  sideWidget->setFixedWidth(400);
  side->setContentsMargins(0, 0, 0, 0);

  auto* top = new QHBoxLayout;
  top->addWidget(Chart, 1);
  top->addWidget(sideWidget);

  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(8, 8, 8, 0);
  whole->addLayout(top, 1);
  whole->addWidget(StatusBar);

  // Keyboard order: the open button first, then down the controls as they stand.
  setTabChain({OpenButton, UnitBox, FitButton, ApplyButton, SaveImageButton, SaveCurvesButton,
               CloseButton, FiguresTable});
  OpenButton->setFocus();
}

void TAnalysisForm::bindHandlers() {
  for (QLineEdit* input : main_.inputs)
    bindHandler(this, input, &QLineEdit::textChanged, &TAnalysisForm::InputChange);
  for (QLineEdit* result : main_.results)
    bindHandler(this, result, &QLineEdit::textChanged, &TAnalysisForm::ResultChange);
  bindHandler(this, UnitBox, &QComboBox::currentIndexChanged, &TAnalysisForm::UnitBoxChange);
  bindHandler(this, OpenButton, &QPushButton::clicked, &TAnalysisForm::OpenButtonClick);
  bindHandler(this, FitButton, &QPushButton::clicked, &TAnalysisForm::FitButtonClick);
  bindHandler(this, ApplyButton, &QPushButton::clicked, &TAnalysisForm::ApplyButtonClick);
  bindHandler(this, SaveImageButton, &QPushButton::clicked, &TAnalysisForm::SaveImageButtonClick);
  bindHandler(this, SaveCurvesButton, &QPushButton::clicked, &TAnalysisForm::SaveCurvesButtonClick);
  bindHandler(this, CloseButton, &QPushButton::clicked, &TAnalysisForm::CloseButtonClick);
}

void TAnalysisForm::showInFront() {
  if (!placed_) {
    // Centred on the screen at its first showing; afterwards wherever it was left.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(size().boundedTo(screen.size() - QSize(16, 40)));
    move(screen.center() - rect().center());
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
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
  refreshScanColumn();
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

void TAnalysisForm::refreshChart() { Chart->setContent(state_.chartContent(curvePoints)); }

void TAnalysisForm::refreshFit() {
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  FiguresTable->showFitted(fitted ? &fitted->solved : nullptr);
  FitPanel->showCurve(state_.loaded(), fitted);
  updateFitButton();
  ApplyButton->setEnabled(fitted.has_value());
}

fit::ReadOptions TAnalysisForm::readOptions() const {
  fit::ReadOptions options;
  options.unit =
      UnitBox->currentIndex() == 1 ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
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
  refreshFit();
  refreshChart();
}

void TAnalysisForm::OpenButtonClick(QObject*) {
  const QString fileName = openDialog_.Execute();
  if (!fileName.isEmpty()) openCurveFile(fileName);
}

void TAnalysisForm::FitButtonClick(QObject*) {
  if (!state_.loaded() || fitRunner_.busy()) return;
  const double S = readInput(0), T = readInput(6);  // the fit's givens
  const int generation = state_.generation();
  fitRunner_.start(
      {state_.loaded()->curve}, S, T,
      [this, generation](std::optional<fit::FitResult> result, const std::string& error) {
        fitFinished(generation, std::move(result), error);
      });
  busyTimer_.start();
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
  updateFitButton();
  if (busy) {
    StatusBar->showMessage(QStringLiteral("当てはめ中…"));
    setCursor(Qt::BusyCursor);
  } else {
    if (StatusBar->currentMessage() == QStringLiteral("当てはめ中…")) StatusBar->clearMessage();
    unsetCursor();
  }
}

void TAnalysisForm::updateFitButton() {
  FitButton->setEnabled(state_.loaded().has_value() && BusyBar->isHidden());  // one fit at a time
}

void TAnalysisForm::ApplyButtonClick(QObject*) {
  if (!state_.fitted()) return;
  // S and T stay: they were the fit's givens.
  const model::CellParameters cell = state_.fitted()->result.cell;
  const double fittedValues[5] = {cell.Jph, cell.Rs, cell.Rsh, cell.Jo, cell.n};
  const std::string separator = decimalSeparator();
  for (int k = 0; k < 5; ++k)
    main_.inputs[k + 1]->setText(
        QString::fromStdString(calc::formatShortest(fittedValues[k], separator)));
}

void TAnalysisForm::saveChartImage(const QString& fileName) const { Chart->saveImage(fileName); }

void TAnalysisForm::saveCurves(const QString& fileName) const {
  const std::optional<analysis::SolvedCell>& exact = state_.inputCell();
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  const std::string text =
      curvesCsv(exact ? &exact->diode : nullptr, fitted ? &fitted->solved.diode : nullptr,
                state_.shownSpan(), csvPoints);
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
