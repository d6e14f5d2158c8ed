#pragma once
// The game scene with the shipped guidance record over a tiny catalogue: each
// test writes the few stages it needs at the world and stage numbers the
// tutorials are bound to, enters one at the Game view and lays belts through
// the stage facade, then reads which narratives want to show and which one the
// text box holds.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "guidance/narrative_manager.h"
#include "guidance/stage_narratives.h"
#include "guidance/stage_reminders.h"
#include "guidance/stage_tutorials.h"
#include "input/cursor_manager.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/support/scene_harness.h"

namespace guidance_test {

// A one-row stage for the catalogue places no test looks at.
inline const std::string kFiller = "WinOrder: 1; Plain\n'-\"\n";

// The Game view on world-stage, the stage built and loaded and input free.
inline void EnterStage(testing_support::SceneHarness& game, int world, int stage) {
  GameplayManager::SetCurrentWorldNumber(world);
  GameplayManager::SetCurrentStageNumber(stage);
  if (ViewManager::currentView() != View::Game) {
    ViewManager::instance()->GoToView(View::Game);
  } else {
    GameplayManager::instance()->LoadLevel(false);
  }
  ASSERT_TRUE(game.StepUntil([&] {
    StageManager* s = GameplayManager::currentStage.get();
    return s && !s->stageLoading() && s->stageData() && s->stageData()->worldNumber == world &&
           s->stageData()->stageNumber == stage;
  })) << game.LogLines(engine::LogType::Error);
  ASSERT_TRUE(game.StepUntil([] { return !GameInput::InputManager::instance().ControlLocked(); }, 60 * 10));
  game.StepFrames(2);
}

// The class name of a narrative, as the tests compare them.
inline std::string NarrativeClassOf(const NarrativeBase* n) {
  if (dynamic_cast<const CreationTutorial*>(n)) return "CreationTutorial";
  if (dynamic_cast<const MovementTutorial*>(n)) return "MovementTutorial";
  if (dynamic_cast<const MakeAPathTutorial*>(n)) return "MakeAPathTutorial";
  if (dynamic_cast<const StartFactoryTutorial*>(n)) return "StartFactoryTutorial";
  if (dynamic_cast<const FrostingTutorial*>(n)) return "FrostingTutorial";
  if (dynamic_cast<const SprinklesTutorial*>(n)) return "SprinklesTutorial";
  if (dynamic_cast<const WhippedCreamTutorial*>(n)) return "WhippedCreamTutorial";
  if (dynamic_cast<const CherriesTutorial*>(n)) return "CherriesTutorial";
  if (dynamic_cast<const MultiOvenTutorial*>(n)) return "MultiOvenTutorial";
  if (dynamic_cast<const SpeedUpTutorial*>(n)) return "SpeedUpTutorial";
  if (dynamic_cast<const GenericExitTutorial*>(n)) return "GenericExitTutorial";
  if (dynamic_cast<const PusherTutorial*>(n)) return "PusherTutorial";
  if (dynamic_cast<const TogglerTutorial*>(n)) return "TogglerTutorial";
  if (dynamic_cast<const ShowUntilMachineStartTutorial*>(n)) return "ShowUntilMachineStartTutorial";
  if (dynamic_cast<const ColorChangeTutorial*>(n)) return "ColorChangeTutorial";
  if (dynamic_cast<const AroundFrostingStationReminder*>(n)) return "AroundFrostingStationReminder";
  if (dynamic_cast<const ThroughFrostingStationReminder*>(n)) return "ThroughFrostingStationReminder";
  if (dynamic_cast<const FrostingReminder*>(n)) return "FrostingReminder";
  if (dynamic_cast<const CreationReminder*>(n)) return "CreationReminder";
  if (dynamic_cast<const BasicStageNarrative*>(n)) return "BasicStageNarrative";
  if (dynamic_cast<const DonutsDeliveredNarrative*>(n)) return "DonutsDeliveredNarrative";
  return "other";
}

// The shipped guidance record, read before the harness points the content root at the test's folder.
struct ShippedGuidanceRecord {
  std::string shippedRecord_ = [] {
    std::ifstream in(engine::Resources::ContentRoot() / "Data/Guidance.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }();
};

// The play fixture's stage helpers (stage(), Lay()) over the test's own catalogue.
class StageGuidanceTest : protected ShippedGuidanceRecord, public play_test::PlayTest {
 protected:
  using World = testing_support::SceneHarness::World;

  // Worlds 1..n, each stage a text; an empty text is a filler stage.
  void Boot(std::vector<std::vector<std::string>> worlds, bool story = false) {
    std::vector<World> catalogue;
    for (std::size_t w = 0; w < worlds.size(); ++w) {
      World world;
      for (std::size_t s = 0; s < worlds[w].size(); ++s) {
        const std::string& text = worlds[w][s];
        world.emplace_back("T" + std::to_string(w + 1) + "_" + std::to_string(s + 1), text.empty() ? kFiller : text);
      }
      catalogue.push_back(std::move(world));
    }
    game.WriteCatalogue(catalogue);
    game.WriteContent("Data/Guidance.json", shippedRecord_);
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
    settings = engine::SceneManager::FindFirstObjectOfType<SettingsManager>(engine::FindObjects::ActiveObjects);
    ASSERT_NE(settings, nullptr);
    // The story lines come first on a world's first stage; most tests look past them.
    if (!story && SettingsManager::narrativeEnabled()) settings->ToggleNarrativeEnabled();
  }

  void Enter(int world, int stage) { EnterStage(game, world, stage); }

  template <typename T>
  T* Find() {
    return engine::SceneManager::FindFirstObjectOfType<T>(engine::FindObjects::IncludeInactive);
  }

  // The class names of the narratives whose last answer was "show".
  std::set<std::string> Qualifying() {
    std::set<std::string> names;
    NarrativeManager* manager = NarrativeManager::instance();
    if (!manager) return names;
    for (const auto* list : {&manager->hiddenNarratives(), &manager->queuedNarratives()}) {
      for (const engine::Ref<NarrativeBase>& n : *list) {
        if (n && n->shouldShow) names.insert(ClassOf(n.get()));
      }
    }
    return names;
  }
  static std::string Shown() {
    NarrativeBase* n = NarrativeManager::currentNarrative();
    return n ? ClassOf(n) : "";
  }
  static std::string ClassOf(const NarrativeBase* n) { return NarrativeClassOf(n); }
  void Tap(engine::Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }

  SettingsManager* settings = nullptr;
};

}  // namespace guidance_test
