/*
 * Turns pointer positions, button changes and navigation actions into handler calls on game
 * objects. Pointer input raycasts the canvases from the topmost down, then the world, and the hit
 * drives hover, press and click. A press stores its targets so that the release can notify and
 * compare them. Button changes raycast at the last stored position, so the position must be set
 * before them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {
namespace {

// Kept in the order of enabling; current() takes the last one.
std::vector<Ref<EventSystem>>& systems() {
  static std::vector<Ref<EventSystem>> s;
  return s;
}

// Topmost hit under one canvas: later siblings draw over earlier ones.
GameObject* HitInTree(GameObject& go, glm::vec2 point, bool isStart) {
  if (!go.activeInHierarchy()) return nullptr;
  if (!isStart) {
    // A nested canvas that overrides sorting has its own entry in Canvas::DrawOrder, so it is
    // tested there at its own rank. `isStart` keeps such a canvas from rejecting itself when the
    // walk begins at it.
    if (auto* c = go.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting) return nullptr;
  }
  // Nothing under a mask takes a hit outside it.
  if (auto* mask = go.GetComponent<RectMask>(); mask && mask->isActiveAndEnabled()) {
    std::optional<UiRect> rect = mask->ScreenRect();
    if (rect && !rect->Contains(point)) return nullptr;
  }
  const auto& children = go.transform().children();
  // Children come before the object's own graphics, last sibling first, so the first hit found is
  // the topmost.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (GameObject* hit = HitInTree((*it)->gameObject(), point, false)) return hit;
  }
  for (Graphic* g : go.GetComponents<Graphic>()) {
    // Blocking is asked per object instead of cutting off the subtree, because a deeper group with
    // ignoreParentGroups can still take hits.
    if (g->isActiveAndEnabled() && g->raycastTarget && CanvasGroup::BlocksRaycasts(go) && g->Raycast(point)) return &go;
  }
  return nullptr;
}

// Runs from the object up to its root, nearest first; null gives an empty chain.
std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> chain;
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) chain.push_back(&t->gameObject());
  return chain;
}

bool In(const std::vector<GameObject*>& v, GameObject* go) { return std::find(v.begin(), v.end(), go) != v.end(); }

}  // namespace

EventSystem* EventSystem::current() {
  auto& s = systems();
  std::erase_if(s, [](const Ref<EventSystem>& e) { return e == nullptr || !e->isActiveAndEnabled(); });
  return s.empty() ? nullptr : s.back().get();
}

void EventSystem::OnEnable() {
  systems().emplace_back(this);
  if (firstSelectedGameObject && !selected_) SetSelectedGameObject(firstSelectedGameObject);
}

void EventSystem::OnDisable() {
  std::erase_if(systems(), [this](const Ref<EventSystem>& e) { return e == nullptr || e.get() == this; });
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  if (selecting_) {
    Log::Error("UI", "Attempting to select " + (object ? object->name() : std::string("nothing")) +
                         " while already selecting an object");
    return;
  }
  // Selecting the current object again sends no events.
  if (object == selected_.get()) return;
  selecting_ = true;
  BaseEventData data;
  GameObject* old = selected_.get();
  // During OnDeselect, currentSelectedGameObject() still gives the old object and
  // data.selectedObject is null; both hold the new one by the time OnSelect runs.
  ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
  selected_ = object;
  data.selectedObject = object;
  ExecuteEvents::Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(data); });
  selecting_ = false;
}

GameObject* EventSystem::RaycastAt(glm::vec2 screenPoint) const {
  auto canvases = Canvas::DrawOrder();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (GameObject* hit = HitInTree((*it)->gameObject(), screenPoint, true)) return hit;
  }
  return worldRaycaster_ ? worldRaycaster_->Raycast(screenPoint) : nullptr;
}

// Needs no event system instance. Any hit settles the answer, so the order of the canvases does
// not matter here.
bool EventSystem::IsUiAt(glm::vec2 screenPoint) {
  for (Canvas* canvas : Canvas::DrawOrder()) {
    if (HitInTree(canvas->gameObject(), screenPoint, true)) return true;
  }
  return false;
}

bool EventSystem::IsPointerOverGameObject() const { return hovered_ != nullptr; }

// Only the difference between the two ancestor chains is notified: moving between two buttons of
// one panel sends exit to the first and enter to the second, and the panel hears nothing. All
// exits go out before any enter.
void EventSystem::UpdateHover(GameObject* hit) {
  GameObject* old = hovered_.get();
  if (old == hit) return;
  auto oldChain = Chain(old);
  auto newChain = Chain(hit);
  pointer_.pointerEnter = hit;
  for (GameObject* go : oldChain) {
    if (!In(newChain, go)) ExecuteEvents::Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
  }
  hovered_ = hit;
  for (GameObject* go : newChain) {
    if (!In(oldChain, go)) ExecuteEvents::Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
  }
}

void EventSystem::SetPointerPosition(glm::vec2 screenPoint) {
  // The first known position has no predecessor, so its delta is zero rather than a jump from the
  // origin.
  pointer_.delta = pointerKnown_ ? screenPoint - pointer_.position : glm::vec2(0.0f);
  pointer_.position = screenPoint;
  pointerKnown_ = true;
  UpdateHover(RaycastAt(screenPoint));
}

void EventSystem::Update() {
  if (pointerKnown_) UpdateHover(RaycastAt(pointer_.position));
}

void EventSystem::PointerDown(int button) {
  if (pressedButton_ >= 0) return;  // one press at a time
  GameObject* hit = RaycastAt(pointer_.position);
  UpdateHover(hit);
  pointer_.button = button;
  pressedButton_ = button;
  // Pressing something that cannot take the selection clears it.
  GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
  // This only clears; nothing here selects the new object. Pressing a child of the selected object
  // keeps the selection, since the lookup climbs to that same object.
  if (selectable != selected_.get()) SetSelectedGameObject(nullptr);
  GameObject* down = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
  GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  // An object that handles clicks but not presses still becomes the pressed object, so
  // pointerPress is set and it is the one sent the release.
  pressed_ = down ? down : click;
  clickTarget_ = click;
  pointer_.pointerPress = pressed_.get();
  ExecuteEvents::Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
}

void EventSystem::PointerUp(int button) {
  // Releasing a button other than the one that began the press changes nothing.
  if (button != pressedButton_) return;
  pressedButton_ = -1;
  GameObject* hit = RaycastAt(pointer_.position);
  pointer_.button = button;
  // The release goes to the object that was pressed, wherever the pointer is now.
  ExecuteEvents::Execute<IPointerUpHandler>(pressed_.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
  GameObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  // Handlers are compared, not the objects hit: pressing a button's label and releasing on its
  // icon is still a click, while releasing on another button is not.
  if (click && click == clickTarget_.get()) {
    pointer_.clickCount = 1;
    ExecuteEvents::Execute<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
  }
  pressed_ = nullptr;
  clickTarget_ = nullptr;
  pointer_.pointerPress = nullptr;
  UpdateHover(hit);
}

// Like Submit and Cancel, this reaches only the selected object's own components, without climbing
// to ancestors. With no selection nothing is sent.
void EventSystem::Move(MoveDirection direction) {
  AxisEventData data;
  data.moveDir = direction;
  data.selectedObject = selected_.get();
  ExecuteEvents::Execute<IMoveHandler>(selected_.get(), [&](IMoveHandler& h) { h.OnMove(data); });
}

void EventSystem::Submit() {
  BaseEventData data;
  data.selectedObject = selected_.get();
  ExecuteEvents::Execute<ISubmitHandler>(selected_.get(), [&](ISubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::Cancel() {
  BaseEventData data;
  data.selectedObject = selected_.get();
  ExecuteEvents::Execute<ICancelHandler>(selected_.get(), [&](ICancelHandler& h) { h.OnCancel(data); });
}

}  // namespace engine
