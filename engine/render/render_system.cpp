/*
 * Turns the live scene into one RenderFrame per engine frame and passes it to the backend. The
 * constructor hooks Screen::Refresh to the Input phase and Render to the Render phase; Render
 * calls BuildFrame, which gathers draw items once, then filters and sorts them for each camera.
 * Items carry raw pointers to meshes, materials and property blocks, so a frame must be used while
 * its renderers still live and hold them. The null backend at the end just counts what it
 * receives.
 */
#include "engine/render/render_system.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

CameraView ViewOf(const Camera& camera, const RenderFrame& frame) {
  CameraView v;
  v.view = camera.worldToCameraMatrix();
  v.projection = camera.projectionMatrix();
  v.position = camera.transform().position();
  // The rect is a fraction of the frame: rect.x 0.5 in a frame 1280 wide starts at pixel 640.
  v.x = static_cast<int>(camera.rect.x * frame.width);
  v.y = static_cast<int>(camera.rect.y * frame.height);
  v.width = camera.pixelWidth();
  v.height = camera.pixelHeight();
  v.clearFlags = camera.clearFlags;
  v.background = camera.backgroundColor;
  return v;
}

// Live render systems, newest last.
std::vector<RenderSystem*>& LiveSystems() {
  static std::vector<RenderSystem*> live;
  return live;
}

}  // namespace

RenderSystem* RenderSystem::Current() { return LiveSystems().empty() ? nullptr : LiveSystems().back(); }

RenderSystem::RenderSystem(Engine& engine, std::shared_ptr<IRenderBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_shared<NullRenderBackend>()) {
  inputHook_ = engine_.AddFrameHook(FramePhase::Input, [] { Screen::Refresh(); });
  // The hook captures this, so the destructor has to remove it before the object goes.
  renderHook_ = engine_.AddFrameHook(FramePhase::Render, [this] { Render(); });
  // Gives Screen its values at once, before the first Input phase has run.
  Screen::Refresh();
  LiveSystems().push_back(this);
}

RenderSystem::~RenderSystem() {
  engine_.RemoveFrameHook(inputHook_);
  engine_.RemoveFrameHook(renderHook_);
  std::erase(LiveSystems(), this);
}

RenderFrame RenderSystem::BuildFrame() const {
  RenderFrame frame;
  frame.width = Screen::width();
  frame.height = Screen::height();
  frame.light = light;
  frame.antiAliasing = QualitySettings::antiAliasing();
  frame.shadows = QualitySettings::shadows();

  // Sorted as a copy, because the live list must keep its own order. Lower depth comes first, and
  // the serial settles ties.
  std::vector<Camera*> cameras = Camera::All();
  std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
    return a->depth != b->depth ? a->depth < b->depth : a->serial() < b->serial();
  });

  // Gathered once; every camera filters the same list by its mask.
  std::vector<DrawItem> all;
  // Runs parallel to `all`: layers[i] is the layer of the renderer that gave all[i].
  std::vector<int> layers;
  // Most renderers draw one or two slots; sized up front so large boards do not regrow.
  all.reserve(Renderer::All().size() * 2);
  for (Renderer* r : Renderer::All()) {
    // Gather may append none or several items, so those from `first` on belong to this renderer.
    // If `all` grows from 5 to 7, items 5 and 6 get its serial and layer.
    std::size_t first = all.size();
    r->Gather(all);
    for (std::size_t k = first; k < all.size(); ++k) all[k].owner = r->serial();
    layers.resize(all.size(), r->layer);
  }

  // The opaque order's fields, copied out of the items so the sort reads no pointers.
  struct OpaqueKey {
    int queue;
    std::uintptr_t shader, material, mesh;
    int subMesh;
    std::uint64_t owner;
    std::uint32_t index;
    // Compares the fields in the order they are declared, so moving one changes the draw order.
    // The index comes last and is unique, which leaves no ties for the unstable std::sort.
    auto operator<=>(const OpaqueKey&) const = default;
  };
  std::vector<OpaqueKey> order;
  for (const Camera* camera : cameras) {
    CameraView v = ViewOf(*camera, frame);
    // Opaque grouped by state to spare the backend switches, in a fixed order
    // within a group (by renderer) so the backend can keep what it built for a
    // run.
    order.clear();
    for (std::uint32_t i = 0; i < all.size(); ++i) {
      // The & 31 keeps the shift within the mask's 32 bits; layer 33 tests bit 1.
      if (!(camera->cullingMask & (1u << (layers[i] & 31)))) continue;
      const DrawItem& d = all[i];
      if (d.material->IsTransparent()) {
        DrawItem& t = v.transparent.emplace_back(d);
        // View space looks along -z, hence the sign: a mesh centre at view z -7 gets depth 7. The
        // depth differs per camera, so it is set on this camera's copy.
        t.viewDepth = -(v.view * t.model * glm::vec4(t.mesh->bounds().center(), 1.0f)).z;
      } else {
        order.push_back({d.material->renderQueue, reinterpret_cast<std::uintptr_t>(d.material->shader().get()),
                         reinterpret_cast<std::uintptr_t>(d.material), reinterpret_cast<std::uintptr_t>(d.mesh),
                         d.subMesh, d.owner, i});
      }
    }
    std::sort(order.begin(), order.end());
    v.opaque.reserve(order.size());
    for (const OpaqueKey& k : order) v.opaque.push_back(all[k.index]);
    // Transparent back to front.
    std::stable_sort(v.transparent.begin(), v.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
      // The queue outranks depth: a near item in queue 3000 is drawn before a far one in queue
      // 3100. Full ties keep their gathering order, as the sort is stable.
      if (a.material->renderQueue != b.material->renderQueue) return a.material->renderQueue < b.material->renderQueue;
      return a.viewDepth > b.viewDepth;
    });
    for (ParticleSystem* ps : ParticleSystem::All()) {
      if (!(camera->cullingMask & (1u << (ps->layer & 31)))) continue;
      BillboardBatch batch;
      // A system that returns false adds no batch for this camera.
      if (ps->BuildBillboards(*camera, batch)) v.billboards.push_back(std::move(batch));
    }
    std::stable_sort(v.billboards.begin(), v.billboards.end(),
                     [](const BillboardBatch& a, const BillboardBatch& b) { return a.viewDepth > b.viewDepth; });
    frame.cameras.push_back(std::move(v));
  }
  return frame;
}

void RenderSystem::Render() { backend_->Render(BuildFrame()); }

bool RenderSystem::Screenshot(const std::string& path) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  if (!backend_->ReadPixels(width, height, pixels)) {
    Log::Warning("Render", "No frame to save as " + path + ": this backend draws nothing");
    return false;
  }
  if (!WritePng(path, width, height, pixels)) return false;
  Log::Info("Render", "Saved the frame as " + path);
  return true;
}

void NullRenderBackend::Render(const RenderFrame& frame) {
  ++framesRendered;
  light = frame.light;
  // These counts start afresh each frame, while framesRendered keeps growing.
  drawItems = billboards = 0;
  cameras = static_cast<int>(frame.cameras.size());
  for (const CameraView& v : frame.cameras) {
    drawItems += static_cast<int>(v.opaque.size() + v.transparent.size());
    // Four vertices make one particle, so a batch of 12 counts as 3.
    for (const BillboardBatch& b : v.billboards) billboards += static_cast<int>(b.vertices.size() / 4);
  }
}

}  // namespace engine
