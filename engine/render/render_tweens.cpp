/*
 * Builds tweens that read and write a sprite's live colour, FadeTo its alpha alone and ColorTo all
 * four channels as a vec4. The lambdas hold the sprite by reference, so SetTarget must tie the
 * tween to its life.
 */
#include "engine/render/render_tweens.h"

namespace engine {

Tween FadeTo(SpriteRenderer& sprite, float alpha, float duration) {
  return Tweens::To([&sprite] { return sprite.color.a; }, [&sprite](float a) { sprite.color.a = a; }, alpha, duration)
      .SetTarget(static_cast<const Object&>(sprite));
}

Tween ColorTo(SpriteRenderer& sprite, const Color& color, float duration) {
  return Tweens::To([&sprite] { return sprite.color.vec4(); },
                    [&sprite](glm::vec4 c) { sprite.color = Color(c.r, c.g, c.b, c.a); }, color.vec4(), duration)
      .SetTarget(static_cast<const Object&>(sprite));
}

}  // namespace engine
