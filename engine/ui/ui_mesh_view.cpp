/*
 * Turns the element's screen bounds into a camera view and queues it as a custom draw.
 */
#include "engine/ui/ui_mesh_view.h"

#include <algorithm>
#include <cmath>

#include "engine/render/scene_view.h"

namespace engine {

void UiMeshView::PopulateDraw(UiDrawList& list) {
  RectTransform* rt = rectTransform();
  if (!rt || !camera || EffectiveColor().a <= 0.0f) return;
  const UiRect bounds = rt->WorldBounds();
  const glm::vec2 lo = bounds.min(), hi = bounds.max();
  // Rounds outwards to cover partly touched pixels: 10.4 to 20.2 becomes x 10 and width 11.
  int x = static_cast<int>(std::floor(lo.x)), y = static_cast<int>(std::floor(lo.y));
  int w = static_cast<int>(std::ceil(hi.x)) - x, h = static_cast<int>(std::ceil(hi.y)) - y;
  if (w <= 0 || h <= 0) return;
  auto draw = std::make_shared<UiSceneViewDraw>();
  draw->view = BuildSceneView(*camera, x, y, w, h);
  list.AddCustom(std::move(draw));
}

}  // namespace engine
