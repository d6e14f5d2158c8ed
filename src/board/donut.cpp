/*
 * Builds donuts, records the start points they came out of and answers questions about their
 * toppings. The public constructors all lead to the private one, which sets the position and takes
 * the ID, before start points and toppings are added. Toppings share one bit mask that starts with
 * the Plain bit, and the queries read it loosely, by the bits it contains, or strictly, by its
 * exact value. SpawnerIdList switches from an inline array to a vector as it grows, and its
 * readers use begin() and end() for both.
 */
#include "board/donut.h"

#include <algorithm>

#include "board/stage_data.h"

Donut::Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, std::int32_t& simulationDonutId)
    : id_(simulationDonutId), x_(startX), y_(startY), previousX_(startX), previousY_(startY),
      isTestDonut_(isTestDonut) {
  // The ID was copied in the initializer list, so a counter at 7 gives this donut 7 before it
  // moves on.
  simulationDonutId = WrapAdd(simulationDonutId, 1);
}

Donut::Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, const std::vector<std::int32_t>& spawnerIDs,
             std::int32_t& simulationDonutId)
    : Donut(startX, startY, isTestDonut, simulationDonutId) {
  for (std::int32_t id : spawnerIDs) AddSpawnerId(id);
}

Donut::Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, const SpawnerIdList& spawnerIDs,
             std::int32_t& simulationDonutId)
    : Donut(startX, startY, isTestDonut, simulationDonutId) {
  for (std::int32_t id : spawnerIDs) AddSpawnerId(id);
}

Donut::Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, std::int32_t spawnerID,
             std::int32_t& simulationDonutId)
    : Donut(startX, startY, isTestDonut, simulationDonutId) {
  spawnerIds_.PushBack(spawnerID);
}

Donut::Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, std::int32_t spawnerID,
             StationType startingTopping, std::int32_t& simulationDonutId)
    : Donut(startX, startY, isTestDonut, spawnerID, simulationDonutId) {
  const std::uint8_t topping = ToBits(startingTopping);
  // The flags grow with the chain, so each threshold passed adds one topping: WhippedCream (8)
  // adds 2, 4 and 8 to the Plain bit 1, giving 15.
  if (topping >= ToBits(StationType::Frosting)) AddVisitedStationType(StationType::Frosting);
  if (topping >= ToBits(StationType::Sprinkles)) AddVisitedStationType(StationType::Sprinkles);
  if (topping >= ToBits(StationType::WhippedCream)) AddVisitedStationType(StationType::WhippedCream);
  if (topping >= ToBits(StationType::Cherries)) AddVisitedStationType(StationType::Cherries);
}

Donut::Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, const Donut& otherDonutToCloneFrom,
             std::int32_t newSpawnId, std::int32_t& simulationDonutId)
    : Donut(startX, startY, isTestDonut, otherDonutToCloneFrom.spawnerIds_, simulationDonutId) {
  // Replaces the StandardOven default; it lasts until the next PreStepRefresh.
  DonutAdditionAnimation = DonutAdditionType::TeleportExit;
  visitedStationsBits_ = otherDonutToCloneFrom.visitedStationsBits_;
  AddSpawnerId(newSpawnId);
}

void Donut::AddSpawnerId(std::int32_t id) {
  if (!spawnerIds_.Contains(id)) spawnerIds_.PushBack(id);
}

bool SpawnerIdList::Contains(std::int32_t id) const { return std::find(begin(), end(), id) != end(); }

// A unique_ptr can't be copied, so the vector is duplicated and the two lists never share ids.
SpawnerIdList::SpawnerIdList(const SpawnerIdList& other)
    : inline_(other.inline_),
      size_(other.size_),
      overflow_(other.overflow_ ? std::make_unique<std::vector<std::int32_t>>(*other.overflow_) : nullptr) {}

SpawnerIdList& SpawnerIdList::operator=(const SpawnerIdList& other) {
  // The copy is made first and then moved in, so a failed allocation leaves this list as it was.
  if (this != &other) *this = SpawnerIdList(other);
  return *this;
}

void SpawnerIdList::PushBack(std::int32_t id) {
  if (!overflow_ && size_ < InlineCapacity) {
    inline_[size_++] = id;
    return;
  }
  // The fourth id moves the list over: with 1, 2, 3 inline, adding 4 copies those three and
  // appends it, and from then on begin() reads the vector.
  if (!overflow_) overflow_ = std::make_unique<std::vector<std::int32_t>>(inline_.begin(), inline_.end());
  overflow_->push_back(id);
  // Counted last, so the size still matches the contents if push_back throws.
  ++size_;
}

// Order and length both count: 1, 2 differs from 2, 1.
bool operator==(const SpawnerIdList& a, const SpawnerIdList& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

bool operator==(const SpawnerIdList& a, const std::vector<std::int32_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void Donut::AddVisitedStationType(StationType stationType) {
  // Sets this one bit without filling in lower toppings: Sprinkles on a plain donut gives 1 | 4 =
  // 5, not 7.
  visitedStationsBits_ = static_cast<std::uint8_t>(visitedStationsBits_ | ToBits(stationType));
}

StationType Donut::GetMostRecentStationType() const {
  if (visitedStationsBits_ & ToBits(StationType::Cherries)) return StationType::Cherries;
  if (visitedStationsBits_ & ToBits(StationType::WhippedCream)) return StationType::WhippedCream;
  if (visitedStationsBits_ & ToBits(StationType::Sprinkles)) return StationType::Sprinkles;
  if (visitedStationsBits_ & ToBits(StationType::Frosting)) return StationType::Frosting;
  return StationType::Plain;
}

bool Donut::ContainsVisitedStationType(StationType stationType) const {
  if (stationType == StationType::Any) return true;
  // The Plain bit stays set under toppings, so the bit test below would call every donut plain.
  if (stationType == StationType::Plain) return visitedStationsBits_ == ToBits(StationType::Plain);
  const std::uint8_t bits = ToBits(stationType);
  return (visitedStationsBits_ & bits) == bits;
}

bool Donut::EqualsVisitedStationType(StationType stationType) const {
  switch (stationType) {
    // Each number is the Plain bit plus the toppings up to that type, as in 1 + 2 + 4 = 7; a mask
    // with a gap, such as 5, matches none of them.
    case StationType::Plain: return visitedStationsBits_ == 1;
    case StationType::Frosting: return visitedStationsBits_ == 3;
    case StationType::Sprinkles: return visitedStationsBits_ == 7;
    case StationType::WhippedCream: return visitedStationsBits_ == 15;
    case StationType::Cherries: return visitedStationsBits_ == 31;
    case StationType::Any: return true;
  }
  return false;
}

bool Donut::IsCorrectDonut(const StageData& levelSimulation, StationType endPointReceivingType) const {
  if (!EqualsVisitedStationType(endPointReceivingType)) return false;
  // An exit of type Any still needs a mask match here, and an empty list of win conditions makes
  // no donut correct.
  return std::any_of(levelSimulation.winConditions.begin(), levelSimulation.winConditions.end(),
                     [&](const WinCondition& condition) { return condition.WinOrderBits == visitedStationsBits_; });
}

std::string Donut::ToString() const {
  std::string text = std::to_string(x_) + ", " + std::to_string(y_) + ", ";
  text += StationTypeName(GetMostRecentStationType());
  text += " - " + std::to_string(id_) + " - " + std::to_string(StepsSinceMovement);
  if (IsPartOfDenseCycleThisStep) text += "-C";
  return text;
}
