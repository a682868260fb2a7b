#include "app/about_box/about_box.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>

#include "app/about_box/program_icon.h"
#include "app/shared/form_wiring.h"
#include "qtchart/fonts.h"

namespace app {

TAboutBox* AboutBox = nullptr;

namespace {

QLabel* label(QWidget* parent, int left, int top, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->move(left, top);
  l->adjustSize();
  return l;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("バージョン情報"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setAttribute(Qt::WA_QuitOnClose, false);
  // No icon of its own in its title bar, where the window manager would show the program's.
  QPixmap noIcon(16, 16);
  noIcon.fill(Qt::transparent);
  setWindowIcon(QIcon(noIcon));
  setFixedSize(298, 209);
  setFont(qtchart::gothic(12));
  setModal(false);

  Panel1 = new QFrame(this);
  Panel1->setGeometry(8, 8, 281, 161);
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);  // lowered outer, raised inner bevel
  Panel1->setLineWidth(1);
  Panel1->setMidLineWidth(0);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setGeometry(8, 8, 65, 57);
  ProgramIcon->setScaledContents(true);  // stretched to fill, not kept square
  ProgramIcon->setPixmap(QPixmap::fromImage(programIcon()));

  ProductName = label(Panel1, 88, 16, QStringLiteral("太陽電池のI-V特性 (sayuno)"));
  Version = label(Panel1, 88, 40, QStringLiteral("Version 1.0"));
  Copyright = label(Panel1, 8, 80, QStringLiteral("Copyright (C) 2026 the solariv authors"));
  // Like every label, it sizes itself to its text: at the design's fixed 54 × 12 the "s" of
  // the stand-in face wrapped onto a second line that the height cut off.
  Comments = label(Panel1, 8, 104, QStringLiteral("Comments"));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setGeometry(111, 180, 75, 25);
  OKButton->setDefault(true);
  OKButton->setFocus();
  bindHandler(this, OKButton, &QPushButton::clicked, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick(QObject*) { done(QDialog::Accepted); }

void TAboutBox::showInFront(QSize frameExtra) {
  if (!placed_) {
    // Centred on the screen by its outer size; its frame is not known before it is shown.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize frame = size() + frameExtra;
    move(std::max(0, (screen.width() - frame.width()) / 2),
         std::max(0, (screen.height() - frame.height()) / 2));
    placed_ = true;
  }
  show();
  raise();
  activateWindow();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();  // Esc leaves the box open
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace app
