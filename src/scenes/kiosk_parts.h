#pragma once
// The game scene's kiosk pieces: the idle warning on its own screen canvas
// and the demo-complete and end-of-demo popups on a menus canvas. They do
// nothing outside the kiosk mode.

namespace engine {
class Scene;
}  // namespace engine

namespace GameScenes {

void AddKioskParts(engine::Scene& scene);

}  // namespace GameScenes
