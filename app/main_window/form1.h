#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <array>
#include <memory>

#include "app/main_window/memo.h"
#include "app/main_window/paint_box.h"
#include "app/main_window/save_dialog.h"
#include "calc/run_sink.h"
#include "calc/working_values.h"
#include "qtchart/qt_glyph_source.h"

namespace app {

class TAnalysisForm;

/// @brief The main window: the seven inputs, the nine results, the chart, the listing, START,
/// CLEAR and the menu, and every working value of the program.
///
/// The controls carry the names of the window's design and stand at its positions inside a
/// fixed client area (scrolled when the window is made smaller). Each user action is one
/// handler; each handler hands its work to calc/ or chart/ and shows what comes back, and runs
/// inside guarded(), so that its errors are shown and the window goes on.
class TForm1 : public QMainWindow {
 public:
  /// The client area below the menu bar, holding every control.
  static constexpr int ClientWidth = 688, ClientHeight = 553;

  TForm1();
  ~TForm1() override;

  // Controls, created in the window's order.
  QWidget* Client;  ///< the fixed client area inside ScrollBox
  QScrollArea* ScrollBox;
  TPaintBox* PaintBox1;
  QLabel* Label28;
  QLabel *Label32, *Label33, *Label34;
  QGroupBox* GroupBox1;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
  QGroupBox* GroupBox2;
  QLineEdit *Edit8, *Edit9, *Edit10, *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit16;
  QPushButton* Button1;
  TMemo* Memo1;
  QPushButton* Button2;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
  QLabel *Label8, *Label9, *Label10, *Label11, *Label12, *Label13;
  QLabel *Label14, *Label15, *Label16, *Label17, *Label18, *Label19, *Label20, *Label21, *Label22;
  QLabel *Label23, *Label24, *Label25, *Label26, *Label27, *Label29, *Label30, *Label31;
  QMenuBar* MainMenu1;
  QMenu* N1;
  QAction *N2, *Exit1;
  QMenu* Tools1;
  QAction* Analysis1;
  QMenu* Help1;
  QAction* About1;
  std::unique_ptr<TSaveDialog> SaveDialog1;
  /// The analysis window, made at its first use and kept for the program's life.
  std::unique_ptr<TAnalysisForm> AnalysisForm1;

  /// The working values (SaveFileName and the 37 doubles), all 0 when the window is made.
  calc::WorkingValues state;

  /// The engine START runs: the fast one; the literal sweep gives the same results, slowly,
  /// for cross-checks and benchmarks.
  using SweepEngine = void (*)(calc::WorkingValues&, calc::RunSink&);
  SweepEngine sweepEngine;

  // Handlers; Sender is the control that raised the event, and is ignored.
  void Button1Click(QObject* Sender);    ///< START
  void Button2Click(QObject* Sender);    ///< CLEAR
  void PaintBox1Paint(QObject* Sender);  ///< the chart must be repainted
  void N2Click(QObject* Sender);         ///< Save As
  void Exit1Click(QObject* Sender);      ///< Exit
  void About1Click(QObject* Sender);     ///< About
  void Analysis1Click(QObject* Sender);  ///< the analysis window

  /// Measures the chart and draws it empty, on the whole chart or on the part being repainted.
  void DrawGraph();

  /// Edit1 … Edit16 by number.
  QLineEdit* edit(int number) const { return edits_.at(number - 1); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createMenu();
  void setTabOrder();
  void bindHandlers();

  qtchart::QtGlyphSource glyphs_;
  std::array<QLineEdit*, 16> edits_{};
};

/// The program's main window.
extern TForm1* Form1;

}  // namespace app
