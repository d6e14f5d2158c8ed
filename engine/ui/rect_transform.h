#pragma once
// The rectangle of a UI object, laid out in its parent's rectangle: anchors
// (fractions of the parent), a pivot (fraction of its own size), an anchored
// position (pivot relative to the anchors) and a size delta (size beyond the
// anchors' span). It writes the object's Transform: local x and y follow the
// layout, and a move of the Transform made elsewhere (a tween) is read back
// as a new anchored position. Units are canvas units, y upwards.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace engine {

enum class RectAxis : std::uint8_t { Horizontal, Vertical };

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }
  glm::vec2 anchoredPosition() const;
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(glm::vec2 v);
  void SetAnchorMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 v);
  void SetAnchoredPosition(glm::vec2 v);
  void SetSizeDelta(glm::vec2 v);
  // Size along one axis, whatever the anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Fills the parent: anchors 0..1, no size delta, centred.
  void Stretch();

  // Own rectangle in local space (relative to the pivot).
  UiRect rect() const;
  glm::vec2 size() const { return rect().size(); }
  // Corners in world space: bottom left, top left, top right, bottom right.
  void GetWorldCorners(glm::vec3 corners[4]) const;
  // The axis-aligned bounds of those corners (screen pixels for a screen canvas).
  UiRect WorldBounds() const;
  // A point of this rectangle's local space in `other`'s local space.
  glm::vec2 PointInSpaceOf(const RectTransform& other, glm::vec2 localPoint = {0, 0}) const;
  // Whether a world (screen) point falls inside the rectangle.
  bool ContainsWorldPoint(glm::vec2 worldPoint) const;

  RectTransform* parentRect() const;

  // Called after the rectangle's size changed (also through its parent's).
  using ListenerId = std::uint64_t;
  ListenerId AddDimensionsChangedListener(std::function<void()> listener);
  void RemoveDimensionsChangedListener(ListenerId id);

  // Writes the Transform from the layout and passes the change down to the
  // children; the setters and the canvas update call it.
  void ApplyTree();

  void Awake() override;

 private:
  friend class Canvas;
  void Apply();
  void SyncFromTransform() const;
  glm::vec2 AnchorReference() const;
  UiRect ParentRect() const;
  void NotifyDimensionsChanged();

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  mutable glm::vec2 anchoredPosition_{0.0f};
  glm::vec2 sizeDelta_{100.0f};
  // What Apply last wrote, to notice moves made on the Transform directly.
  mutable glm::vec2 writtenLocal_{0.0f};
  mutable glm::vec2 writtenReference_{0.0f};
  mutable bool written_ = false;
  glm::vec2 lastSize_{-1.0f};
  // A root canvas sets its own rectangle from the screen.
  bool rootOverride_ = false;
  UiRect rootRect_;
  struct Listener {
    ListenerId id;
    std::function<void()> call;
  };
  std::vector<Listener> listeners_;
  ListenerId nextListener_ = 1;
};

// Base of UI components: tells them when their rectangle changes size.
class UIBehaviour : public Component {
 public:
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
  virtual void OnRectTransformDimensionsChange() {}
};

}  // namespace engine
