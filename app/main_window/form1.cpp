#include "app/main_window/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLocale>
#include <QWindow>

#include "app/about_box/about_box.h"
#include "app/analysis_window/analysis_form.h"
#include "app/main_window/window_sink.h"
#include "app/shared/exception_display.h"
#include "app/shared/file_writing.h"
#include "app/shared/form_wiring.h"
#include "calc/default_inputs.h"
#include "calc/fast_sweep.h"
#include "chart/draw_graph.h"
#include "qtchart/fonts.h"

namespace app {

TForm1* Form1 = nullptr;

namespace {

QLabel* makeLabel(QWidget* parent, int left, int top, const QString& caption, const QFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setFont(font);
  label->move(left, top);
  label->adjustSize();  // labels size themselves to their text
  return label;
}

QLineEdit* makeEdit(QWidget* parent, int left, int top, const QString& designText) {
  auto* edit = new QLineEdit(designText, parent);
  edit->setGeometry(left, top, 105, 20);
  return edit;
}

QPushButton* makeButton(QWidget* parent, int left, int top, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, 153, 49);
  button->setAutoDefault(false);  // Enter and Esc in the window press no button
  button->setDefault(false);
  return button;
}

/// Qt 6 deprecates QExposeEvent::region() in favour of paint events, but the exposed region is
/// exactly what tells the window system's repaints apart from the program's own.
QRegion exposedRegion(const QExposeEvent* event) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return event->region();
#pragma GCC diagnostic pop
}

}  // namespace

