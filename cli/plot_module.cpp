#include "plot_module.h"

#include <QGuiApplication>
#include <memory>

#include "qtchart/chart_image.h"
#include "qtchart/fonts.h"
#include "qtchart/qt_glyph_source.h"

namespace {

struct QtChartOutput {
  int argc = 3;
  char program[14] = "solariv-sweep", platformOption[10] = "-platform", platform[10] = "offscreen";
  char* argv[4] = {program, platformOption, platform, nullptr};
  QGuiApplication application{argc, argv};
  std::unique_ptr<qtchart::QtGlyphSource> glyphs;
  cli::ChartOutput output;

  QtChartOutput() {
    qtchart::registerFontSubstitutes();
    glyphs = std::make_unique<qtchart::QtGlyphSource>(qtchart::gothic(12));
    output.glyphs = glyphs.get();
    output.writePng = [](const chart::RasterCanvas& chart, const std::string& fileName) {
      return qtchart::saveChartPng(chart, QString::fromLocal8Bit(fileName.c_str()));
    };
  }
};

}  // namespace

extern "C" const cli::ChartOutput* solariv_chart_output() {
  // Qt's diagnostics (about the session's runtime folder, say) would only clutter stderr.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static QtChartOutput qt;
  return &qt.output;
}
