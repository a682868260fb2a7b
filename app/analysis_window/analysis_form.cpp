/*
 * Runs the I-V analysis window: it reads measured curve files into `state_`, fits a cell to them
 * on `fitRunner_` away from the event loop, shows figures, fit panel and chart, writes images,
 * curve CSVs and reports, and can write the fitted parameters back into the main window's input
 * boxes. Every change converges on the same chain: the main window's input boxes drive
 * `InputChange`, a new or reread curve drives `curveChanged`, and both end in `refreshFit`
 * followed by `refreshChart`. That order matters, because `refreshFit` rebuilds `stc_` through
 * `refreshStc`, and `refreshChart` reads it. A finished fit is accepted only if
 * `state_.generation()` still equals the value captured when the fit was started.
 */
#include "app/analysis_window/analysis_form.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <filesystem>
#include <limits>

#include "analysis/column_question.h"
#include "analysis/scan_reach.h"
#include "app/analysis_window/analysis_settings.h"
#include "app/analysis_window/curves_csv.h"
#include "app/analysis_window/image_options_dialog.h"
#include "app/analysis_window/number_display.h"
#include "app/analysis_window/save_beside.h"
#include "app/analysis_window/table_text.h"
#include "app/analysis_window/vertical_scroll_area.h"
#include "app/analysis_window/window_placement.h"
#include "app/analysis_window/wrapping_row_layout.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "app/shared/form_wiring.h"
#include "calc/errors.h"
#include "calc/number_text.h"
#include "conditions/conditions_error.h"
#include "fit/column_choice.h"
#include "fit/dark_curve.h"
#include "fit/fit_error.h"
#include "model/model_error.h"
#include "model/quantity_table.h"
#include "report/fit_output.h"

