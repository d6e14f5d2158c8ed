#pragma once
// Tweens of renderer colours (sprites fading in and out in the scene). They die
// with their renderer, like every tween with a target.

#include "engine/render/color.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween.h"

namespace engine {

Tween FadeTo(SpriteRenderer& sprite, float alpha, float duration);
Tween ColorTo(SpriteRenderer& sprite, const Color& color, float duration);

}  // namespace engine
