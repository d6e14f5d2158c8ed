#include "simulation/donut_occupancy.h"

#include <algorithm>

#include "board/donut.h"

namespace {

constexpr std::int32_t TableWidth = 63;
constexpr std::int32_t TableHeight = 101;
constexpr std::int32_t OutsideBucket = TableWidth * TableHeight;

}  // namespace

DonutOccupancy::DonutOccupancy() : head_(OutsideBucket + 1, None) {}

void DonutOccupancy::SetBoard(std::int32_t width, std::int32_t height) {
  Clear();
  width_ = std::clamp(width, 0, TableWidth);
  height_ = std::clamp(height, 0, TableHeight);
}

std::int32_t DonutOccupancy::Bucket(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return OutsideBucket;
  return x + TableWidth * y;
}

void DonutOccupancy::Clear() {
  for (std::int32_t bucket : used_) head_[static_cast<std::size_t>(bucket)] = None;
  used_.clear();
  next_.clear();
}

void DonutOccupancy::Rebuild(const std::vector<std::shared_ptr<Donut>>& donuts) {
  Clear();
  for (std::size_t slot = 0; slot < donuts.size(); ++slot) {
    Link(static_cast<std::int32_t>(slot), donuts[slot]->X(), donuts[slot]->Y());
  }
}

void DonutOccupancy::Link(std::int32_t slot, std::int32_t x, std::int32_t y) {
  if (next_.size() <= static_cast<std::size_t>(slot)) next_.resize(static_cast<std::size_t>(slot) + 1, None);
  const std::int32_t bucket = Bucket(x, y);
  std::int32_t& head = head_[static_cast<std::size_t>(bucket)];
  if (head == None) used_.push_back(bucket);
  next_[static_cast<std::size_t>(slot)] = head;
  head = slot;
}

void DonutOccupancy::Move(std::int32_t slot, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                          std::int32_t toY) {
  const std::int32_t from = Bucket(fromX, fromY);
  const std::int32_t to = Bucket(toX, toY);
  if (from == to) return;
  std::int32_t* link = &head_[static_cast<std::size_t>(from)];
  while (*link != None && *link != slot) link = &next_[static_cast<std::size_t>(*link)];
  if (*link == slot) *link = next_[static_cast<std::size_t>(slot)];
  Link(slot, toX, toY);
}

std::int32_t DonutOccupancy::FirstAfter(const std::vector<std::shared_ptr<Donut>>& donuts, std::int32_t x,
                                        std::int32_t y, std::int32_t after, std::int32_t exclude) const {
  std::int32_t best = None;
  for (std::int32_t slot = head_[static_cast<std::size_t>(Bucket(x, y))]; slot != None;
       slot = next_[static_cast<std::size_t>(slot)]) {
    if (slot <= after || slot == exclude || (best != None && slot >= best)) continue;
    const Donut& donut = *donuts[static_cast<std::size_t>(slot)];
    if (donut.X() == x && donut.Y() == y) best = slot;
  }
  return best;
}
