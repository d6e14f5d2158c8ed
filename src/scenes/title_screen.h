#pragma once
// The title screen's scene content: the StartManager with its areas placed in
// the 3D scene, the live title factory, the credits nodes of "Data/Credits",
// the version line and the build information.

#include <vector>

#include "engine/core/object.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace GameScenes {

// Where the title lies in the world, away from the stages and world select.
inline constexpr float kTitleHeight = 60.0f;

void AddTitleScreen(engine::Scene& scene, std::vector<engine::Ref<engine::GameObject>>& viewObjects);

}  // namespace GameScenes