namespace app {
namespace {

/// Points on each drawn or saved curve: finer than the chart's pixels at any usual size.
constexpr int curvePoints = 400;
// Points per curve in the file written by `saveCurves`; the chart uses `curvePoints` instead.
constexpr int csvPoints = 201;

// Every button of the form comes from here with autoDefault off, so none becomes a default button
// that Enter presses.
QPushButton* makeButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// `createControls` must run before `bindHandlers`, which connects to the widgets it creates; the
// refresh calls at the end fill the table, panels and curve box before the window is first shown.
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
      curvesDialog_(this, QFileDialog::AcceptSave, {QStringLiteral("CSV (*.csv)")}),
      reportDialog_(this, QFileDialog::AcceptSave,
                    {QStringLiteral("テキスト (*.txt)"), QStringLiteral("JSON (*.json)")}) {
  setWindowTitle(QStringLiteral("I-V 解析"));
  // The window does not count toward Qt's quit-on-last-window rule: closing it never ends the
  // program, and leaving it open does not keep the program alive.
  setAttribute(Qt::WA_QuitOnClose, false);
  openDialog_.dialog().setWindowTitle(QStringLiteral("実測データを開く"));
  imageDialog_.dialog().setWindowTitle(QStringLiteral("画像を保存"));
  curvesDialog_.dialog().setWindowTitle(QStringLiteral("曲線を保存"));
  reportDialog_.dialog().setWindowTitle(QStringLiteral("報告を保存"));
  createControls();
  bindHandlers();
  setAcceptDrops(true);
  // The remembered folder is used only while it still is a directory; otherwise the open dialog
  // keeps its default.
  if (const QString folder = AnalysisSettings().lastFolder(); QFileInfo(folder).isDir())
    openDialog_.dialog().setDirectory(folder);
  busyTimer_.setSingleShot(true);
  busyTimer_.setInterval(busyDelay);
  // The busy bar appears only after `busyDelay`, and only if the runner is still busy then, so a
  // fit that ends sooner shows nothing.
  QObject::connect(&busyTimer_, &QTimer::timeout, this, [this] { setBusy(fitRunner_->busy()); });
  // Computes the exact cell from the main window's present texts, as any later keystroke would.
  InputChange(nullptr);
  // These run even where `InputChange` stopped at an unreadable input, so the scan column, fit
  // panel and curve box always start in step with `state_`.
  refreshScanColumn();
  refreshFit();
  refreshCurveBox();
  resize(firstSize);
}

TAnalysisForm::~TAnalysisForm() = default;

void TAnalysisForm::createControls() {
  Chart = new TAnalysisChart(this);

  ShowExactBox = new QCheckBox(QStringLiteral("厳密解(&E)"), this);
  ShowMeasuredBox = new QCheckBox(QStringLiteral("実測(&M)"), this);
  ShowFittedBox = new QCheckBox(QStringLiteral("フィット(&T)"), this);
  ShowMaximumPowerBox = new QCheckBox(QStringLiteral("最大電力点(&W)"), this);
  ScaleToMeasurementBox = new QCheckBox(QStringLiteral("目盛りを実測に合わせる(&S)"), this);
  // Checked before `bindHandlers` connects `toggled`, so no `ViewBoxClick` runs here.
  for (QCheckBox* box : viewBoxes()) box->setChecked(true);

  ScanNotice = new QLabel(this);
  ScanNotice->setWordWrap(true);
  // Hidden until `InputChange` receives a non-empty notice from `scanGridNotice`.
  ScanNotice->setStyleSheet(QStringLiteral("color: #b00000"));
  ScanNotice->hide();
  FiguresTable = new TFiguresTable(this);
  FitPanel = new TFitPanel(this);
  ConditionsPanel = new TConditionsPanel(this);

  UnitLabel = new QLabel(QStringLiteral("電流の単位(&U):"), this);
  UnitBox = new QComboBox(this);
  UnitBox->addItems({QStringLiteral("mA"), QStringLiteral("A")});
  UnitLabel->setBuddy(UnitBox);

  OpenButton = makeButton(QStringLiteral("実測データを開く(&O)..."), this);
  FitButton = makeButton(QStringLiteral("当てはめ(&F)"), this);
  ApplyButton = makeButton(QStringLiteral("入力欄へ反映(&P)"), this);
  SaveImageButton = makeButton(QStringLiteral("画像を保存(&I)..."), this);
  SaveCurvesButton = makeButton(QStringLiteral("曲線を保存(&C)..."), this);
  SaveReportButton = makeButton(QStringLiteral("報告を保存(&R)..."), this);
  RecentButton = makeButton(QStringLiteral("最近のファイル(&H)"), this);
  AddButton = makeButton(QStringLiteral("曲線を追加(&A)..."), this);
  CurveLabel = new QLabel(QStringLiteral("曲線(&V):"), this);
  CurveBox = new QComboBox(this);
  // The box is sized for 12 characters rather than its longest file name, so long names do not
  // widen the panel; each item's tooltip holds the full path.
  CurveBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CurveBox->setMinimumContentsLength(12);
  CurveLabel->setBuddy(CurveBox);
  JointBox = new QCheckBox(QStringLiteral("まとめて当てはめ(&J)"), this);
  JointBox->setToolTip(
      QStringLiteral("すべての曲線に一つのセルを当てはめる (同じセル・同じ条件の繰り返し測定)"));
  // The menu is empty here; `RecentMenuShow` fills it each time it opens.
  RecentMenu = new QMenu(RecentButton);
  RecentButton->setMenu(RecentMenu);
  CloseButton = makeButton(QStringLiteral("閉じる(&X)"), this);
  ImageOptionsButton = makeButton(QStringLiteral("画像の設定(&K)..."), this);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  QObject::connect(escape, &QShortcut::activated, this, [this] { close(); });
  auto* undo = new QShortcut(QKeySequence::Undo, this);
  // Restores the input texts saved by the last `ApplyButtonClick`; see `UndoApplyClick`.
  bindHandler(this, undo, &QShortcut::activated, &TAnalysisForm::UndoApplyClick);
  // Ctrl+C on the table: all of it, headers too, for a spreadsheet.
  auto* copy =
      new QShortcut(QKeySequence::Copy, FiguresTable, nullptr, nullptr, Qt::WidgetShortcut);
  // A widget shortcut, so it fires only while the table has focus and leaves Ctrl+C in the other
  // fields alone.
  QObject::connect(copy, &QShortcut::activated, this,
                   [this] { QGuiApplication::clipboard()->setText(tableText(*FiguresTable)); });

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(true);
  BusyBar = new QProgressBar(StatusBar);
  BusyBar->setRange(0, 0);  // no known end: a moving bar
  BusyBar->setMaximumWidth(120);
  BusyBar->hide();
  StatusBar->addPermanentWidget(BusyBar);
  // Shown only by `setBusy(true)`, that is, while a fit is running.
  CancelFitButton = makeButton(QStringLiteral("中止"), StatusBar);
  CancelFitButton->hide();
  StatusBar->addPermanentWidget(CancelFitButton);

  auto* fitOptions = new QFormLayout;
  fitOptions->setVerticalSpacing(2);
  auto* holdRow = new QHBoxLayout;
  // The box index `k` stands for table entry `k + 1`: `HoldBoxes[0]` is named after
  // `parameterTable[1]`, and `readFitOptions` gives `held[0]` the value of `readInput(1)`.
  for (int k = 0; k < 5; ++k) {
    // Jph … n: the parameters after S
    HoldBoxes[k] = new QCheckBox(QString::fromUtf8(model::parameterTable[k + 1].name), this);
    HoldBoxes[k]->setToolTip(QStringLiteral("入力欄の値に固定して当てはめる"));
    holdRow->addWidget(HoldBoxes[k]);
  }
  holdRow->addStretch(1);
  fitOptions->addRow(QStringLiteral("固定:"), holdRow);
  auto* rangeRow = new QHBoxLayout;
  RangeLowBox = new QLineEdit(this);
  RangeHighBox = new QLineEdit(this);
  // An empty box means no bound; `readFitOptions` turns it into an infinite bound.
  for (QLineEdit* box : {RangeLowBox, RangeHighBox}) {
    box->setPlaceholderText(QStringLiteral("制限なし"));
    box->setMaximumWidth(90);
  }
  rangeRow->addWidget(RangeLowBox);
  rangeRow->addWidget(new QLabel(QStringLiteral("…"), this));
  rangeRow->addWidget(RangeHighBox);
  rangeRow->addStretch(1);
  fitOptions->addRow(QStringLiteral("電圧の範囲 [V]:"), rangeRow);
  // The item order must match the `residuals` array in `readFitOptions`: index 0 automatic, 1
  // absolute, 2 relative.
  ResidualBox = new QComboBox(this);
  ResidualBox->addItems(
      {QStringLiteral("自動 (暗電流は相対)"), QStringLiteral("絶対"), QStringLiteral("相対")});
  fitOptions->addRow(QStringLiteral("残差:"), ResidualBox);

  auto* buttons = new QGridLayout;
  buttons->addWidget(OpenButton, 0, 0);
  buttons->addWidget(RecentButton, 0, 1);
  buttons->addWidget(AddButton, 1, 0);
  buttons->addWidget(JointBox, 1, 1);
  buttons->addWidget(CurveLabel, 2, 0);
  buttons->addWidget(CurveBox, 2, 1);
  buttons->addWidget(UnitLabel, 3, 0);
  buttons->addWidget(UnitBox, 3, 1);
  buttons->addWidget(FitButton, 4, 0);
  buttons->addWidget(ApplyButton, 4, 1);
  buttons->addWidget(SaveImageButton, 5, 0);
  buttons->addWidget(SaveCurvesButton, 5, 1);
  buttons->addWidget(SaveReportButton, 6, 0);
  buttons->addWidget(ImageOptionsButton, 6, 1);
  buttons->addWidget(CloseButton, 7, 1);

  auto* side = new QVBoxLayout;
  side->addWidget(ScanNotice);
  side->addWidget(FiguresTable);
  side->addWidget(FitPanel);
  side->addLayout(fitOptions);
  side->addWidget(ConditionsPanel);
  side->addStretch(1);
  side->addLayout(buttons);

  auto* sideContent = new QWidget;
  sideContent->setLayout(side);
  // No extra margin inside the scroll area; the window's own layout margins frame the panel.
  side->setContentsMargins(0, 0, 0, 0);
  // The panel is as wide as its figures and controls, and scrolls up and down where the
  // screen is lower than they are: the window fits a 1024 × 768 screen, nothing of the panel
  // out of reach.
  auto* sideWidget = new VerticalScrollArea(sideContent, this);
  sideWidget->setFrameShape(QFrame::NoFrame);

  // The rows under the chart wrap where the chart is narrower than they are.
  auto* viewRow = new WrappingRowLayout;
  viewRow->addWidget(new QLabel(QStringLiteral("表示:"), this));
  for (QCheckBox* box : viewBoxes()) viewRow->addWidget(box);
  // Must run here, since `DisplayUnitBox` and `displayBoxes()` are used in the next steps.
  createDisplayControls();
  auto* displayRow = new WrappingRowLayout;
  for (QCheckBox* box : displayBoxes()) displayRow->addWidget(box);
  auto* unitLabel = new QLabel(QStringLiteral("表示単位(&N):"), this);
  unitLabel->setBuddy(DisplayUnitBox);
  auto* unitChoice = new QHBoxLayout;
  unitChoice->addWidget(unitLabel);
  unitChoice->addWidget(DisplayUnitBox);
  displayRow->addLayout(unitChoice);
  auto* chartSide = new QVBoxLayout;
  chartSide->setContentsMargins(0, 0, 0, 0);
  chartSide->addWidget(Chart, 1);
  chartSide->addLayout(viewRow);
  chartSide->addLayout(displayRow);
  auto* chartWidget = new QWidget(this);
  chartWidget->setLayout(chartSide);

  // The user sets the share of the chart and the side panel; the panel is never narrower than
  // its table's texts, the chart yielding to it.
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->addWidget(chartWidget);
  Splitter->addWidget(sideWidget);
  // Only the chart takes extra width when the window grows; the side panel keeps its size.
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  // Neither pane can be dragged down to nothing.
  Splitter->setChildrenCollapsible(false);

  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(8, 8, 8, 0);
  whole->addWidget(Splitter, 1);
  whole->addWidget(StatusBar);

  // Keyboard order: the open button first, then down the controls as they stand.
  setTabChain({OpenButton,
               RecentButton,
               AddButton,
               JointBox,
               CurveBox,
               UnitBox,
               FitButton,
               ApplyButton,
               SaveImageButton,
               SaveCurvesButton,
               SaveReportButton,
               CloseButton,
               FiguresTable,
               HoldBoxes[0],
               HoldBoxes[1],
               HoldBoxes[2],
               HoldBoxes[3],
               HoldBoxes[4],
               RangeLowBox,
               RangeHighBox,
               ResidualBox,
               ShowExactBox,
               ShowMeasuredBox,
               ShowFittedBox,
               ShowMaximumPowerBox,
               ScaleToMeasurementBox});
  // The conditions panel's controls after the fit's options, below which it stands.
  const TConditionsPanel& conditions = *ConditionsPanel;
  // Each later chain starts at a control already placed and threads more controls in after it: the
  // conditions controls after `ResidualBox`, the display controls after `ScaleToMeasurementBox`,
  // and `ImageOptionsButton` before `CloseButton`.
  setTabChain({ResidualBox, conditions.IrradianceBox, conditions.TemperatureBox, conditions.LawBox,
               conditions.AdjustBox, conditions.AlphaBox, conditions.StcBox, conditions.CellsBox,
               conditions.RshZeroBox, conditions.RshExpBox, conditions.MuGammaBox});
  setTabChain({ScaleToMeasurementBox, LogCurrentBox, ShowResidualsBox, ShowBandBox, GeneratorBox,
               DisplayUnitBox});
  setTabChain({SaveReportButton, ImageOptionsButton, CloseButton});
  // The keyboard starts at the open button, since nothing can be fitted before a curve is loaded.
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
  // The item order must match the `units` array in `ViewBoxClick`: automatic, milli, base.
  DisplayUnitBox = new QComboBox(this);
  DisplayUnitBox->addItems({QStringLiteral("自動 (1 A を超えれば A・W)"), QStringLiteral("mA・mW"),
                            QStringLiteral("A・W")});
}

std::array<QCheckBox*, 4> TAnalysisForm::displayBoxes() const {
  return {LogCurrentBox, ShowResidualsBox, ShowBandBox, GeneratorBox};
}

// View and display boxes and the display unit all lead to `ViewBoxClick`, which rebuilds the whole
// view from every box. Each condition input leads to `ConditionsChange`.
void TAnalysisForm::bindHandlers() {
  for (QLineEdit* input : main_.inputs)
    bindHandler(this, input, &QLineEdit::textChanged, &TAnalysisForm::InputChange);
  for (QLineEdit* result : main_.results)
    bindHandler(this, result, &QLineEdit::textChanged, &TAnalysisForm::ResultChange);
  bindHandler(this, UnitBox, &QComboBox::currentIndexChanged, &TAnalysisForm::UnitBoxChange);
  bindHandler(this, OpenButton, &QPushButton::clicked, &TAnalysisForm::OpenButtonClick);
  bindHandler(this, AddButton, &QPushButton::clicked, &TAnalysisForm::AddButtonClick);
  // `activated` fires only on the user's choice, not when `refreshCurveBox` sets the index, so
  // rebuilding the box never reselects a curve.
  bindHandler(this, CurveBox, &QComboBox::activated, &TAnalysisForm::CurveBoxChange);
  bindHandler(this, FitButton, &QPushButton::clicked, &TAnalysisForm::FitButtonClick);
  bindHandler(this, CancelFitButton, &QPushButton::clicked, &TAnalysisForm::CancelFitButtonClick);
  for (QCheckBox* box : viewBoxes())
    bindHandler(this, box, &QCheckBox::toggled, &TAnalysisForm::ViewBoxClick);
  for (QLineEdit* box :
       {ConditionsPanel->IrradianceBox, ConditionsPanel->TemperatureBox, ConditionsPanel->AlphaBox,
        ConditionsPanel->AdjustBox, ConditionsPanel->CellsBox, ConditionsPanel->RshZeroBox,
        ConditionsPanel->RshExpBox, ConditionsPanel->MuGammaBox})
    bindHandler(this, box, &QLineEdit::textChanged, &TAnalysisForm::ConditionsChange);
  bindHandler(this, ConditionsPanel->LawBox, &QComboBox::currentIndexChanged,
              &TAnalysisForm::ConditionsChange);
  bindHandler(this, ConditionsPanel->StcBox, &QCheckBox::toggled, &TAnalysisForm::ConditionsChange);
  for (QCheckBox* box : displayBoxes())
    bindHandler(this, box, &QCheckBox::toggled, &TAnalysisForm::ViewBoxClick);
  bindHandler(this, DisplayUnitBox, &QComboBox::currentIndexChanged, &TAnalysisForm::ViewBoxClick);
  bindHandler(this, ImageOptionsButton, &QPushButton::clicked,
              &TAnalysisForm::ImageOptionsButtonClick);
  bindHandler(this, ApplyButton, &QPushButton::clicked, &TAnalysisForm::ApplyButtonClick);
  bindHandler(this, SaveImageButton, &QPushButton::clicked, &TAnalysisForm::SaveImageButtonClick);
  bindHandler(this, SaveCurvesButton, &QPushButton::clicked, &TAnalysisForm::SaveCurvesButtonClick);
  bindHandler(this, SaveReportButton, &QPushButton::clicked, &TAnalysisForm::SaveReportButtonClick);
  bindHandler(this, CloseButton, &QPushButton::clicked, &TAnalysisForm::CloseButtonClick);
  bindHandler(this, RecentMenu, &QMenu::aboutToShow, &TAnalysisForm::RecentMenuShow);
}

// Placement happens once per form: `placed_` stays set, so later calls only show, raise and
// activate the window where it is.
void TAnalysisForm::showInFront() {
  // Where the user left it in the last run; at the very first, beside the main window.
  if (!placed_ && restoreGeometry(AnalysisSettings().windowGeometry())) placed_ = true;
  if (!placed_) {
    // Beside the main window at its first showing, so that its inputs and START stay in
    // view; afterwards wherever it was left.
    const QWidget* mainWindow = main_.inputs[0]->window();
    // The screen of the main window, or the primary screen when it has none.
    const QRect screen =
        (mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen())
            ->availableGeometry();
    resize(withinScreen(size(), screen));
    // Its frame is known once it has been shown: till then, the room withinScreen left for it,
    // so that a window as high as the screen allows is placed whole on it.
    const QSize knownFrame = frameGeometry().size() - geometry().size();
    // Before the first showing, frame and client geometry coincide, so `knownFrame` is null and
    // `frameRoom` stands in for the frame.
    const QSize frame = size() + (knownFrame.isNull() ? frameRoom : knownFrame);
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

// Reads every box on each call, so it does not matter which box changed.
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
  // The combo index selects the unit: 0 automatic, 1 milli, 2 base.
  view.unit = units[DisplayUnitBox->currentIndex()];
  Chart->setView(view);
  refreshChart();  // the span drawn follows the scale's choice
}

// A parse failure is rethrown with the parameter's name in front: an unreadable first box gives
// "S: " followed by the parser's message.
double TAnalysisForm::readInput(int k) const {
  try {
    return calc::parseNumber(main_.inputs[k]->text().toStdString(), decimalSeparator());
  } catch (const calc::Error& e) {
    throw calc::Error(std::string(model::parameterTable[k].name).append(": ").append(e.what()));
  }
}

// The main window's input boxes are read in `parameterTable` order, each stored through the
// table's member pointer; the first unreadable box throws and no cell is returned.
model::CellParameters TAnalysisForm::readInputs() const {
  model::CellParameters cell;
  for (int k = 0; k < int(model::parameterTable.size()); ++k)
    cell.*model::parameterTable[k].value = readInput(k);
  return cell;
}

void TAnalysisForm::InputChange(QObject*) {
  // The model answers in microseconds, so every keystroke recomputes. A text that does not
  // convert, or a cell outside the model, leaves the last curve and says why below.
  try {
    // `state_` changes only when every box reads and the model accepts the cell; on failure the
    // earlier exact cell and chart stay.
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
  // Repeated `textChanged` signals within one handler find the flag set and return; the zero-delay
  // timer runs the single refresh once control is back in the event loop, and clears the flag
  // first so later edits queue again.
  scanRefreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    scanRefreshQueued_ = false;
    guarded([this] { refreshScanColumn(); });
  });
}

void TAnalysisForm::refreshScanColumn() {
  const std::optional<analysis::SolvedCell>& exact = state_.inputCell();
  // Passes null when no exact cell is known, for example while an input is unreadable.
  FiguresTable->showScan(main_.results, *main_.state, exact ? &*exact : nullptr);
}

// Builds the chart's content from `state_` with the view's span and band choices, then adds the
// STC curves. Because it reads `stc_`, it belongs after `refreshFit`.
void TAnalysisForm::refreshChart() {
  analysis::ChartContent content =
      state_.chartContent(curvePoints, Chart->view().scaleToMeasurement, Chart->view().band);
  // The STC curves are drawn only when `refreshStc` produced a view and the STC box is checked.
  if (stc_ && ConditionsPanel->StcBox->isChecked()) {
    content.stcMeasured = stc_->measured;
    content.stcFitted = model::sampleCurve(
        stc_->fitted.diode, model::workingSpan(stc_->fitted.diode, stc_->fitted.figures),
        curvePoints);
  }
  Chart->setContent(std::move(content));
  // The table and the fit panel show their currents as the chart does.
  const analysis::DisplayUnits units = analysis::contentUnits(Chart->content(), Chart->view());
  FitPanel->showUnits(units);
  FiguresTable->showUnits(units);
}

// Changed conditions change the STC conversion and η, so the figures are refreshed before the
// chart.
void TAnalysisForm::ConditionsChange(QObject*) {
  refreshFit();
  refreshChart();
}

// Returns the problem text for the conditions panel, empty when there is none. `stc_` is reset
// first, so any failure leaves no STC view behind. The conditions are read before the check for a
// fit, so an unreadable conditions box is reported even while nothing is fitted.
QString TAnalysisForm::refreshStc() {
  stc_.reset();
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  try {
    const std::optional<model::OperatingConditions> at = ConditionsPanel->measuredAt();
    const conditions::ConditionsLaw law = ConditionsPanel->law();
    if (!fitted || !at) return {};
    stc_ = analysis::stcView(state_.loaded()->curve, fitted->result.cell, law, *at);
  } catch (const calc::Error& e) {
    return QString::fromStdString(calc::displayText(e.what()));
  } catch (const model::ModelError& e) {
    return QStringLiteral("STC に換算できません: ") + QString::fromStdString(e.what());
  }
  return {};
}

void TAnalysisForm::refreshFit() {
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  // Runs `refreshStc`, which also sets `stc_`, before anything below reads it.
  ConditionsPanel->showProblem(refreshStc());
  FiguresTable->showStc(stc_ ? &stc_->fitted : nullptr);
  // Where the measurement's G is known, η is the fitted device's under it.
  std::optional<analysis::SolvedCell> shownFit;
  if (fitted) {
    shownFit = fitted->solved;
    std::optional<double> G;
    try {
      // An unreadable irradiance leaves `G` empty, so the fitted figures are shown as fitted.
      G = ConditionsPanel->irradiance();
    } catch (const calc::Error&) {
      // Named in the panel's problem already.
    }
    if (G) shownFit->figures = analysis::withIrradiance(shownFit->figures, shownFit->cell.S, *G);
  }
  FiguresTable->showFitted(shownFit ? &*shownFit : nullptr);
  FiguresTable->showMeasured(fitted ? &fitted->result.measured : nullptr);
  const std::optional<analysis::SolvedCell>& inputs = state_.inputCell();
  FitPanel->showCurve(state_.loaded(), fitted, inputs ? &*inputs : nullptr);
  // A fit needs a loaded curve; Apply and Save report need a fit.
  updateFitButton();
  ApplyButton->setEnabled(fitted.has_value());
  SaveReportButton->setEnabled(fitted.has_value());
}

fit::ReadOptions TAnalysisForm::readOptions() const {
  fit::ReadOptions options;
  // Index 1 is A and any other index is mA, matching the items of `UnitBox`.
  options.unit =
      UnitBox->currentIndex() == 1 ? fit::CurrentUnit::ampere : fit::CurrentUnit::milliampere;
  return options;
}

// Reads the held values from the main window's boxes at the time of the press. An unreadable held
// value or bound throws before the fit starts.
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
  // A range is set only if at least one bound was typed: a low bound of "0" with an empty high box
  // gives {0, +inf}, and two empty boxes give no range.
  if (low != -inf || high != inf) options.range = fit::VoltageRange{low, high};
  const fit::ResidualChoice residuals[3] = {
      fit::ResidualChoice::automatic, fit::ResidualChoice::absolute, fit::ResidualChoice::relative};
  options.residual = residuals[ResidualBox->currentIndex()];
  return options;
}

void TAnalysisForm::openCurveFile(const QString& fileName) { readCurveFile(fileName, false); }

void TAnalysisForm::addCurveFile(const QString& fileName) { readCurveFile(fileName, true); }

void TAnalysisForm::readCurveFile(const QString& fileName, bool add) {
  const std::string path = QFile::encodeName(fileName).toStdString();
  std::error_code ignored;
  // A pipe or a device could block the window for ever; only plain files are read.
  if (std::filesystem::exists(path, ignored) && !std::filesystem::is_regular_file(path, ignored))
    throw fit::FitError(fileName.toStdString() + ": 通常のファイルではありません");
  const std::string name = fileName.toStdString(), text = fit::readCurveText(path);
  fit::ReadOptions options = readOptions();
  // The same load runs again after a column choice, adding or replacing exactly as the first try
  // would have.
  const auto load = [&] {
    if (add)
      state_.addCurve(name, text, options);
    else
      state_.loadCurve(name, text, options);
  };
  try {
    load();
  } catch (const fit::FitError&) {
    // Only the failure that a column choice can settle is retried; any other `FitError` propagates
    // as it is.
    if (!analysis::needsColumnChoice(text, name, options)) throw;
    options.columns = askColumns(fileName, text);
    // A cancelled column dialog ends the open silently, and the file is not recorded as recent.
    if (!options.columns) return;
    load();
  }
  // The file is recorded only after its curve has loaded.
  AnalysisSettings().fileOpened(fileName);
  // G and T from the file's header; a header line that cannot be read leaves them unknown and
  // says why, while the points are still the curve.
  QString headerProblem;
  try {
    ConditionsPanel->showHeader(
        conditions::readMeasurementConditions(state_.loaded()->text, state_.loaded()->fileName));
  } catch (const conditions::ConditionsError& e) {
    ConditionsPanel->showHeader({});
    headerProblem = QString::fromStdString(e.what());
  }
  curveChanged();
  // Shown after `curveChanged`, whose `refreshFit` sets the panel's problem from `refreshStc` and
  // would otherwise overwrite this text.
  if (!headerProblem.isEmpty()) ConditionsPanel->showProblem(headerProblem);
}

void TAnalysisForm::openRecentFile(const QString& fileName) {
  // A file that no longer exists leaves the recent list, and the open is still attempted as for
  // any other file.
  if (!QFileInfo::exists(fileName)) AnalysisSettings().forgetFile(fileName);
  openCurveFile(fileName);
}

void TAnalysisForm::RecentMenuShow(QObject*) {
  // Rebuilt on each opening, so the menu follows the settings as they stand. The third entry for
  // ".../a.txt" reads "&3 a.txt", with the full path in its tooltip.
  RecentMenu->clear();
  const QStringList recent = AnalysisSettings().recentFiles();
  for (int k = 0; k < int(recent.size()); ++k) {
    const QString& fileName = recent[k];
    QAction* action = RecentMenu->addAction(
        QStringLiteral("&%1 %2").arg(k + 1).arg(QFileInfo(fileName).fileName()));
    action->setToolTip(fileName);
    QObject::connect(action, &QAction::triggered, this,
                     [this, fileName] { guarded([&] { openRecentFile(fileName); }); });
  }
  if (recent.isEmpty()) RecentMenu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
}

void TAnalysisForm::dragEnterEvent(QDragEnterEvent* event) {
  // The drag is accepted as soon as one local file is among the URLs; other URLs are skipped on
  // drop.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void TAnalysisForm::dropEvent(QDropEvent* event) {
  bool replaced = false;  // the first file read replaces the curves shown, the others join it
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    const QString fileName = url.toLocalFile();
    // Each file on its own: one that cannot be read says why and leaves the others.
    guarded([&] {
      if (replaced)
        addCurveFile(fileName);
      else
        openCurveFile(fileName);
      // Set only after a successful read: if the first dropped file fails, the next one replaces
      // the curves instead of joining. Dropping bad.txt, a.txt, b.txt opens a.txt and adds b.txt.
      replaced = true;
    });
  }
}

