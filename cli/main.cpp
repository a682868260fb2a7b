#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <vector>

#include "plot_module.h"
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

/// Loads the plot module from beside this executable, or from ../lib/solariv/; never from a
/// search path, so that nothing in the environment decides what code runs.
const cli::ChartOutput* loadPlotModule(std::string& problem) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    problem = "cannot find the program's own folder";
    return nullptr;
  }
  std::string folder(self, size_t(length));
  folder.erase(folder.rfind('/') + 1);
  for (const std::string& path :
       {folder + "libsolariv_plot.so", folder + "../lib/solariv/libsolariv_plot.so"}) {
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      using Entry = const cli::ChartOutput* (*)();
      if (auto entry = reinterpret_cast<Entry>(dlsym(module, SOLARIV_PLOT_ENTRY))) return entry();
    }
  }
  problem = "the plot module libsolariv_plot.so is not installed beside the program";
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (!asksForPlot(arguments)) return cli::runSweepCommand(arguments, std::cout, std::cerr);
  std::string problem;
  const cli::ChartOutput* output = loadPlotModule(problem);
  if (!output) {
    std::cerr << "solariv-sweep: " << problem << '\n';
    return 1;
  }
  return cli::runSweepCommand(arguments, std::cout, std::cerr, output);
}
