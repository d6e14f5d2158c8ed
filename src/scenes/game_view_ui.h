#pragma once
// The game view's windows in the game scene: the result popups over the
// board (on a canvas above the pointer strip), the pause menu with its hint
// confirmation and settings pages (on a canvas above the scrim), and the
// objective row under the top safe strip.

namespace engine {
class Camera;
class RectTransform;
class Scene;
}  // namespace engine

class GameMenuController;
class SettingsManager;

namespace GameScenes {

// Sorting orders: the objective row under the pointer strip, the result
// popups above it and below the scrim.
inline constexpr int OBJECTIVE_CANVAS_ORDER = 15;
inline constexpr int RESULT_POPUP_CANVAS_ORDER = 30;

struct GameViewWindows {
  GameMenuController* pauseMenu = nullptr;
};

// Takes the icon layer out of the main camera's sight.
GameViewWindows AddGameViewWindows(engine::Scene& scene, SettingsManager& settings, engine::Camera& mainCamera);

// The pieces, under a canvas of the portrait layout.
GameMenuController& AddPauseMenu(engine::RectTransform& canvas, SettingsManager& settings);
void AddResultPopups(engine::RectTransform& canvas);
void AddObjectiveRow(engine::RectTransform& canvas);

}  // namespace GameScenes
