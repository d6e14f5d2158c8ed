#pragma once
// Automatic layout: elements report minimum, preferred and flexible sizes;
// horizontal and vertical groups arrange their active children from those
// sizes; a content size fitter sizes its own rectangle to its content. A
// rebuild runs horizontally first, then vertically (text height depends on
// its width), from the top of the subtree down. Marked layouts rebuild in the
// canvas update before drawing; ForceRebuildLayoutImmediate does it now.

#include <cstdint>

#include "engine/ui/rect_transform.h"

namespace engine {

// Sizes an element asks for; -1 means it has no opinion.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float minWidth() { return -1.0f; }
  virtual float preferredWidth() { return -1.0f; }
  virtual float flexibleWidth() { return -1.0f; }
  virtual float minHeight() { return -1.0f; }
  virtual float preferredHeight() { return -1.0f; }
  virtual float flexibleHeight() { return -1.0f; }
};

// Sets an element's own sizes; they take the place of what its other
// components report.
class LayoutElement : public UIBehaviour, public ILayoutElement {
 public:
  bool ignoreLayout = false;
  float minWidthValue = -1.0f, preferredWidthValue = -1.0f, flexibleWidthValue = -1.0f;
  float minHeightValue = -1.0f, preferredHeightValue = -1.0f, flexibleHeightValue = -1.0f;

  float minWidth() override { return minWidthValue; }
  float preferredWidth() override { return preferredWidthValue; }
  float flexibleWidth() override { return flexibleWidthValue; }
  float minHeight() override { return minHeightValue; }
  float preferredHeight() override { return preferredHeightValue; }
  float flexibleHeight() override { return flexibleHeightValue; }
};

struct RectOffset {
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

enum class TextAnchor : std::uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class HorizontalOrVerticalLayoutGroup : public UIBehaviour, public ILayoutElement {
 public:
  RectOffset padding;
  float spacing = 0.0f;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  float minWidth() override { return Totals(0).min; }
  float preferredWidth() override { return Totals(0).preferred; }
  float flexibleWidth() override { return Totals(0).flexible; }
  float minHeight() override { return Totals(1).min; }
  float preferredHeight() override { return Totals(1).preferred; }
  float flexibleHeight() override { return Totals(1).flexible; }

  // Places and sizes the children along one axis (0 horizontal, 1 vertical).
  void SetLayout(int axis);

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  struct Sizes {
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
  };
  Sizes Totals(int axis);
  Sizes ChildSizes(RectTransform& child, int axis);
  std::vector<RectTransform*> Children();
  float StartOffset(int axis, float requiredWithoutPadding);
  float AlignmentOnAxis(int axis) const;
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

enum class FitMode : std::uint8_t { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public UIBehaviour {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void SetLayout(int axis);
  void OnEnable() override;
};

class LayoutUtility {
 public:
  // The element's sizes from its components; a LayoutElement's values win.
  static float GetMinSize(RectTransform& rect, int axis);
  static float GetPreferredSize(RectTransform& rect, int axis);
  static float GetFlexibleSize(RectTransform& rect, int axis);
  static bool IgnoresLayout(RectTransform& rect);
};

class LayoutRebuilder {
 public:
  static void ForceRebuildLayoutImmediate(RectTransform& root);
  // Rebuilt in the next canvas update: the topmost layout above `rect`.
  static void MarkLayoutForRebuild(RectTransform& rect);
  static void RebuildMarked();
};

}  // namespace engine
