#include "window_sink.h"

#include <QLocale>

#include "chart/colour.h"
#include "form1.h"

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
  form_.edit(box)->setText(fromUtf8(text));
}

}  // namespace app
