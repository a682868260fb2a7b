#include "app/main_window/window_sink.h"

#include <QLocale>

#include "app/main_window/form1.h"
#include "chart/colour.h"

namespace app {
namespace {

QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

WindowSink::WindowSink(TForm1& form)
    : form_(form), separator_(QLocale().decimalPoint().toStdString()) {}

std::string WindowSink::inputText(int box) { return form_.edit(box)->text().toStdString(); }

void WindowSink::setPixel(int x, int y) { form_.PaintBox1->setPixel(x, y, chart::clRed); }

void WindowSink::appendListingLine(std::string_view line) { form_.Memo1->addLine(fromUtf8(line)); }

void WindowSink::setResultText(int box, std::string_view text) {
  // A run rewrites some boxes at nearly every point, mostly with the text they already show.
  const QString shown = fromUtf8(text);
  QLineEdit* edit = form_.edit(box);
  if (edit->text() != shown) edit->setText(shown);
}

}  // namespace app
