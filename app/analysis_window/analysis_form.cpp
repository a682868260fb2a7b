#include "app/analysis_window/analysis_form.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "app/analysis_window/curves_csv.h"
#include "app/analysis_window/figure_rows.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "app/shared/form_wiring.h"
#include "calc/errors.h"
#include "calc/number_text.h"
#include "fit/fit_error.h"
#include "model/curve_samples.h"
#include "model/model_error.h"

namespace app {
namespace {

enum Column { scanColumn, exactColumn, scanErrorColumn, fitColumn };

/// Points on each drawn or saved curve: finer than the chart's pixels at any usual size.
constexpr int curvePoints = 400;
constexpr int csvPoints = 201;

const char* const inputNames[7] = {"S", "Jph", "Rs", "Rsh", "Jo", "n", "T"};

std::string decimalSeparator() { return QLocale().decimalPoint().toStdString(); }

/// `value` with six significant digits and the locale's decimal separator.
QString significant(double value, int digits = 6) {
  return QString::number(value, 'g', digits).replace(u'.', QLocale().decimalPoint());
}

/// The scan's figure relative to the exact one, in percent, and a background that tells its
/// size at a glance: within 0.1 %, within 1 %, beyond.
void showScanError(QTableWidgetItem& item, double scan, double exact) {
  const double relative = (scan - exact) / std::fabs(exact);
  QString text = significant(relative * 100, 2) + QStringLiteral(" %");
  if (relative > 0) text.prepend(u'+');
  item.setText(text);
  const double size = std::fabs(relative);
  item.setBackground(size <= 1e-3   ? QColor(214, 240, 214)
                     : size <= 1e-2 ? QColor(255, 242, 196)
                                    : QColor(248, 208, 208));
}

QString signText(fit::SignConvention sign) {
  return sign == fit::SignConvention::generator ? QStringLiteral("generator (発電で電流が正)")
                                                : QStringLiteral("load (発電で電流が負)");
}

QPushButton* makeButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TAnalysisForm::SolvedCell::SolvedCell(const model::CellParameters& c)
    : cell(c), diode(c), figures(model::exactFigures(c)) {}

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
  refreshFitPanel();
  resize(1000, 640);
}

TAnalysisForm::~TAnalysisForm() = default;

void TAnalysisForm::createControls() {
  Chart = new TAnalysisChart(this);

  FiguresTable = new QTableWidget(int(figureRows.size()), 4, this);
  FiguresTable->setHorizontalHeaderLabels({QStringLiteral("走査"), QStringLiteral("厳密"),
                                           QStringLiteral("走査の誤差"),
                                           QStringLiteral("実測フィット")});
  QStringList rowLabels;
  for (const FigureRow& row : figureRows) rowLabels << QString::fromUtf8(row.label);
  FiguresTable->setVerticalHeaderLabels(rowLabels);
  FiguresTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FiguresTable->setTabKeyNavigation(false);  // Tab moves on to the next control
  FiguresTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  const int rowHeight = FiguresTable->fontMetrics().height() + 6;
  FiguresTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FiguresTable->verticalHeader()->setDefaultSectionSize(rowHeight);
  FiguresTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FiguresTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int r = 0; r < FiguresTable->rowCount(); ++r) {
    for (int c = 0; c < FiguresTable->columnCount(); ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      FiguresTable->setItem(r, c, item);
    }
  }
  FiguresTable->horizontalHeaderItem(scanErrorColumn)
      ->setToolTip(
          QStringLiteral("走査の結果の厳密値からの相対誤差 (START 後に入力が変わると空欄)"));
  FiguresTable->setFixedHeight(FiguresTable->horizontalHeader()->sizeHint().height() +
                               rowHeight * FiguresTable->rowCount() +
                               2 * FiguresTable->frameWidth());

