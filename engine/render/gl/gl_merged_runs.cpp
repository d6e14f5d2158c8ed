/*
 * Turns a run of items that holds still into one world-space vertex buffer and keeps it cached by
 * run. Prepare drives everything: a new or disturbed run is only recorded, the next sight of it in
 * the same arrangement builds the buffer, and later sights reuse it with a motion matrix and
 * refreshed colours. A null result at any stage tells the caller to draw instanced. Entries carry
 * the frame they were last asked for, which CollectGarbage uses to free them.
 */
#include "engine/render/gl/gl_merged_runs.h"

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/gl/gl_shaders.h"

namespace engine::gl {
namespace {

constexpr std::size_t kGeometryFloats = kMeshVertexFloats;
// Colour and emission.
constexpr std::size_t kColorFloats = 8;

// Equal but for float rounding of the products that made them.
bool Near(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      // The tolerance grows with the value, as rounding error does: about 0.0001 near 0, but
      // 0.0101 for a translation of 100.
      if (std::abs(a[c][r] - b[c][r]) > 1e-4f * (1.0f + std::abs(b[c][r]))) return false;
    }
  }
  return true;
}

// One counter serves all batches and starts at 1, so a version identifies one state of one buffer
// even if an entry is freed and another takes its address. The default 0 means not built yet.
std::uint64_t NextVersion() {
  static std::uint64_t next = 0;
  return ++next;
}

void FillColors(float* out, std::uint32_t vertices, const Color& color, const Color& emission) {
  for (std::uint32_t v = 0; v < vertices; ++v, out += kColorFloats) {
    // Copies four floats starting at r, so it depends on the component order in Color.
    std::memcpy(out, &color.r, 4 * sizeof(float));
    std::memcpy(out + 4, &emission.r, 4 * sizeof(float));
  }
}

}  // namespace

std::size_t MergedRuns::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<const void*>()(k.material);
  // Fields are mixed in one by one instead of hashing the struct's bytes, since padding bytes may
  // differ between equal keys.
  auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(k.mesh);
  mix(static_cast<std::uint64_t>(k.subMesh));
  mix(k.firstOwner);
  mix(k.count);
  return h;
}

MergedRuns::~MergedRuns() {
  for (auto& [key, e] : entries_) Free(e);
}

void MergedRuns::Free(Entry& e) {
  if (e.batch.vao) glDeleteVertexArrays(1, &e.batch.vao);
  // GL ignores the name 0, so an entry that was recorded but never built can be freed as well.
  GLuint buffers[] = {e.vbo, e.colorVbo, e.ibo};
  glDeleteBuffers(3, buffers);
  e.batch.vao = e.vbo = e.colorVbo = e.ibo = 0;
  e.built = false;
}

const MergedBatch* MergedRuns::Prepare(const std::vector<DrawItem>& items, std::size_t first, std::size_t count,
                                       std::uint64_t frame) {
  if (count < kMinItems) return nullptr;
  const DrawItem& lead = items[first];
  // The first owner is part of the key; with owner 0 unrelated runs could share one entry.
  if (lead.owner == 0) return nullptr;
  const Mesh& mesh = *lead.mesh;
  // Every vertex a slot uses is named by one of its indices at least.
  if (count * mesh.subMeshes[lead.subMesh].indexCount > kMaxVertices) return nullptr;

  // A first sight creates an empty entry, whose owner list cannot match the count, so it falls
  // through to Record. Map entries keep their address when others are added, which lets the caller
  // hold the returned batch pointer until the entry is collected.
  Entry& e = entries_[Key{lead.material, mesh.id(), lead.subMesh, lead.owner, count}];
  e.lastFrame = frame;
  bool same = e.meshVersion == mesh.version() && e.owners.size() == count;
  for (std::size_t k = 0; same && k < count; ++k) same = e.owners[k] == items[first + k].owner;
  if (!same) {
    Record(e, items, first, count);
    return nullptr;
  }

  glm::mat4 motion(1.0f);
  bool rigid = true;
  // An unmoved lead means the others must match exactly, and no inverse is needed. Otherwise the
  // lead's motion is applied to each old place: if the lead went from x = 2 to x = 5, an item
  // built at x = 4 must now be near x = 7.
  if (lead.model == e.models[0]) {
    for (std::size_t k = 1; rigid && k < count; ++k) rigid = items[first + k].model == e.models[k];
  } else {
    motion = lead.model * glm::inverse(e.models[0]);
    for (std::size_t k = 1; rigid && k < count; ++k) rigid = Near(motion * e.models[k], items[first + k].model);
  }
  if (!rigid) {
    Record(e, items, first, count);
    return nullptr;
  }
  if (!e.built) {
    Build(e, items, first, count);
    if (!e.built) return nullptr;
    // Build has just used this frame's places, so the motion measured from the recorded ones no
    // longer applies.
    motion = glm::mat4(1.0f);
  } else {
    UpdateColors(e, items, first, count);
  }
  e.batch.motion = motion;
  // The inverse transpose keeps normals perpendicular to their surfaces when the motion includes
  // uneven scale.
  e.batch.motionNormal = glm::transpose(glm::inverse(glm::mat3(motion)));
  return &e.batch;
}

