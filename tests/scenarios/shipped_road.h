#pragma once
// The road a player takes through the game on the scene harness: the title
// until it answers, a tap on one of its entries, the Game view until the
// board takes a finger, the strip's buttons. Only the scripted input devices
// reach the game; everything else here reads what the screen shows.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/input/input_types.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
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
#include "tests/support/player_finger.h"
#include "tests/support/scene_harness.h"

namespace scenario {

using testing_support::PlayerFinger;
using testing_support::SceneHarness;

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

// A key pressed for one frame and released.
inline void TapKey(SceneHarness& game, engine::Key key) {
  game.input.PressKey(key);
  game.StepFrame();
  game.input.ReleaseKey(key);
  game.StepFrame();
}

// A tap on the title's entry `name` of `area`, where the camera shows it.
inline void TapTitleEntry(SceneHarness& game, StartAreaType area, const std::string& name) {
  const StartManager::AreaInfo* info = StartManager::instance()->FindArea(area);
  ASSERT_NE(info, nullptr);
  engine::Transform* entry = info->areaParent->transform().Find(name);
  ASSERT_NE(entry, nullptr) << name;
  const glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(entry->position());
  game.input.Touch(screen.x, static_cast<float>(engine::Screen::height()) - screen.y);
  game.StepFrame();
  game.input.Lift();
  game.StepFrame();
}

// A finger over the current stage's cells, through the scene's camera.
inline PlayerFinger FingerOnBoard(SceneHarness& game) {
  return PlayerFinger(game, [] { return engine::Camera::main(); },
                      [] { return GameplayManager::currentStage ? GameplayManager::currentStage->gridObjectsContainer.get()
                                                                : nullptr; });
}

// A tap on one of the pointer strip's buttons.
inline void TapStripButton(SceneHarness& game, engine::Ref<engine::RectTransform> MouseControlsController::*button) {
  MouseControlsController* strip = MouseControlsController::instance();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(strip->IsShown(strip->*button));
  PlayerFinger::TouchButton(game, *(strip->*button));
}

// Boots through the scene without the logo and waits for the title.
inline void BootToTitle(SceneHarness& game, const std::string& bootScene = "BootNoVideo") {
  game.LoadScene(bootScene);
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }))
      << game.LogLines(engine::LogType::Error);
  ASSERT_TRUE(game.StepUntil(TitleAnswers, 60 * 20)) << game.LogLines(engine::LogType::Error);
}

}  // namespace scenario
