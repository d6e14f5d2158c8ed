#pragma once
// Tweens of UI values: canvas-group and graphic alpha, graphic colour and
// anchored position. Each targets its component, so Tweens::Kill(component)
// stops it.

#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

Tween FadeTo(CanvasGroup& group, float alpha, float duration);
Tween FadeTo(Graphic& graphic, float alpha, float duration);
Tween ColorTo(Graphic& graphic, glm::vec4 color, float duration);
Tween AnchorPosTo(RectTransform& rect, glm::vec2 position, float duration);

}  // namespace engine
