#pragma once
// The catalogue's order of mechanics: which stage introduces each one, and
// which of them a parsed stage uses. The content checks hold every stage to
// it and the report lists it; the stage author composes worlds by it.

#include <cstdint>
#include <string_view>
#include <vector>

struct StageData;

enum class Mechanic : std::uint8_t {
  Frosting,
  Sprinkles,
  WhippedCream,
  Cherries,
  SeveralOvens,
  SeveralExits,
  ExitTypes,
  SeveralWinConditions,
  FixedWalls,
  FixedBelts,
  SpawnSet,
  Turntables,
  Pushers,
  ReversedConveyors,
  Teleporters,
  Splitters,
  SpawnSpacing,
  SharedTeleporterExits,
};

struct MechanicIntroduction {
  Mechanic mechanic;
  std::string_view name;
  std::int32_t world;
  std::int32_t stage;
};

// Every mechanic with the stage that introduces it, in catalogue order.
const std::vector<MechanicIntroduction>& MechanicIntroductions();
std::string_view MechanicName(Mechanic mechanic);
// The mechanics the stage record uses (belts, one oven and one exit are not listed).
std::vector<Mechanic> MechanicsOf(const StageData& stage);
// The stage of world 1 whose winning run must last at least kLongRunSteps.
constexpr std::int32_t kLongRunStage = 5;
constexpr std::int32_t kLongRunSteps = 45;
