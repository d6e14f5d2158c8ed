/*
 * Measures UI elements and places the children of layout groups. Changes are queued by
 * MarkLayoutForRebuild, and RebuildMarked or a forced rebuild then walks each subtree once per
 * axis. Sizes are gathered from the bottom up, since a group's own size is the total of its
 * children's, while positions are set from the top down, since a group divides the size it has
 * just been given. Nothing measured is cached, so each query goes through the nested groups again.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/game_object.h"

namespace engine {
namespace {

float Value(ILayoutElement& e, int axis, int kind) {
  if (axis == 0) return kind == 0 ? e.minWidth() : kind == 1 ? e.preferredWidth() : e.flexibleWidth();
  return kind == 0 ? e.minHeight() : kind == 1 ? e.preferredHeight() : e.flexibleHeight();
}

// kind: 0 min, 1 preferred, 2 flexible.
float Query(RectTransform& rect, int axis, int kind) {
  auto* own = rect.GetComponent<LayoutElement>();
  if (own && own->enabled()) {
    // A negative value means no opinion, so that size falls through to the other components. Zero
    // counts as an answer and wins.
    float v = Value(*own, axis, kind);
    if (v >= 0.0f) return v;
  }
  float best = 0.0f;
  for (auto* e : rect.gameObject().GetComponents<ILayoutElement>()) {
    // ILayoutElement is not a Component, so the cast is what gives access to the enabled state; an
    // element that is no component always counts.
    auto* c = dynamic_cast<Component*>(e);
    if (e == own || (c && !c->isActiveAndEnabled())) continue;
    // The largest answer wins, and starting from 0 means that -1 never gets through.
    best = std::max(best, Value(*e, axis, kind));
  }
  return best;
}

// The queue shared by MarkLayoutForRebuild and RebuildMarked.
std::vector<Ref<RectTransform>>& marked() {
  static std::vector<Ref<RectTransform>> m;
  return m;
}

// The order matters: a group divides the size its fitter has just set, and a nested group divides
// the size its parent has just given it. The walk does not go below a child that is inactive or
// has no RectTransform.
void SetLayoutTree(RectTransform& rect, int axis) {
  // Self-sizing first, then the arrangement of the children, then below.
  for (auto* f : rect.gameObject().GetComponents<ContentSizeFitter>()) {
    if (f->isActiveAndEnabled()) f->SetLayout(axis);
  }
  for (auto* g : rect.gameObject().GetComponents<HorizontalOrVerticalLayoutGroup>()) {
    if (g->isActiveAndEnabled()) g->SetLayout(axis);
  }
  for (Transform* child : rect.transform().children()) {
    if (!child->gameObject().activeInHierarchy()) continue;
    if (auto* r = child->gameObject().GetComponent<RectTransform>()) SetLayoutTree(*r, axis);
  }
}

bool IsLayoutController(RectTransform& rect) {
  for (auto* g : rect.gameObject().GetComponents<HorizontalOrVerticalLayoutGroup>()) {
    if (g->isActiveAndEnabled()) return true;
  }
  for (auto* f : rect.gameObject().GetComponents<ContentSizeFitter>()) {
    if (f->isActiveAndEnabled()) return true;
  }
  return false;
}

}  // namespace

float LayoutUtility::GetMinSize(RectTransform& rect, int axis) { return Query(rect, axis, 0); }
float LayoutUtility::GetPreferredSize(RectTransform& rect, int axis) {
  // Preferred is never below minimum: min 50 with preferred 30 gives 50.
  return std::max(Query(rect, axis, 0), Query(rect, axis, 1));
}
float LayoutUtility::GetFlexibleSize(RectTransform& rect, int axis) { return Query(rect, axis, 2); }
bool LayoutUtility::IgnoresLayout(RectTransform& rect) {
  auto* e = rect.GetComponent<LayoutElement>();
  return e && e->enabled() && e->ignoreLayout;
}

// --- groups ---

std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::Children() {
  std::vector<RectTransform*> children;
  for (Transform* child : transform().children()) {
    GameObject& go = child->gameObject();
    if (!go.activeInHierarchy()) continue;
    auto* r = go.GetComponent<RectTransform>();
    if (r && !LayoutUtility::IgnoresLayout(*r)) children.push_back(r);
  }
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  return children;
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis) {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  Sizes s;
  if (!control) {
    // A child whose size is not controlled counts with its present size as both minimum and
    // preferred, so it neither shrinks nor grows.
    s.min = s.preferred = child.sizeDelta()[axis];
  } else {
    s.min = LayoutUtility::GetMinSize(child, axis);
    s.preferred = LayoutUtility::GetPreferredSize(child, axis);
    s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion gives each child a weight of at least 1, so even children without flexible
  // size share the surplus.
  if (expand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

HorizontalOrVerticalLayoutGroup::Sizes HorizontalOrVerticalLayoutGroup::Totals(int axis) {
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  // True on the axis across the group's direction, where children overlap in extent and the
  // largest counts; along the direction they add up.
  bool alongOther = vertical_ != (axis == 1);
  Sizes total{pad, pad, 0.0f};
  auto children = Children();
  for (RectTransform* child : children) {
    Sizes s = ChildSizes(*child, axis);
    if (alongOther) {
      total.min = std::max(s.min + pad, total.min);
      total.preferred = std::max(s.preferred + pad, total.preferred);
      total.flexible = std::max(s.flexible, total.flexible);
    } else {
      total.min += s.min + spacing;
      total.preferred += s.preferred + spacing;
      total.flexible += s.flexible;
    }
  }
  if (!alongOther && !children.empty()) {
    // The loop added spacing after each child, one too many. Children of 40 and 60 with spacing 10
    // and padding 5 + 5 give 10 + 50 + 70 - 10 = 120.
    total.min -= spacing;
    total.preferred -= spacing;
  }
  total.preferred = std::max(total.min, total.preferred);
  return total;
}

float HorizontalOrVerticalLayoutGroup::AlignmentOnAxis(int axis) const {
  // Relies on the order of TextAnchor, three columns by three rows: MiddleRight is 5, so 5 % 3 = 2
  // gives 1.0 across and 5 / 3 = 1 gives 0.5 down.
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float HorizontalOrVerticalLayoutGroup::StartOffset(int axis, float requiredWithoutPadding) {
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  float available = rectTransform()->rect().size()[axis];
  // With size 200, padding 10 + 10 and content 100, the surplus is 80, so centred content starts
  // at 10 + 40 = 50. Content that is too large makes the surplus negative and sticks out according
  // to the alignment.
  float surplus = available - (requiredWithoutPadding + pad);
  return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

namespace {
// Positions measured from the parent's top left edge, as groups lay out.
void SetChildAlongAxis(RectTransform& child, int axis, float pos, std::optional<float> size) {
  // Both anchors on the parent's top left corner make the size delta equal to the size, whatever
  // the parent measures.
  child.SetAnchors({0, 1}, {0, 1});
  glm::vec2 delta = child.sizeDelta();
  if (size) {
    delta[axis] = *size;
    child.SetSizeDelta(delta);
  }
  float s = size.value_or(delta[axis]);
  glm::vec2 p = child.anchoredPosition();
  // The anchored position is that of the pivot, and y points upwards: pos 10, size 40 and pivot
  // 0.5 give 30 for x and -30 for y.
  p[axis] = axis == 0 ? pos + s * child.pivot()[axis] : -pos - s * (1.0f - child.pivot()[axis]);
  child.SetAnchoredPosition(p);
}
}  // namespace

void HorizontalOrVerticalLayoutGroup::SetLayout(int axis) {
  RectTransform* self = rectTransform();
  if (!self) return;
  float size = self->rect().size()[axis];
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool alongOther = vertical_ != (axis == 1);
  float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  auto children = Children();
  if (alongOther) {
    float inner = size - pad;
    for (RectTransform* child : children) {
      Sizes s = ChildSizes(*child, axis);
      // With size 200, inner 180 and a child of min 50 and preferred 80, the child gets 80, or all
      // 180 if it is flexible.
      float required = std::clamp(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
      float start = StartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        // The child keeps its size and is aligned inside the slot it would have filled.
        float offset = (required - child->sizeDelta()[axis]) * AlignmentOnAxis(axis);
        SetChildAlongAxis(*child, axis, start + offset, std::nullopt);
      }
    }
    return;
  }
  Sizes total = Totals(axis);
  float pos = axis == 0 ? padding.left : padding.top;
  float flexMultiplier = 0.0f;
  float surplus = size - total.preferred;
  if (surplus > 0.0f) {
    if (total.flexible == 0.0f) pos = StartOffset(axis, total.preferred - pad);
    else flexMultiplier = surplus / total.flexible;
  }
  float minMaxLerp = 0.0f;
  // Between minimum and preferred all children grow by the same fraction: size 150 with totals 100
  // and 200 gives 0.5. The test avoids dividing by zero; below the minimum the fraction stays 0
  // and the children overflow.
  if (total.min != total.preferred) minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
  for (RectTransform* child : children) {
    Sizes s = ChildSizes(*child, axis);
    float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      float offset = (childSize - child->sizeDelta()[axis]) * AlignmentOnAxis(axis);
      SetChildAlongAxis(*child, axis, pos + offset, std::nullopt);
    }
    pos += childSize + spacing;
  }
}

void HorizontalOrVerticalLayoutGroup::OnEnable() {
  if (auto* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}
void HorizontalOrVerticalLayoutGroup::OnDisable() {
  // A disabled group arranges nothing any more, so the parent is marked instead, as its layout may
  // have used this group's sizes.
  Transform* parent = transform().parent();
  if (auto* r = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr) {
    LayoutRebuilder::MarkLayoutForRebuild(*r);
  }
}
void HorizontalOrVerticalLayoutGroup::OnRectTransformDimensionsChange() {
  if (auto* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// --- fitter ---

void ContentSizeFitter::SetLayout(int axis) {
  FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  RectTransform* self = rectTransform();
  if (fit == FitMode::Unconstrained || !self) return;
  float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*self, axis) : LayoutUtility::GetPreferredSize(*self, axis);
  self->SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, size);
}

void ContentSizeFitter::OnEnable() {
  if (auto* r = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

// --- rebuilder ---

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
  // The whole tree finishes its widths before any height is measured.
  SetLayoutTree(root, 0);
  SetLayoutTree(root, 1);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
  // The topmost controlling ancestor in an unbroken chain of layouts, so a
  // nested group's change reaches the group that sizes it.
  RectTransform* top = &rect;
  // The climb ends at the first parent without an active group or fitter, so layouts above such a
  // gap are not rebuilt.
  for (RectTransform* r = rect.parentRect(); r && IsLayoutController(*r); r = r->parentRect()) top = r;
  auto& m = marked();
  // One entry per root, so several changes below the same layout cost one rebuild.
  if (std::find(m.begin(), m.end(), Ref<RectTransform>(top)) == m.end()) m.emplace_back(top);
}

void LayoutRebuilder::RebuildMarked() {
  // The queue is emptied first because a rebuild can resize groups, which mark themselves again;
  // those marks go into the new list and wait for the next call.
  auto pending = std::exchange(marked(), {});
  for (auto& r : pending) {
    if (r && r->gameObject().activeInHierarchy()) ForceRebuildLayoutImmediate(*r);
  }
}

}  // namespace engine
