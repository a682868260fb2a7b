#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/shared/application_setup.h"

/// The main() of a benchmark that needs the window: Qt on the offscreen platform (unless
/// QT_QPA_PLATFORM names another), set up as the program sets it up, then the registered
/// benchmarks.
inline int runQtBenchmarks(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::setUpApplication(application);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