void TAnalysisForm::hideEvent(QHideEvent* event) {
  // Only a window that has been placed saves its geometry, so a hide before the first showing
  // cannot overwrite the stored place.
  if (placed_) AnalysisSettings().setWindowGeometry(saveGeometry());
  QWidget::hideEvent(event);
}

std::optional<fit::ColumnChoice> TAnalysisForm::askColumns(const QString& fileName,
                                                           const std::string& text) {
  bool ok = false;
  const QString answer = QInputDialog::getText(
      this, QStringLiteral("列の選択"),
      QStringLiteral("%1 は列が 3 つ以上あり、見出しから電圧と電流の列が決まりません:\n\n%2\n\n"
                     "電圧と電流の列を、番号 (1 = 最初の列) か見出しの名前で入力してください "
                     "(例: 2,3 または V,I):")
          .arg(QFileInfo(fileName).fileName(),
               QString::fromStdString(analysis::firstLines(text, 3, 80))),
      QLineEdit::Normal, QStringLiteral("1,2"), &ok);
  if (!ok) return std::nullopt;
  std::optional<fit::ColumnChoice> columns = fit::parseColumnChoice(answer.toStdString());
  if (!columns)
    throw fit::FitError("列 '" + answer.toStdString() +
                        "' は読めません: 電圧,電流 をそれぞれ列の番号か見出しの名前で");
  return columns;
}

