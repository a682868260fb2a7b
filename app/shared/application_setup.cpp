#include "app/shared/application_setup.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>

#include "app/about_box/program_icon.h"
#include "qtchart/fonts.h"

namespace app {

bool installQtJapanese(QApplication& application) {
  auto* translator = new QTranslator(&application);  // lives as long as the application
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QApplication::installTranslator(translator);
}

void setUpApplication(QApplication& application) {
  qtchart::registerFontSubstitutes();
  QApplication::setFont(qtchart::gothic(12));
  installQtJapanese(application);
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(programIcon())));
}

}  // namespace app
