// simulate STAGE [--layout LAYOUT] [--steps N] [--trace]
//
// Parses STAGE, lays the fixed belts of LAYOUT (a stage text, as saved
// layouts are) as the player's belts, resets with the test runs and runs real
// steps until a result or N steps (default 5000). Prints one JSON object;
// --trace first prints one JSON line per step with the donuts on the board.
// Exit codes: 0 done, 2 a file that can't be read or parsed or a stage the
// simulation can't play, 64 bad usage.
#include "tools/stage_simulate.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "board/stage_parser.h"
#include "board/stage_validation.h"
#include "tools/stage_cells.h"
#include "tools/stage_files.h"
#include "engine/core/files.h"
#include "simulation/stage_simulation.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kBadFile = 2;
constexpr int kUsageError = 64;

int Usage() {
  std::cerr << "usage: glazeworks-stage simulate STAGE [--layout LAYOUT] [--steps N] [--trace]\n";
  return kUsageError;
}

bool OnBoard(const StageData& stage, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < stage.boardWidth && y < stage.boardHeight;
}

// Why the simulation can't play the stage: a board beyond its per-cell tables,
// or pieces off the board (a grid row longer than the first); none when it can.
std::optional<std::string> Unplayable(const StageData& stage) {
  if (std::optional<std::string> size = BoardSizeProblem(stage)) return size;
  std::size_t outside = 0;
  auto count = [&](const auto& pieces) {
    for (const auto& piece : pieces) outside += OnBoard(stage, piece->X(), piece->Y()) ? 0 : 1;
  };
  count(stage.stations);
  count(stage.pushers);
  count(stage.fixedWalls);
  count(stage.togglingConveyorBelts);
  count(stage.turntableConveyorBelts);
  count(stage.startPoints);
  count(stage.endPoints);
  count(stage.startingConveyorBelts);
  if (outside == 0) return std::nullopt;
  return std::to_string(outside) + " piece" + (outside == 1 ? " lies" : "s lie") + " outside the " +
         std::to_string(stage.boardWidth) + " x " + std::to_string(stage.boardHeight) + " board";
}

void LayLayout(StageSimulation& simulation, const StageData& layout) {
  const StageData& stage = *simulation.stageData();
  const auto occupied = StageCells(stage);
  std::unordered_set<GridCell> laid;
  auto& belts = simulation.conveyorBeltPieces();
  for (const auto& belt : layout.startingConveyorBelts) {
    const GridCell cell{belt->X(), belt->Y()};
    if (!OnBoard(stage, cell.x, cell.y)) {
      std::cerr << "layout belt at " << cell.x << ", " << cell.y << " skipped: it lies off the board\n";
      continue;
    }
    if (occupied.contains(cell) || !laid.insert(cell).second) {
      std::cerr << "layout belt at " << cell.x << ", " << cell.y << " skipped: the cell is taken\n";
      continue;
    }
    belts.push_back(std::make_shared<ConveyorBelt>(belt->orientation, cell.x, cell.y, false));
  }
}

Json TraceLine(const StageSimulation& simulation, int step) {
  Json donuts = Json::array();
  for (const auto& donut : simulation.donuts()) {
    donuts.push_back(Json::array({donut->X(), donut->Y(), static_cast<int>(donut->VisitedStationsBits())}));
  }
  return Json{{"step", step}, {"result", static_cast<int>(simulation.activeSimulationResult())}, {"donuts", donuts}};
}

}  // namespace

int SimulateCommand(const std::vector<std::string>& args) {
  std::optional<std::string> stageFile;
  std::optional<std::string> layoutFile;
  int maxSteps = 5000;
  bool trace = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--layout" && i + 1 < args.size()) {
      layoutFile = args[++i];
    } else if (args[i] == "--steps" && i + 1 < args.size()) {
      const std::string& value = args[++i];
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), maxSteps);
      if (error != std::errc() || end != value.data() + value.size() || maxSteps < 0) return Usage();
    } else if (args[i] == "--trace") {
      trace = true;
    } else if (!stageFile && !args[i].starts_with("--")) {
      stageFile = args[i];
    } else {
      return Usage();
    }
  }
  if (!stageFile) return Usage();

  // The layout is parsed under the stage's name, so the portrait turn treats both alike.
  const std::string name = std::filesystem::path(*stageFile).stem().string();
  const auto stage = ParseStageFile(*stageFile, name);
  if (!stage) return kBadFile;
  if (std::optional<std::string> problem = Unplayable(*stage)) {
    std::cerr << *stageFile << ": the simulation can't play this stage: " << *problem << "\n";
    return kBadFile;
  }
  std::shared_ptr<StageData> layout;
  if (layoutFile) {
    layout = ParseStageFile(*layoutFile, name);
    if (!layout) return kBadFile;
  }

  try {
    StageSimulation simulation(stage);
    if (layout) LayLayout(simulation, *layout);
    simulation.ResetSimulation(true);
    const auto predicted = simulation.PredictedSimulationResult();
    const int testStepCount = simulation.StepsForSimulationToComplete();

    int resultStep = -1;
    for (int step = 0; step < maxSteps; ++step) {
      simulation.RunSimulationStep(0);
      if (trace) std::cout << TraceLine(simulation, step).dump() << "\n";
      if (simulation.activeSimulationResult() != SimulationResult::None) {
        resultStep = step;
        break;
      }
    }

    int delivered = 0;
    for (const auto& oven : stage->startPoints) {
      if (oven->TeleportId == 0) delivered += oven->NumberOfDeliveredDonuts;
    }
    Json offending = Json::array();
    for (const GridCell& cell : simulation.offendingPoints) offending.push_back(Json::array({cell.x, cell.y}));
    Json out;
    out["predicted"] = static_cast<int>(predicted);
    out["testStepCount"] = testStepCount;
    out["result"] = static_cast<int>(simulation.activeSimulationResult());
    out["resultStep"] = resultStep;
    out["stepNumber"] = simulation.StepNumber();
    out["donutsDelivered"] = delivered;
    out["offendingPoints"] = offending;
    std::cout << out.dump() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << *stageFile << ": the simulation can't play this stage: " << e.what() << "\n";
    return kBadFile;
  }
}
