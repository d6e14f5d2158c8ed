// Start-up: from a fresh engine (the headless game as the process starts it:
// manual clock, null renderer, virtual audio, a new data folder) through the
// boot scene into the game scene, until the first frame in which the title
// screen owns input and its factory has been pre-warmed. Wall time per boot;
// the target is under a second. Run with SDL_VIDEODRIVER=offscreen
// SDL_AUDIODRIVER=dummy, as the tests run.
//   boot: 0 = "BootNoVideo" (the game scene at once), 1 = "Boot" (the logo
//         sequence, about two seconds of frames, with the game scene loaded
//         behind it), as the game starts.
#include <benchmark/benchmark.h>

#include <memory>

#include "input/input_manager.h"
#include "menus/start_manager.h"
#include "tests/support/scene_harness.h"

namespace {

bool TitleReady() {
  StartManager* title = StartManager::SoftExists() ? StartManager::instance() : nullptr;
  if (!title || !GameInput::InputManager::exists()) return false;
  if (GameInput::InputManager::instance().GetCurrentController() != title) return false;
  StageManager* stage = StartManager::titleStageManager.get();
  return stage && stage->stageSimulation() &&
         stage->stageSimulation()->StepNumber() >= StartManager::PRE_WARM_STEPS;
}

void BM_StartupToInteractiveTitle(benchmark::State& state) {
  const char* boot = state.range(0) == 0 ? "BootNoVideo" : "Boot";
  int frames = 0;
  for (auto _ : state) {
    auto game = std::make_unique<testing_support::SceneHarness>();
    game->LoadScene(boot);
    if (!game->StepUntil(TitleReady)) {
      state.SkipWithError("the title never became interactive");
      break;
    }
    frames = game->frames();
    state.PauseTiming();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_StartupToInteractiveTitle)
    ->ArgName("boot")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
