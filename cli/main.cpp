#include <QGuiApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/chart_image.h"
#include "app/fonts.h"
#include "app/qt_glyph_source.h"
#include "sweep_command.h"

namespace {

/// Whether the call asks for --plot, which alone needs Qt (for the labels' font and the PNG).
bool asksForPlot(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--plot") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!asksForPlot(arguments)) return cli::runSweepCommand(arguments, std::cout, std::cerr);

  // A headless Qt: no display is needed to draw the chart's labels and write the PNG. Its
  // diagnostics (about the session's runtime folder, say) would only clutter stderr.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int qtArgc = 3;
  char program[] = "solariv-sweep", platformOption[] = "-platform", platform[] = "offscreen";
  char* qtArgv[] = {program, platformOption, platform, nullptr};
  QGuiApplication application(qtArgc, qtArgv);
  app::registerFontSubstitutes();
  const app::QtGlyphSource glyphs(app::gothic(12));
  cli::ChartOutput output;
  output.glyphs = &glyphs;
  output.writePng = [](const chart::RasterCanvas& chart, const std::string& fileName) {
    return app::saveChartPng(chart, QString::fromLocal8Bit(fileName.c_str()));
  };
  return cli::runSweepCommand(arguments, std::cout, std::cerr, &output);
}
