/*
 * Supplies a mask's screen bounds and the intersection used to combine rectangles.
 */
#include "engine/ui/rect_mask.h"

#include <algorithm>

namespace engine {

std::optional<UiRect> RectMask::ScreenRect() const {
  RectTransform* rect = rectTransform();
  if (!rect) return std::nullopt;
  return rect->WorldBounds();
}

UiRect Intersect(const UiRect& a, const UiRect& b) {
  glm::vec2 lo = glm::max(a.min(), b.min());
  // Keeping hi at or above lo prevents negative sizes: spans 0..10 and 20..30 give 20..20.
  glm::vec2 hi = glm::max(glm::min(a.max(), b.max()), lo);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
