#pragma once
// Long runs of small opaque items that keep still relative to one another (a
// board's floor, its walls) are drawn from one vertex buffer built in world
// space instead of one instance per item: the software rasteriser pays a fixed
// cost per instance that outweighs a small mesh's vertices many times over.
//
// A run is merged once it is seen twice with the same items in the same
// places relative to each other. When the whole run moves as one (the board
// slides in), the buffer is drawn with that motion as its model matrix; when
// its items change colour, only their colours are written again. A run whose
// items move apart, or that gains or loses an item, is drawn instanced until
// it keeps still again. Needs the GL context current on the calling thread.

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/render_backend.h"

namespace engine::gl {

struct MergedBatch {
  GLuint vao = 0;
  // Changes whenever the buffer's contents do; never repeats, even across batches.
  std::uint64_t version = 0;
  GLsizei indexCount = 0;
  // From the space the buffer was built in to the world, this frame.
  glm::mat4 motion{1.0f};
  glm::mat3 motionNormal{1.0f};
};

class MergedRuns {
 public:
  // Shorter runs gain little and are drawn instanced.
  static constexpr std::size_t kMinItems = 16;
  // Larger merged runs are drawn instanced, to bound the memory a run may hold.
  static constexpr std::size_t kMaxVertices = 1u << 21;

  MergedRuns() = default;
  ~MergedRuns();
  MergedRuns(const MergedRuns&) = delete;
  MergedRuns& operator=(const MergedRuns&) = delete;

  // The batch that stands for items [first, first + count) this frame, all of
  // one mesh, slot and material; null to draw them instanced.
  const MergedBatch* Prepare(const std::vector<DrawItem>& items, std::size_t first, std::size_t count,
                             std::uint64_t frame);
  // Frees the buffers of runs not drawn for a while.
  void CollectGarbage(std::uint64_t frame, std::uint64_t keepUnusedFrames);

 private:
  // With the count, cameras that see different parts of one run (a view of
  // some layers only) keep entries of their own instead of undoing each other's.
  struct Key {
    const Material* material;
    std::uint64_t mesh;
    int subMesh;
    std::uint64_t firstOwner;
    std::size_t count;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  struct Entry {
    MergedBatch batch;
    GLuint vbo = 0, colorVbo = 0, ibo = 0;
    bool built = false;
    std::uint64_t meshVersion = 0;
    std::uint32_t verticesPerItem = 0;
    std::uint64_t lastFrame = 0;
    std::vector<std::uint64_t> owners;
    // Where each item was when the buffer was built (or last seen, until it is).
    std::vector<glm::mat4> models;
    // Colour and emission of each item, two entries an item.
    std::vector<Color> colors;
  };

  void Record(Entry& e, const std::vector<DrawItem>& items, std::size_t first, std::size_t count);
  void Build(Entry& e, const std::vector<DrawItem>& items, std::size_t first, std::size_t count);
  void UpdateColors(Entry& e, const std::vector<DrawItem>& items, std::size_t first, std::size_t count);
  static void Free(Entry& e);

  std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace engine::gl
