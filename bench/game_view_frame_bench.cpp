// One frame of the Game view as the player sees it: the game scene on the
// largest shipped stage (16 x 16) with its solution laid and the factory
// running, in the phone's portrait window (540 x 960) drawn by the GL backend
// (Mesa's software renderer under SDL_VIDEODRIVER=offscreen), each frame
// waited for until the GPU is done. The same frames without a window (the
// null renderer) give the game's own share. Step frames (the simulation
// steps in them) and other frames are timed apart.
//
// BM_GameViewBoardSlide: frames while the whole board slides out and the
// next one slides in (a reload of the stage), with the window.
//
//   SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy game_view_frame_bench
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/stage_parser.h"
#include "engine/core/resources.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/window/window.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "platform/phone_build.h"
#include "simulation/stage_simulation.h"
#include "tests/support/scene_harness.h"

namespace {

constexpr const char* kLargestShipped = "Stage_9_7";

// The game scene on the largest stage, with or without the window. Built
// once per mode: the harness owns the game's process-wide state.
struct GameView {
  testing_support::SceneHarness game;
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::gl::GlUiRenderer> ui;
  StageManager* stage = nullptr;
  std::string problem;
  // Read before the harness's test content takes over.
  std::string layout = engine::Resources::LoadText(std::string("Data/StageSolutions/") + kLargestShipped);

  explicit GameView(bool withWindow) {
    if (withWindow) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      window = engine::Window::Open(game.engine, {"bench", 540, 960, false, false});
      if (!window) {
        problem = "no GL context (SDL_VIDEODRIVER=offscreen?)";
        return;
      }
      ui = std::make_unique<engine::gl::GlUiRenderer>(game.engine, window->renderer());
    }
    const std::string text = engine::Resources::LoadText(std::string("Data/Stages/") + kLargestShipped);
    game.WriteCatalogue({{{"_bench", text}}});
    game.LoadScene("BootNoVideo");
    game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); });
    game.StepFrames(2);
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(1);
    ViewManager::instance()->GoToView(View::Game);
    if (!StepUntilLoaded()) return;
    game.StepSeconds(2.0);
  }

  bool StepUntilLoaded() {
    game.StepUntil([&] { return GameplayManager::currentStage && !GameplayManager::currentStage->stageLoading(); });
    stage = GameplayManager::currentStage.get();
    if (!stage) problem = "the stage was not built";
    return stage != nullptr;
  }

  // The solution's belts, laid as stored, and the stage's own run (which
  // starts again once it ends).
  void Run() {
    auto parsed = StageParser::ParseLevelData(layout, "_layout");
    ConveyorManager::ScopedSwitch noSnap(ConveyorManager::SkipEndPointConveyorSnapping);
    ConveyorManager::ScopedSwitch noPush(ConveyorManager::SkipStatePushing);
    for (const auto& belt : parsed->startingConveyorBelts) {
      const GridCell cell{belt->X(), belt->Y()};
      if (!stage->SpaceOccupied(cell)) stage->AddConveyorBelt(cell, cell, belt->orientation, false, false);
    }
    game.StepFrames(2);
    stage->StartSimulation(0, true);
    game.StepSeconds(3.0);
  }

  // One frame, waited for until it is drawn; its wall time.
  double TimedFrame() {
    const auto start = std::chrono::steady_clock::now();
    game.StepFrame();
    if (window) glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

struct Current {
  int mode = -1;  // 0: running, no window; 1: running, window; 2: sliding, window
  std::unique_ptr<GameView> view;
};

Current& Views() {
  static Current current;
  return current;
}

GameView& ViewFor(int mode) {
  Current& current = Views();
  if (current.mode != mode) {
    current.view.reset();
    KWB::SetPhoneBuildForTests(true);
    current.view = std::make_unique<GameView>(mode != 0);
    if (current.view->stage && mode != 2) current.view->Run();
    current.mode = mode;
  }
  return *current.view;
}

// Args: window (0 or 1), step frame (1) or other frame (0).
void BM_GameViewRunningFrame(benchmark::State& state) {
  GameView& view = ViewFor(static_cast<int>(state.range(0)));
  if (!view.problem.empty()) {
    state.SkipWithError(view.problem.c_str());
    return;
  }
  StageManager& stage = *view.stage;
  StageSimulation& simulation = *stage.stageSimulation();
  const bool wantStep = state.range(1) != 0;
  for (auto _ : state) {
    for (;;) {
      const int before = simulation.StepNumber();
      const double took = view.TimedFrame();
      const bool stepped = simulation.StepNumber() != before;
      if (stage.activeSimulationResult() != SimulationResult::None) {
        stage.StopSimulation();
        stage.StartSimulation(0, false);
      }
      if (stepped == wantStep) {
        state.SetIterationTime(took);
        break;
      }
    }
  }
  state.counters["step"] = simulation.StepNumber();
}
// A step frame comes every 45 frames: fewer of them with the window, so five
// repetitions stay within a few minutes on the software renderer.
BENCHMARK(BM_GameViewRunningFrame)
    ->ArgNames({"window", "step"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameViewRunningFrame)
    ->ArgNames({"window", "step"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// Every frame of a reload's slide-out and slide-in, with the window.
void BM_GameViewBoardSlide(benchmark::State& state) {
  GameView& view = ViewFor(2);
  if (!view.problem.empty()) {
    state.SkipWithError(view.problem.c_str());
    return;
  }
  // The old board's slide-out, the build and the new board's slide-in: the
  // first three seconds of each reload.
  constexpr int kSlideFrames = 180;
  int left = 0;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      GameplayManager::instance()->LoadLevel(true);
      left = kSlideFrames;
      state.ResumeTiming();
    }
    state.SetIterationTime(view.TimedFrame());
    --left;
  }
}
BENCHMARK(BM_GameViewBoardSlide)->UseManualTime()->Iterations(180)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Views().view.reset();
  KWB::SetPhoneBuildForTests(std::nullopt);
  benchmark::Shutdown();
  return 0;
}
