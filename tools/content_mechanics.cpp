/*
 * Holds the table of which stage introduces each mechanic and works out which mechanics a parsed
 * stage uses. MechanicsOf reads only the stage record, without playing it, and does not consult
 * the table, so a new mechanic needs both a table entry and a test there. Its tests run in the
 * table's order, so the returned list follows that order too. MechanicName takes its text from the
 * table.
 */
#include "tools/content_mechanics.h"

#include <algorithm>
#include <map>

#include "board/stage_data.h"

// The two numbers are world and stage. One stage may introduce several mechanics, as stage 1 of
// world 3 does. The table is built on the first call and lives until the program ends, so
// references to it stay valid.
const std::vector<MechanicIntroduction>& MechanicIntroductions() {
  static const std::vector<MechanicIntroduction> table = {
      {Mechanic::Frosting, "frosting", 1, 2},
      {Mechanic::Sprinkles, "sprinkles", 1, 3},
      {Mechanic::WhippedCream, "whipped cream", 1, 6},
      {Mechanic::Cherries, "cherries", 1, 8},
      {Mechanic::SeveralOvens, "several ovens", 2, 1},
      {Mechanic::SeveralExits, "several exits", 3, 1},
      {Mechanic::ExitTypes, "exits taking one topping", 3, 1},
      {Mechanic::SeveralWinConditions, "several win conditions", 3, 1},
      {Mechanic::FixedWalls, "fixed walls", 4, 1},
      {Mechanic::FixedBelts, "fixed belts", 4, 1},
      {Mechanic::SpawnSet, "topped or mixed donuts", 5, 1},
      {Mechanic::Turntables, "turntables", 6, 1},
      {Mechanic::Pushers, "pushers", 7, 1},
      {Mechanic::ReversedConveyors, "loops without jams", 8, 1},
      {Mechanic::Teleporters, "teleporters", 9, 1},
      {Mechanic::Splitters, "splitters", 10, 1},
      {Mechanic::SpawnSpacing, "spawn spacing", 11, 1},
      {Mechanic::SharedTeleporterExits, "one teleporter entrance feeding several exits", 11, 1},
  };
  return table;
}

std::string_view MechanicName(Mechanic mechanic) {
  for (const MechanicIntroduction& entry : MechanicIntroductions()) {
    if (entry.mechanic == mechanic) return entry.name;
  }
  // Reached only for a value without a table entry.
  return "?";
}

// Toppings are gathered as bits from stations, spawn types and win conditions together, so a
// topping counts even if it appears in only one of them.
std::vector<Mechanic> MechanicsOf(const StageData& stage) {
  std::vector<Mechanic> used;
  auto use = [&used](Mechanic m) {
    if (std::find(used.begin(), used.end(), m) == used.end()) used.push_back(m);
  };
  std::uint8_t toppings = 0;
  for (const auto& station : stage.stations) toppings |= static_cast<std::uint8_t>(station->stationType());
  for (StationType type : stage.SpawnTypes) {
    if (type != StationType::Any) toppings |= static_cast<std::uint8_t>(type);
  }
  for (const WinCondition& condition : stage.winConditions) {
    // 255 is left out because it would set all four topping bits tested below and list toppings
    // the stage may not use.
    if (condition.WinOrderBits != 255) toppings |= condition.WinOrderBits;
  }
  // Each topping is one bit: 6 is 2 + 4 and gives frosting and sprinkles. The bit of value 1 is
  // not tested, as it introduces nothing.
  if (toppings & 2) use(Mechanic::Frosting);
  if (toppings & 4) use(Mechanic::Sprinkles);
  if (toppings & 8) use(Mechanic::WhippedCream);
  if (toppings & 16) use(Mechanic::Cherries);

  std::int32_t ovens = 0;
  std::int32_t exits = 0;
  bool typedExit = false;
  // Counts the start points per teleporter id; ids 5, 5 and 7 give 5 a count of two, which makes
  // that teleporter shared.
  std::map<std::int32_t, std::int32_t> teleporterExits;
  bool teleporter = false;
  for (const auto& p : stage.startPoints) {
    // Start points with id 0 are ovens, the others are where teleported donuts come out. End
    // points split the same way below, so teleporters never raise the oven or exit counts.
    if (p->TeleportId == 0) {
      ++ovens;
    } else {
      teleporter = true;
      ++teleporterExits[p->TeleportId];
    }
  }
  for (const auto& p : stage.endPoints) {
    if (p->TeleportId == 0) {
      ++exits;
      typedExit = typedExit || p->ReceivingType() != StationType::Any;
    } else {
      teleporter = true;
    }
  }
  if (ovens > 1) use(Mechanic::SeveralOvens);
  if (exits > 1) use(Mechanic::SeveralExits);
  if (typedExit) use(Mechanic::ExitTypes);
  if (stage.winConditions.size() > 1) use(Mechanic::SeveralWinConditions);
  if (!stage.fixedWalls.empty()) use(Mechanic::FixedWalls);
  if (!stage.startingConveyorBelts.empty()) use(Mechanic::FixedBelts);
  // A single type other than plain is enough, Any included; an empty list does not count.
  if (std::any_of(stage.SpawnTypes.begin(), stage.SpawnTypes.end(), [](StationType t) { return t != StationType::Plain; })) {
    use(Mechanic::SpawnSet);
  }
  if (!stage.turntableConveyorBelts.empty()) use(Mechanic::Turntables);
  if (!stage.pushers.empty()) use(Mechanic::Pushers);
  if (stage.usesReverseConveyors) use(Mechanic::ReversedConveyors);
  if (teleporter) use(Mechanic::Teleporters);
  if (!stage.togglingConveyorBelts.empty()) use(Mechanic::Splitters);
  if (stage.blankSpacesBetweenNewDonuts > 0) use(Mechanic::SpawnSpacing);
  // Several shared ids still list the mechanic once, because use() drops repeats.
  for (const auto& [id, count] : teleporterExits) {
    if (count > 1) use(Mechanic::SharedTeleporterExits);
  }
  return used;
}
