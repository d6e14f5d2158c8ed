/*
 * Generates triangle meshes from parametric primitives and maintains each mesh's identity and
 * bounds. The Add methods fill a scratch Part in the primitive's own space, mostly as vertex
 * grids, and hand it to Place, which transforms it, settles the winding and appends it to the
 * chosen slot. Build then joins the slots into one Mesh, one sub-mesh per slot, and computes its
 * bounds. Generators therefore need correct outward normals but may write triangles in either
 * order. The Meshes functions run this path for one primitive in slot 0.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {
constexpr float kTau = glm::two_pi<float>();
}

// Counts up from 1, so 0 is never handed out, and the id of a destroyed mesh is not reused.
std::uint64_t Mesh::NextId() {
  static std::uint64_t next = 0;
  return ++next;
}

// id_ and version_ are absent from the list, so their default initializers run: the copy gets a
// fresh id and starts at version 1. A new data member has to be added here and in operator=, or
// copies lose it. Declaring the copy operations also suppresses the implicit moves, so std::move
// on a Mesh still copies its arrays.
Mesh::Mesh(const Mesh& other)
    : name(other.name), vertices(other.vertices), normals(other.normals), uv(other.uv), indices(other.indices),
      subMeshes(other.subMeshes), bounds_(other.bounds_) {}

// The target keeps its own id and raises its version, which tells the backend that the same mesh
// has new contents. Self-assignment changes nothing, so it causes no upload.
Mesh& Mesh::operator=(const Mesh& other) {
  if (this != &other) {
    name = other.name;
    vertices = other.vertices;
    normals = other.normals;
    uv = other.uv;
    indices = other.indices;
    subMeshes = other.subMeshes;
    bounds_ = other.bounds_;
    ++version_;
  }
  return *this;
}

// Leaves version_ alone, so code that moves vertices has to call both this and MarkChanged. A mesh
// without vertices gets a zero-size box at the origin.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: vertices at x = 2 and x = 5 give
  // 2 to 5, not 0 to 5.
  bounds_.min = bounds_.max = vertices.front();
  for (const glm::vec3& v : vertices) {
    bounds_.min = glm::min(bounds_.min, v);
    bounds_.max = glm::max(bounds_.max, v);
  }
}

// Creates slots on demand: asking an empty builder for slot 2 makes slots 0, 1 and 2, and a
// negative slot becomes 0. The resize can move the storage, so don't hold a returned reference
// across another call.
MeshBuilder::Part& MeshBuilder::Slot(int slot) {
  slot = std::max(0, slot);
  if (static_cast<int>(slots_.size()) <= slot) slots_.resize(slot + 1);
  return slots_[slot];
}

// Pushing to the three arrays together keeps them equally long, so one index addresses position,
// normal and uv alike.
std::uint32_t MeshBuilder::Vertex(Part& p, const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
  p.vertices.push_back(position);
  p.normals.push_back(normal);
  p.uv.push_back(uv);
  return static_cast<std::uint32_t>(p.vertices.size() - 1);
}

void MeshBuilder::Triangle(Part& p, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  p.indices.insert(p.indices.end(), {a, b, c});
}

// Expects (columns + 1) * (rows + 1) vertices already stored row by row from `first`. With first =
// 0 and columns = 2 a row holds 3 vertices, so the first cell gives (0, 1, 4) and (0, 4, 3).
void MeshBuilder::Grid(Part& p, std::uint32_t first, int columns, int rows) {
  auto at = [&](int c, int r) { return first + static_cast<std::uint32_t>(r * (columns + 1) + c); };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Triangle(p, at(c, r), at(c + 1, r), at(c + 1, r + 1));
      Triangle(p, at(c, r), at(c + 1, r + 1), at(c, r + 1));
    }
  }
}

void MeshBuilder::Place(int slot, Part part, const Placement& at) {
  // The inverse transpose keeps normals perpendicular to the surface when `at` scales unevenly;
  // the cast to mat3 drops the translation.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(at)));
  for (glm::vec3& v : part.vertices) v = glm::vec3(at * glm::vec4(v, 1.0f));
  for (glm::vec3& n : part.normals) {
    glm::vec3 m = normalMatrix * n;
    float len = glm::length(m);
    n = len > 0 ? m / len : glm::vec3(0, 1, 0);
  }
  // Front faces wind counter-clockwise about their outward normal; fix any
  // triangle the generator (or a mirroring placement) wrote the other way.
  for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    std::uint32_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
    glm::vec3 face = glm::cross(part.vertices[b] - part.vertices[a], part.vertices[c] - part.vertices[a]);
    // Just the sign of the dot product counts, so the sum needs no averaging. Positions and
    // normals are both in placed space by now. A scale of -1 on x reverses a triangle's turn while
    // its normals still point outward, so the dot goes negative and two indices swap. A zero-area
    // triangle gives 0 and stays as written.
    glm::vec3 normal = part.normals[a] + part.normals[b] + part.normals[c];
    if (glm::dot(face, normal) < 0) std::swap(part.indices[i + 1], part.indices[i + 2]);
  }
  Part& dst = Slot(slot);
  // Must be read before the vertices are appended. Part indices count from 0, so with 24 vertices
  // already in the slot, index 3 becomes 27.
  auto base = static_cast<std::uint32_t>(dst.vertices.size());
  dst.vertices.insert(dst.vertices.end(), part.vertices.begin(), part.vertices.end());
  dst.normals.insert(dst.normals.end(), part.normals.begin(), part.normals.end());
  dst.uv.insert(dst.uv.end(), part.uv.begin(), part.uv.end());
  for (std::uint32_t i : part.indices) dst.indices.push_back(base + i);
}

// Gives each face its own four vertices, 24 in all: a shared corner could hold only one normal,
// and the faces would no longer shade flat.
void MeshBuilder::AddBox(int slot, const glm::vec3& size, const Placement& at) {
  Part p;
  glm::vec3 h = size * 0.5f;
  // Each face: normal, and the two axes spanning it.
  const glm::vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& f : faces) {
    std::uint32_t first = static_cast<std::uint32_t>(p.vertices.size());
    for (int v = 0; v <= 1; ++v) {
      for (int u = 0; u <= 1; ++u) {
        // Maps u and v from 0/1 to -1/+1 along the face's axes. For size (2, 4, 6), the +x face at
        // u = 1, v = 0 gives (1, -1, 1) * (1, 2, 3) = (1, -2, 3).
        glm::vec3 pos = (f[0] + f[1] * (u * 2.0f - 1) + f[2] * (v * 2.0f - 1)) * h;
        Vertex(p, pos, f[0], {u, v});
      }
    }
    Grid(p, first, 1, 1);
  }
  Place(slot, std::move(p), at);
}

// Lays a grid over each of the six faces of the sharp box, then pulls every grid point onto the
// rounded surface.
void MeshBuilder::AddRoundedBox(int slot, const glm::vec3& size, float radius, int segments, const Placement& at) {
  glm::vec3 h = size * 0.5f;
  // A larger radius would make `inner` negative and turn the clamp range below inside out. For
  // size (1, 2, 3) the limit is 0.5.
  radius = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  if (radius <= 0.0f) {
    AddBox(slot, size, at);
    return;
  }
  segments = std::max(1, segments);
  glm::vec3 inner = h - glm::vec3(radius);
  // Grid coordinates along one axis of half-extent e: a quarter round at each end.
  auto coords = [&](float e) {
    std::vector<float> c;
    float in = e - radius;
    // Runs from -e up to -in, and the next loop from in up to e. With e = 0.5, radius = 0.1 and 2
    // segments the result is about -0.5, -0.471, -0.4, 0.4, 0.471, 0.5.
    for (int k = 0; k <= segments; ++k) c.push_back(-in - radius * std::cos(k * glm::half_pi<float>() / segments));
    for (int k = segments; k >= 0; --k) {
      float v = in + radius * std::cos(k * glm::half_pi<float>() / segments);
      // When the radius equals e, `in` is 0 and both halves meet there; skipping the repeated
      // value avoids a strip of zero-width cells.
      if (v > c.back() + 1e-6f) c.push_back(v);
    }
    return c;
  };
  const std::vector<float> axes[3] = {coords(h.x), coords(h.y), coords(h.z)};
  Part p;
  for (int axis = 0; axis < 3; ++axis) {
    int ua = (axis + 1) % 3, va = (axis + 2) % 3;
    for (float sign : {1.0f, -1.0f}) {
      std::uint32_t first = static_cast<std::uint32_t>(p.vertices.size());
      const auto& us = axes[ua];
      const auto& vs = axes[va];
      for (std::size_t j = 0; j < vs.size(); ++j) {
        for (std::size_t i = 0; i < us.size(); ++i) {
          glm::vec3 q(0.0f);
          q[axis] = sign * h[axis];
          q[ua] = us[i];
          q[va] = vs[j];
          // `core` is the closest point of the inner box, so the direction from it to q is the
          // surface normal, and a step of `radius` along it lands on the surface. Neighbouring
          // faces have the same q along their common edge and so get the same normal, which hides
          // the seam.
          glm::vec3 core = glm::clamp(q, -inner, inner);
          glm::vec3 d = q - core;
          glm::vec3 n = glm::length(d) > 1e-6f ? glm::normalize(d) : glm::vec3(0.0f);
          // With a tiny radius q and core nearly coincide and give no usable direction, so the
          // face's own axis stands in.
          if (n == glm::vec3(0.0f)) n[axis] = sign;
          glm::vec3 pos = core + n * radius;
          // The uv comes from the grid point before rounding, so it still spans 0 to 1 across each
          // face.
          Vertex(p, pos, n, {(us[i] + h[ua]) / size[ua], (vs[j] + h[va]) / size[va]});
        }
      }
      Grid(p, first, static_cast<int>(us.size()) - 1, static_cast<int>(vs.size()) - 1);
    }
  }
  Place(slot, std::move(p), at);
}

// The wall and the caps use separate rings, because the rim needs a sideways normal for one and a
// vertical normal for the other.
void MeshBuilder::AddCylinder(int slot, float radius, float height, int segments, const Placement& at) {
  segments = std::max(3, segments);
  Part p;
  float hy = height * 0.5f;
  std::uint32_t first = static_cast<std::uint32_t>(p.vertices.size());
  for (int r = 0; r <= 1; ++r) {
    // The last column repeats the first one's position with u = 1 instead of 0. Without it the
    // closing cell would squeeze the texture backwards from near 1 to 0.
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * s / segments;
      glm::vec3 n(std::cos(a), 0, std::sin(a));
      Vertex(p, n * radius + glm::vec3(0, r ? hy : -hy, 0), n, {float(s) / segments, float(r)});
    }
  }
  Grid(p, first, segments, 1);
  for (float sign : {1.0f, -1.0f}) {
    std::uint32_t centre = Vertex(p, {0, sign * hy, 0}, {0, sign, 0}, {0.5f, 0.5f});
    std::uint32_t ring = static_cast<std::uint32_t>(p.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * s / segments;
      Vertex(p, {std::cos(a) * radius, sign * hy, std::sin(a) * radius}, {0, sign, 0},
             {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // Both caps are written in the same order, so one of them winds inward until Place turns it.
    for (int s = 0; s < segments; ++s) Triangle(p, centre, ring + s, ring + s + 1);
  }
  Place(slot, std::move(p), at);
}

void MeshBuilder::AddCone(int slot, float radius, float height, int segments, const Placement& at) {
  segments = std::max(3, segments);
  Part p;
  float hy = height * 0.5f;
  // Tilts the side normal upward so it is perpendicular to the side. With radius 0.5 and height 1
  // the slope is 0.5, and the side direction (-0.5, 1) dot (1, 0.5) is 0. The floor avoids
  // dividing by a zero height.
  float slope = radius / std::max(height, 1e-6f);
  for (int s = 0; s < segments; ++s) {
    // One tip vertex per side so each face gets its own normal at the tip.
    float a0 = kTau * s / segments, a1 = kTau * (s + 1) / segments, am = (a0 + a1) * 0.5f;
    auto normal = [&](float a) { return glm::normalize(glm::vec3(std::cos(a), slope, std::sin(a))); };
    std::uint32_t v0 = Vertex(p, {std::cos(a0) * radius, -hy, std::sin(a0) * radius}, normal(a0), {float(s) / segments, 0});
    std::uint32_t v1 =
        Vertex(p, {std::cos(a1) * radius, -hy, std::sin(a1) * radius}, normal(a1), {float(s + 1) / segments, 0});
    std::uint32_t tip = Vertex(p, {0, hy, 0}, normal(am), {(s + 0.5f) / segments, 1});
    Triangle(p, v0, v1, tip);
  }
  std::uint32_t centre = Vertex(p, {0, -hy, 0}, {0, -1, 0}, {0.5f, 0.5f});
  std::uint32_t ring = static_cast<std::uint32_t>(p.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float a = kTau * s / segments;
    Vertex(p, {std::cos(a) * radius, -hy, std::sin(a) * radius}, {0, -1, 0},
           {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) Triangle(p, centre, ring + s, ring + s + 1);
  Place(slot, std::move(p), at);
}

void MeshBuilder::AddTorus(int slot, float radius, float tubeRadius, int segments, int tubeSegments,
                           const Placement& at) {
  Place(slot, TubeSweep(radius, tubeRadius, std::max(3, segments), std::max(3, tubeSegments), kTau), at);
}

// At least two tube steps are needed: a single one would join the two equators with a flat strip.
// The underside is left open.
void MeshBuilder::AddHalfTorus(int slot, float radius, float tubeRadius, int segments, int tubeSegments,
                               const Placement& at) {
  // From the outer equator, over the top, to the inner equator.
  Place(slot, TubeSweep(radius, tubeRadius, std::max(3, segments), std::max(2, tubeSegments), glm::pi<float>()), at);
}

// `a` goes around the y axis and `b` around the tube. With radius 0.35 and tubeRadius 0.15, b = 0
// lies 0.5 from the axis, b = pi/2 at height 0.15 and b = pi 0.2 from the axis.
MeshBuilder::Part MeshBuilder::TubeSweep(float radius, float tubeRadius, int segments, int tubeSegments, float arc) {
  Part p;
  for (int t = 0; t <= tubeSegments; ++t) {
    float b = arc * t / tubeSegments;
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * s / segments;
      glm::vec3 out(std::cos(a), 0, std::sin(a));
      glm::vec3 n = out * std::cos(b) + glm::vec3(0, std::sin(b), 0);
      Vertex(p, out * radius + n * tubeRadius, n, {float(s) / segments, float(t) / tubeSegments});
    }
  }
  Grid(p, 0, segments, tubeSegments);
  return p;
}

void MeshBuilder::AddSphere(int slot, float radius, int segments, int rings, const Placement& at) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Part p;
  for (int r = 0; r <= rings; ++r) {
    // Latitude from -90 to +90 degrees, so row 0 is the south pole and v grows upward.
    float phi = glm::pi<float>() * r / rings - glm::half_pi<float>();
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * s / segments;
      glm::vec3 n(std::cos(phi) * std::cos(a), std::sin(phi), std::cos(phi) * std::sin(a));
      Vertex(p, n * radius, n, {float(s) / segments, float(r) / rings});
    }
  }
  Grid(p, 0, segments, rings);
  // The grid's pole rows hold zero-area triangles; drop them.
  std::vector<std::uint32_t> kept;
  // In a cell at a pole two corners share a position, which collapses one of its triangles; the
  // other one is visible. The cross product's length is twice the area, measured before placement,
  // so the scale in `at` does not affect what is kept.
  for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
    const glm::vec3& a = p.vertices[p.indices[i]];
    const glm::vec3& b = p.vertices[p.indices[i + 1]];
    const glm::vec3& c = p.vertices[p.indices[i + 2]];
    if (glm::length(glm::cross(b - a, c - a)) > 1e-9f) kept.insert(kept.end(), {p.indices[i], p.indices[i + 1], p.indices[i + 2]});
  }
  p.indices = std::move(kept);
  Place(slot, std::move(p), at);
}

void MeshBuilder::AddQuad(int slot, const glm::vec2& size, const Placement& at) {
  Part p;
  glm::vec2 h = size * 0.5f;
  for (int v = 0; v <= 1; ++v) {
    for (int u = 0; u <= 1; ++u) Vertex(p, {(u * 2.0f - 1) * h.x, (v * 2.0f - 1) * h.y, 0}, {0, 0, -1}, {u, v});
  }
  // Grid winds this toward +z, against the normals, and relies on Place to turn it.
  Grid(p, 0, 1, 1);
  Place(slot, std::move(p), at);
}

void MeshBuilder::AddRing(int slot, float innerRadius, float outerRadius, int segments, const Placement& at) {
  segments = std::max(3, segments);
  Part p;
  for (int r = 0; r <= 1; ++r) {
    float radius = r ? outerRadius : innerRadius;
    for (int s = 0; s <= segments; ++s) {
      float a = kTau * s / segments;
      Vertex(p, {std::cos(a) * radius, 0, std::sin(a) * radius}, {0, 1, 0}, {float(s) / segments, float(r)});
    }
  }
  Grid(p, 0, segments, 1);
  Place(slot, std::move(p), at);
}

// Copies the slots and leaves them intact, so the builder can be extended and built again.
std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  for (const Part& part : slots_) {
    auto base = static_cast<std::uint32_t>(mesh->vertices.size());
    // Taken before this part's indices are appended. With one box in each of two slots, the second
    // sub-mesh starts at index 36 and its vertices at 24.
    SubMesh sub{static_cast<std::uint32_t>(mesh->indices.size()), static_cast<std::uint32_t>(part.indices.size())};
    mesh->vertices.insert(mesh->vertices.end(), part.vertices.begin(), part.vertices.end());
    mesh->normals.insert(mesh->normals.end(), part.normals.begin(), part.normals.end());
    mesh->uv.insert(mesh->uv.end(), part.uv.begin(), part.uv.end());
    for (std::uint32_t i : part.indices) mesh->indices.push_back(base + i);
    mesh->subMeshes.push_back(sub);
  }
  mesh->RecalculateBounds();
  return mesh;
}

namespace Meshes {
namespace {
// Runs `add` before returning, so the lambdas below can capture their arguments by reference. Each
// call builds a new mesh; share the returned pointer to avoid duplicates.
template <typename F>
std::shared_ptr<Mesh> One(const char* name, F add) {
  MeshBuilder b;
  add(b);
  return b.Build(name);
}
}  // namespace

std::shared_ptr<Mesh> Box(const glm::vec3& size) {
  return One("Box", [&](MeshBuilder& b) { b.AddBox(0, size); });
}
std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius) {
  return One("RoundedBox", [&](MeshBuilder& b) { b.AddRoundedBox(0, size, radius); });
}
std::shared_ptr<Mesh> Cylinder(float radius, float height) {
  return One("Cylinder", [&](MeshBuilder& b) { b.AddCylinder(0, radius, height); });
}
std::shared_ptr<Mesh> Cone(float radius, float height) {
  return One("Cone", [&](MeshBuilder& b) { b.AddCone(0, radius, height); });
}
std::shared_ptr<Mesh> Torus(float radius, float tubeRadius) {
  return One("Torus", [&](MeshBuilder& b) { b.AddTorus(0, radius, tubeRadius); });
}
std::shared_ptr<Mesh> HalfTorus(float radius, float tubeRadius) {
  return One("HalfTorus", [&](MeshBuilder& b) { b.AddHalfTorus(0, radius, tubeRadius); });
}
std::shared_ptr<Mesh> Sphere(float radius) {
  return One("Sphere", [&](MeshBuilder& b) { b.AddSphere(0, radius); });
}
std::shared_ptr<Mesh> Quad(const glm::vec2& size) {
  return One("Quad", [&](MeshBuilder& b) { b.AddQuad(0, size); });
}
std::shared_ptr<Mesh> Ring(float innerRadius, float outerRadius) {
  return One("Ring", [&](MeshBuilder& b) { b.AddRing(0, innerRadius, outerRadius); });
}
}  // namespace Meshes

}  // namespace engine
