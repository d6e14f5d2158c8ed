/*
 * Computes a rectangle from its parent's and keeps the Transform's local x and y in step with it.
 * Setters first read back outside moves, then change a field and call ApplyTree, which writes this
 * Transform, reports a size change and goes on to the children. The rectangle itself is not stored
 * but worked out through the chain of parents at each call, up to a root that has its own.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace engine {
void RectTransform::Awake() { ApplyTree(); }

RectTransform* RectTransform::parentRect() const {
  Transform* parent = transform().parent();
  return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::ParentRect() const {
  RectTransform* parent = parentRect();
  return parent ? parent->rect() : UiRect{};
}

UiRect RectTransform::rect() const {
  if (rootOverride_) return rootRect_;
  // A parent 800 wide, anchors 0.25 to 0.75 and a delta of -20 give 800 * 0.5 - 20 = 380; with
  // pivot 0.5 the rectangle starts at -190.
  glm::vec2 size = ParentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  glm::vec2 min = -pivot_ * size;
  return {min.x, min.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
  UiRect parent = ParentRect();
  return parent.min() + parent.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

void RectTransform::SyncFromTransform() const {
  // Before the first Apply there is nothing to compare with, so the stored anchored position wins
  // over the Transform's.
  if (!written_ || rootOverride_) return;
  glm::vec2 local(transform().localPosition);
  if (local != writtenLocal_) {
    // The old reference is subtracted because the outside move was made against that layout, not
    // against anchors or a parent size changed since.
    anchoredPosition_ = local - writtenReference_;
    writtenLocal_ = local;
  }
}

glm::vec2 RectTransform::anchoredPosition() const {
  SyncFromTransform();
  return anchoredPosition_;
}

void RectTransform::Apply() {
  if (!rootOverride_) {
    SyncFromTransform();
    glm::vec2 reference = AnchorReference();
    glm::vec2 local = reference + anchoredPosition_;
    Transform& t = transform();
    t.localPosition.x = local.x;
    t.localPosition.y = local.y;
    writtenLocal_ = local;
    writtenReference_ = reference;
    written_ = true;
  }
  glm::vec2 size = rect().size();
  if (size != lastSize_) {
    // The initial size of -1 marks the first pass, which records the size without notifying.
    bool first = lastSize_.x < 0.0f;
    lastSize_ = size;
    if (!first) NotifyDimensionsChanged();
  }
}

void RectTransform::ApplyTree() {
  // Parents come first, since a child's rectangle is derived from its parent's. Listeners
  // therefore run before the children's Transforms are updated.
  Apply();
  for (Transform* child : transform().children()) {
    if (auto* r = child->gameObject().GetComponent<RectTransform>()) r->ApplyTree();
  }
}

void RectTransform::NotifyDimensionsChanged() {
  for (auto* b : gameObject().GetComponents<UIBehaviour>()) b->OnRectTransformDimensionsChange();
  // Iterating over a copy lets a listener add or remove listeners; one removed during the round is
  // still called in it.
  auto copy = listeners_;
  for (auto& l : copy) l.call();
}

RectTransform::ListenerId RectTransform::AddDimensionsChangedListener(std::function<void()> listener) {
  listeners_.push_back({nextListener_, std::move(listener)});
  return nextListener_++;
}

void RectTransform::RemoveDimensionsChangedListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
  SyncFromTransform();
  anchorMin_ = v;
  ApplyTree();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
  SyncFromTransform();
  anchorMax_ = v;
  ApplyTree();
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  SyncFromTransform();
  anchorMin_ = min;
  anchorMax_ = max;
  ApplyTree();
}
void RectTransform::SetPivot(glm::vec2 v) {
  SyncFromTransform();
  pivot_ = v;
  ApplyTree();
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
  // Without this, Apply would find an outside move still unread and overwrite the new position
  // with it.
  SyncFromTransform();
  anchoredPosition_ = v;
  ApplyTree();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
  SyncFromTransform();
  sizeDelta_ = v;
  ApplyTree();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  int i = axis == RectAxis::Horizontal ? 0 : 1;
  glm::vec2 delta = sizeDelta_;
  // Solves the formula in rect() for the delta: size 300 in a parent of 800 with an anchor span of
  // 0.5 needs 300 - 400 = -100.
  delta[i] = size - ParentRect().size()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(delta);
}

void RectTransform::Stretch() {
  SyncFromTransform();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  ApplyTree();
}

void RectTransform::GetWorldCorners(glm::vec3 corners[4]) const {
  UiRect r = rect();
  const Transform& t = transform();
  corners[0] = t.TransformPoint({r.x, r.y, 0});
  corners[1] = t.TransformPoint({r.x, r.y + r.height, 0});
  corners[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
  corners[3] = t.TransformPoint({r.x + r.width, r.y, 0});
}

UiRect RectTransform::WorldBounds() const {
  glm::vec3 corners[4];
  GetWorldCorners(corners);
  glm::vec2 lo(corners[0]), hi(corners[0]);
  for (const glm::vec3& c : corners) {
    // All four corners are compared because rotation or a negative scale can make any of them the
    // extreme one.
    lo = glm::min(lo, glm::vec2(c));
    hi = glm::max(hi, glm::vec2(c));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec2 RectTransform::PointInSpaceOf(const RectTransform& other, glm::vec2 localPoint) const {
  glm::vec3 world = transform().TransformPoint({localPoint, 0.0f});
  return glm::vec2(other.transform().InverseTransformPoint(world));
}

bool RectTransform::ContainsWorldPoint(glm::vec2 worldPoint) const {
  // Testing in local space follows the rotated rectangle itself, not the larger box WorldBounds
  // returns.
  glm::vec2 local(transform().InverseTransformPoint({worldPoint, 0.0f}));
  return rect().Contains(local);
}

}  // namespace engine
