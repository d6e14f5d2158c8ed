// One frame of the parade of completed stages, headless (null renderer,
// virtual audio output), while three boards cross the screen: their updates
// with the beat playback of their replayed runs, the donut and station views
// and the engine's walk over every live component. The world holds twelve
// copies of the largest shipped stage (16 x 16), each completed with its
// solution as the stored winning layout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "board/stage_parser.h"
#include "engine/core/resources.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "save/save_manager.h"
#include "tests/support/scene_harness.h"

namespace {

constexpr const char* kLargestShipped = "Stage_9_7";
constexpr int kStages = 12;

std::string Name(int i) { return fmt::format("_parade{}", i); }

struct ParadeGame {
  testing_support::SceneHarness game;
  bool ready = false;

  ParadeGame() {
    const std::string text = engine::Resources::LoadText(std::string("Data/Stages/") + kLargestShipped);
    const std::string layout = engine::Resources::LoadText(std::string("Data/StageSolutions/") + kLargestShipped);
    testing_support::SceneHarness::World world;
    for (int i = 1; i <= kStages; ++i) world.emplace_back(Name(i), text);
    game.WriteCatalogue({world});
    game.LoadScene("BootNoVideo");
    game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); });
    game.StepFrames(2);
    auto solution = StageParser::ParseLevelData(layout, "_solution");
    for (int i = 1; i <= kStages; ++i) {
      auto stage = StageParser::ParseLevelData(text, Name(i), 1, i);
      SaveManager::SetStageCompleted(*stage, solution->startingConveyorBelts, 200);
    }
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(kStages);
    ViewManager::instance()->GoToView(View::Game);
    game.StepUntil([&] { return GameplayManager::currentStage && !GameplayManager::currentStage->stageLoading(); });
    ready = static_cast<bool>(GameplayManager::currentStage);
  }

  // Parade boards on their way (the completed stage, first, is not one).
  int Crossing() const {
    int count = 0;
    const auto& stages = GameplayManager::instance()->playbackStages();
    for (std::size_t i = 1; i < stages.size(); ++i) count += stages[i] ? 1 : 0;
    return count;
  }

  // A parade running with at least three boards crossing.
  bool Ready() {
    if (!GameplayManager::isPlayingBack || Crossing() < 3) {
      if (!GameplayManager::isPlayingBack) {
        GameplayManager::SetCurrentWorldNumber(1);
        GameplayManager::SetCurrentStageNumber(kStages);
        ViewManager::instance()->GoToView(View::Game);
        game.StepSeconds(2.0);
        GameplayManager::instance()->StartPlayback();
      }
      if (!game.StepUntil([&] { return Crossing() >= 3; }, 60 * 30)) return false;
    }
    return true;
  }
};

// One game scene for the program; gone before the benchmark library shuts down.
std::unique_ptr<ParadeGame>& Parade() {
  static std::unique_ptr<ParadeGame> parade;
  return parade;
}

void BM_ParadeFrame(benchmark::State& state) {
  std::unique_ptr<ParadeGame>& parade = Parade();
  if (!parade) parade = std::make_unique<ParadeGame>();
  if (!parade->ready) {
    state.SkipWithError("the stage was not built");
    return;
  }
  for (auto _ : state) {
    if (!parade->Ready()) {
      state.SkipWithError("no three boards crossed");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    parade->game.StepFrame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
  }
  state.counters["boards"] = parade->Crossing();
}

BENCHMARK(BM_ParadeFrame)
    ->UseManualTime()
    ->Iterations(120)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Parade().reset();
  benchmark::Shutdown();
  return 0;
}
