#include "app/shared/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace app {

QString applicationTitle(const QString& executablePath) {
  QString name = executablePath;
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  name = name.mid(slash + 1);
  name = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() { return applicationTitle(QCoreApplication::applicationFilePath()); }

}  // namespace app
