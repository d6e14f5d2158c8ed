/*
 * Tracks enabled controls, shows their interaction state as a tint and picks the control that a
 * directional move selects next. Event handlers update a flag and then call DoStateTransition,
 * which works the state out afresh from all the flags. A move runs from OnMove through a direction
 * finder to Navigate, which either follows explicit links or searches the shared registry by
 * geometry. Selection itself goes through the event system, which owns the current selection;
 * hasSelection_ only mirrors it.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

std::vector<Ref<Selectable>>& registry() {
  static std::vector<Ref<Selectable>> all;
  return all;
}

// Scales dir so its longer component is 1, then stretches it by half the rect. On a 200 by 100
// rect, (2, 1) becomes (1, 0.5) and lands 100 right and 25 up from the centre, on the right edge.
// A zero direction gives the centre, as scaling it would divide by zero.
glm::vec2 PointOnRectEdge(const UiRect& r, glm::vec2 dir) {
  if (dir == glm::vec2(0.0f)) return r.center();
  dir /= std::max(std::abs(dir.x), std::abs(dir.y));
  return r.center() + r.size() * dir * 0.5f;
}

bool Usable(Selectable* s) {
  return s && s->isActiveAndEnabled() && s->IsInteractable();
}

}  // namespace

// Drops entries whose reference has gone null, then returns a copy, so a caller's loop is not
// disturbed when controls register or leave. The raw pointers do not keep the controls alive, so
// use them at once.
std::vector<Selectable*> Selectable::allSelectables() {
  auto& r = registry();
  std::erase_if(r, [](const Ref<Selectable>& s) { return s == nullptr; });
  std::vector<Selectable*> all;
  for (auto& s : r) all.push_back(s.get());
  return all;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  registry().emplace_back(this);
  // The object can already be the event system's selection before this control is enabled, so the
  // flag is read from there.
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject()) hasSelection_ = true;
  DoStateTransition(true);
}

void Selectable::OnDisable() {
  std::erase_if(registry(), [this](const Ref<Selectable>& s) { return s == nullptr || s.get() == this; });
  // A control disabled while held or hovered would otherwise come back looking pressed or
  // highlighted.
  pointerInside_ = pointerDown_ = false;
  DoStateTransition(true);
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value) {
    // A control that stops being interactable gives up the selection, except during a selection
    // change, which must not be nested. interactable_ is already false here, so a deselect event
    // shows Disabled.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject() && !es->alreadySelecting()) {
      es->SetSelectedGameObject(nullptr);
    }
  }
  DoStateTransition(false);
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::IsInteractable(gameObject());
}

// The order of the tests is the priority: a control that is held, selected and hovered shows
// Pressed, and falls back to Selected on release.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::DoStateTransition(bool instant) {
  if (!targetGraphic) return;
  glm::vec4 tint;
  switch (currentSelectionState()) {
    case SelectionState::Normal: tint = colors.normalColor; break;
    case SelectionState::Highlighted: tint = colors.highlightedColor; break;
    case SelectionState::Pressed: tint = colors.pressedColor; break;
    case SelectionState::Selected: tint = colors.selectedColor; break;
    case SelectionState::Disabled: tint = colors.disabledColor; break;
  }
  // The multiplier scales alpha as well as colour: with 2, a disabled alpha of 0.5 becomes 1.
  targetGraphic->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true);
}

// Scores usable controls by how directly and closely they lie along the direction, and returns
// null when none qualifies. The zero check must precede normalize, which has no valid result for a
// zero vector.
Selectable* Selectable::FindSelectable(glm::vec3 direction) {
  RectTransform* own = rectTransform();
  if (!own || direction == glm::vec3(0.0f)) return nullptr;
  glm::vec3 dir = glm::normalize(direction);
  // The direction goes into local space because the rect is local. Starting at the edge rather
  // than the centre keeps a wide control's own size out of the distance.
  glm::vec3 localDir = glm::inverse(transform().rotation()) * dir;
  glm::vec3 from = transform().TransformPoint({PointOnRectEdge(own->rect(), glm::vec2(localDir)), 0.0f});
  float best = -std::numeric_limits<float>::infinity();
  Selectable* found = nullptr;
  for (Selectable* s : allSelectables()) {
    if (s == this || !Usable(s) || s->navigation.mode == NavigationMode::None) continue;
    RectTransform* r = s->rectTransform();
    if (!r) continue;
    glm::vec3 to = s->transform().TransformPoint({r->rect().center(), 0.0f}) - from;
    float dot = glm::dot(dir, to);
    // Rejects controls beside or behind the starting point, and also a zero offset, which would
    // make the score divide by zero. With the direction to the right, an offset of (100, 0) scores
    // 100 / 10000 = 0.01 and (100, 100) scores 100 / 20000 = 0.005.
    if (dot <= 0.0f) continue;
    // Favours what lies straight ahead and near.
    float score = dot / glm::dot(to, to);
    // Strictly greater, so the control registered first wins a tie.
    if (score > best) {
      best = score;
      found = s;
    }
  }
  if (!found && navigation.wrapAround &&
      (navigation.mode == NavigationMode::Horizontal || navigation.mode == NavigationMode::Vertical)) {
    // Wrap to the farthest control the other way.
    float far = 0.0f;
    // Distance is measured backwards along the direction, ignoring sideways offset. In a column
    // with centres at 0, 100 and 200 and height 20, moving up from the top starts at 210, so the
    // bottom control wins with 210 against 110.
    for (Selectable* s : allSelectables()) {
      if (s == this || !Usable(s) || !s->rectTransform()) continue;
      glm::vec3 to = s->transform().TransformPoint({s->rectTransform()->rect().center(), 0.0f}) - from;
      float d = -glm::dot(dir, to);
      if (d > far) {
        far = d;
        found = s;
      }
    }
  }
  return found;
}

// If this links to B and B to C, a disabled B yields C. Seeding the set with this control means a
// chain that loops back ends in null instead of returning the control itself.
Selectable* Selectable::FollowExplicit(Ref<Selectable> Navigation::*link) {
  std::set<Selectable*> seen{this};
  Selectable* next = (navigation.*link).get();
  while (next && !seen.contains(next)) {
    if (Usable(next)) return next;
    seen.insert(next);
    // An unusable explicit entry passes on along its own link.
    next = next->navigation.mode == NavigationMode::Explicit ? (next->navigation.*link).get() : nullptr;
  }
  return nullptr;
}

// The mode decides the route: Horizontal mode answers null to up and down. The direction is
// rotated into world space, so "up" follows a rotated control's own axes.
Selectable* Selectable::Navigate(Ref<Selectable> Navigation::*link, NavigationMode axisMode, glm::vec3 localDir) {
  if (navigation.mode == NavigationMode::Explicit) return FollowExplicit(link);
  if (navigation.mode == axisMode || navigation.mode == NavigationMode::Automatic) {
    return FindSelectable(transform().rotation() * localDir);
  }
  return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() {
  return Navigate(&Navigation::selectOnUp, NavigationMode::Vertical, {0, 1, 0});
}
Selectable* Selectable::FindSelectableOnDown() {
  return Navigate(&Navigation::selectOnDown, NavigationMode::Vertical, {0, -1, 0});
}
Selectable* Selectable::FindSelectableOnLeft() {
  return Navigate(&Navigation::selectOnLeft, NavigationMode::Horizontal, {-1, 0, 0});
}
Selectable* Selectable::FindSelectableOnRight() {
  return Navigate(&Navigation::selectOnRight, NavigationMode::Horizontal, {1, 0, 0});
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // A selection requested from inside a running selection change is dropped.
  if (!es || es->alreadySelecting()) return;
  es->SetSelectedGameObject(&gameObject());
}

void Selectable::OnMove(AxisEventData& e) {
  Selectable* next = nullptr;
  switch (e.moveDir) {
    case MoveDirection::Up: next = FindSelectableOnUp(); break;
    case MoveDirection::Down: next = FindSelectableOnDown(); break;
    case MoveDirection::Left: next = FindSelectableOnLeft(); break;
    case MoveDirection::Right: next = FindSelectableOnRight(); break;
    case MoveDirection::None: break;
  }
  // Without a neighbour the event stays unused and the selection stays put.
  if (next) {
    next->Select();
    e.used = true;
  }
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  DoStateTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  DoStateTransition(false);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != 0) return;
  if (IsInteractable() && navigation.mode != NavigationMode::None) Select();
  pointerDown_ = true;
  DoStateTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != 0) return;
  pointerDown_ = false;
  DoStateTransition(false);
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  DoStateTransition(false);
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  DoStateTransition(false);
}

// Clicks and submits both pass through here, so neither fires onClick on a disabled control.
void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace engine
