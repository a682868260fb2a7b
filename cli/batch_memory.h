#pragma once

/// @brief Memory that a batch of fits frees kept in the process for its next files.
///
/// By default glibc's malloc gives the free top of a heap back to the kernel once it exceeds
/// 128 KiB, and maps blocks of that size and more on their own, unmapping them when freed; a
/// batch whose every file grows the heap by a fit's worth and frees it again then has the
/// kernel take those pages back and fault them in anew, file after file, on every thread.
/// While a MemoryKeptForBatch lives, neither happens: what a file frees, the next one reuses.
/// Its end sets glibc's 128 KiB limits again (the mapping limit then stays fixed where glibc
/// would raise it as large blocks are freed), and the next free gives back what lies above.
namespace cli {

class MemoryKeptForBatch {
 public:
  MemoryKeptForBatch();
  ~MemoryKeptForBatch();
  MemoryKeptForBatch(const MemoryKeptForBatch&) = delete;
  MemoryKeptForBatch& operator=(const MemoryKeptForBatch&) = delete;
};

}  // namespace cli