// Rereads the loaded text with the newly chosen unit; with nothing loaded there is nothing to
// reread.
void TAnalysisForm::UnitBoxChange(QObject*) {
  // The same text in the other unit.
  if (!state_.loaded()) return;
  state_.rereadCurve(readOptions());
  curveChanged();
}

void TAnalysisForm::refreshCurveBox() {
  // Signals are blocked while the box is cleared and refilled, so no change handler runs on its
  // intermediate states.
  const QSignalBlocker quiet(CurveBox);
  CurveBox->clear();
  for (std::size_t k = 0; k < state_.curveCount(); ++k) {
    const QString fileName = QString::fromStdString(state_.curve(k).fileName);
    CurveBox->addItem(QFileInfo(fileName).fileName());
    CurveBox->setItemData(int(k), fileName, Qt::ToolTipRole);
  }
  CurveBox->setCurrentIndex(int(state_.currentCurve()));
  // Choosing a curve and a joint fit make sense only with two or more curves; adding needs at
  // least one loaded.
  const bool several = state_.curveCount() > 1;
  CurveBox->setEnabled(several);
  JointBox->setEnabled(several);
  AddButton->setEnabled(state_.curveCount() > 0);
}

void TAnalysisForm::CurveBoxChange(QObject*) {
  // An empty box reports index -1, which is clamped to 0.
  state_.selectCurve(std::size_t(std::max(0, CurveBox->currentIndex())));
  curveChanged();
}

