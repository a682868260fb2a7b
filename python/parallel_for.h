#pragma once

#include <cstddef>
#include <functional>

namespace python {

/// The most threads one call spreads its work over, whatever it asks for.
inline constexpr unsigned maxThreads = 256;

/// Runs `body(begin, end)` on consecutive ranges of at most `chunk` elements that together
/// cover [0, count) once, on up to `threads` threads (the calling one among them; 0: one for
/// each core the process may run on, machine::usableCores). Ranges are handed out in order as
/// threads become free, so a slow range does not hold the others up. The first exception that
/// a range throws is thrown again here, after every thread has ended; the ranges not yet
/// begun are then not run.
///   parallelFor(10, 4, 2, body) -> body(0, 4), body(4, 8), body(8, 10) on up to two threads
void parallelFor(std::size_t count, std::size_t chunk, unsigned threads,
                 const std::function<void(std::size_t, std::size_t)>& body);

}  // namespace python
