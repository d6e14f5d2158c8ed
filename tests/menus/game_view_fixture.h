#pragma once
// The game scene over a tiny catalogue, entered at the Game view, with the
// game view's windows found in the scene. A test may record the play
// commands the windows give (in order, each with whether a fail popup was
// still open) and still pass them on to the real controller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "engine/core/scene.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/input_manager.h"
#include "menus/game_menu_controller.h"
#include "menus/game_view_services.h"
#include "menus/progress_entry.h"
#include "menus/result_popups.h"
#include "presentation/camera_controller.h"
#include "simulation/stage_simulation.h"
#include "tests/support/scene_harness.h"

namespace game_view_test {

// Oven, three belts, exit: won at the first delivery.
inline const std::string kLineStage = "WinOrder: 1; Plain\n'---\"\n";
inline const std::string kLineWin = "'III\"\n";
// The same board with the belts into a wall: jams.
inline const std::string kJamStage = "WinOrder: 1; Plain\n'--1\"\n";
inline const std::string kJamLayout = "'II1\"\n";
// Three lines from oven to exit, each longer than the one above: a counter
// counts each oven and exit pair once, so three plain donuts take all
// three, and they arrive one after another.
inline const std::string kThreeStage = "WinOrder: 3; Plain\n'-\"----\n'---\"--\n'-----\"\n";
inline const std::string kThreeWin = "'I\"----\n'III\"--\n'IIIII\"\n";
// Two conditions: three donuts and two more, on five lines.
inline const std::string kTwoConditions =
    "WinOrder: 3; Plain\nWinOrder: 2; Plain\n'---\"\n'---\"\n'---\"\n'---\"\n'---\"\n";
// Not skippable until completed.
inline const std::string kNotSkippable = "NotSkippable:\nWinOrder: 1; Plain\n'---\"\n";

class GameViewTest : public ::testing::Test {
 protected:
  // World 1: "_line", "_jam", "_three", "_two", "_locked"; world 2: "_line2".
  GameViewTest() {
    game.WriteCatalogue({{{"_line", kLineStage},
                          {"_jam", kJamStage},
                          {"_three", kThreeStage},
                          {"_two", kTwoConditions},
                          {"_locked", kNotSkippable}},
                         {{"_line2", kLineStage}}});
  }
  ~GameViewTest() override { GameViewServices::ResetForTests(); }

  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
    menu = engine::SceneManager::FindFirstObjectOfType<GameMenuController>(true);
    ASSERT_NE(menu, nullptr);
  }

  // The Game view on world and stage, the stage built and loaded.
  void Enter(int world, int stage) {
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stage);
    if (ViewManager::currentView() == View::Game && GameplayManager::instance()) {
      GameplayManager::instance()->LoadLevel(false);
    } else {
      ViewManager::instance()->GoToView(View::Game);
    }
    ASSERT_TRUE(game.StepUntil([&] {
      StageManager* s = GameplayManager::currentStage.get();
      return s && !s->stageLoading();
    })) << game.LogLines(engine::LogType::Warning) << game.LogLines(engine::LogType::Error);
    // The camera's move to the board holds input until it arrives.
    ASSERT_TRUE(game.StepUntil([] { return !CameraController::isTransitioning(); }));
    game.StepFrames(2);
  }

  StageManager& stage() { return *GameplayManager::currentStage; }
  StageSimulation& simulation() { return *stage().stageSimulation(); }

  void Lay(const std::string& layout) {
    auto parsed = StageParser::ParseLevelData(layout, "_layout");
    ConveyorManager::SkipEndPointConveyorSnapping = true;
    for (const auto& belt : parsed->startingConveyorBelts) {
      const GridCell cell{belt->X(), belt->Y()};
      stage().AddConveyorBelt(cell, cell, belt->orientation, false, false);
    }
    ConveyorManager::SkipEndPointConveyorSnapping = false;
  }

  bool StepUntilResult(int frames = 60 * 60) {
    return game.StepUntil([&] { return stage().activeSimulationResult() != SimulationResult::None; }, frames);
  }

  template <typename T>
  static std::vector<T*> All() {
    std::vector<T*> out;
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (const auto& go : engine::SceneManager::GetSceneAt(i)->objects()) {
        for (T* c : go->template GetComponents<T>()) out.push_back(c);
      }
    }
    return out;
  }
  FailPopupController* FailPopup(SimulationResult kind) {
    for (FailPopupController* p : All<FailPopupController>()) {
      if (p->_windowType == kind) return p;
    }
    return nullptr;
  }
  WinPopupController* WinPopup() { return engine::SceneManager::FindFirstObjectOfType<WinPopupController>(true); }
  WorldCompletePopupController* WorldComplete() {
    return engine::SceneManager::FindFirstObjectOfType<WorldCompletePopupController>(true);
  }
  ProgressEntryManager* Objectives() { return engine::SceneManager::FindFirstObjectOfType<ProgressEntryManager>(true); }
  GameInput::IInputHandler* Owner() { return GameInput::InputManager::instance().GetCurrentController(); }

  // Records every play command; `forward` passes each on to the real controller.
  void RecordCommands(bool forward) {
    GameViewServices::Hooks h;
    auto note = [this](std::string call) { calls.push_back(call + (FailPopupOwnsInput() ? " (fail popup on top)" : "")); };
    h.loadNextLevel = [note] { note("LoadNextLevel"); };
    h.pauseSimulation = [note, forward] {
      note("Pause");
      if (forward) GameplayManager::PauseSimulation();
    };
    h.resumeSimulation = [note, forward] {
      note("Resume");
      if (forward) GameplayManager::ResumeSimulation();
    };
    h.stopSimulation = [note, forward](bool music) {
      note(std::string("Stop(") + (music ? "true" : "false") + ")");
      if (forward) GameplayManager::StopSimulation(music);
    };
    h.reset = [note, forward](bool manual) {
      note(std::string("Reset(") + (manual ? "true" : "false") + ")");
      if (forward) GameplayManager::Reset(manual);
    };
    h.showHint = [note](bool manual) { note(std::string("ShowHint(") + (manual ? "true" : "false") + ")"); };
    h.goToWorldSelect = [note] { note("GoToWorldSelect"); };
    h.restartDemo = [note] { note("RestartDemo"); };
    h.startPlayback = [note] { note("StartPlayback"); };
    h.cancelPlayback = [note] { note("CancelPlayback"); };
    GameViewServices::SetHooksForTests(std::move(h));
  }
  void Press(GameInput::IInputHandler& handler, int actionId) {
    GameInput::InputButtonEvent e;
    e.actionId = actionId;
    handler.OnInputButtonDown(e);
  }

  testing_support::SceneHarness game;
  GameMenuController* menu = nullptr;
  std::vector<std::string> calls;
};

}  // namespace game_view_test