void MergedRuns::Record(Entry& e, const std::vector<DrawItem>& items, std::size_t first, std::size_t count) {
  // The GL objects stay for the next Build to refill; only their contents are declared out of
  // date.
  e.built = false;
  e.meshVersion = items[first].mesh->version();
  e.owners.resize(count);
  e.models.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    e.owners[k] = items[first + k].owner;
    e.models[k] = items[first + k].model;
  }
}

void MergedRuns::Build(Entry& e, const std::vector<DrawItem>& items, std::size_t first, std::size_t count) {
  const Mesh& mesh = *items[first].mesh;
  const SubMesh& sub = mesh.subMeshes[items[first].subMesh];
  // The slot's own vertices, in the order its indices first name them.
  std::vector<std::int64_t> remap(mesh.vertices.size(), -1);
  std::vector<std::uint32_t> used;
  std::vector<std::uint32_t> local(sub.indexCount);
  for (std::uint32_t i = 0; i < sub.indexCount; ++i) {
    std::uint32_t index = mesh.indices[sub.indexStart + i];
    if (index >= mesh.vertices.size()) return;  // a broken mesh: drawn instanced, as the GPU would read it
    // Indices 7, 3, 7, 9 give used = {7, 3, 9} and local = {0, 1, 0, 2}. Vertices that belong to
    // other slots are left out of the buffer.
    if (remap[index] < 0) {
      remap[index] = static_cast<std::int64_t>(used.size());
      used.push_back(index);
    }
    local[i] = static_cast<std::uint32_t>(remap[index]);
  }
  auto perItem = static_cast<std::uint32_t>(used.size());
  if (perItem == 0 || count * perItem > kMaxVertices) return;

  // Zero filled, so a vertex without a normal or uv reads as zero.
  std::vector<float> geometry(count * perItem * kGeometryFloats, 0.0f);
  std::vector<float> colors(count * perItem * kColorFloats);
  std::vector<std::uint32_t> indices(count * sub.indexCount);
  e.colors.resize(count * 2);
  for (std::size_t k = 0; k < count; ++k) {
    const DrawItem& item = items[first + k];
    // Later motions are measured from these places, so they must be the ones the vertices are
    // built with.
    e.models[k] = item.model;
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    float* out = &geometry[k * perItem * kGeometryFloats];
    for (std::uint32_t v = 0; v < perItem; ++v, out += kGeometryFloats) {
      std::uint32_t source = used[v];
      glm::vec3 p(item.model * glm::vec4(mesh.vertices[source], 1.0f));
      out[0] = p.x, out[1] = p.y, out[2] = p.z;
      if (source < mesh.normals.size()) {
        glm::vec3 n = normalMatrix * mesh.normals[source];
        out[3] = n.x, out[4] = n.y, out[5] = n.z;
      }
      if (source < mesh.uv.size()) out[6] = mesh.uv[source].x, out[7] = mesh.uv[source].y;
    }
    e.colors[2 * k] = item.ColorOf(ShaderProperty::Color());
    e.colors[2 * k + 1] = item.ColorOf(ShaderProperty::EmissionColor());
    FillColors(&colors[k * perItem * kColorFloats], perItem, e.colors[2 * k], e.colors[2 * k + 1]);
    // With 24 vertices an item, item 2 starts at 48, so its local index 5 becomes 53.
    auto base = static_cast<std::uint32_t>(k * perItem);
    for (std::uint32_t i = 0; i < sub.indexCount; ++i) indices[k * sub.indexCount + i] = base + local[i];
  }

  // The attribute setup is recorded in the vertex array once. Refilling the same buffers later
  // keeps it valid, so a rebuild skips this block.
  if (!e.batch.vao) {
    glGenVertexArrays(1, &e.batch.vao);
    glGenBuffers(1, &e.vbo);
    glGenBuffers(1, &e.colorVbo);
    glGenBuffers(1, &e.ibo);
    glBindVertexArray(e.batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    SetMeshVertexLayout();
    // The instanced program's colour and emission, read per vertex here.
    auto colorStride = static_cast<GLsizei>(kColorFloats * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, e.colorVbo);
    glEnableVertexAttribArray(kInstanceColorAttribute);
    glVertexAttribPointer(kInstanceColorAttribute, 4, GL_FLOAT, GL_FALSE, colorStride, nullptr);
    glEnableVertexAttribArray(kInstanceEmissionAttribute);
    glVertexAttribPointer(kInstanceEmissionAttribute, 4, GL_FLOAT, GL_FALSE, colorStride,
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
  } else {
    // The index buffer binding belongs to the vertex array, so this must be bound before the index
    // upload below.
    glBindVertexArray(e.batch.vao);
  }
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.size() * sizeof(float)), geometry.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, e.colorVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colors.size() * sizeof(float)), colors.data(), GL_DYNAMIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  e.batch.indexCount = static_cast<GLsizei>(indices.size());
  e.batch.version = NextVersion();
  e.verticesPerItem = perItem;
  e.built = true;
}

