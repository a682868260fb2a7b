#pragma once

/// @brief How many threads a command's work is spread over.
namespace cli {

/// The number of cores this process may run on: those of its CPU affinity (taskset, a
/// container's cpuset), which std::thread::hardware_concurrency does not heed; at least 1.
unsigned usableCores();

}  // namespace cli