TForm1::TForm1() : sweepEngine(calc::runFastSweep), glyphs_(qtchart::gothic(12)) {
  setWindowTitle(QStringLiteral("太陽電池のI-V特性 (sayuno)"));
  setFont(qtchart::gothic(12));
  createControls();
  createMenu();
  setTabOrder();
  bindHandlers();

  state.SaveFileName.clear();
  // The design texts ("Edit1" … "Edit16") give way to the default texts before the first show,
  // written with the locale's decimal separator, the one START reads them with ("0,5" where
  // that is a comma).
  const QString separator = QLocale().decimalPoint();
  for (int k = 0; k < 16; ++k) {
    const std::string_view text = k < 7 ? calc::defaultInputTexts[k] : std::string_view();
    edits_[k]->setText(
        QString::fromUtf8(text.data(), qsizetype(text.size())).replace(u'.', separator));
  }

  resize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
  move(245, 117);
  Edit1->setFocus();

  // The system window exists from here on, hidden; its expose events are the window system's
  // requests to repaint.
  winId();
  windowHandle()->installEventFilter(this);
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
  ScrollBox = new QScrollArea(this);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  ScrollBox->setFocusPolicy(Qt::NoFocus);
  ScrollBox->setWidgetResizable(false);
  Client = new QWidget;
  Client->setFixedSize(ClientWidth, ClientHeight);
  ScrollBox->setWidget(Client);
  setCentralWidget(ScrollBox);

  const QFont windowFont = qtchart::gothic(12);
  PaintBox1 = new TPaintBox(Client, chart::windowChartSize, chart::windowChartSize, &glyphs_);
  PaintBox1->move(328, 64);
  Label28 = makeLabel(Client, 16, 16, QStringLiteral("太陽電池のI-V特性"), qtchart::mincho(35));
  Label32 = makeLabel(Client, 328, 384, QStringLiteral("[V (V)]"), qtchart::gothic(16, true));
  Label33 = makeLabel(Client, 416, 384, QStringLiteral("[I (mA)]"), qtchart::gothic(16, true));
  Label34 = makeLabel(Client, 392, 384, QStringLiteral("-"), qtchart::gothic(16, true));

  GroupBox1 = new QGroupBox(QStringLiteral("パラメータ"), Client);
  GroupBox1->setGeometry(48, 72, 225, 201);
  // The input boxes belong to the window, level with their row labels inside the group.
  QLineEdit** inputs[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7};
  for (int k = 0; k < 7; ++k) {
    *inputs[k] = makeEdit(Client, 96, 96 + 24 * k, QStringLiteral("Edit%1").arg(k + 1));
    edits_[k] = *inputs[k];
  }
  const QFont rowFont = qtchart::gothic(15);
  Label1 = makeLabel(GroupBox1, 16, 24, QStringLiteral("S  ="), rowFont);
  Label2 = makeLabel(GroupBox1, 8, 48, QStringLiteral("Jph ="), rowFont);
  Label3 = makeLabel(GroupBox1, 8, 72, QStringLiteral("Rs  ="), rowFont);
  Label4 = makeLabel(GroupBox1, 8, 96, QStringLiteral("Rsh ="), rowFont);
  Label5 = makeLabel(GroupBox1, 8, 120, QStringLiteral("Jo  ="), rowFont);
  Label6 = makeLabel(GroupBox1, 16, 144, QStringLiteral("ｎ  ="), rowFont);
  Label7 = makeLabel(GroupBox1, 16, 168, QStringLiteral("T  ="), rowFont);
  Label8 = makeLabel(GroupBox1, 160, 24, QStringLiteral("[cm^2]"), windowFont);
  Label9 = makeLabel(GroupBox1, 160, 48, QStringLiteral("[A/cm^2]"), windowFont);
  Label10 = makeLabel(GroupBox1, 160, 72, QStringLiteral("[Ω]"), windowFont);
  Label11 = makeLabel(GroupBox1, 160, 96, QStringLiteral("[Ω]"), windowFont);
  Label12 = makeLabel(GroupBox1, 160, 120, QStringLiteral("[A/cm^2]"), windowFont);
  Label13 = makeLabel(GroupBox1, 160, 168, QStringLiteral("[K]"), windowFont);

  GroupBox2 = new QGroupBox(QStringLiteral("結果"), Client);
  GroupBox2->setGeometry(48, 288, 225, 249);
  QLineEdit** results[] = {&Edit8,  &Edit9,  &Edit10, &Edit11, &Edit12,
                           &Edit13, &Edit14, &Edit15, &Edit16};
  for (int k = 0; k < 9; ++k) {
    *results[k] = makeEdit(GroupBox2, 48, 24 + 24 * k, QStringLiteral("Edit%1").arg(k + 8));
    edits_[7 + k] = *results[k];
  }
  const QFont smallRowFont = qtchart::gothic(13);
  Label14 = makeLabel(GroupBox2, 8, 24, QStringLiteral("Voc ="), rowFont);
  Label15 = makeLabel(GroupBox2, 8, 48, QStringLiteral("Isc  ="), rowFont);
  Label16 = makeLabel(GroupBox2, 8, 72, QStringLiteral("Pmax="), smallRowFont);
  Label17 = makeLabel(GroupBox2, 8, 96, QStringLiteral("Vmax="), smallRowFont);
  Label18 = makeLabel(GroupBox2, 8, 120, QStringLiteral("Imax ="), smallRowFont);
  Label19 = makeLabel(GroupBox2, 16, 144, QStringLiteral("FF ="), rowFont);
  Label20 = makeLabel(GroupBox2, 16, 168, QStringLiteral("η ="), rowFont);
  Label21 = makeLabel(GroupBox2, 8, 192, QStringLiteral("Roc ="), rowFont);
  Label22 = makeLabel(GroupBox2, 8, 216, QStringLiteral("Rsc ="), rowFont);
  Label23 = makeLabel(GroupBox2, 160, 32, QStringLiteral("[V]"), windowFont);
  Label24 = makeLabel(GroupBox2, 160, 56, QStringLiteral("[mA]"), windowFont);
  Label25 = makeLabel(GroupBox2, 160, 80, QStringLiteral("[mW]"), windowFont);
  Label26 = makeLabel(GroupBox2, 160, 104, QStringLiteral("[V]"), windowFont);
  Label27 = makeLabel(GroupBox2, 160, 128, QStringLiteral("[mA]"), windowFont);
  Label29 = makeLabel(GroupBox2, 160, 176, QStringLiteral("[%]"), windowFont);
  Label30 = makeLabel(GroupBox2, 160, 200, QStringLiteral("[Ω]"), windowFont);
  Label31 = makeLabel(GroupBox2, 160, 224, QStringLiteral("[Ω]"), windowFont);

  Button1 = makeButton(Client, 328, 480, QStringLiteral("START"));
  Memo1 = new TMemo(Client);
  Memo1->setGeometry(328, 408, 313, 65);
  Button2 = makeButton(Client, 488, 480, QStringLiteral("CLEAR"));

  SaveDialog1 = std::make_unique<TSaveDialog>(
      this,
      QStringLiteral("ソースファイル(*.cpp;*.c;*.h)|*.cpp;*.c;*.h|テキストファイル(*.txt)|*.txt"));
}

