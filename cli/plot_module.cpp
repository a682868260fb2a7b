#include "plot_module.h"

#include <QGuiApplication>
#include <memory>

#include "app/chart_image.h"
#include "app/fonts.h"
#include "app/qt_glyph_source.h"

namespace {

struct QtChartOutput {
  int argc = 3;
  char program[14] = "solariv-sweep", platformOption[10] = "-platform", platform[10] = "offscreen";
  char* argv[4] = {program, platformOption, platform, nullptr};
  QGuiApplication application{argc, argv};
  std::unique_ptr<app::QtGlyphSource> glyphs;
  cli::ChartOutput output;

  QtChartOutput() {
    app::registerFontSubstitutes();
    glyphs = std::make_unique<app::QtGlyphSource>(app::gothic(12));
    output.glyphs = glyphs.get();
    output.writePng = [](const chart::RasterCanvas& chart, const std::string& fileName) {
      return app::saveChartPng(chart, QString::fromLocal8Bit(fileName.c_str()));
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
