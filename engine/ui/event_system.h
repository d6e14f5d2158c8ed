#pragma once
// The UI event system: the current selection, and pointer, move, submit and
// cancel events routed to the components that handle them. The input layer
// feeds it pointer positions (screen pixels, origin bottom left) and button
// changes, and move, submit and cancel from its actions. Pointer hits go to
// the topmost raycast-target graphic of the topmost canvas; where no UI is
// hit, a world raycaster (colliders seen by the camera) may answer. An event
// goes to the hit object or the nearest ancestor that handles it.

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;

struct BaseEventData {
  GameObject* selectedObject = nullptr;
  bool used = false;
};

struct PointerEventData : BaseEventData {
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  int button = 0;  // 0 left, 1 right, 2 middle
  GameObject* pointerEnter = nullptr;
  GameObject* pointerPress = nullptr;
  int clickCount = 0;
};

enum class MoveDirection : std::uint8_t { Left, Up, Right, Down, None };

struct AxisEventData : BaseEventData {
  MoveDirection moveDir = MoveDirection::None;
};

class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect(BaseEventData& e) = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect(BaseEventData& e) = 0; };
class IMoveHandler { public: virtual ~IMoveHandler() = default; virtual void OnMove(AxisEventData& e) = 0; };
class ISubmitHandler { public: virtual ~ISubmitHandler() = default; virtual void OnSubmit(BaseEventData& e) = 0; };
class ICancelHandler { public: virtual ~ICancelHandler() = default; virtual void OnCancel(BaseEventData& e) = 0; };

// 3D objects under a screen point, nearest first; the renderer's colliders fill it.
class IWorldRaycaster {
 public:
  virtual ~IWorldRaycaster() = default;
  virtual GameObject* Raycast(glm::vec2 screenPoint) = 0;
};

class ExecuteEvents {
 public:
  // Calls `f` on every live component of `target` implementing H; true if any.
  template <typename H, typename F>
  static bool Execute(GameObject* target, F&& f);
  // `target` or its nearest ancestor with a live H handler.
  template <typename H>
  static GameObject* GetEventHandler(GameObject* target);
};

class EventSystem : public Component {
 public:
  // The most recently enabled event system, or null.
  static EventSystem* current();

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old selection and selects the new one; refused (and logged)
  // while a selection change is being sent.
  void SetSelectedGameObject(GameObject* object);
  bool alreadySelecting() const { return selecting_; }
  GameObject* firstSelectedGameObject = nullptr;

  // Input, fed by the input layer.
  void SetPointerPosition(glm::vec2 screenPoint);
  void PointerDown(int button = 0);
  void PointerUp(int button = 0);
  void Move(MoveDirection direction);
  void Submit();
  void Cancel();

  glm::vec2 pointerPosition() const { return pointer_.position; }
  GameObject* hoveredObject() const { return hovered_.get(); }
  bool IsPointerOverGameObject() const;
  // The object a pointer at this point would hit, UI first, then the world.
  GameObject* RaycastAt(glm::vec2 screenPoint) const;
  // Whether a raycast-target graphic of a canvas lies at the point, computed
  // now: unlike IsPointerOverGameObject it ignores world objects and does not
  // wait for the hover update, so a touch that lands this frame counts.
  static bool IsUiAt(glm::vec2 screenPoint);
  void SetWorldRaycaster(IWorldRaycaster* raycaster) { worldRaycaster_ = raycaster; }

  void OnEnable() override;
  void OnDisable() override;
  // Layouts and objects move under a still pointer: hover is re-evaluated.
  void Update() override;

 private:
  void UpdateHover(GameObject* hit);
  PointerEventData pointer_;
  Ref<GameObject> selected_;
  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
  Ref<GameObject> clickTarget_;
  int pressedButton_ = -1;
  bool selecting_ = false;
  bool pointerKnown_ = false;
  IWorldRaycaster* worldRaycaster_ = nullptr;
};

template <typename H, typename F>
bool ExecuteEvents::Execute(GameObject* target, F&& f) {
  if (!target) return false;
  bool any = false;
  for (H* h : target->GetComponents<H>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (c && !c->isActiveAndEnabled()) continue;
    f(*h);
    any = true;
  }
  return any;
}

template <typename H>
GameObject* ExecuteEvents::GetEventHandler(GameObject* target) {
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent()) {
    for (H* h : t->gameObject().GetComponents<H>()) {
      auto* c = dynamic_cast<Component*>(h);
      if (!c || c->isActiveAndEnabled()) return &t->gameObject();
    }
  }
  return nullptr;
}

}  // namespace engine

#include "engine/core/game_object.h"
