#pragma once
// The game scene's dialogs and the controls screen, on one menus canvas.

namespace engine {
class RectTransform;
class Scene;
}  // namespace engine

class GameMenuControlsController;

namespace GameScenes {

void AddDialogsAndControlsScreen(engine::Scene& scene);

// The pieces, under a canvas of the portrait layout.
void AddDialogs(engine::RectTransform& canvas);
GameMenuControlsController& AddControlsScreen(engine::RectTransform& canvas);

}  // namespace GameScenes
