#include "batch_memory.h"

#include <malloc.h>

namespace cli {
namespace {

/// glibc's own limits: the free top of a heap above this is given back, blocks of this size
/// and more are mapped on their own.
constexpr int defaultLimit = 128 * 1024;
/// The most free top a heap keeps during a batch: far above any one fit's memory.
constexpr int keptTop = 256 * 1024 * 1024;
/// The largest M_MMAP_THRESHOLD glibc takes on a 64-bit system: blocks up to it come from the
/// heaps during a batch.
constexpr int largestFromHeap = 32 * 1024 * 1024;

}  // namespace

MemoryKeptForBatch::MemoryKeptForBatch() {
  mallopt(M_TRIM_THRESHOLD, keptTop);
  mallopt(M_MMAP_THRESHOLD, largestFromHeap);
}

MemoryKeptForBatch::~MemoryKeptForBatch() {
  mallopt(M_TRIM_THRESHOLD, defaultLimit);
  mallopt(M_MMAP_THRESHOLD, defaultLimit);
}

}  // namespace cli
