#pragma once
// Recycled memory for the simulation's donuts. Donuts are still handed out as
// shared pointers, because the views and the removed-donut list keep them
// past the step that took them off the board; the pool only supplies the
// memory of each donut with its shared count, and takes it back when the last
// holder lets go. A donut is always constructed afresh in that memory, so
// nothing of a previous donut survives. In the steady state of a run, with
// donuts leaving as fast as they come, spawning allocates nothing.
//
// The pool outlives its simulation while any of its donuts is held: every
// donut keeps the pool's storage alive.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "board/donut.h"

class DonutPool {
 public:
  DonutPool() : storage_(std::make_shared<Storage>()) {}

  template <typename... Args>
  std::shared_ptr<Donut> Make(Args&&... args) {
    return std::allocate_shared<Donut>(Allocator<Donut>(storage_), std::forward<Args>(args)...);
  }

  // Blocks made so far and blocks waiting to be reused, for tests.
  std::size_t capacity() const { return storage_->blocks; }
  std::size_t available() const { return storage_->available; }

 private:
  // Fixed-size blocks handed out from chunks, free ones linked through themselves.
  struct Storage {
    void* Allocate(std::size_t bytes);
    void Release(void* block, std::size_t bytes);

    struct FreeBlock {
      FreeBlock* next;
    };
    std::size_t blockBytes = 0;
    FreeBlock* free = nullptr;
    std::vector<std::unique_ptr<std::byte[]>> chunks;
    std::size_t blocks = 0;
    std::size_t available = 0;
  };

  template <typename T>
  struct Allocator {
    using value_type = T;
    explicit Allocator(std::shared_ptr<Storage> storage) : storage(std::move(storage)) {}
    template <typename U>
    Allocator(const Allocator<U>& other) : storage(other.storage) {}
    T* allocate(std::size_t count) { return static_cast<T*>(storage->Allocate(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) { storage->Release(block, count * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>& other) const { return storage == other.storage; }
    std::shared_ptr<Storage> storage;
  };

  std::shared_ptr<Storage> storage_;
};
