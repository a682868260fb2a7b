#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "app/analysis_window/analysis_chart.h"
#include "app/analysis_window/conditions_panel.h"
#include "app/analysis_window/figures_table.h"
#include "app/analysis_window/fit_panel.h"
#include "app/analysis_window/fit_runner.h"
#include "app/shared/file_dialog.h"
#include "calc/working_values.h"
#include "fit/measured_curve.h"

namespace app {

/// The parts of the main window that the analysis window follows and writes to.
struct MainWindowView {
  std::array<QLineEdit*, 7> inputs;   ///< Edit1 … Edit7: S Jph Rs Rsh Jo n T
  std::array<QLineEdit*, 9> results;  ///< Edit8 … Edit16: Voc … Rsc
  const calc::WorkingValues* state;   ///< the inputs and figures of the last START
};

/// @brief The analysis window: the exact curve and figures of the input boxes' cell beside the
/// scan's, a measured curve, and the cell fitted to it.
///
/// It follows the main window live: each change of an input box recomputes the exact column and
/// the red curve at once; each change of a result box (START, CLEAR, the user) updates the scan
/// column once the event loop is back. It never changes the main window but through
/// 入力欄へ反映, which writes five input boxes. Errors of a file or a fit are shown as the
/// program's other errors; an input that does not convert shows in the status line only.
class TAnalysisForm : public QWidget {
 public:
  explicit TAnalysisForm(const MainWindowView& mainWindow);
  ~TAnalysisForm() override;

  TAnalysisChart* Chart;
  QSplitter* Splitter;  ///< the chart and its view boxes | the side panel
  QLabel* ScanNotice;   ///< why START's scan cannot show the input boxes' cell, when it cannot
  TFiguresTable* FiguresTable;
  TFitPanel* FitPanel;
  TConditionsPanel* ConditionsPanel;  ///< G and T of the measurement, the law, "STC に換算"
  QLabel* UnitLabel;
  QComboBox* UnitBox;  ///< the measured current's unit: mA or A
  QPushButton *OpenButton, *FitButton, *ApplyButton, *SaveImageButton, *SaveCurvesButton,
      *SaveReportButton, *CloseButton;
  QPushButton* RecentButton;  ///< 最近のファイル: its menu lists the recent curve files
  QPushButton* AddButton;     ///< 曲線を追加: another measured curve beside those shown
  QLabel* CurveLabel;
  QComboBox* CurveBox;  ///< the current curve: the one fitted, and whose fit is shown
  QCheckBox* JointBox;  ///< 当てはめ fits every curve together, one cell for all
  QMenu* RecentMenu;
  QCheckBox *ShowExactBox, *ShowMeasuredBox, *ShowFittedBox, *ShowMaximumPowerBox;
  QCheckBox* ScaleToMeasurementBox;  ///< the chart's axes follow the measured points
  QCheckBox* LogCurrentBox;          ///< |I| on decades; checked when a dark curve is loaded
  QCheckBox* ShowResidualsBox;       ///< the residual plot under the chart, where there is a fit
  QCheckBox* ShowBandBox;            ///< the fitted curve's 95 % confidence band
  QCheckBox* GeneratorBox;           ///< currents shown positive at short circuit
  QComboBox* DisplayUnitBox;  ///< 自動, mA・mW, A・W: the units currents and powers are shown in
  QPushButton* ImageOptionsButton;  ///< 画像の設定: size, resolution and legend of saved images
  std::array<QCheckBox*, 5> HoldBoxes;    ///< Jph Rs Rsh Jo n: held at the input box's value
  QLineEdit *RangeLowBox, *RangeHighBox;  ///< the voltages fitted [V]; empty: no bound
  QComboBox* ResidualBox;                 ///< 自動, 絶対, 相対
  QStatusBar* StatusBar;
  QProgressBar* BusyBar;         ///< shown while a fit lasts longer than busyDelay
  QPushButton* CancelFitButton;  ///< 中止, shown with BusyBar

  /// The window's size at its first showing, within the screen (withinScreen): room for the
  /// side panel as wide as a fit's figures and for a chart beside it, and for most of the
  /// panel's height.
  static constexpr QSize firstSize{1100, 900};

  /// How long a fit runs before the window shows that it is busy.
  static constexpr int busyDelay = 250;  // [ms]

  // Handlers; Sender is the control that raised the event, and is ignored.
  void InputChange(QObject* Sender);            ///< an input box's text changed
  void ResultChange(QObject* Sender);           ///< a result box's text changed
  void UnitBoxChange(QObject* Sender);          ///< another current unit chosen
  void OpenButtonClick(QObject* Sender);        ///< 実測データを開く
  void AddButtonClick(QObject* Sender);         ///< 曲線を追加
  void CurveBoxChange(QObject* Sender);         ///< another curve chosen as the current one
  void FitButtonClick(QObject* Sender);         ///< 当てはめ
  void CancelFitButtonClick(QObject* Sender);   ///< 中止
  void ViewBoxClick(QObject* Sender);           ///< a 表示 box checked or cleared
  void ConditionsChange(QObject* Sender);       ///< G, T, the law or "STC に換算" changed
  void ApplyButtonClick(QObject* Sender);       ///< 入力欄へ反映
  void SaveImageButtonClick(QObject* Sender);   ///< 画像を保存
  void SaveCurvesButtonClick(QObject* Sender);  ///< 曲線を保存
  void SaveReportButtonClick(QObject* Sender);  ///< 報告を保存
  void UndoApplyClick(QObject* Sender);         ///< Ctrl+Z: the texts before 入力欄へ反映
  void CloseButtonClick(QObject* Sender);       ///< 閉じる
  void RecentMenuShow(QObject* Sender);         ///< the recent files' menu about to open

