// The counting replacement of the global allocator behind allocation_counter.h.
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counts calls to the replaced operator new forms and never goes down on delete.
// Constant-initialised, so allocations made by other files' static constructors already find it
// ready.
std::atomic<std::int64_t> allocations{0};
}  // namespace

// Relaxed order is enough for a bare tally; it orders no other memory between threads.
std::int64_t test_support::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

// GCC cannot see that new and delete here pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would read as failure here, so a size of 0 asks for 1 byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Forwards without counting, so one array allocation adds 1, not 2.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Raised before malloc runs, so a request that ends in null still counts.
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
