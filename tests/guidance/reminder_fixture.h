#pragma once
// The game scene over a tiny catalogue with the shipped guidance record: the
// reminders are the game's own, on the game's text box, reading the real
// stage. Belts are laid through the stage facade as a stored layout is laid;
// play commands go through the gameplay controller or the keyboard.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/stage_parser.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "guidance/narrative_display_controller.h"
#include "presentation/camera_controller.h"
#include "guidance/narrative_manager.h"
#include "guidance/tutorial_base.h"
#include "guidance/type_out_text.h"
#include "engine/text/rich_text.h"
#include "input/input_manager.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"
#include "tests/support/scene_harness.h"

namespace reminder_test {

// A line: oven, three belt cells, exit; won at the first delivery.
inline const std::string kLineStage = "WinOrder: 1; Plain\n'---\"\n";
inline const std::string kLineWin = "'III\"\n";

class ReminderTest : public ::testing::Test {
 protected:
  // One world of `stages` (name, text); the shipped guidance record.
  void WriteWorlds(const std::vector<testing_support::SceneHarness::World>& worlds) {
    const std::filesystem::path shipped = engine::Resources::ContentRoot();
    std::string record;
    {
      std::ifstream in(shipped / "Data/Guidance.json");
      record.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The reminders alone: the stage tutorials and story lines bound to 1-1, 1-2, ... of the
    // shipped catalogue would take the box on the tiny stages of the same numbers.
    nlohmann::json json = nlohmann::json::parse(record);
    nlohmann::json& list = json["narratives"];
    for (auto it = list.begin(); it != list.end();) {
      const std::string id = it->value("id", "");
      const std::string className = it->value("class", "");
      const bool stageBound = it->contains("values") && (*it)["values"].contains("world");
      const bool reminder = id.rfind("reminder-", 0) == 0 && !stageBound &&
                            className != "AroundFrostingStationReminder" &&
                            className != "ThroughFrostingStationReminder";
      it = reminder ? it + 1 : list.erase(it);
    }
    game.WriteCatalogue(worlds);
    game.WriteContent("Data/Guidance.json", json.dump());
  }

  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
  }

  void Enter(int world, int stageNumber) {
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stageNumber);
    ViewManager::instance()->GoToView(View::Game);
    ASSERT_TRUE(game.StepUntil([&] {
      StageManager* s = GameplayManager::currentStage.get();
      return s && !s->stageLoading() && !CameraController::isTransitioning();
    }, 60 * 20));
    game.StepFrames(2);
  }

  // Loads another stage of the catalogue in place of the current one.
  void LoadStage(int world, int stageNumber) {
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stageNumber);
    GameplayManager::instance()->LoadLevel(false);
    ASSERT_TRUE(game.StepUntil([&] {
      StageManager* s = GameplayManager::currentStage.get();
      return s && !s->stageLoading() && !CameraController::isTransitioning();
    }, 60 * 20));
    game.StepFrames(2);
  }

  StageManager& stage() { return *GameplayManager::currentStage; }
  StageSimulation& simulation() { return *stage().stageSimulation(); }

  // The layout's belts laid as stored, without snapping; their cells in laying order.
  std::vector<GridCell> Lay(const std::string& layout) {
    auto parsed = StageParser::ParseLevelData(layout, "_layout");
    std::vector<GridCell> cells;
    ConveyorManager::SkipEndPointConveyorSnapping = true;
    for (const auto& belt : parsed->startingConveyorBelts) {
      const GridCell cell{belt->X(), belt->Y()};
      stage().AddConveyorBelt(cell, cell, belt->orientation, false, false);
      cells.push_back(cell);
    }
    ConveyorManager::SkipEndPointConveyorSnapping = false;
    return cells;
  }
  void LayBelt(int x, int y, Orientation o) {
    ConveyorManager::SkipEndPointConveyorSnapping = true;
    stage().AddConveyorBelt({x, y}, {x, y}, o, false, false);
    ConveyorManager::SkipEndPointConveyorSnapping = false;
  }

  template <typename T>
  T& Reminder() {
    T* found = engine::SceneManager::FindFirstObjectOfType<T>(engine::FindObjects::IncludeInactive);
    if (!found) {
      ADD_FAILURE() << "no reminder of that class in the scene";
      throw std::runtime_error("missing reminder");
    }
    return *found;
  }
  // The narrative on screen, or null.
  static NarrativeBase* Current() { return NarrativeManager::instance() ? NarrativeManager::currentNarrative() : nullptr; }
  template <typename T>
  bool Shows() {
    return Reminder<T>().isShown;
  }
  // The reminder's own answer of this frame (another may hold the box).
  template <typename T>
  bool Wants() {
    return Reminder<T>().shouldShow;
  }
  static std::string CurrentName() {
    NarrativeBase* n = Current();
    return n ? n->gameObject().name() : std::string("nothing");
  }
  template <typename T>
  bool ShowsWithin(double seconds) {
    return game.StepUntil([&] { return Reminder<T>().isShown; }, static_cast<int>(seconds * 60.0));
  }
  void Tap(engine::Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrame();
  }
  // The camera's moves (onto the board, to and from the run's pose) hide every line while they last.
  void SettleCamera() {
    game.StepFrames(5);
    ASSERT_TRUE(game.StepUntil([] { return !CameraController::isTransitioning(); }, 60 * 10));
    game.StepFrames(2);
  }
  bool StepUntilResult(int frames = 60 * 60) {
    return game.StepUntil([&] { return stage().activeSimulationResult() != SimulationResult::None; }, frames);
  }

  testing_support::SceneHarness game;
};

}  // namespace reminder_test
