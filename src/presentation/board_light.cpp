#include "presentation/board_light.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_system.h"

namespace BoardLight {

engine::LightSettings ForFramedBoard(float width, float height, float cameraDistance) {
  engine::LightSettings light;
  // From the upper left, in front of the board: shadows fall down and to the right.
  light.direction = glm::normalize(glm::vec3(0.35f, -0.6f, 0.75f));
  light.color = engine::Color(0.78f, 0.76f, 0.72f, 1.0f);
  light.ambient = engine::Color(0.36f, 0.36f, 0.4f, 1.0f);
  // Walls stand one cell outside the board.
  const float span = std::hypot(width + 2.0f, height + 2.0f);
  light.shadowDistance = std::max(2.0f * cameraDistance, span) * 1.1f;
  return light;
}

engine::LightSettings Default() {
  constexpr float kWidth = 63.0f, kHeight = 101.0f, kFov = 40.0f;
  const float visibleHeight = (kWidth + 2.0f) * 960.0f / 540.0f;
  const float distance = visibleHeight * 0.5f / std::tan(glm::radians(kFov * 0.5f));
  return ForFramedBoard(kWidth, kHeight, distance);
}

bool Apply(const engine::LightSettings& light) {
  engine::RenderSystem* system = engine::RenderSystem::Current();
  if (!system) return false;
  system->light = light;
  return true;
}

}  // namespace BoardLight
