#pragma once

#include <QFileDialog>

namespace app {

/// @brief Qt's own file dialog, confirmed with the name the user typed.
///
/// Qt's dialog answers with the rows selected in its file list whenever there are any, and takes
/// the name box's text only when none are. A row stays selected from the last use (or from a
/// click) unless the name box had the keyboard focus while its text changed, so a name put into
/// the box otherwise (pasted by the mouse, or typed while the window was still being activated)
/// was ignored and the old file written. Here the name box wins whenever it holds a name: what is
/// saved is what the box shows.
///
/// A save dialog also confirms a name too long for its folder, which Qt's dialog refuses without
/// a word, so that the save itself says why the file cannot be created.
class TTypedNameDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override;
};

}  // namespace app
