/*
 * Works out the colour of UI elements and turns an image's rectangle into draw-list geometry.
 * Colour, tint and the canvas groups' alpha are multiplied at draw time, so a fade only has to
 * change the tint. Image shapes are built in local space and go through the Transform last: a quad
 * for a plain rectangle, a fan outline for the others.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void Graphic::CrossFadeColor(glm::vec4 target, float duration, bool ignoreTimeScale) {
  // The old fade is stopped even on the instant path, or its next step would overwrite the new
  // tint.
  tintTween_.Kill();
  if (duration <= 0.0f) {
    tint_ = target;
    return;
  }
  tintTween_ = Tweens::To([this] { return tint_; }, [this](glm::vec4 v) { tint_ = v; }, target, duration)
                   .SetEase(Ease::Linear)
                   .SetUpdate(ignoreTimeScale)
                   .SetTarget(static_cast<const Object&>(*this));
}

// The tween's callbacks hold a bare this, so it must not outlive the component.
void Graphic::OnDestroy() { tintTween_.Kill(); }

glm::vec4 Graphic::EffectiveColor() {
  glm::vec4 c = color_ * tint_;
  c.a *= CanvasGroup::EffectiveAlpha(gameObject());
  return c;
}

bool Graphic::Raycast(glm::vec2 screenPoint) {
  RectTransform* r = rectTransform();
  return r && r->ContainsWorldPoint(screenPoint);
}

namespace {

void AppendArc(std::vector<glm::vec2>& out, glm::vec2 centre, glm::vec2 radius, float from, float to, int segments) {
  // Both ends are included, which gives segments + 1 points; segments must be above zero.
  for (int i = 0; i <= segments; ++i) {
    float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
    out.push_back(centre + radius * glm::vec2(std::cos(a), std::sin(a)));
  }
}

}  // namespace

void Image::PopulateDraw(UiDrawList& list) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  UiRect r = rt->rect();
  if (preserveAspect && sprite && sprite->size.x > 0.0f && sprite->size.y > 0.0f) {
    float aspect = sprite->size.x / sprite->size.y;
    glm::vec2 c = r.center();
    // A 200x100 rectangle with a square sprite has ratio 2 > 1, so its width drops to 100 around
    // the same centre.
    if (r.width / std::max(r.height, 1e-6f) > aspect) r.width = r.height * aspect;
    else r.height = r.width / aspect;
    r.x = c.x - r.width * 0.5f;
    r.y = c.y - r.height * 0.5f;
  }
  glm::vec4 colour = EffectiveColor();
  if (colour.a <= 0.0f) return;
  glm::u8vec4 c32 = ToColor32(colour);
  const Transform& t = transform();

  if (shape == ImageShape::Rectangle) {
    glm::vec3 corners[4] = {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x, r.y + r.height, 0}),
                            t.TransformPoint({r.x + r.width, r.y + r.height, 0}),
                            t.TransformPoint({r.x + r.width, r.y, 0})};
    UiRect uv = sprite ? sprite->uv : UiRect{0, 0, 1, 1};
    glm::vec2 uvs[4] = {uv.min(), {uv.x, uv.y + uv.height}, uv.max(), {uv.x + uv.width, uv.y}};
    glm::u8vec4 colours[4] = {c32, c32, c32, c32};
    list.AddQuad(sprite ? sprite->texture : nullptr, material, corners, uvs, colours);
    return;
  }

  std::vector<glm::vec2> outline;
  if (shape == ImageShape::Ellipse) {
    AppendArc(outline, r.center(), r.size() * 0.5f, 0.0f, 6.2831853f, 48);
    // The 49th point falls back on the first, so it is dropped.
    outline.pop_back();
  } else {
    // At most half the shorter side: 8 on a 100x10 rectangle becomes 5.
    float radius = std::clamp(cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
    glm::vec2 rad(radius);
    const float q = 1.5707963f;
    // The four arcs run counterclockwise from the bottom right corner, each starting at the angle
    // where the last one ended, so their points join into one outline.
    AppendArc(outline, {r.x + r.width - radius, r.y + radius}, rad, -q, 0.0f, 8);
    AppendArc(outline, {r.x + r.width - radius, r.y + r.height - radius}, rad, 0.0f, q, 8);
    AppendArc(outline, {r.x + radius, r.y + r.height - radius}, rad, q, 2 * q, 8);
    AppendArc(outline, {r.x + radius, r.y + radius}, rad, 2 * q, 3 * q, 8);
  }
  std::vector<glm::vec3> points;
  points.reserve(outline.size());
  for (glm::vec2 p : outline) points.push_back(t.TransformPoint({p, 0.0f}));
  list.AddFan(material, points, c32);
}

}  // namespace engine
