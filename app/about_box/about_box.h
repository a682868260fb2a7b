#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace app {

/// @brief The About box: the program's name, version and copyright, with OK.
///
/// Made once at start-up, hidden; shown without blocking the main window. OK, Enter, the
/// close button and Alt+F4 hide it; Esc does nothing. It is centred on the screen the first
/// time it is shown and reappears wherever it was left.
class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* owner = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;

  void OKButtonClick(QObject* Sender);

  /// Shows the box, or brings the open box to the front, and activates it. `frameExtra` is
  /// what the desktop's frame adds to a window's size, for centring it at its first showing.
  void showInFront(QSize frameExtra = {});

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool placed_ = false;
};

/// The program's one About box.
extern TAboutBox* AboutBox;

}  // namespace app
