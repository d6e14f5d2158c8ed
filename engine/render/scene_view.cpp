#include "engine/render/scene_view.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

namespace engine {

CameraView BuildSceneView(const Camera& camera, int x, int y, int width, int height) {
  CameraView v;
  v.view = camera.worldToCameraMatrix();
  float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  v.projection = glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane, camera.farClipPlane);
  v.position = camera.transform().position();
  v.x = x, v.y = y, v.width = std::max(width, 0), v.height = std::max(height, 0);
  v.clearFlags = CameraClearFlags::Depth;
  v.background = camera.backgroundColor;

  auto seen = [&](int layer) { return (camera.cullingMask & (1u << (layer & 31))) != 0; };
  std::vector<DrawItem> items;
  for (Renderer* r : Renderer::All()) {
    if (!seen(r->layer)) continue;
    items.clear();
    r->Gather(items);
    for (DrawItem& d : items) {
      d.owner = r->serial();
      if (!d.material->IsTransparent()) {
        v.opaque.push_back(d);
        continue;
      }
      d.viewDepth = -(v.view * d.model * glm::vec4(d.mesh->bounds().center(), 1.0f)).z;
      v.transparent.push_back(d);
    }
  }
  // A handful of meshes: queue order is enough for the opaque ones.
  auto queue = [](const DrawItem& a, const DrawItem& b) { return a.material->renderQueue < b.material->renderQueue; };
  std::stable_sort(v.opaque.begin(), v.opaque.end(), queue);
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
