#pragma once
// RectMask: clips everything drawn under its object to its rectangle (on
// screen, axis-aligned) and keeps pointer hits outside that rectangle from
// reaching anything under it, as a scrolled list needs. Masks nest: the
// rectangles intersect.

#include <optional>

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine {

class RectMask : public UIBehaviour {
 public:
  // The rectangle in screen pixels; none without a RectTransform.
  std::optional<UiRect> ScreenRect() const;
};

// The overlap of two rectangles; an empty one (zero size) when they miss.
UiRect Intersect(const UiRect& a, const UiRect& b);

}  // namespace engine
