#pragma once
// A perspective camera. It looks along its transform's forward (+z) with +y up;
// screen points are in pixels from the bottom left of the screen, and the z of
// a screen or viewport point is the distance in front of the camera.
//
// Cameras draw in order of `depth`; the main camera is the first live camera
// (in creation order) with `isMainCamera` set.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/physics.h"
#include "engine/render/screen.h"

namespace engine {

enum class CameraClearFlags : std::uint8_t { SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  ~Camera() override;

  // Vertical, in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  float depth = 0.0f;
  // Part of the screen drawn to, in viewport units (0 to 1).
  Rect rect{0, 0, 1, 1};
  std::uint32_t cullingMask = 0xFFFFFFFFu;
  bool isMainCamera = true;

  static Camera* main();
  static const std::vector<Camera*>& All();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // Right-handed view space for GL: x right, y up, looking down -z.
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(const glm::vec3& screen) const;
  Ray ViewportPointToRay(const glm::vec3& viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec3 ScreenToViewport(const glm::vec3& screen) const;
  glm::vec3 ViewportToScreen(const glm::vec3& viewport) const;
  int registryIndex_ = -1;
};

}  // namespace engine