  void ImageOptionsButtonClick(QObject* Sender);  ///< 画像の設定

  /// Shows the window, or brings it to the front, and activates it.
  void showInFront();

  /// What 実測データを開く does with the chosen file: reads it in the chosen unit, replaces the
  /// measured curve and drops the last fit. A file of more than two columns whose header does
  /// not name its voltage and current is read in the columns the user then gives (as
  /// solariv-fit --columns takes them); cancelled, nothing changes. Throws FitError (also for
  /// columns that do not read); then nothing changes.
  void openCurveFile(const QString& fileName);
  /// What 曲線を追加 does with the chosen file: as openCurveFile, but the curve goes beside those
  /// shown (with a colour and legend entry of its own) and becomes the current one.
  void addCurveFile(const QString& fileName);
  /// Opens a file of the recent files' menu (or dropped on the window) as openCurveFile does;
  /// a file that no longer exists also leaves the recent files.
  void openRecentFile(const QString& fileName);
  /// How 画像を保存 writes images: what 画像の設定 chose last.
  const ChartImageOptions& imageOptions() const { return imageOptions_; }
  /// What 画像を保存 and 曲線を保存 write to the chosen file.
  void saveChartImage(const QString& fileName) const;
  void saveCurves(const QString& fileName) const;
  /// What 報告を保存 writes: the fit as solariv-fit prints it, as JSON for a name ending in
  /// ".json" (the document of solariv-fit --json) and as text otherwise. Does nothing without
  /// a fit.
  void saveReport(const QString& fileName) const;
  /// Whether Ctrl+Z has texts of 入力欄へ反映 to restore.
  bool canUndoApply() const { return !undoTexts_.empty(); }

  /// The fit's runner.
  FitRunner& fitRunner() { return *fitRunner_; }
  /// Replaces the fit's runner while no fit runs: to stand a slow or failing fit in for the
  /// real one in tests and benchmarks.
  void replaceFitRunner(std::unique_ptr<FitRunner> runner) { fitRunner_ = std::move(runner); }

 protected:
  /// Curve files dragged from a file manager are taken: the first of them is opened, the
  /// others added beside it.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  /// Keeps the window's place and size for the next run.
  void hideEvent(QHideEvent* event) override;

 private:
  void createControls();
  std::array<QCheckBox*, 5> viewBoxes() const;
  std::array<QCheckBox*, 4> displayBoxes() const;  ///< log axis, residuals, band, generator
  void createDisplayControls();
  void bindHandlers();
  fit::ReadOptions readOptions() const;
  /// The columns the user gives for the file `fileName` of `text`; nothing when cancelled.
  /// Throws FitError for a text that is no choice of two columns.
  std::optional<fit::ColumnChoice> askColumns(const QString& fileName, const std::string& text);
  /// The held parameters, range and residual chosen; conversion errors name their box.
  fit::FitOptions readFitOptions() const;
  /// The number in input box k (0 … 6); conversion errors name the box's parameter.
  double readInput(int k) const;
  model::CellParameters readInputs() const;
  /// What openCurveFile and addCurveFile share: `add` puts the curve beside the others.
  void readCurveFile(const QString& fileName, bool add);
  void curveChanged();
  void refreshCurveBox();
  void fitFinished(int generation, bool joint, std::optional<fit::FitResult> result,
                   const std::string& error);
  void setBusy(bool busy);
  void updateFitButton();
  void refreshChart();
  void refreshScanColumn();
  void refreshFit();
  /// The fitted device at STC from the conditions panel, or why there is none (empty: the
  /// panel lacks G or T, or there is no fit).
  QString refreshStc();
  /// Runs `dialog`, suggesting the loaded file's name with `ending` beside it.
  QString executeBesideData(TFileDialog& dialog, const QString& ending);

  MainWindowView main_;
  analysis::AnalysisState state_;
  std::unique_ptr<FitRunner> fitRunner_;
  std::optional<analysis::StcView> stc_;  ///< the fit and the curve at STC, while known
  QTimer busyTimer_;
  bool scanRefreshQueued_ = false;
  bool placed_ = false;
  /// The seven input texts each 入力欄へ反映 replaced, the latest last.
  std::vector<std::array<QString, 7>> undoTexts_;
  TFileDialog openDialog_, imageDialog_, curvesDialog_, reportDialog_;
  ChartImageOptions imageOptions_;
};

}  // namespace app
