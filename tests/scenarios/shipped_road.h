#pragma once
// Points on the road a player takes through the game, for the failure,
// shipped and kiosk scenarios: the title until it answers, a tap on one of
// its entries, the Game view until the board takes a finger, the strip's
// buttons. The player acts only through ScenarioGame's devices; everything
// else here reads what the screen shows.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "input/game_input_manager.h"
#include "input/input_manager.h"
#include "input/mouse_controls_controller.h"
#include "menus/start_area_button.h"
#include "menus/start_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "tests/scenarios/scenario_game.h"

namespace scenarios {

// The title shows its menu, owns input and its camera has come to rest.
inline bool TitleAnswers() {
  StartManager* start = StartManager::SoftExists() ? StartManager::instance() : nullptr;
  return start && ViewManager::currentView() == View::StartScreen && start->currentArea() == StartAreaType::Menu &&
         GameInput::InputManager::exists() && GameInput::InputManager::instance().GetCurrentController() == start &&
         !CameraController::isTransitioning();
}

// The current stage is loaded in the Game view and nothing holds input (the
// intro, the camera's move onto the board).
inline bool BoardTakesInput() {
  StageManager* stage = GameplayManager::currentStage.get();
  return stage && !stage->stageLoading() && ViewManager::currentView() == View::Game &&
         !CinematicController::introCinematicIsPlaying && !CameraController::isTransitioning() &&
         !GameInput::InputManager::instance().ControlLocked() &&
         GameInput::InputManager::instance().GetCurrentController() != nullptr;
}

// Board input is on top of the input stack: presses reach the board.
inline bool BoardHasInput() {
  return GameInput::InputManager::exists() &&
         dynamic_cast<GameInput::GameInputManager*>(GameInput::InputManager::instance().GetCurrentController());
}

// Boots through `bootScene` and waits for the title.
inline void BootToTitle(ScenarioGame& s, const std::string& bootScene = "BootNoVideo") {
  s.game.LoadScene(bootScene);
  ASSERT_TRUE(s.StepUntil([&] { return s.game.ActiveSceneIs("MobileScene"); }))
      << s.game.LogLines(engine::LogType::Error);
  ASSERT_TRUE(s.StepUntil(TitleAnswers, 60 * 20)) << s.game.LogLines(engine::LogType::Error);
}

// A tap on the title's entry `name` of `area`, where the camera shows it.
inline void TapTitleEntry(ScenarioGame& s, StartAreaType area, const std::string& name) {
  const StartManager::AreaInfo* info = StartManager::instance()->FindArea(area);
  ASSERT_NE(info, nullptr);
  engine::Transform* entry = info->areaParent->transform().Find(name);
  ASSERT_NE(entry, nullptr) << name;
  s.TouchObject(*entry);
}

// A tap on one of the pointer strip's buttons, which must be showing.
inline void TapStripButton(ScenarioGame& s, engine::Ref<engine::RectTransform> MouseControlsController::*button) {
  MouseControlsController* strip = MouseControlsController::instance();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->IsShown(strip->*button));
  s.TouchButton(*(strip->*button));
}

}  // namespace scenarios
