#pragma once
// The scene light of boards, set in one place: its direction and colours, and
// a shadow distance that covers a board framed whole. The renderer fits its
// shadow box around the camera's line of sight out to half the distance, so a
// board centred in view at distance d needs at least 2d, and the box must span
// the board itself.

#include "engine/render/render_backend.h"

namespace BoardLight {

// The light for a board of width x height cells seen whole from `cameraDistance`.
engine::LightSettings ForFramedBoard(float width, float height, float cameraDistance);
// The light for the largest board (63 x 101) framed across a portrait view.
engine::LightSettings Default();
// Sets the light of the frames being drawn; false when nothing draws.
bool Apply(const engine::LightSettings& light);

}  // namespace BoardLight
