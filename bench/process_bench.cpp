// solariv-sweep on the default inputs as a whole process, against a plain program running the
// literal scan, side by side; reports plain_over_sweep. Run: build/bench/solariv_process_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

// Declared so that posix_spawn hands the child this process's own environment.
extern char** environ;

namespace {

// Starts the program with no arguments and its standard output sent to /dev/null, waits for it to
// end, and returns the wall seconds from the spawn to the end of the wait; a failed spawn throws.
double secondsOfProcess(const std::string& program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    throw std::runtime_error("cannot start " + program);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WholeProcess(benchmark::State& state) {
  double plain = 0, sweep = 0;
  long sweeps = 0;
  for (auto _ : state) {
    plain += secondsOfProcess(SOLARIV_PLAIN_SCAN);
    // Twenty sweep runs for each plain run, and sweeps counts them so that each mean divides by
    // its own count: 3 iterations give 3 plain runs and 60 sweeps.
    for (int k = 0; k < 20; ++k, ++sweeps) sweep += secondsOfProcess(SOLARIV_SWEEP);
  }
  state.counters["plain_ms"] = plain / double(state.iterations()) * 1e3;
  state.counters["sweep_ms"] = sweep / double(sweeps) * 1e3;
  // The mean plain time over the mean sweep time, so a value above 1 means the sweep process
  // finished sooner.
  state.counters["plain_over_sweep"] =
      (plain / double(state.iterations())) / (sweep / double(sweeps));
}
BENCHMARK(BM_WholeProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
