#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"

namespace GameScenes {

// The world-select view: its controller and input owner on the camera's
// target, the box container in front of it and the box points. Inactive until
// the view is shown; the object is appended to the view objects.
void AddWorldSelectView(engine::Scene& scene, std::vector<engine::Ref<engine::GameObject>>& viewObjects);

}  // namespace GameScenes