  FitPanel = new QGroupBox(QStringLiteral("実測データとフィット"), this);
  auto* panel = new QFormLayout(FitPanel);
  panel->setVerticalSpacing(2);
  const auto value = [this] {
    auto* label = new QLabel(FitPanel);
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
    const model::CellParameters cell = readInputs();
    if (const std::string problem = model::checkDomain(cell); !problem.empty())
      throw model::ModelError(problem);
    exact_ = SolvedCell(cell);  // solved first: a figure beyond a double keeps the last cell
  } catch (const std::exception& e) {
    StatusBar->showMessage(QString::fromStdString(calc::displayText(e.what())));
    return;
  }
  StatusBar->clearMessage();
  for (int r = 0; r < int(figureRows.size()); ++r) {
    const std::optional<double> figure = exact_->figures.*figureRows[r].exact;
    setFigureCell(r, exactColumn,
                  figure ? significant(*figure * figureRows[r].toBoxUnit) : QStringLiteral("—"));
  }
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

void TAnalysisForm::setFigureCell(int row, int column, const QString& text) {
  QTableWidgetItem* item = FiguresTable->item(row, column);
  item->setText(text);
  if (column == scanErrorColumn) item->setBackground(QBrush());
}

void TAnalysisForm::refreshScanColumn() {
  // The error is shown only while the input boxes still hold the cell START last read.
  const calc::WorkingValues& w = *main_.state;
  const bool sameCell = exact_ && w.S == exact_->cell.S && w.Jph == exact_->cell.Jph &&
                        w.Rs == exact_->cell.Rs && w.Rsh == exact_->cell.Rsh &&
                        w.Jo == exact_->cell.Jo && w.n == exact_->cell.n && w.T == exact_->cell.T;
  for (int r = 0; r < int(figureRows.size()); ++r) {
    const QString shown = main_.results[r]->text();
    setFigureCell(r, scanColumn, shown);
    setFigureCell(r, scanErrorColumn, QString());
    if (!sameCell || shown.isEmpty()) continue;
    const std::optional<double>& exact = exact_->figures.*figureRows[r].exact;
    if (exact && *exact != 0)
      showScanError(*FiguresTable->item(r, scanErrorColumn), w.*figureRows[r].scan, *exact);
  }
}

void TAnalysisForm::refreshFitColumns() {
  for (int r = 0; r < int(figureRows.size()); ++r) {
    QString text;
    if (fitted_) {
      const std::optional<double> figure = fitted_->figures.*figureRows[r].exact;
      text = figure ? significant(*figure * figureRows[r].toBoxUnit) : QStringLiteral("—");
    }
    setFigureCell(r, fitColumn, text);
  }
}

model::VoltageSpan TAnalysisForm::shownSpan() const {
  // From short to open circuit of every cell shown, and over every measured voltage.
  model::VoltageSpan span{0, 0};
  bool any = false;
  const auto widen = [&](double from, double to) {
    span = any ? model::VoltageSpan{std::min(span.from, from), std::max(span.to, to)}
               : model::VoltageSpan{from, to};
    any = true;
  };
  for (const auto* solved : {&exact_, &fitted_}) {
    if (*solved) {
      const model::VoltageSpan own = model::workingSpan((*solved)->diode, (*solved)->figures);
      widen(own.from, own.to);
    }
  }
  if (loaded_) {
    for (double V : loaded_->curve.voltages) widen(V, V);
  }
  return span;
}

void TAnalysisForm::refreshChart() {
  AnalysisChartContent content;
  const model::VoltageSpan span = shownSpan();
  const auto maximumPower = [](const SolvedCell& solved) -> std::optional<model::CurvePoint> {
    if (!solved.figures.Vmax || !solved.figures.Imax) return std::nullopt;
    return model::CurvePoint{*solved.figures.Vmax, *solved.figures.Imax};
  };
  if (exact_) {
    content.exact = model::drawingCurve(exact_->diode, span, curvePoints);
    content.exactMaximumPower = maximumPower(*exact_);
  }
  if (fitted_) {
    content.fitted = model::drawingCurve(fitted_->diode, span, curvePoints);
    content.fittedMaximumPower = maximumPower(*fitted_);
  }
  if (loaded_) {
    const fit::MeasuredCurve& curve = loaded_->curve;
    content.measured.reserve(curve.voltages.size());
    for (std::size_t k = 0; k < curve.voltages.size(); ++k)
      content.measured.push_back({curve.voltages[k], curve.currents[k]});
  }
  Chart->setContent(std::move(content));
}

void TAnalysisForm::refreshFitPanel() {
  FileName->setText(loaded_ ? QFileInfo(loaded_->fileName).fileName() : QStringLiteral("—"));
  FileName->setToolTip(loaded_ ? loaded_->fileName : QString());
  if (loaded_) {
    PointsUsed->setText(QString::number(loaded_->curve.voltages.size()));
    LinesSkipped->setText(QString::number(loaded_->curve.skippedLines));
    SignFound->setText(signText(loaded_->curve.sign));
  } else {
    PointsUsed->clear();
    LinesSkipped->clear();
    SignFound->clear();
  }
  const fit::StandardErrors none;
  const fit::StandardErrors& errors = fitResult_ ? fitResult_->standardErrors : none;
  const std::optional<double> fit::StandardErrors::*errorOf[5] = {
      &fit::StandardErrors::Jph, &fit::StandardErrors::Rs, &fit::StandardErrors::Rsh,
      &fit::StandardErrors::Jo, &fit::StandardErrors::n};
  const double model::CellParameters::*valueOf[5] = {
      &model::CellParameters::Jph, &model::CellParameters::Rs, &model::CellParameters::Rsh,
      &model::CellParameters::Jo, &model::CellParameters::n};
  for (int k = 0; k < 5; ++k) {
    QString text;
    if (fitResult_) {
      text = significant(fitResult_->cell.*valueOf[k]);
      if (const std::optional<double> error = errors.*errorOf[k])
        text += QStringLiteral(" ± ") + significant(*error, 2);
    }
    FittedParameters[k]->setText(text);
  }
  Rmse->setText(fitResult_ ? significant(fitResult_->rmse * 1000, 4) : QString());
  updateFitButton();
  ApplyButton->setEnabled(fitResult_.has_value());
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
  LoadedCurve loaded{fileName, fit::readCurveText(path), {}};
  loaded.curve = fit::parseCurve(loaded.text, fileName.toStdString(), readOptions());
  loaded_ = std::move(loaded);
  curveChanged();
}

void TAnalysisForm::UnitBoxChange(QObject*) {
  if (!loaded_) return;
  // The same text in the other unit.
  loaded_->curve = fit::parseCurve(loaded_->text, loaded_->fileName.toStdString(), readOptions());
  curveChanged();
}

void TAnalysisForm::curveChanged() {
  // A fit of the last points, finished or still running, no longer applies.
  ++curveGeneration_;
  fitResult_.reset();
  fitted_.reset();
  refreshFitColumns();
  refreshFitPanel();
  refreshChart();
}

void TAnalysisForm::OpenButtonClick(QObject*) {
  const QString fileName = openDialog_.Execute();
  if (!fileName.isEmpty()) openCurveFile(fileName);
}

void TAnalysisForm::FitButtonClick(QObject*) {
  if (!loaded_ || fitRunner_.busy()) return;
  const double S = readInput(0), T = readInput(6);  // the fit's givens
  const int generation = curveGeneration_;
  fitRunner_.start(
      {loaded_->curve}, S, T,
      [this, generation](std::optional<fit::FitResult> result, const std::string& error) {
        if (generation == curveGeneration_)
          fitFinished(std::move(result), error);
        else
          setBusy(false);
      });
  busyTimer_.start();
}

void TAnalysisForm::fitFinished(std::optional<fit::FitResult> result, const std::string& error) {
  setBusy(false);
  guarded([&] {
    if (!result) throw fit::FitError(error);
    fitted_ = SolvedCell(result->cell);
    fitResult_ = std::move(result);
    refreshFitColumns();
    refreshFitPanel();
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
  FitButton->setEnabled(loaded_.has_value() && BusyBar->isHidden());  // one fit at a time
}

void TAnalysisForm::ApplyButtonClick(QObject*) {
  if (!fitResult_) return;
  // S and T stay: they were the fit's givens.
  const model::CellParameters cell = fitResult_->cell;
  const double fittedValues[5] = {cell.Jph, cell.Rs, cell.Rsh, cell.Jo, cell.n};
  const std::string separator = decimalSeparator();
  for (int k = 0; k < 5; ++k)
    main_.inputs[k + 1]->setText(
        QString::fromStdString(calc::formatShortest(fittedValues[k], separator)));
}

void TAnalysisForm::saveChartImage(const QString& fileName) const { Chart->saveImage(fileName); }

void TAnalysisForm::saveCurves(const QString& fileName) const {
  const std::string text = curvesCsv(exact_ ? &exact_->diode : nullptr,
                                     fitted_ ? &fitted_->diode : nullptr, shownSpan(), csvPoints);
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
