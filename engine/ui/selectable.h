#pragma once
// Selectable controls: a visual state (normal, highlighted, pressed,
// selected, disabled) shown by tinting the target graphic, and navigation to
// the neighbour up, down, left or right: explicit links, or automatic (the
// nearest interactable control in that direction). Explicit links skip
// controls that are inactive or not interactable and never walk a loop twice.
// Button adds the click.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
};

class Selectable;

enum class NavigationMode : std::uint8_t { None = 0, Horizontal = 1, Vertical = 2, Automatic = 3, Explicit = 4 };

struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  bool wrapAround = false;
  Ref<Selectable> selectOnUp;
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;
};

class Selectable : public UIBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
 public:
  Navigation navigation;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Interactable itself and under its canvas groups.
  virtual bool IsInteractable() const;

  Selectable* FindSelectableOnUp();
  Selectable* FindSelectableOnDown();
  Selectable* FindSelectableOnLeft();
  Selectable* FindSelectableOnRight();
  // The nearest interactable selectable in a world direction.
  Selectable* FindSelectable(glm::vec3 direction);

  // Makes this the event system's selection.
  void Select();
  SelectionState currentSelectionState() const;
  bool hasSelection() const { return hasSelection_; }
  bool isPointerInside() const { return pointerInside_; }

  static std::vector<Selectable*> allSelectables();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnMove(AxisEventData& e) override;

 protected:
  void DoStateTransition(bool instant);

 private:
  Selectable* FollowExplicit(Ref<Selectable> Navigation::*link);
  Selectable* Navigate(Ref<Selectable> Navigation::*link, NavigationMode axisMode, glm::vec3 localDir);
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
};

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  UiEvent onClick;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;

 private:
  void Press();
};

}  // namespace engine
