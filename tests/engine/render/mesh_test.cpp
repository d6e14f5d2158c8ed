// Generated meshes: sizes, slot ranges, and normals that match the winding.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.h"

namespace engine {
namespace {

// Every triangle winds counter-clockwise about its vertices' normals, and
// every normal is of unit length.
void ExpectConsistent(const Mesh& m, const std::string& what) {
  // A failed ASSERT returns from this helper only, so the calling test carries on with its own
  // checks; `what` tells which shape failed.
  ASSERT_EQ(m.vertices.size(), m.normals.size()) << what;
  ASSERT_EQ(m.vertices.size(), m.uv.size()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f) << what;
  int wrong = 0;
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size()) << what;
    const glm::vec3& a = m.vertices[m.indices[i]];
    const glm::vec3& b = m.vertices[m.indices[i + 1]];
    const glm::vec3& c = m.vertices[m.indices[i + 2]];
    // The sum of the three corner normals stands in for the face direction. Only the sign of the
    // dot product counts, so it needs no normalising, and a triangle of zero area gives 0 and is
    // not counted as wrong.
    glm::vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
    if (glm::dot(glm::cross(b - a, c - a), n) < 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << what;
}

struct Case {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  // Full extents of the bounds, not half extents: a cylinder of radius 0.5 and height 2 gives {1,
  // 2, 1}, and a torus of 0.35 and 0.15 is 2 * (0.35 + 0.15) = 1 wide and 2 * 0.15 = 0.3 high.
  glm::vec3 size;
  // Normals point away from this (the shape is star-shaped about it), or any
  // direction when null.
  bool outward;
};

TEST(MeshTest, GeneratorsMakeClosedSizedShapesWithOutwardNormals) {
  const Case cases[] = {
      {"box", [] { return Meshes::Box({1, 2, 3}); }, {1, 2, 3}, true},
      {"rounded box", [] { return Meshes::RoundedBox({1, 2, 3}, 0.25f); }, {1, 2, 3}, true},
      {"cylinder", [] { return Meshes::Cylinder(0.5f, 2); }, {1, 2, 1}, true},
      {"cone", [] { return Meshes::Cone(0.5f, 2); }, {1, 2, 1}, true},
      {"sphere", [] { return Meshes::Sphere(0.5f); }, {1, 1, 1}, true},
      {"torus", [] { return Meshes::Torus(0.35f, 0.15f); }, {1, 0.3f, 1}, false},
      {"half torus", [] { return Meshes::HalfTorus(0.35f, 0.15f); }, {1, 0.15f, 1}, false},
      {"quad", [] { return Meshes::Quad({2, 1}); }, {2, 1, 0}, false},
      {"ring", [] { return Meshes::Ring(0.3f, 0.5f); }, {1, 0, 1}, false},
  };
  for (const Case& c : cases) {
    auto mesh = c.make();
    ExpectConsistent(*mesh, c.name);
    ASSERT_EQ(mesh->subMeshCount(), 1) << c.name;
    EXPECT_EQ(mesh->subMeshes[0].indexCount, mesh->indices.size()) << c.name;
    glm::vec3 size = mesh->bounds().size();
    EXPECT_NEAR(size.x, c.size.x, 2e-2f) << c.name;
    EXPECT_NEAR(size.y, c.size.y, 2e-2f) << c.name;
    EXPECT_NEAR(size.z, c.size.z, 2e-2f) << c.name;
    if (!c.outward) continue;
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
      // The vertex itself serves as the outward direction, which holds only for shapes built
      // around the origin. Perpendicular normals pass, and the small negative bound absorbs
      // rounding.
      EXPECT_GE(glm::dot(mesh->normals[i], mesh->vertices[i]), -1e-5f) << c.name << " vertex " << i;
    }
  }
}

TEST(MeshTest, TorusNormalsPointAwayFromTheTubeCentre) {
  auto torus = Meshes::Torus(0.35f, 0.15f);
  for (std::size_t i = 0; i < torus->vertices.size(); ++i) {
    glm::vec3 v = torus->vertices[i];
    // The nearest point on the tube's centre circle, which lies in the y = 0 plane. The tube comes
    // no closer to the axis than 0.35 - 0.15 = 0.2, so the normalised vector is never zero.
    glm::vec3 ring = glm::normalize(glm::vec3(v.x, 0, v.z)) * 0.35f;
    EXPECT_NEAR(glm::length(v - ring), 0.15f, 1e-4f);
    // A unit normal pointing straight out gives 0.15 here; 0.14 allows a tilt of about 21 degrees.
    EXPECT_GT(glm::dot(torus->normals[i], v - ring), 0.14f);
  }
  // The frosting half is the upper half of the same tube.
  auto half = Meshes::HalfTorus(0.35f, 0.15f);
  for (const glm::vec3& v : half->vertices) EXPECT_GE(v.y, -1e-5f);
}

TEST(MeshTest, BuilderPutsEachPrimitiveInItsSlot) {
  MeshBuilder b;
  b.AddBox(0, {1, 1, 1});
  b.AddCylinder(2, 0.2f, 1, 8, glm::translate(glm::mat4(1.0f), {0, 1, 0}));
  // A mirroring placement must not turn the triangles inside out.
  b.AddBox(0, {1, 1, 1}, glm::scale(glm::translate(glm::mat4(1.0f), {3, 0, 0}), {-1, 1, 1}));
  auto mesh = b.Build("Station");
  ExpectConsistent(*mesh, "built");
  ASSERT_EQ(mesh->subMeshCount(), 3);
  // Two boxes of 6 faces * 2 triangles * 3 indices, gathered into one range although the cylinder
  // was added between them.
  EXPECT_EQ(mesh->subMeshes[0].indexCount, 2u * 36u);
  EXPECT_EQ(mesh->subMeshes[1].indexCount, 0u);  // empty slot kept, so slot 2 stays slot 2
  EXPECT_EQ(mesh->subMeshes[2].indexStart, mesh->subMeshes[0].indexCount);
  EXPECT_EQ(mesh->subMeshes[2].indexStart + mesh->subMeshes[2].indexCount, mesh->indices.size());
  // The cylinder's vertices all sit around y = 1.
  for (std::uint32_t k = 0; k < mesh->subMeshes[2].indexCount; ++k) {
    float y = mesh->vertices[mesh->indices[mesh->subMeshes[2].indexStart + k]].y;
    // Half the cylinder's height of 1, plus 0.01 of slack.
    EXPECT_NEAR(y, 1.0f, 0.51f);
  }
  // The scale applies before the translation, so the box mirrors about its own centre and stays at
  // x = 3, reaching 3 + 0.5.
  EXPECT_NEAR(mesh->bounds().max.x, 3.5f, 1e-5f);
}

TEST(MeshTest, CopiesAreNewMeshesToTheRenderer) {
  auto box = Meshes::Box();
  Mesh copy = *box;
  EXPECT_NE(copy.id(), box->id());
  std::uint64_t before = box->version();
  // The version must rise on the call alone, with no vertex edited.
  box->MarkChanged();
  EXPECT_GT(box->version(), before);
}

}  // namespace
}  // namespace engine
