// Per-frame cost of the narrative manager's update: every narrative of the
// shipped guidance record plus 48 stage tutorials (six worlds of eight stages,
// about what the finished game holds) and 8 reminders, on a stopped stage and
// on a running one, in the first world's third stage (one tutorial on screen).
// Each frame asks every narrative once. Report medians
// (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/guidance_scene.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_manager.h"
#include "guidance/stage_tutorial_base.h"

namespace {

// Times the narrative manager alone, with fixed answers standing in for the game's rules. The two
// narrative classes return constants or plain fields, so little of the measured time is their own.
// The benchmark installs hooks for the view and stage, sets the current world and stage, builds
// the guidance scene and adds its extra narratives to it. It then steps two frames before the
// timed loop, which calls the manager directly.
class BenchStageTutorial : public StageTutorialBase {
 public:
  std::int32_t world = 0;
  std::int32_t stage = 0;
  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stage; }
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowStageTutorial() override { return true; }
};

class BenchReminder : public TutorialBase {
 public:
  bool allowManualAdvancement() const override { return false; }

 protected:
  // Always refuses, so a reminder adds the cost of being asked without becoming eligible.
  bool ShouldShowTutorial() override { return false; }
};

void BM_NarrativeManagerFrame(benchmark::State& state) {
  const bool running = state.range(0) != 0;
  engine::Resources::SetContentRoot(GLAZEWORKS_CONTENT_DIR);
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
  GuidanceServices::Hooks hooks;
  hooks.currentView = [] { return View::Game; };
  // Captures running by value, because the hook is moved into GuidanceServices and must not refer
  // back to a local.
  hooks.currentStage = [running]() -> std::optional<GuidanceServices::StageFacts> {
    GuidanceServices::StageFacts facts;
    facts.activeSimulationState = running ? SimulationState::Playing : SimulationState::Stopped;
    return facts;
  };
  GuidanceServices::SetHooks(std::move(hooks));
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(3);

  GuidanceScene::Built built = GuidanceScene::Build(scene);
  TutorialSegment segment;
  segment.segmentDatas.push_back({});
  segment.segmentDatas.back().term = "Bench/Line";
  // Starts from the narratives the scene already has; add raises it by 48 + 8 = 56.
  int narratives = static_cast<int>(built.narratives.size());
  auto add = [&](auto* made) {
    made->narrativeObject = built.gameTextBox;
    made->segments = {segment};
    // Activation comes last, so the numbers, priority, text box and segments are filled in before
    // the object goes active.
    made->gameObject().SetActive(true);
    ++narratives;
  };
  // Of the 48 pairs, only world 1, stage 3 equals the current numbers set above.
  for (int world = 1; world <= 6; ++world) {
    for (int stage = 1; stage <= 8; ++stage) {
      engine::GameObject& object = scene.CreateGameObject("Tutorial", nullptr, false);
      auto& tutorial = object.AddComponent<BenchStageTutorial>();
      tutorial.world = world;
      tutorial.stage = stage;
      tutorial.priorityBucket = NarrativeBase::PRIORITY_STAGE_TUTORIAL;
      add(&tutorial);
    }
  }
  for (int i = 0; i < 8; ++i) {
    engine::GameObject& object = scene.CreateGameObject("Reminder", nullptr, false);
    auto& reminder = object.AddComponent<BenchReminder>();
    reminder.priorityBucket = NarrativeBase::PRIORITY_REMINDER_TUTORIAL;
    reminder.validSimResults = {SimulationResult::None, SimulationResult::Jammed};
    add(&reminder);
  }
  engine.StepFrame(1.0 / 60.0);  // registration
  engine.StepFrame(1.0 / 60.0);
  NarrativeManager& manager = *built.manager;
  // Calling Update rather than StepFrame keeps the rest of the engine's frame out of the time.
  for (auto _ : state) manager.Update();
  state.counters["narratives"] = narratives;
  state.counters["showing"] = NarrativeManager::narrativeShowing() ? 1 : 0;
  // The hooks are static and would otherwise carry over into the next run of this function, which
  // is registered for both arguments.
  GuidanceServices::ResetForTests();
}
BENCHMARK(BM_NarrativeManagerFrame)->Arg(0)->Arg(1)->ArgNames({"running"})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
