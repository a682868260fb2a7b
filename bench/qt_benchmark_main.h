#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "qtchart/fonts.h"

/// The main() of a benchmark that needs the window: Qt on the offscreen platform, the font
/// substitutes the program registers, then the registered benchmarks.
inline int runQtBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  qtchart::registerFontSubstitutes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
