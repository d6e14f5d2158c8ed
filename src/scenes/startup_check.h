#pragma once
// The game scene's start-up check: what the scene needs of content, looked
// at once while it is built. Each piece that is missing is one error naming
// it; the game goes on without it (a world without its look takes world 0's,
// a view nobody answers stays unreachable).

#include <vector>

#include "engine/core/object.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace GameScenes {

// The view objects as the view manager will register them.
void CheckGameSceneContent(const std::vector<engine::Ref<engine::GameObject>>& viewObjects);

}  // namespace GameScenes
