#include <QApplication>

#include "app/about_box/about_box.h"
#include "app/main_window/form1.h"
#include "app/shared/application_setup.h"
#include "app/shared/exception_display.h"

// Start-up: the application object, the main window, the hidden About box, the event loop.
// At exit the windows go last made first. Command-line arguments are not read.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  app::setUpApplication(application);
  app::guarded([&] {
    app::Form1 = new app::TForm1;
    app::AboutBox = new app::TAboutBox;
    app::Form1->show();
    QApplication::exec();
  });
  delete app::AboutBox;
  app::AboutBox = nullptr;
  delete app::Form1;
  app::Form1 = nullptr;
  return 0;
}
