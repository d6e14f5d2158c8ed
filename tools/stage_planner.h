#pragma once
// Lays a belt layout on a stage for the stage author: from every oven, the
// fewest new belts that carry its donuts to an exit that takes them, one
// flow after the other, later flows free to join the belts of earlier ones.
// Teleporter entrances and splitters end a flow and start new ones at the
// teleporter's exits and the splitter's two sides.
//
// A model of the simulation's movement for one donut at a time (stations,
// pushers, turntables passed straight, fixed belts followed); the layouts it
// returns are candidates that the real simulation must confirm.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "tools/content_play.h"

struct StageData;

struct PlannedLayout {
  std::vector<LayoutBelt> belts;
  // Per exit of the stage (list order): the topping masks delivered there.
  std::vector<std::set<std::uint8_t>> delivered;
  // Per delivery: the oven (list position) and the exit (list position).
  std::vector<std::pair<std::int32_t, std::int32_t>> ovenExitPairs;
  std::vector<std::uint8_t> pairMasks;
  bool pushed = false;
  bool teleported = false;
  bool split = false;
  // Some turntable was crossed by two flows in both directions of travel.
  bool crossed = false;
};

// `wanted` is the set of masks an exit may take (with its own type). Null
// when some oven's donuts can reach no exit.
std::optional<PlannedLayout> PlanLayout(const StageData& stage, const std::set<std::uint8_t>& wanted,
                                        const std::vector<std::int32_t>& ovenOrder);
