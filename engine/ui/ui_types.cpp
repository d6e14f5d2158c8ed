/*
 * Keeps one process-wide screen record that Set replaces whole and the getters read back; until
 * the first Set it reports 1920 by 1080 at 96 dpi.
 */
#include "engine/ui/ui_types.h"

namespace engine {
namespace {

struct ScreenState {
  glm::vec2 size{1920.0f, 1080.0f};
  UiRect safeArea;
  float dpi = 96.0f;
};

ScreenState& screen() {
  static ScreenState s;
  return s;
}

}  // namespace

glm::vec2 UiScreen::size() { return screen().size; }
UiRect UiScreen::safeArea() {
  const ScreenState& s = screen();
  // One flat side is enough: on the default screen this gives {0, 0, 1920, 1080}.
  if (s.safeArea.width <= 0.0f || s.safeArea.height <= 0.0f) return {0.0f, 0.0f, s.size.x, s.size.y};
  return s.safeArea;
}
float UiScreen::dpi() { return screen().dpi; }
void UiScreen::Set(glm::vec2 size, UiRect safeArea, float dpi) {
  screen() = {glm::max(size, glm::vec2(0.0f)), safeArea, dpi};
}

}  // namespace engine
