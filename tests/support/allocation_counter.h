#pragma once
// Counts calls of the global operator new in a test executable that links
// allocation_counter.cpp (which replaces the allocator for the whole program).
#include <cstdint>

namespace test_support {

std::int64_t AllocationCount();

// Allocations made while it lived.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  std::int64_t count() const { return AllocationCount() - start_; }

 private:
  std::int64_t start_;
};

}  // namespace test_support
