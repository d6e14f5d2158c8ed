/*
 * Keeps enabled cameras in a shared list and converts points between world, viewport and screen
 * pixels. On the way out a world point goes through the view and projection matrices to viewport
 * units, then into the camera's rectangle. On the way back it is placed at its z depth in view
 * space and the inverse view matrix returns it to the world. Rays come from two such return trips,
 * so they follow the same geometry as the picture.
 */
#include "engine/render/camera.h"
#include "engine/render/live_list.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {
Camera::~Camera() {
  LiveList<Camera>::Remove(registryIndex_);
}

const std::vector<Camera*>& Camera::All() { return LiveList<Camera>::All(); }

void Camera::OnEnable() { LiveList<Camera>::Add(this, registryIndex_); }

void Camera::OnDisable() { LiveList<Camera>::Remove(registryIndex_); }

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : All()) {
    // The lowest serial wins, so the list's own order does not matter; with no flagged camera the
    // result is null.
    if (c->isMainCamera && (!best || c->serial() < best->serial())) best = c;
  }
  return best;
}

// At least one pixel, so a tiny rectangle cannot make aspect() divide by zero.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(std::lround(Screen::width() * rect.width))); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(std::lround(Screen::height() * rect.height))); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Position and rotation alone, as scale would distort the view. The z flip then puts a point 5
  // units ahead at z = -5.
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::ScreenToViewport(const glm::vec3& screen) const {
  float x = (screen.x - rect.x * Screen::width()) / pixelWidth();
  float y = (screen.y - rect.y * Screen::height()) / pixelHeight();
  return {x, y, screen.z};
}

glm::vec3 Camera::ViewportToScreen(const glm::vec3& v) const {
  return {v.x * pixelWidth() + rect.x * Screen::width(), v.y * pixelHeight() + rect.y * Screen::height(), v.z};
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * view;
  // A point in the camera's own plane has w near 0 and no projection, so the division is skipped.
  if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, -view.z};
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  return ViewportToScreen(WorldToViewportPoint(world));
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
  float d = v.z;
  float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
  // At 60 degrees halfHeight is about 0.577, so v.y = 1 at depth 10 lies 5.77 above the axis.
  glm::vec3 view((v.x * 2 - 1) * halfHeight * aspect() * d, (v.y * 2 - 1) * halfHeight * d, -d);
  return glm::vec3(glm::inverse(worldToCameraMatrix()) * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewport(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
  glm::vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  glm::vec3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f});
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewport(screen)); }

}  // namespace engine
