/*
 * Builds everything a backend needs to draw one camera: matrices, viewport, clear settings and
 * three draw lists. The matrices come first because both the culling test and the transparent
 * depths are computed from them. Renderers pass a layer test, then each of their items passes a
 * frustum test and lands in the opaque or the transparent list. Particle systems take a path of
 * their own, tested here by layer only and asked for billboards facing this camera.
 */
#include "engine/render/scene_view.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Whether a mesh's bounding sphere, placed by `model`, reaches into the clip
// volume of `viewProjection` (its six planes, taken from the matrix's rows).
bool InView(const glm::mat4& viewProjection, const glm::mat4& model, const Bounds& bounds) {
  const glm::vec3 centre = glm::vec3(model * glm::vec4(bounds.center(), 1.0f));
  // The longest matrix column is the largest axis scale, so the sphere still encloses a mesh
  // stretched unevenly: scales of 1, 3 and 2 triple the radius.
  const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
  const float radius = 0.5f * glm::length(bounds.size()) * scale;
  const glm::mat4 rows = glm::transpose(viewProjection);
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {1.0f, -1.0f}) {
      // A clip-space point is inside when -w <= x <= w, that is w + x >= 0 and w - x >= 0. Adding
      // and subtracting the axis row gives both planes with their normals pointing inwards.
      const glm::vec4 plane = rows[3] + side * rows[axis];
      const float length = glm::length(glm::vec3(plane));
      // A plane without a normal bounds nothing, and dividing by its length would fail.
      if (length <= 0.0f) continue;
      // Rejects only a sphere wholly behind one plane: with radius 2, a distance of -1.5 stays and
      // -2.5 goes. A sphere near a corner may pass while out of sight, which costs a draw but
      // loses nothing visible.
      if ((glm::dot(glm::vec3(plane), centre) + plane.w) / length < -radius) return false;
    }
  }
  return true;
}

}  // namespace

CameraView BuildSceneView(const Camera& camera, int x, int y, int width, int height) {
  CameraView v;
  v.view = camera.worldToCameraMatrix();
  // Each side counts as at least 1 here, so an empty rectangle cannot divide by zero; the viewport
  // below still keeps its 0.
  float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  v.projection = glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane, camera.farClipPlane);
  v.position = camera.transform().position();
  v.x = x, v.y = y, v.width = std::max(width, 0), v.height = std::max(height, 0);
  v.clearFlags = CameraClearFlags::Depth;
  v.background = camera.backgroundColor;

  const glm::mat4 viewProjection = v.projection * v.view;
  // The mask with 31 keeps the shift inside 32 bits, so layer 33 tests bit 1.
  auto seen = [&](int layer) { return (camera.cullingMask & (1u << (layer & 31))) != 0; };
  std::vector<DrawItem> items;
  for (Renderer* r : Renderer::All()) {
    if (!seen(r->layer)) continue;
    items.clear();
    r->Gather(items);
    for (DrawItem& d : items) {
      // Several views can share a layer (one per objective icon): each draws
      // only what stands in its own frame.
      if (!InView(viewProjection, d.model, d.mesh->bounds())) continue;
      d.owner = r->serial();
      if (!d.material->IsTransparent()) {
        v.opaque.push_back(d);
        continue;
      }
      // View space looks down negative z, so the negated value grows with distance in front of the
      // camera.
      d.viewDepth = -(v.view * d.model * glm::vec4(d.mesh->bounds().center(), 1.0f)).z;
      v.transparent.push_back(d);
    }
  }
  // A handful of meshes: queue order is enough for the opaque ones.
  auto queue = [](const DrawItem& a, const DrawItem& b) { return a.material->renderQueue < b.material->renderQueue; };
  std::stable_sort(v.opaque.begin(), v.opaque.end(), queue);
  // The render queue decides first. Within one queue the farther item comes first, depth 9 before
  // depth 4, so that nearer surfaces blend over it.
  std::stable_sort(v.transparent.begin(), v.transparent.end(), [&](const DrawItem& a, const DrawItem& b) {
    return queue(a, b) || (!queue(b, a) && a.viewDepth > b.viewDepth);
  });
  for (ParticleSystem* ps : ParticleSystem::All()) {
    BillboardBatch batch;
    if (seen(ps->layer) && ps->BuildBillboards(camera, batch)) v.billboards.push_back(std::move(batch));
  }
  std::stable_sort(v.billboards.begin(), v.billboards.end(),
                   [](const BillboardBatch& a, const BillboardBatch& b) { return a.viewDepth > b.viewDepth; });
  return v;
}

}  // namespace engine
