/*
 * Collects UI geometry into ordered draw commands and hands them to the renderer once per frame.
 * The Render hook updates the canvases, clears the shared list, walks each canvas's object tree
 * and passes the result on. Graphics append through UiDrawList, which merges neighbouring geometry
 * with equal texture, material and clip. World graphics are kept in a separate list and drawn by
 * distance when asked.
 */
#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <atomic>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {

namespace {
std::uint64_t NextTextureId() {
  static std::uint64_t next = 0;
  return ++next;
}
}  // namespace

// Negative sizes become 0. The pixel buffer is sized from the clamped members, which are declared
// and so initialised before it: 4 by 2 gives 32 zeroed bytes.
UiTexture::UiTexture(int w, int h)
    : width(std::max(w, 0)), height(std::max(h, 0)), rgba(static_cast<std::size_t>(width) * height * 4, 0),
      id(NextTextureId()) {}

// An unset name reads as zeros, just like a stored zero; HasProperty tells them apart.
glm::vec4 UiMaterial::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? glm::vec4(0.0f) : it->second;
}

float UiMaterial::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

glm::u8vec4 ToColor32(glm::vec4 color) {
  // Adding 0.5 makes the truncating conversion round: 0.5 becomes 128, and 1 becomes 255.5 and so
  // 255.
  glm::vec4 c = glm::clamp(color, 0.0f, 1.0f) * 255.0f + 0.5f;
  return glm::u8vec4(c);
}

UiDrawCommand& UiDrawList::Batch(const std::shared_ptr<const UiTexture>& texture,
                                 const std::shared_ptr<const UiMaterial>& material) {
  // Only the last command is compared, since joining an earlier one would change the drawing
  // order. The returned reference is good only until another command is added.
  if (commands_.empty() || commands_.back().custom || commands_.back().texture != texture ||
      commands_.back().material != material || commands_.back().clip != clip_) {
    commands_.push_back({nullptr, texture, material, {}, {}, clip_});
  }
  return commands_.back();
}

void UiDrawList::AddQuad(const std::shared_ptr<const UiTexture>& texture, const std::shared_ptr<const UiMaterial>& material,
                         const glm::vec3 corners[4], const glm::vec2 uvs[4], const glm::u8vec4 colors[4]) {
  UiDrawCommand& c = Batch(texture, material);
  // Indices count from the start of the command's vertices, so a second quad in the same batch
  // uses 4, 5, 6 and 6, 7, 4.
  auto base = static_cast<std::uint32_t>(c.vertices.size());
  for (int i = 0; i < 4; ++i) c.vertices.push_back({corners[i], uvs[i], colors[i]});
  for (std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) c.indices.push_back(base + i);
}

void UiDrawList::AddCustom(std::shared_ptr<const UiCustomDraw> custom) {
  if (custom) commands_.push_back({std::move(custom), nullptr, nullptr, {}, {}, clip_});
}

void UiDrawList::AddFan(const std::shared_ptr<const UiMaterial>& material, const std::vector<glm::vec3>& points,
                        glm::u8vec4 color) {
  if (points.size() < 3) return;
  UiDrawCommand& c = Batch(nullptr, material);
  auto base = static_cast<std::uint32_t>(c.vertices.size());
  for (const glm::vec3& p : points) c.vertices.push_back({p, {0.5f, 0.5f}, color});
  // Five points give three triangles: 0 1 2, 0 2 3 and 0 3 4.
  for (std::uint32_t i = 1; i + 1 < points.size(); ++i) {
    for (std::uint32_t k : {0u, i, i + 1}) c.indices.push_back(base + k);
  }
}

std::size_t UiDrawList::QuadCount() const {
  std::size_t n = 0;
  for (const auto& c : commands_) n += c.indices.size() / 6;
  return n;
}

// --- frame hook ---

namespace {

struct UiState {
  IUiRenderer* renderer = nullptr;
  Engine* hooked = nullptr;
  UiDrawList list;
  std::vector<IWorldGraphic*> world;
};

UiState& ui() {
  static UiState s;
  return s;
}

// The frame hook owns this through a shared pointer. When the hook is destroyed, hooked is reset,
// so a later engine is hooked anew even at the same address.
struct HookSentinel {
  ~HookSentinel() { ui().hooked = nullptr; }
};

// Draws an object before its children, so children appear on top. The clip is passed by value: a
// mask narrows it for its own object and descendants, not for siblings.
void DrawTree(GameObject& go, UiDrawList& list, bool isStart, std::optional<UiRect> clip) {
  if (!go.activeInHierarchy()) return;
  // A nested canvas that sorts on its own is drawn in its own turn.
  if (!isStart) {
    if (auto* c = go.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting) return;
  }
  if (auto* mask = go.GetComponent<RectMask>(); mask && mask->isActiveAndEnabled()) {
    if (std::optional<UiRect> rect = mask->ScreenRect()) clip = clip ? Intersect(*clip, *rect) : *rect;
  }
  // Set again for each object, because the subtree drawn before may have left a narrower clip.
  list.SetClip(clip);
  for (Graphic* g : go.GetComponents<Graphic>()) {
    if (g->isActiveAndEnabled()) g->PopulateDraw(list);
  }
  for (Transform* child : go.transform().children()) DrawTree(child->gameObject(), list, false, clip);
}

}  // namespace

void UiSystem::SetRenderer(IUiRenderer* renderer) { ui().renderer = renderer; }

void UiSystem::EnsureHooked() {
  UiState& s = ui();
  Engine* engine = Engine::Current();
  if (!engine || s.hooked == engine) return;
  s.hooked = engine;
  auto sentinel = std::make_shared<HookSentinel>();
  // Ahead of the other render hooks, so a renderer that draws the UI over the
  // scene already holds this frame's list when the scene is drawn.
  engine->AddFrameHook(FramePhase::Render, [sentinel] {
    // Runs even without a renderer, so layout stays current.
    Canvas::ForceUpdateCanvases();
    UiState& st = ui();
    if (!st.renderer) return;
    st.list.Clear();
    BuildDrawList(st.list);
    st.renderer->DrawUi(st.list, UiScreen::size());
  }, -1);
}

void UiSystem::BuildDrawList(UiDrawList& list) {
  // Passing true stops a canvas with its own sorting from being skipped at its own root.
  for (Canvas* c : Canvas::DrawOrder()) DrawTree(c->gameObject(), list, true, std::nullopt);
  list.SetClip(std::nullopt);
}

void UiSystem::AddWorldGraphic(IWorldGraphic* graphic) {
  auto& w = ui().world;
  // Adding the same graphic twice has no effect, so it is drawn once.
  if (graphic && std::find(w.begin(), w.end(), graphic) == w.end()) w.push_back(graphic);
}

void UiSystem::RemoveWorldGraphic(IWorldGraphic* graphic) { std::erase(ui().world, graphic); }

void UiSystem::BuildWorldDrawList(UiDrawList& list, glm::vec3 eye) {
  std::vector<std::pair<float, IWorldGraphic*>> order;
  for (IWorldGraphic* g : ui().world) {
    glm::vec3 d = g->WorldPosition() - eye;
    // Squared distance sorts the same as distance and saves the root: 5 and 3 compare as 25 and 9,
    // and 25 is drawn first.
    order.emplace_back(glm::dot(d, d), g);
  }
  // Stable, so texts at one distance keep the order they were enabled in.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [distance, g] : order) g->PopulateWorldDraw(list);
}

}  // namespace engine
