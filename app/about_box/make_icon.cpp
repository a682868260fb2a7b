// Writes the program's icon as a PNG file, for the desktop entry: make_icon FILE.png
#include <QGuiApplication>

#include "app/about_box/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  return app::programIcon().save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
