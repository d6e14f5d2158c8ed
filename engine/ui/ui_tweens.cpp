/*
 * Builds each tween from a getter and a setter that capture the component by reference, so the
 * component must still exist whenever the tween calls either of them. Each tween is returned with
 * its target already set.
 */
#include "engine/ui/ui_tweens.h"

namespace engine {

Tween FadeTo(CanvasGroup& group, float alpha, float duration) {
  return Tweens::To([&group] { return group.alpha; }, [&group](float a) { group.alpha = a; }, alpha, duration)
      .SetTarget(static_cast<const Object&>(group));
}

// A graphic is read and written through its accessors, whereas the canvas group above has its
// field assigned directly.
Tween FadeTo(Graphic& graphic, float alpha, float duration) {
  return Tweens::To([&graphic] { return graphic.alpha(); }, [&graphic](float a) { graphic.SetAlpha(a); }, alpha, duration)
      .SetTarget(static_cast<const Object&>(graphic));
}

Tween ColorTo(Graphic& graphic, glm::vec4 color, float duration) {
  return Tweens::To([&graphic] { return graphic.color(); }, [&graphic](glm::vec4 c) { graphic.SetColor(c); }, color,
                    duration)
      .SetTarget(static_cast<const Object&>(graphic));
}

Tween AnchorPosTo(RectTransform& rect, glm::vec2 position, float duration) {
  return Tweens::To([&rect] { return rect.anchoredPosition(); }, [&rect](glm::vec2 p) { rect.SetAnchoredPosition(p); },
                    position, duration)
      .SetTarget(static_cast<const Object&>(rect));
}

}  // namespace engine
