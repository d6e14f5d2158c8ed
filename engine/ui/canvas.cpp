/*
 * Keeps a registry of enabled canvases and uses it to size root canvases to the screen and to give
 * the order canvases draw in. Canvases join in OnEnable and leave in OnDisable, and readers go
 * through a pruned copy of the list. The group queries at the end are separate: they climb from an
 * object through its ancestors and touch no canvas state.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_draw.h"

namespace engine {
namespace {

std::vector<Ref<Canvas>>& registry() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

// The result is a snapshot, so enabling or disabling a canvas while looping over it cannot upset
// the loop. Use it at once: the raw pointers do not follow a canvas that is destroyed.
std::vector<Canvas*> Live() {
  auto& r = registry();
  std::erase_if(r, [](const Ref<Canvas>& c) { return c == nullptr || !c->isActiveAndEnabled(); });
  std::vector<Canvas*> live;
  for (auto& c : r) live.push_back(c.get());
  return live;
}

}  // namespace

float CanvasScaler::ComputeScaleFactor(glm::vec2 screenSize) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  // The logarithms below need positive, finite ratios.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f) {
    return 1.0f;
  }
  // With reference 800x600, a 1600x300 screen gives w = 1 and h = -1; match 0.5 blends them to 0,
  // a factor of 1, where averaging the plain ratios 2 and 0.5 would give 1.25.
  float w = std::log2(screenSize.x / referenceResolution.x);
  float h = std::log2(screenSize.y / referenceResolution.y);
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(w + (h - w) * match);
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  auto& r = registry();
  if (std::find(r.begin(), r.end(), Ref<Canvas>(this)) == r.end()) r.emplace_back(this);
  UiSystem::EnsureHooked();
  if (isRootCanvas()) UpdateRoot();
}

void Canvas::OnDisable() {
  std::erase_if(registry(), [this](const Ref<Canvas>& c) { return c == nullptr || c.get() == this; });
}

bool Canvas::isRootCanvas() const {
  Transform* parent = transform().parent();
  return !parent || !parent->gameObject().GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent()) {
    // The climb does not stop at the first match, so the outermost enabled canvas wins.
    if (auto* c = t->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  }
  return root;
}

int Canvas::effectiveSortingOrder() { return overrideSorting || isRootCanvas() ? sortingOrder : rootCanvas()->sortingOrder; }

void Canvas::UpdateRoot() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  glm::vec2 screen = UiScreen::size();
  auto* scaler = GetComponent<CanvasScaler>();
  scaleFactor_ = scaler && scaler->enabled() ? scaler->ComputeScaleFactor(screen) : 1.0f;
  // A 1600x1200 screen at factor 2 becomes 800x600 units, with the left edge at -400; position 800
  // and scale 2 below put that edge back at pixel 0.
  glm::vec2 size = screen / scaleFactor_;
  rt->rootOverride_ = true;
  rt->pivot_ = {0.5f, 0.5f};
  rt->rootRect_ = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  // World space of a root canvas is screen pixels, origin bottom left.
  Transform& t = transform();
  t.localPosition = {screen * 0.5f, 0.0f};
  t.localScale = {scaleFactor_, scaleFactor_, 1.0f};
  rt->ApplyTree();
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : Live()) {
    if (c->isRootCanvas()) c->UpdateRoot();
  }
  // Rebuilds need the root sizes set above and may change rectangles, hence the second pass below.
  LayoutRebuilder::RebuildMarked();
  for (Canvas* c : Live()) {
    if (c->isRootCanvas() && c->rectTransform()) c->rectTransform()->ApplyTree();
  }
}

std::vector<Canvas*> Canvas::DrawOrder() {
  std::vector<Canvas*> order;
  for (Canvas* c : Live()) {
    if (c->isRootCanvas() || c->overrideSorting) order.push_back(c);
  }
  // Stable, so canvases of equal order stay in the order they were enabled.
  std::stable_sort(order.begin(), order.end(),
                   [](Canvas* a, Canvas* b) { return a->effectiveSortingOrder() < b->effectiveSortingOrder(); });
  return order;
}

namespace {
// `f` returns false to stop the climb. A group that ignores its parents is still visited itself.
template <typename F>
void WalkGroups(GameObject& object, F&& f) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    auto* g = t->gameObject().GetComponent<CanvasGroup>();
    if (g && g->enabled()) {
      if (!f(*g)) return;
      if (g->ignoreParentGroups) return;
    }
  }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(GameObject& object) {
  float alpha = 1.0f;
  WalkGroups(object, [&](CanvasGroup& g) {
    alpha *= std::clamp(g.alpha, 0.0f, 1.0f);
    return true;
  });
  return alpha;
}

bool CanvasGroup::IsInteractable(GameObject& object) {
  bool interactable = true;
  // The assigned value is also the return value, so the first false ends the walk and stands as
  // the answer.
  WalkGroups(object, [&](CanvasGroup& g) { return interactable = g.interactable; });
  return interactable;
}

bool CanvasGroup::BlocksRaycasts(GameObject& object) {
  bool blocks = true;
  WalkGroups(object, [&](CanvasGroup& g) { return blocks = g.blocksRaycasts; });
  return blocks;
}

GameObject& CreateUiObject(const std::string& name, RectTransform& parent) {
  GameObject& go = parent.gameObject().scene().CreateGameObject(name, &parent.transform());
  go.AddComponent<RectTransform>();
  return go;
}

}  // namespace engine
