#pragma once
// One donut on the board of a running simulation: its cell and previous cell,
// its toppings as a bitmask, the start points it came out of, and the per-step
// flags through which the simulation decides movement, collisions and removal.
// The simulation's donut list owns donuts; views key them by ID.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board_types.h"

struct StageData;

enum class DonutAdditionType : std::uint8_t { None = 0, StandardOven = 1, TeleportExit = 2 };

enum class DonutRemovalType : std::uint8_t { None = 0, ExitSuccess = 1, ExitFailure = 2, TeleportEntrance = 3 };

// The start points a donut came out of, in order of arrival. Nearly every
// donut has one or two, held inline, so a new donut costs no allocation for
// them; a donut that passed through many teleporter exits spills to the heap.
class SpawnerIdList {
 public:
  using value_type = std::int32_t;
  using const_iterator = const std::int32_t*;
  using iterator = const_iterator;

  SpawnerIdList() = default;
  SpawnerIdList(const SpawnerIdList& other);
  SpawnerIdList& operator=(const SpawnerIdList& other);
  SpawnerIdList(SpawnerIdList&&) noexcept = default;
  SpawnerIdList& operator=(SpawnerIdList&&) noexcept = default;

  const_iterator begin() const { return overflow_ ? overflow_->data() : inline_.data(); }
  const_iterator end() const { return begin() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::int32_t operator[](std::size_t index) const { return begin()[index]; }
  bool Contains(std::int32_t id) const;
  void PushBack(std::int32_t id);

  friend bool operator==(const SpawnerIdList& a, const SpawnerIdList& b);
  friend bool operator==(const SpawnerIdList& a, const std::vector<std::int32_t>& b);

 private:
  static constexpr std::size_t InlineCapacity = 3;
  std::array<std::int32_t, InlineCapacity> inline_{};
  std::uint32_t size_ = 0;
  // All the ids once there are more than fit inline.
  std::unique_ptr<std::vector<std::int32_t>> overflow_;
};

class Donut {
 public:
  // Each constructor takes the owning simulation's donut counter last, stores
  // its value as ID and increments it.
  Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, const std::vector<std::int32_t>& spawnerIDs,
        std::int32_t& simulationDonutId);
  Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, const SpawnerIdList& spawnerIDs,
        std::int32_t& simulationDonutId);
  Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, std::int32_t spawnerID,
        std::int32_t& simulationDonutId);
  // Spawned with the topping chain up to startingTopping (Any gives all four).
  Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, std::int32_t spawnerID,
        StationType startingTopping, std::int32_t& simulationDonutId);
  // The copy a teleporter exit puts out: the other donut's toppings and
  // spawners, then newSpawnId unless already there.
  Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, const Donut& otherDonutToCloneFrom,
        std::int32_t newSpawnId, std::int32_t& simulationDonutId);

  std::int32_t ID() const { return id_; }
  std::int32_t X() const { return x_; }
  std::int32_t Y() const { return y_; }
  std::int32_t PreviousX() const { return previousX_; }
  std::int32_t PreviousY() const { return previousY_; }
  std::uint8_t VisitedStationsBits() const { return visitedStationsBits_; }
  const SpawnerIdList& SpawnerIds() const { return spawnerIds_; }
  bool IsTestDonut() const { return isTestDonut_; }

  // Clears the per-step flags; the deletion marks, StepsSinceMovement and the
  // removal animation keep their values.
  void PreStepRefresh() {
    IsRecursivelyEvaluating = false;
    HasRecursivelyCheckedCanMove = false;
    HasBeenMovedThisStep = false;
    IsOnEscapableTileThisStep = false;
    IsPartOfDenseCycleThisStep = false;
    DonutAdditionAnimation = DonutAdditionType::None;
  }
  void SetPosition(std::int32_t x, std::int32_t y) {
    previousX_ = x_;
    previousY_ = y_;
    x_ = x;
    y_ = y;
    StepsSinceMovement = 0;
    HasBeenMovedThisStep = true;
  }
  void AddVisitedStationType(StationType stationType);
  // The highest topping bit set (Cherries first), else Plain.
  StationType GetMostRecentStationType() const;
  // Any: always; Plain: no topping at all; otherwise every bit of the type is set.
  bool ContainsVisitedStationType(StationType stationType) const;
  // The bits equal the type's full chain exactly; Any: always; other values: never.
  bool EqualsVisitedStationType(StationType stationType) const;
  // Counts towards the win: the bits equal a win condition's mask and match the exit's type.
  bool IsCorrectDonut(const StageData& levelSimulation, StationType endPointReceivingType) const;
  std::string ToString() const;

  bool IsRecursivelyEvaluating = false;
  bool HasRecursivelyCheckedCanMove = false;
  bool HasBeenMovedThisStep = false;
  bool DeleteNextStep = false;
  bool DeleteThisStep = false;
  std::int32_t StepsSinceMovement = 0;
  bool IsOnEscapableTileThisStep = false;
  bool IsPartOfDenseCycleThisStep = false;
  DonutAdditionType DonutAdditionAnimation = DonutAdditionType::StandardOven;
  DonutRemovalType DonutRemovalAnimation = DonutRemovalType::None;

 private:
  Donut(std::int32_t startX, std::int32_t startY, bool isTestDonut, std::int32_t& simulationDonutId);
  void AddSpawnerId(std::int32_t id);

  std::int32_t id_;
  std::int32_t x_;
  std::int32_t y_;
  std::int32_t previousX_;
  std::int32_t previousY_;
  std::uint8_t visitedStationsBits_ = ToBits(StationType::Plain);
  bool isTestDonut_;
  SpawnerIdList spawnerIds_;
};
