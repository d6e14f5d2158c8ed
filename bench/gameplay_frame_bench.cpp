// One frame of the running game in the game scene, headless (null renderer,
// virtual audio output): the stage's update with its beat playback, the donut
// and station views, the fault markers, the colour controllers and the
// engine's walk over every live component. Step frames (the simulation steps
// in them) and other frames are timed apart, at speeds 1 and 48.
//   boards: 0 = the largest shipped stage (16 x 16) with its solution laid,
//           1 = the 62 x 100 serpentine of the simulation benchmark, laid as
//               the player's belts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/benchmark_boards.h"
#include "board/stage_parser.h"
#include "engine/core/resources.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "simulation/stage_simulation.h"
#include "tests/support/scene_harness.h"

namespace {

constexpr const char* kLargestShipped = "Stage_9_7";

// The grid's belts taken out of a stage text (the first line is its header).
std::string WithoutBelts(std::string text) {
  for (std::size_t i = text.find('\n'); i < text.size(); ++i) {
    if (std::string_view("IJU*").find(text[i]) != std::string_view::npos) text[i] = '-';
  }
  return text;
}

struct RunningGame {
  testing_support::SceneHarness game;
  StageManager* stage = nullptr;

  explicit RunningGame(int board) {
    std::string text, layout;
    if (board == 0) {
      text = engine::Resources::LoadText(std::string("Data/Stages/") + kLargestShipped);
      layout = engine::Resources::LoadText(std::string("Data/StageSolutions/") + kLargestShipped);
    } else {
      layout = benchboards::Serpentine();
      text = WithoutBelts(layout);
    }
    game.WriteCatalogue({{{"_bench", text}}});
    game.LoadScene("BootNoVideo");
    game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); });
    game.StepFrames(2);
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(1);
    ViewManager::instance()->GoToView(View::Game);
    game.StepUntil([&] { return GameplayManager::currentStage && !GameplayManager::currentStage->stageLoading(); });
    stage = GameplayManager::currentStage.get();
    if (!stage) return;
    auto parsed = StageParser::ParseLevelData(layout, "_layout");
    ConveyorManager::ScopedSwitch noSnap(ConveyorManager::SkipEndPointConveyorSnapping);
    ConveyorManager::ScopedSwitch noPush(ConveyorManager::SkipStatePushing);
    for (const auto& belt : parsed->startingConveyorBelts) {
      const GridCell cell{belt->X(), belt->Y()};
      if (!stage->SpaceOccupied(cell)) stage->AddConveyorBelt(cell, cell, belt->orientation, false, false);
    }
    game.StepFrames(2);
    // The stage's own run: no outcome pause, so a finished run starts again.
    stage->StartSimulation(0, true);
    game.StepSeconds(3.0);
  }
};

// One game scene at a time: the harness resets the game's process-wide state,
// so a second one would take the first one's scene over.
struct Current {
  int board = -1;
  std::unique_ptr<RunningGame> game;
};

Current& Games() {
  static Current current;
  return current;
}

RunningGame* GameOn(int board) {
  Current& current = Games();
  if (current.board != board) {
    current.game.reset();
    current.game = std::make_unique<RunningGame>(board);
    current.board = board;
  }
  return current.game->stage ? current.game.get() : nullptr;
}

// Args: board, speed, step frame (1) or other frame (0).
void BM_RunningFrame(benchmark::State& state) {
  RunningGame* running = GameOn(static_cast<int>(state.range(0)));
  if (!running) {
    state.SkipWithError("the stage was not built");
    return;
  }
  StageManager& stage = *running->stage;
  StageSimulation& simulation = *stage.stageSimulation();
  GameplayManager::speedModifier = static_cast<float>(state.range(1));
  const bool wantStep = state.range(2) != 0;
  running->game.StepFrames(2);
  for (auto _ : state) {
    for (;;) {
      const int before = simulation.StepNumber();
      const auto start = std::chrono::steady_clock::now();
      running->game.StepFrame();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      const bool stepped = simulation.StepNumber() != before;
      if (stage.activeSimulationResult() != SimulationResult::None) {
        stage.StopSimulation();
        stage.StartSimulation(0, false);
      }
      if (stepped == wantStep) {
        state.SetIterationTime(took.count());
        break;
      }
    }
  }
  state.counters["step"] = simulation.StepNumber();
  GameplayManager::speedModifier = 1;
}

BENCHMARK(BM_RunningFrame)
    ->ArgNames({"board", "speed", "step"})
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, 48, 1})
    ->Args({0, 48, 0})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 48, 1})
    ->Args({1, 48, 0})
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Games().game.reset();
  benchmark::Shutdown();
  return 0;
}
