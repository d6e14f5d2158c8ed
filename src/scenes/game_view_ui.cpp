/*
 * Puts the game view's windows into the scene as three screen canvases, each given its sorting
 * order before its contents are built. The objective row comes lowest, and the caller gets back a
 * pointer to the pause menu. On the way the main camera stops drawing the icon layer, and guidance
 * receives a hook that tells it whether the menu is open.
 */
#include "scenes/game_view_ui.h"

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "guidance/guidance_services.h"
#include "menus/game_menu_controller.h"
#include "menus/menu_builders.h"
#include "menus/progress_entry.h"
#include "scenes/scene_parts.h"

namespace GameScenes {

GameViewWindows AddGameViewWindows(engine::Scene& scene, SettingsManager& settings, engine::Camera& mainCamera) {
  GameViewWindows windows;
  // Clears that one bit and leaves the camera's other layers as they were.
  mainCamera.cullingMask &= ~(1u << ProgressEntry::ICON_LAYER);
  engine::RectTransform& objectives = AddScreenCanvas(scene, "ObjectiveRow");
  objectives.gameObject().GetComponent<engine::Canvas>()->sortingOrder = OBJECTIVE_CANVAS_ORDER;
  AddObjectiveRow(objectives);

  // Above the pointer strip, so a tap on a popup never reaches a strip button.
  engine::RectTransform& results = AddScreenCanvas(scene, "ResultPopups");
  results.gameObject().GetComponent<engine::Canvas>()->sortingOrder = RESULT_POPUP_CANVAS_ORDER;
  AddResultPopups(results);

  engine::RectTransform& menus = AddScreenCanvas(scene, "PauseMenu");
  menus.gameObject().GetComponent<engine::Canvas>()->sortingOrder = MenuBuilders::kMenuCanvasOrder;
  windows.pauseMenu = &AddPauseMenu(menus, settings);

  // Guidance hides its texts while the pause menu is open.
  GuidanceServices::Hooks hooks;
  // Reads the flag at each call, so guidance sees the current state and not the one at setup.
  hooks.menuOpen = [] { return GameMenuController::menuOpen; };
  GuidanceServices::SetHooks(std::move(hooks));
  return windows;
}

}  // namespace GameScenes
