/*
 * Keeps one singly linked chain of list positions per bucket, stored in flat arrays: a head per
 * bucket, and a follower and bucket number per position. Linking, unlinking and moving edit single
 * chains, while removal and reordering renumber the positions in the chains to match the changed
 * list. Lookups only read, and need the donut list in the same order as the linked positions.
 * Setting the board drops all links, so the donuts have to be linked again afterwards.
 */
#include "simulation/donut_occupancy.h"

#include <algorithm>

#include "board/donut.h"

// The extra entry is the outside bucket: cells use 0 to 6362, and 63 * 101 = 6363 is shared by
// everything off the board.
DonutOccupancy::DonutOccupancy() : head_(OutsideBucket + 1, None), isUsed_(OutsideBucket + 1, 0) {}

void DonutOccupancy::SetBoard(std::int32_t width, std::int32_t height) {
  Clear();
  // Clamping keeps the bucket number within head_: the last cell gives 62 + 63 * 100 = 6362.
  width_ = std::clamp(width, 0, TableWidth);
  height_ = std::clamp(height, 0, TableHeight);
}

void DonutOccupancy::Clear() {
  for (std::int32_t bucket : used_) {
    head_[static_cast<std::size_t>(bucket)] = None;
    isUsed_[static_cast<std::size_t>(bucket)] = 0;
  }
  used_.clear();
  next_.clear();
  bucketOf_.clear();
}

void DonutOccupancy::Rebuild(const std::vector<std::shared_ptr<Donut>>& donuts) {
  Clear();
  for (std::size_t slot = 0; slot < donuts.size(); ++slot) {
    Link(static_cast<std::int32_t>(slot), donuts[slot]->X(), donuts[slot]->Y());
  }
}

void DonutOccupancy::Link(std::int32_t slot, std::int32_t x, std::int32_t y) {
  const auto index = static_cast<std::size_t>(slot);
  if (next_.size() <= index) {
    next_.resize(index + 1, None);
    bucketOf_.resize(index + 1, OutsideBucket);
  }
  const std::int32_t bucket = Bucket(x, y);
  if (!isUsed_[static_cast<std::size_t>(bucket)]) {
    isUsed_[static_cast<std::size_t>(bucket)] = 1;
    used_.push_back(bucket);
  }
  std::int32_t& head = head_[static_cast<std::size_t>(bucket)];
  // Inserting at the front needs no walk; linking 0 and then 3 on one cell gives the chain 3, 0.
  next_[index] = head;
  bucketOf_[index] = bucket;
  head = slot;
}

void DonutOccupancy::Unlink(std::int32_t slot) {
  // link points at whichever entry names the current position, the head or a next_ element, so the
  // first and later positions are taken out by the same write.
  std::int32_t* link = &head_[static_cast<std::size_t>(bucketOf_[static_cast<std::size_t>(slot)])];
  while (*link != None && *link != slot) link = &next_[static_cast<std::size_t>(*link)];
  if (*link == slot) *link = next_[static_cast<std::size_t>(slot)];
}

void DonutOccupancy::Move(std::int32_t slot, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                          std::int32_t toY) {
  const std::int32_t from = Bucket(fromX, fromY);
  const std::int32_t to = Bucket(toX, toY);
  // This also covers moves between two outside cells, where FirstAfter reads the coordinates from
  // the donut itself.
  if (from == to) return;
  Unlink(slot);
  Link(slot, toX, toY);
}

void DonutOccupancy::Remove(const std::vector<std::int32_t>& removedSlots) {
  if (removedSlots.empty()) return;
  // Unlinking comes first, while chains still use the old numbers, so no remaining chain leads to
  // a removed position.
  for (std::int32_t slot : removedSlots) Unlink(slot);
  const std::size_t count = next_.size();
  remap_.resize(count);
  std::size_t removed = 0;
  for (std::size_t old = 0; old < count; ++old) {
    // Relies on ascending order: removing 1 and 3 from five positions gives remap_ 0, None, 1,
    // None, 2.
    if (removed < removedSlots.size() && static_cast<std::size_t>(removedSlots[removed]) == old) {
      remap_[old] = None;
      ++removed;
    } else {
      remap_[old] = static_cast<std::int32_t>(old - removed);
    }
  }
  // Positions only move down, so compacting in place never overwrites an
  // entry that is still to be read.
  for (std::size_t old = 0; old < count; ++old) {
    const std::int32_t moved = remap_[old];
    if (moved == None) continue;
    const std::int32_t bucket = bucketOf_[old];
    std::int32_t& head = head_[static_cast<std::size_t>(bucket)];
    // A renamed head is never above old, so a later pass cannot match it and rename it twice.
    if (head == static_cast<std::int32_t>(old)) head = moved;
    const std::int32_t next = next_[old];
    next_[static_cast<std::size_t>(moved)] = next == None ? None : remap_[static_cast<std::size_t>(next)];
    bucketOf_[static_cast<std::size_t>(moved)] = bucket;
  }
  next_.resize(count - removed);
  bucketOf_.resize(count - removed);
}

// A bucket's chain is in no particular order (FirstAfter looks at all of it),
// so renaming the positions keeps every chain valid.
bool DonutOccupancy::Reorder(const std::vector<std::int32_t>& oldSlots) {
  const std::size_t count = next_.size();
  // Only the count is checked; each old position has to appear exactly once. For example, oldSlots
  // 2, 0, 1 gives remap_ 1, 2, 0.
  if (oldSlots.size() != count) return false;
  remap_.resize(count);
  for (std::size_t now = 0; now < count; ++now) remap_[static_cast<std::size_t>(oldSlots[now])] = static_cast<std::int32_t>(now);
  for (std::int32_t bucket : used_) {
    std::int32_t& head = head_[static_cast<std::size_t>(bucket)];
    if (head != None) head = remap_[static_cast<std::size_t>(head)];
  }
  // Positions can move up here, unlike in Remove, so writing in place could overwrite entries
  // still to be read.
  scratchNext_.resize(count);
  scratchBucketOf_.resize(count);
  for (std::size_t now = 0; now < count; ++now) {
    const auto old = static_cast<std::size_t>(oldSlots[now]);
    const std::int32_t next = next_[old];
    scratchNext_[now] = next == None ? None : remap_[static_cast<std::size_t>(next)];
    scratchBucketOf_[now] = bucketOf_[old];
  }
  next_.swap(scratchNext_);
  bucketOf_.swap(scratchBucketOf_);
  return true;
}

std::int32_t DonutOccupancy::FirstAfter(const std::vector<std::shared_ptr<Donut>>& donuts, std::int32_t x,
                                        std::int32_t y, std::int32_t after, std::int32_t exclude) const {
  const std::int32_t bucket = Bucket(x, y);
  // A bucket on the board is one cell; the shared outside bucket needs the coordinates.
  const bool outside = bucket == OutsideBucket;
  std::int32_t best = None;
  for (std::int32_t slot = head_[static_cast<std::size_t>(bucket)]; slot != None;
       slot = next_[static_cast<std::size_t>(slot)]) {
    // With the chain 7, 2, 5 and after = 2, 7 is taken first, 2 is skipped and 5 replaces 7.
    if (slot <= after || slot == exclude || (best != None && slot >= best)) continue;
    if (outside) {
      const Donut& donut = *donuts[static_cast<std::size_t>(slot)];
      if (donut.X() != x || donut.Y() != y) continue;
    }
    best = slot;
  }
  return best;
}
