#pragma once

#include <QFileIconProvider>

namespace app {

/// @brief Tells a file's type by its name alone, for every file dialog of the program.
///
/// Qt's own provider reads the first bytes of a file whose name says nothing, which blocks for
/// ever on devices and on files such as /proc/kmsg: the program would freeze as soon as a
/// dialog showed /dev or /proc.
class NameOnlyIconProvider : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
  using QFileIconProvider::icon;
};

}  // namespace app
