/*
 * Serves blocks of one size from chunks of 64, with the free list threaded through the unused
 * blocks; the first allocation fixes that size, and a release must pass the same byte count, which
 * decides between list and heap.
 */
#include "simulation/donut_pool.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t ChunkBlocks = 64;
constexpr std::size_t Alignment = alignof(std::max_align_t);

}  // namespace

void* DonutPool::Storage::Allocate(std::size_t bytes) {
  // Rounds up to the alignment: with 16, a request of 100 bytes gives blocks of 112.
  if (blockBytes == 0) blockBytes = (std::max(bytes, sizeof(FreeBlock)) + Alignment - 1) / Alignment * Alignment;
  // Only one block size is ever asked for; anything else goes to the heap.
  if (bytes > blockBytes) return ::operator new(bytes);
  if (!free) {
    chunks.push_back(std::make_unique<std::byte[]>(blockBytes * ChunkBlocks));
    std::byte* chunk = chunks.back().get();
    // Going backwards leaves the chunk's first block at the front of the list.
    for (std::size_t i = ChunkBlocks; i-- > 0;) {
      auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockBytes);
      block->next = free;
      free = block;
    }
    blocks += ChunkBlocks;
    available += ChunkBlocks;
  }
  FreeBlock* block = free;
  free = block->next;
  --available;
  return block;
}

void DonutPool::Storage::Release(void* block, std::size_t bytes) {
  if (bytes > blockBytes) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free;
  free = freed;
  ++available;
}