void TForm1::createMenu() {
  MainMenu1 = menuBar();
  N1 = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
  N2 = N1->addAction(QStringLiteral("名前を付けて保存(&A)"));
  Exit1 = N1->addAction(QStringLiteral("終了(&X)"));
  Tools1 = MainMenu1->addMenu(QStringLiteral("ツール(&T)"));
  Analysis1 = Tools1->addAction(QStringLiteral("解析(&A)..."));
  Help1 = MainMenu1->addMenu(QStringLiteral("ヘルプ(&H)"));
  About1 = Help1->addAction(QStringLiteral("バージョン情報"));
}

void TForm1::setTabOrder() {
  setTabChain({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11,
               Edit12, Edit13, Edit14, Edit15, Edit16, Button1, Memo1, Button2});
}

void TForm1::bindHandlers() {
  bindHandler(this, Button1, &QPushButton::clicked, &TForm1::Button1Click);
  bindHandler(this, Button2, &QPushButton::clicked, &TForm1::Button2Click);
  bindHandler(this, N2, &QAction::triggered, &TForm1::N2Click);
  bindHandler(this, Exit1, &QAction::triggered, &TForm1::Exit1Click);
  bindHandler(this, About1, &QAction::triggered, &TForm1::About1Click);
  bindHandler(this, Analysis1, &QAction::triggered, &TForm1::Analysis1Click);
  PaintBox1->OnPaint = [this](QObject* sender) {
    guarded([this, sender] { PaintBox1Paint(sender); });
  };
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    const QPoint offset = PaintBox1->mapTo(this, QPoint(0, 0));
    PaintBox1->repaintArea(exposedRegion(static_cast<QExposeEvent*>(event)).translated(-offset));
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  // Closing the main window ends the program, also while the About box or the analysis
  // window is open; the analysis window goes at once with it.
  if (AnalysisForm1) AnalysisForm1->close();
  QCoreApplication::quit();
}

void TForm1::DrawGraph() {
  chart::ChartGeometry geometry;
  chart::DrawGraph(PaintBox1->Canvas(), PaintBox1->width(), PaintBox1->height(), geometry);
  chart::storeGeometry(geometry, state);
  PaintBox1->update();
}

void TForm1::PaintBox1Paint(QObject*) { DrawGraph(); }

void TForm1::Button1Click(QObject*) {
  WindowSink sink(*this);
  const TMemo::Batch listingBatch(*Memo1);
  sweepEngine(state, sink);
}

void TForm1::Button2Click(QObject*) {
  DrawGraph();
  for (int box = 8; box <= 16; ++box) edit(box)->setText(QString());
  Memo1->setText(QString());
}

void TForm1::N2Click(QObject*) {
  if (!SaveDialog1->Execute()) return;
  state.SaveFileName = SaveDialog1->FileName().toStdString();
  writeWholeFile(SaveDialog1->FileName(), Memo1->text().toLocal8Bit());
}

void TForm1::Exit1Click(QObject*) { close(); }

void TForm1::About1Click(QObject*) {
  if (AboutBox) AboutBox->showInFront(frameGeometry().size() - size());
}

void TForm1::Analysis1Click(QObject*) {
  if (!AnalysisForm1) {
    AnalysisForm1 = std::make_unique<TAnalysisForm>(
        MainWindowView{{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7},
                       {Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15, Edit16},
                       &state});
  }
  AnalysisForm1->showInFront();
}

}  // namespace app
