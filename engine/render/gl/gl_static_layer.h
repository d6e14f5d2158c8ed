#pragma once
// The picture of a camera's still merged runs (a board's floor and walls),
// colour and depth, kept from one frame to the next. While the camera, the
// light and those runs stay as they were, a frame starts from a copy of it
// instead of drawing them again; everything else is drawn over it as usual,
// depth-tested against it. Needs the GL context current on the calling thread.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/color.h"

namespace engine::gl {

struct MergedBatch;

// What a layer's pixels depend on. Equal keys, equal pictures.
struct StaticLayerKey {
  // What one merged run drew with.
  struct Run {
    const MergedBatch* batch = nullptr;
    std::uint64_t version = 0;
    glm::mat4 motion{1.0f};
    const void* material = nullptr;
    const void* shader = nullptr;
    std::uint64_t texture = 0, textureVersion = 0;
    glm::vec4 textureTransform{0.0f};
    bool operator==(const Run&) const = default;
  };
  int width = 0, height = 0, samples = 0;
  glm::mat4 view{1.0f}, projection{1.0f};
  Color background;
  glm::vec3 lightDirection{0.0f};
  Color lightColor, ambient;
  std::vector<Run> runs;
  bool operator==(const StaticLayerKey&) const = default;
};

class StaticLayer {
 public:
  StaticLayer() = default;
  ~StaticLayer();
  StaticLayer(const StaticLayer&) = delete;
  StaticLayer& operator=(const StaticLayer&) = delete;

  bool Holds(const StaticLayerKey& key) const { return valid_ && key == key_; }
  // Copies colour and depth of the frame buffer `from` (the key's size and
  // samples, the runs just drawn into it) as the picture of `key`.
  void Store(GLuint from, StaticLayerKey key);
  // Copies the picture into the frame buffer `to`, which has its size and samples.
  void Restore(GLuint to) const;
 private:
  void Allocate(int width, int height, int samples);

  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = -1;
  bool valid_ = false;
  StaticLayerKey key_;
};

}  // namespace engine::gl
