#pragma once
// Counting replacement of the global allocator, for benchmarks that report
// the heap allocations of a loop. Include it in one file of a benchmark
// program only: it defines the program's operator new and delete.

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<std::size_t> allocationCount{0};
}  // namespace bench

// GCC cannot see that new and delete here pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
