#pragma once
// Drawable UI elements. A Graphic has a colour, an optional material and a
// tint that selectables cross-fade; it draws into a UiDrawList in screen
// pixels and answers pointer hits over its rectangle when it is a raycast
// target. Image draws a sprite or a procedural shape.

#include <cstdint>
#include <memory>

#include "engine/tween/tween.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw.h"

namespace engine {

class Graphic : public UIBehaviour {
 public:
  glm::vec4 color() const { return color_; }
  virtual void SetColor(glm::vec4 color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float a) {
    glm::vec4 c = color_;
    c.a = a;
    SetColor(c);
  }
  bool raycastTarget = true;
  std::shared_ptr<UiMaterial> material;

  // Multiplied into the colour; selectables fade it between their states.
  glm::vec4 tint() const { return tint_; }
  void CrossFadeColor(glm::vec4 target, float duration, bool ignoreTimeScale);

  // Colour with tint and the canvas groups' alpha.
  glm::vec4 EffectiveColor();
  virtual void PopulateDraw(UiDrawList& list) = 0;
  virtual bool Raycast(glm::vec2 screenPoint);

  void OnDestroy() override;

 private:
  glm::vec4 color_{1.0f};
  glm::vec4 tint_{1.0f};
  Tween tintTween_;
};

enum class ImageShape : std::uint8_t { Rectangle, RoundedRectangle, Ellipse };

class Image : public Graphic, public ILayoutElement {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageShape shape = ImageShape::Rectangle;
  float cornerRadius = 8.0f;
  bool preserveAspect = false;

  void PopulateDraw(UiDrawList& list) override;
  float preferredWidth() override { return sprite ? sprite->size.x : 0.0f; }
  float preferredHeight() override { return sprite ? sprite->size.y : 0.0f; }
};

}  // namespace engine
