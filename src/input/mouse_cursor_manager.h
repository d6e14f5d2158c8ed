#pragma once
// MouseCursorManager gives the platform's pointer cursor the current world's
// tint: a copy of the cursor texture with red, green and blue multiplied by
// the world look's cursor colour (alpha kept). A world change blends from the
// previous target to the new one over LERP_TIME seconds of physics steps,
// retinting on every SKIP_FRAMES-th step, and ends exactly on the new colour.
// One per game scene; main thread, physics-step clock.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/texture.h"

struct EvWorldColorsSet;

class MouseCursorManager : public engine::Component {
 public:
  static constexpr float LERP_TIME = 1.0f;
  static constexpr int SKIP_FRAMES = 4;

  // Scene-set before the object is first active.
  std::shared_ptr<engine::Texture2D> cursorTexture;
  // Pixels from the image's top left.
  glm::vec2 hotSpot{0.0f, 0.0f};

  // A fresh tinted copy of the cursor texture becomes the hardware cursor; the
  // copy it replaces lives until the cursor has taken the new one.
  void TintColors(const engine::Color& color);
  void OnWorldColorsSet(const EvWorldColorsSet& ev);

  // The tinted copy in use (null before creation and after destruction).
  const std::shared_ptr<engine::Texture2D>& cursorTextureInst() const { return _cursorTextureInst; }
  engine::Color targetColor() const { return _targetColor; }
  bool blending() const { return _lerp > 0.0f; }

  // Reads the texture, tints it with the title screen's colour, listens for
  // world changes.
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::Texture2D> _cursorTextureInst;
  std::vector<engine::Color> _originalColors;
  std::vector<engine::Color> _currentColors;
  float _lerp = 0.0f;
  engine::Color _previousTargetColor = engine::Color::white();
  engine::Color _targetColor = engine::Color::white();
  std::int64_t _frame = 0;
  bool _subscribed = false;
};
