#pragma once
// One camera's view of the scene drawn into a given part of the frame, outside
// the render system's camera list: the UI's mesh views use it to show the
// renderers on their camera's layers inside a rectangle. It gathers what the
// camera's culling mask selects and its frame holds (meshes whose bounding
// sphere lies wholly outside are left out), sorted as the render system sorts.

#include <glm/glm.hpp>

#include "engine/render/render_backend.h"

namespace engine {

// x, y, width, height: the part of the frame drawn to, in pixels from the
// bottom left; the projection takes its aspect. Clears depth only, so it draws over the frame.
CameraView BuildSceneView(const Camera& camera, int x, int y, int width, int height);

}  // namespace engine