// Runs after any change of the current curve, whether by loading, adding, rereading or selecting
// one.
void TAnalysisForm::curveChanged() {
  refreshCurveBox();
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

void TAnalysisForm::AddButtonClick(QObject*) {
  const QString fileName = openDialog_.Execute();
  if (!fileName.isEmpty()) addCurveFile(fileName);
}

void TAnalysisForm::FitButtonClick(QObject*) {
  if (!state_.loaded()) return;
  // S and the last parameter are read now and given to the fit; an unreadable one throws before
  // the runner starts.
  const double S = readInput(0), T = readInput(6);  // the fit's givens
  // The generation at the press, compared in `fitFinished` to drop a result whose curve has been
  // replaced meanwhile.
  const int generation = state_.generation();
  // A checked joint box counts only with more than one curve; otherwise only the current curve is
  // fitted.
  const bool joint = JointBox->isChecked() && state_.curveCount() > 1;
  std::vector<fit::MeasuredCurve> curves =
      joint ? state_.measuredCurves() : std::vector<fit::MeasuredCurve>{state_.loaded()->curve};
  // A fit still running is superseded: the newest press wins.
  fitRunner_->start(
      {std::move(curves), S, T, readFitOptions()},
      [this, generation, joint](std::optional<fit::FitResult> result, const std::string& error) {
        fitFinished(generation, joint, std::move(result), error);
      });
  // While the bar is already shown, a re-press leaves it shown and does not restart the delay.
  if (BusyBar->isHidden()) busyTimer_.start();
}

void TAnalysisForm::CancelFitButtonClick(QObject*) {
  fitRunner_->cancel();
  setBusy(false);
  // Shown after `setBusy(false)`, which would otherwise clear only its own busy text.
  StatusBar->showMessage(QStringLiteral("当てはめを中止しました"));
}

void TAnalysisForm::fitFinished(int generation, bool joint, std::optional<fit::FitResult> result,
                                const std::string& error) {
  // The busy display ends even for a dropped result.
  setBusy(false);
  // A fit of a curve replaced meanwhile is dropped, and so is its error.
  if (generation != state_.generation()) return;
  guarded([&] {
    // A missing result becomes a `FitError` carrying the runner's message, raised inside
    // `guarded`.
    if (!result) throw fit::FitError(error);
    state_.acceptFit(generation, std::move(*result), joint);
    refreshFit();
    refreshChart();
  });
}

void TAnalysisForm::setBusy(bool busy) {
  // Stopping the timer keeps a pending timeout from running after the fit has ended.
  if (!busy) busyTimer_.stop();
  BusyBar->setVisible(busy);
  CancelFitButton->setVisible(busy);
  if (busy) {
    StatusBar->showMessage(QStringLiteral("当てはめ中…"));
    setCursor(Qt::BusyCursor);
  } else {
    // Only the busy text is cleared; a message shown since then stays.
    if (StatusBar->currentMessage() == QStringLiteral("当てはめ中…")) StatusBar->clearMessage();
    unsetCursor();
  }
}

void TAnalysisForm::updateFitButton() { FitButton->setEnabled(state_.loaded().has_value()); }

// Writes all fitted values into the main window's boxes after pushing their present texts onto
// `undoTexts_`. Each `setText` reaches `InputChange` through `textChanged`.
void TAnalysisForm::ApplyButtonClick(QObject*) {
  if (!state_.fitted()) return;
  const fit::FitResult& result = state_.fitted()->result;
  QStringList undetermined;
  for (int k = 0; k < 5; ++k)
    if (result.status[k] == fit::ParameterStatus::undetermined)
      undetermined << QString::fromUtf8(fit::fittedParameterName(k));
  // Parameters the data leave undetermined need a Yes; No, the default, leaves the boxes untouched
  // and nothing is pushed onto the undo stack.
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
  const std::string separator = decimalSeparator();
  std::array<QString, 7> replaced;
  for (int k = 0; k < 7; ++k) replaced[k] = main_.inputs[k]->text();
  undoTexts_.push_back(replaced);
  for (int k = 0; k < int(model::parameterTable.size()); ++k) {
    const double fitted = cell.*model::parameterTable[k].value;
    main_.inputs[k]->setText(QString::fromStdString(calc::formatShortest(fitted, separator)));
    // The cursor is set to the start so each box shows the beginning of its number.
    main_.inputs[k]->setCursorPosition(0);
  }
}

// Restores the most recent saved texts, last applied first; each `setText` reruns `InputChange`.
void TAnalysisForm::UndoApplyClick(QObject*) {
  if (undoTexts_.empty()) return;
  const std::array<QString, 7> texts = undoTexts_.back();
  undoTexts_.pop_back();
  for (int k = 0; k < 7; ++k) {
    main_.inputs[k]->setText(texts[k]);
    main_.inputs[k]->setCursorPosition(0);
  }
  StatusBar->showMessage(QStringLiteral("入力欄を反映の前に戻しました"));
}

void TAnalysisForm::saveChartImage(const QString& fileName) const {
  // Uses the options last accepted in the image options dialog.
  Chart->saveImage(fileName, imageOptions_);
}

void TAnalysisForm::ImageOptionsButtonClick(QObject*) {
  // The dialog is given the legend texts and the chart's size as they are now, for editing names
  // and choosing a size.
  TImageOptionsDialog dialog(this, imageOptions_,
                             analysisLegendTexts(Chart->content(), Chart->view()), Chart->size());
  // The options change only when the dialog is accepted.
  if (dialog.exec() == QDialog::Accepted) imageOptions_ = dialog.options();
}

void TAnalysisForm::saveCurves(const QString& fileName) const {
  const std::optional<analysis::SolvedCell>& exact = state_.inputCell();
  const std::optional<analysis::FittedCell>& fitted = state_.fitted();
  // A missing exact or fitted cell is passed as null; the span follows the view's scale choice.
  const std::string text =
      curvesCsv(exact ? &exact->diode : nullptr, fitted ? &fitted->solved.diode : nullptr,
                state_.shownSpan(Chart->view().scaleToMeasurement), csvPoints);
  writeWholeFile(fileName, QByteArray::fromStdString(text));
}

void TAnalysisForm::saveReport(const QString& fileName) const {
  if (!state_.fitted()) return;
  const fit::FitResult& result = state_.fitted()->result;
  // A ".json" suffix in any case gives the JSON report; any other suffix gives the text report.
  const bool json =
      QFileInfo(fileName).suffix().compare(QStringLiteral("json"), Qt::CaseInsensitive) == 0;
  writeWholeFile(fileName, QByteArray::fromStdString(json ? report::fitJsonDocument(result)
                                                          : report::fitText(result)));
}

QString TAnalysisForm::executeBesideData(TFileDialog& dialog, const QString& ending) {
  // The dialog suggests a name built from the loaded curve's file name and `ending`; with no curve
  // loaded, the dialog keeps its own suggestion.
  if (state_.loaded())
    dialog.dialog().selectFile(
        suggestedName(QString::fromStdString(state_.loaded()->fileName), ending));
  return dialog.Execute();
}

void TAnalysisForm::SaveImageButtonClick(QObject*) {
  // PNG is only the suggested name's suffix; `saveImage` writes whatever format the chosen suffix
  // asks for.
  const QString fileName = executeBesideData(imageDialog_, QStringLiteral("_chart.png"));
  if (!fileName.isEmpty()) saveChartImage(fileName);
}

void TAnalysisForm::SaveCurvesButtonClick(QObject*) {
  const QString fileName = executeBesideData(curvesDialog_, QStringLiteral("_curves.csv"));
  if (!fileName.isEmpty()) saveCurves(fileName);
}

void TAnalysisForm::SaveReportButtonClick(QObject*) {
  // Writes nothing when no fit exists; the button is also disabled then by `refreshFit`.
  const QString fileName = executeBesideData(reportDialog_, QStringLiteral("_report.txt"));
  if (!fileName.isEmpty()) saveReport(fileName);
}

// Closing hides the window; `hideEvent` then stores its geometry.
void TAnalysisForm::CloseButtonClick(QObject*) { close(); }

}  // namespace app
