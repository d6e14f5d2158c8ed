#pragma once
// Small value types of the UI: rectangles in canvas units (y grows upwards)
// and the screen the canvases fill.

#include <glm/glm.hpp>

namespace engine {

struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

// Screen facts the canvases follow, in pixels with the origin at the bottom
// left. The window layer sets them each frame; tests set them directly.
class UiScreen {
 public:
  static glm::vec2 size();
  static UiRect safeArea();
  static float dpi();
  // A safe area of zero size means the whole screen.
  static void Set(glm::vec2 size, UiRect safeArea = {}, float dpi = 96.0f);
};

}  // namespace engine
