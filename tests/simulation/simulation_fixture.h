#pragma once
// Tiny stages for the simulation tests: a stage text (named with a leading
// "_" so the parser never turns it) and, optionally, a layout text of the same
// size whose belts are laid as the player's.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/stage_parser.h"
#include "simulation/stage_simulation.h"

namespace simtest {

inline std::shared_ptr<StageData> Parse(std::string_view text, std::string_view name = "_sim") {
  return StageParser::ParseLevelData(text, name);
}

// The layout's belts as the player's, replacing any earlier ones.
inline void LayBelts(StageSimulation& simulation, std::string_view layoutText) {
  auto& belts = simulation.conveyorBeltPieces();
  std::erase_if(belts, [](const auto& belt) { return !belt->IsFixed(); });
  const auto layout = Parse(layoutText, simulation.stageData()->stageName);
  for (const auto& belt : layout->startingConveyorBelts) {
    belts.push_back(std::make_shared<ConveyorBelt>(belt->orientation, belt->X(), belt->Y(), false));
  }
}

inline std::unique_ptr<StageSimulation> Make(std::string_view stageText, std::string_view layoutText = {},
                                             std::shared_ptr<ISimulationReporter> reporter = nullptr) {
  auto simulation = std::make_unique<StageSimulation>(Parse(stageText), std::move(reporter));
  if (!layoutText.empty()) LayBelts(*simulation, layoutText);
  return simulation;
}

// Real steps until the result is set; the 0-based index of that step, or -1.
inline int RunUntilResult(StageSimulation& simulation, int maxSteps = 1000) {
  for (int step = 0; step < maxSteps; ++step) {
    simulation.RunSimulationStep(0);
    if (simulation.activeSimulationResult() != SimulationResult::None) return step;
  }
  return -1;
}

struct Placed {
  int x, y;
  std::uint8_t bits;
  friend bool operator==(const Placed&, const Placed&) = default;
};

inline std::vector<GridCell> DonutCells(const StageSimulation& simulation) {
  std::vector<GridCell> cells;
  for (const auto& donut : simulation.donuts()) cells.push_back({donut->X(), donut->Y()});
  return cells;
}

inline bool HasDonutAt(const StageSimulation& simulation, int x, int y) { return simulation.GetDonut(x, y) != nullptr; }

}  // namespace simtest
