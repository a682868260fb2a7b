#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace support {

/// The number of threads this process has now, as /proc/self/status says ("Threads:\t3").
inline unsigned threadsNow() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return unsigned(std::stoul(line.substr(8)));
  }
  return 0;
}

/// The most threads that `call` ran on at once: the calling one and those it started, beyond
/// the threads the process had before (and the watcher's own). A watcher thread reads
/// threadsNow over and over until the call returns; a pool's threads live for its whole call,
/// so those of a call of more than a few milliseconds are seen.
inline unsigned mostThreadsDuring(const std::function<void()>& call) {
  const unsigned before = threadsNow();
  std::atomic<bool> watching = false, done = false;
  unsigned most = 0;
  std::thread watcher([&] {
    for (;;) {
      most = std::max(most, threadsNow());
      watching = true;
      if (done) return;
    }
  });
  while (!watching) std::this_thread::yield();
  call();
  done = true;
  watcher.join();
  return most - before;
}

/// @brief Holds the calling thread, and the threads it starts, to the first `count` cores of
/// its affinity for the fixture's life, as `taskset -c` would; puts the old affinity back.
class HeldToCores {
 public:
  explicit HeldToCores(int count) {
    sched_getaffinity(0, sizeof old_, &old_);
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < count; ++core) {
      if (CPU_ISSET(core, &old_)) {
        CPU_SET(core, &held);
        ++taken;
      }
    }
    held_ = sched_setaffinity(0, sizeof held, &held) == 0 && CPU_COUNT(&held) == count;
  }
  ~HeldToCores() { sched_setaffinity(0, sizeof old_, &old_); }
  HeldToCores(const HeldToCores&) = delete;
  HeldToCores& operator=(const HeldToCores&) = delete;

  /// Whether the thread is held to `count` cores (false where it may run on fewer).
  bool held() const { return held_; }

 private:
  cpu_set_t old_{};
  bool held_ = false;
};

}  // namespace support
