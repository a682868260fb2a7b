#include <algorithm>
#include <atomic>
#include <thread>

#include "datasheet_library.h"
#include "machine/usable_cores.h"

namespace conditions {

std::vector<DatasheetSolution> solveLibrary(const std::vector<LibraryModule>& modules,
                                            DatasheetLaw law, unsigned workers) {
  // Rows are handed out in blocks, so that threads rarely meet at the counter (a row takes
  // some ten microseconds).
  constexpr std::size_t block = 64;
  std::vector<DatasheetSolution> solutions(modules.size());
  std::atomic<std::size_t> next = 0;
  auto work = [&] {
    for (std::size_t start; (start = next.fetch_add(block)) < modules.size();) {
      const std::size_t end = std::min(modules.size(), start + block);
      for (std::size_t k = start; k < end; ++k) {
        solutions[k] = solveDatasheet(modules[k].datasheet, law);
      }
    }
  };
  if (workers == 0) workers = machine::usableCores();
  const std::size_t threadsWanted =
      std::min<std::size_t>(workers, (modules.size() + block - 1) / block);
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < threadsWanted; ++k) threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  return solutions;
}

}  // namespace conditions
