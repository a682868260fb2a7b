#include "app/shared/name_only_icon_provider.h"

#include <QFileInfo>

namespace app {

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  return QFileIconProvider::icon(info.isDir() ? QFileIconProvider::Folder
                                              : QFileIconProvider::File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  // In the program's language: Qt's Japanese translation has no texts for its own provider.
  if (info.isDir()) return QStringLiteral("フォルダ");
  return info.suffix().isEmpty() ? QStringLiteral("ファイル")
                                 : info.suffix().toUpper() + QStringLiteral(" ファイル");
}

}  // namespace app
