#pragma once

/// @brief How many threads a pool spreads its work over: the one count that the fit's batch,
/// the datasheet library's solver and the Python module's array work all take.
namespace machine {

/// The number of cores this thread may run on: those of its CPU affinity (taskset -c 0,1
/// gives 2, a container's cpuset its own), which std::thread::hardware_concurrency (every
/// core of the machine) does not heed; at least 1. Threads started later inherit the same.
unsigned usableCores();

}  // namespace machine
