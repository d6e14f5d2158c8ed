#pragma once
// What the render system hands a backend each frame: per camera, the draw
// items it sees, already sorted. Backends: the GL renderer (engine/render/gl)
// and the null backend, which draws nothing and counts what it was given.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/quality_settings.h"

namespace engine {

struct DrawItem {
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  // Overrides of the material's values, in order; either may be null.
  const PropertySet* rendererBlock = nullptr;
  const PropertySet* slotBlock = nullptr;
  glm::mat4 model{1.0f};
  bool castShadows = true;
  // Distance in front of the camera, for back-to-front order; set on transparent items only.
  float viewDepth = 0.0f;
  // Serial of the renderer that gave the item; 0 when unknown.
  std::uint64_t owner = 0;

  // The value the item draws with: its slot block, else its renderer block, else the material.
  Color ColorOf(int propertyId) const {
    if (slotBlock && slotBlock->HasColor(propertyId)) return slotBlock->GetColor(propertyId);
    if (rendererBlock && rendererBlock->HasColor(propertyId)) return rendererBlock->GetColor(propertyId);
    return material->GetColor(propertyId);
  }
  float FloatOf(int propertyId) const {
    if (slotBlock && slotBlock->HasFloat(propertyId)) return slotBlock->GetFloat(propertyId);
    if (rendererBlock && rendererBlock->HasFloat(propertyId)) return rendererBlock->GetFloat(propertyId);
    return material->GetFloat(propertyId);
  }
};

struct BillboardVertex {
  glm::vec3 position;
  glm::vec2 uv;
  Color color;
};

// Camera-facing quads of one particle system: four vertices per particle.
struct BillboardBatch {
  const Material* material = nullptr;
  std::vector<BillboardVertex> vertices;
  float viewDepth = 0.0f;
};

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  // In pixels from the bottom left.
  int x = 0, y = 0, width = 1, height = 1;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color background;
  std::vector<DrawItem> opaque;
  // Back to front.
  std::vector<DrawItem> transparent;
  std::vector<BillboardBatch> billboards;
};

struct LightSettings {
  // The direction the light travels.
  glm::vec3 direction = glm::normalize(glm::vec3(0.35f, -0.6f, 0.75f));
  Color color{0.78f, 0.76f, 0.72f, 1.0f};
  Color ambient{0.36f, 0.36f, 0.4f, 1.0f};
  float shadowDistance = 40.0f;
};

struct RenderFrame {
  int width = 1;
  int height = 1;
  std::vector<CameraView> cameras;
  LightSettings light;
  int antiAliasing = 0;
  ShadowQuality shadows = ShadowQuality::Disable;
};

class IRenderBackend {
 public:
  virtual ~IRenderBackend() = default;
  virtual void Render(const RenderFrame& frame) = 0;
  // The last rendered frame, rows top first. False when there is none.
  virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgbaTopDown) = 0;
};

class NullRenderBackend final : public IRenderBackend {
 public:
  void Render(const RenderFrame& frame) override;
  bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }

  int framesRendered = 0;
  // Of the last frame, over all cameras.
  int drawItems = 0;
  int billboards = 0;
  int cameras = 0;
  // The light of the last frame.
  LightSettings light;
};

}  // namespace engine