// Compares each item's colours with those last written and sends the difference. The geometry is
// untouched, so this costs far less than a rebuild.
void MergedRuns::UpdateColors(Entry& e, const std::vector<DrawItem>& items, std::size_t first, std::size_t count) {
  std::vector<std::size_t> changed;
  for (std::size_t k = 0; k < count; ++k) {
    Color c = items[first + k].ColorOf(ShaderProperty::Color());
    Color glow = items[first + k].ColorOf(ShaderProperty::EmissionColor());
    if (c == e.colors[2 * k] && glow == e.colors[2 * k + 1]) continue;
    e.colors[2 * k] = c;
    e.colors[2 * k + 1] = glow;
    changed.push_back(k);
  }
  if (changed.empty()) return;
  // A new version tells holders of a kept picture that this batch no longer looks the same.
  e.batch.version = NextVersion();
  std::uint32_t perItem = e.verticesPerItem;
  glBindBuffer(GL_ARRAY_BUFFER, e.colorVbo);
  // Past an eighth of the items one full upload replaces many small ones: of 80 items, 10 changes
  // are written singly and 11 rewrite the whole buffer.
  if (changed.size() > count / 8) {
    std::vector<float> colors(count * perItem * kColorFloats);
    for (std::size_t k = 0; k < count; ++k) {
      FillColors(&colors[k * perItem * kColorFloats], perItem, e.colors[2 * k], e.colors[2 * k + 1]);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colors.size() * sizeof(float)), colors.data(),
                 GL_DYNAMIC_DRAW);
    return;
  }
  std::vector<float> one(perItem * kColorFloats);
  for (std::size_t k : changed) {
    FillColors(one.data(), perItem, e.colors[2 * k], e.colors[2 * k + 1]);
    // Items are equally long, so k gives the offset: at 24 vertices an item takes 24 * 8 * 4 = 768
    // bytes, and item 3 starts at 2304.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(k * one.size() * sizeof(float)),
                    static_cast<GLsizeiptr>(one.size() * sizeof(float)), one.data());
  }
}

void MergedRuns::CollectGarbage(std::uint64_t frame, std::uint64_t keepUnusedFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // The subtraction is unsigned, so the frame passed here must not be earlier than the last one
    // given to Prepare.
    if (frame - it->second.lastFrame > keepUnusedFrames) {
      Free(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
