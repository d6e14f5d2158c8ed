#pragma once
// Which donuts stand on which cell, by their position in the simulation's
// donut list. The movement asks "the next donut after position i on this
// cell" for every target it tries; walking the whole list for that would make
// a step quadratic in the number of donuts. Cells outside the board share one
// bucket and are told apart by their coordinates.
//
// Kept in step with the donut list by the simulation: linked as donuts are
// appended, moved as they move, compacted as donuts leave the list, and
// rebuilt only when a sort reorders the list.

#include <cstdint>
#include <memory>
#include <vector>

class Donut;

class DonutOccupancy {
 public:
  static constexpr std::int32_t None = -1;

  DonutOccupancy();

  // The board the buckets cover (clipped to the simulation's 63 x 101 table).
  void SetBoard(std::int32_t width, std::int32_t height);
  void Clear();
  void Rebuild(const std::vector<std::shared_ptr<Donut>>& donuts);
  // The donut at `slot`, standing on (x, y), was appended to the list.
  void Link(std::int32_t slot, std::int32_t x, std::int32_t y);
  // The donut at `slot` moves from (fromX, fromY) to (toX, toY).
  void Move(std::int32_t slot, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY);
  // The list was reordered: the donut now at position i was at oldSlots[i].
  // False (nothing changed) when the count differs from the linked one.
  bool Reorder(const std::vector<std::int32_t>& oldSlots);
  // The donuts at these positions (ascending) leave the list, which keeps
  // the order of the others.
  void Remove(const std::vector<std::int32_t>& removedSlots);
  // The lowest list position above `after` whose donut stands on (x, y),
  // leaving out `exclude`; None when there is none.
  std::int32_t FirstAfter(const std::vector<std::shared_ptr<Donut>>& donuts, std::int32_t x, std::int32_t y,
                          std::int32_t after, std::int32_t exclude) const;

 private:
  static constexpr std::int32_t TableWidth = 63;
  static constexpr std::int32_t TableHeight = 101;
  static constexpr std::int32_t OutsideBucket = TableWidth * TableHeight;

  std::int32_t Bucket(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return OutsideBucket;
    return x + TableWidth * y;
  }
  void Unlink(std::int32_t slot);

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::int32_t> head_;
  // Per list position: the next position in the same bucket, and the bucket.
  std::vector<std::int32_t> next_;
  std::vector<std::int32_t> bucketOf_;
  // Buckets filled since the last clear, each once, so a clear touches only those.
  std::vector<std::int32_t> used_;
  std::vector<std::uint8_t> isUsed_;
  std::vector<std::int32_t> remap_;
  std::vector<std::int32_t> scratchNext_;
  std::vector<std::int32_t> scratchBucketOf_;
};
