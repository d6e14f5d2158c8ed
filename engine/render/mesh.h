#pragma once
// Triangle meshes with sub-meshes: sub-mesh i is drawn with the renderer's
// material i (its material slot). Meshes are shared between renderers through
// std::shared_ptr; the render backend uploads one again when its version changes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct SubMesh {
  std::uint32_t indexStart = 0;
  std::uint32_t indexCount = 0;
};

struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

class Mesh {
 public:
  Mesh() = default;
  // A copy is a new mesh to the renderer (its own id).
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uv;
  std::vector<std::uint32_t> indices;
  std::vector<SubMesh> subMeshes;

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Call after editing the arrays so the renderer uploads them again.
  void MarkChanged() { ++version_; }
  std::uint64_t version() const { return version_; }
  // Unique for the process; the backend keys its buffers by it.
  std::uint64_t id() const { return id_; }

 private:
  static std::uint64_t NextId();
  Bounds bounds_;
  std::uint64_t version_ = 1;
  std::uint64_t id_ = NextId();
};

// Builds a mesh out of primitives, each placed by a matrix into a material slot.
// Triangles face the way their vertex normals point, whatever order the
// generator wrote them in.
class MeshBuilder {
 public:
  using Placement = glm::mat4;

  // Unit-free primitives, centred on the origin unless stated.
  void AddBox(int slot, const glm::vec3& size, const Placement& at = Placement(1.0f));
  // A box whose edges and corners are rounded with `radius`, `segments` per quarter round.
  void AddRoundedBox(int slot, const glm::vec3& size, float radius, int segments = 2,
                     const Placement& at = Placement(1.0f));
  // Around the y axis, from y = -height/2 to +height/2, capped at both ends.
  void AddCylinder(int slot, float radius, float height, int segments = 24, const Placement& at = Placement(1.0f));
  // Base at y = -height/2, tip at +height/2.
  void AddCone(int slot, float radius, float height, int segments = 24, const Placement& at = Placement(1.0f));
  // A ring tube around the y axis: `radius` to the tube's centre, `tubeRadius` of the tube.
  void AddTorus(int slot, float radius, float tubeRadius, int segments = 24, int tubeSegments = 12,
                const Placement& at = Placement(1.0f));
  // The upper half (y >= 0) of the same tube: a frosting on a donut.
  void AddHalfTorus(int slot, float radius, float tubeRadius, int segments = 24, int tubeSegments = 6,
                    const Placement& at = Placement(1.0f));
  void AddSphere(int slot, float radius, int segments = 24, int rings = 12, const Placement& at = Placement(1.0f));
  // In the xy plane, facing -z (toward a camera in front of the board).
  void AddQuad(int slot, const glm::vec2& size, const Placement& at = Placement(1.0f));
  // A flat annulus in the xz plane facing +y.
  void AddRing(int slot, float innerRadius, float outerRadius, int segments = 32,
               const Placement& at = Placement(1.0f));

  // Sub-meshes up to the highest slot used; empty slots have no indices.
  std::shared_ptr<Mesh> Build(std::string name) const;

 private:
  struct Part {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> indices;
  };
  Part& Slot(int slot);
  // Appends a vertex in the part's own space; returns its index.
  static std::uint32_t Vertex(Part& p, const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv);
  static void Triangle(Part& p, std::uint32_t a, std::uint32_t b, std::uint32_t c);
  static void Grid(Part& p, std::uint32_t first, int columns, int rows);
  // A tube around the y axis, its cross-section swept from 0 to `arc`.
  static Part TubeSweep(float radius, float tubeRadius, int segments, int tubeSegments, float arc);
  void Place(int slot, Part part, const Placement& at);

  std::vector<Part> slots_;
};

// Single-slot meshes for the common cases.
namespace Meshes {
std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius);
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.0f);
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f);
std::shared_ptr<Mesh> Torus(float radius = 0.35f, float tubeRadius = 0.15f);
std::shared_ptr<Mesh> HalfTorus(float radius = 0.35f, float tubeRadius = 0.15f);
std::shared_ptr<Mesh> Sphere(float radius = 0.5f);
std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));
std::shared_ptr<Mesh> Ring(float innerRadius = 0.3f, float outerRadius = 0.5f);
}  // namespace Meshes

}  // namespace engine
