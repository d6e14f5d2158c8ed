/*
 * Tints the mouse cursor in the colour of the current world. Awake keeps the untinted pixels and
 * applies the first colour, a world change sets a new target, and FixedUpdate blends towards it,
 * with TintColors building a new cursor texture for each step.
 */
#include "input/mouse_cursor_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/cursor.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/board_input_seams.h"

using EventBus::EventManager;

void MouseCursorManager::Awake() {
  if (!cursorTexture) {
    engine::Log::Error("Input", "MouseCursorManager has no cursor texture: the system cursor stays");
    return;
  }
  _originalColors = cursorTexture->GetPixels();
  _currentColors = _originalColors;
  // World 0's look is the title screen's.
  const engine::Color color = GameInput::InputSeams::worldLook().MouseCursorColor(0);
  TintColors(color);
  _previousTargetColor = color;
  _targetColor = color;
  EventManager::Subscribe<&MouseCursorManager::OnWorldColorsSet>(this);
  _subscribed = true;
}

void MouseCursorManager::TintColors(const engine::Color& color) {
  if (!cursorTexture) return;
  for (std::size_t i = 0; i < _originalColors.size(); ++i) {
    const engine::Color& own = _originalColors[i];
    // Tinting starts from the original pixels, so successive tints do not darken one another: 0.8
    // under a tint of 0.5 gives 0.4 each time. Alpha is kept, which preserves the cursor's shape.
    _currentColors[i] = engine::Color(own.r * color.r, own.g * color.g, own.b * color.b, own.a);
  }
  auto tinted = std::make_shared<engine::Texture2D>(cursorTexture->width(), cursorTexture->height());
  tinted->name = cursorTexture->name + " (tinted)";
  tinted->SetPixels(_currentColors);
  tinted->Apply();
  engine::Cursor::SetCursor(tinted, hotSpot, engine::CursorMode::Auto);
  // Only now that the cursor holds the new copy may the old one go.
  _cursorTextureInst = std::move(tinted);
}

void MouseCursorManager::OnWorldColorsSet(const EvWorldColorsSet& ev) {
  _previousTargetColor = _targetColor;
  _targetColor = GameInput::InputSeams::worldLook().MouseCursorColor(ev.worldNumber);
  _lerp = LERP_TIME;
}

void MouseCursorManager::FixedUpdate() {
  if (_lerp > 0.0f) {
    if (_frame % SKIP_FRAMES == 0) {
      // With 0.25 left on the countdown the blend stands at 0.75.
      const float t = std::clamp(1.0f - _lerp, 0.0f, 1.0f);
      TintColors(_previousTargetColor + (_targetColor - _previousTargetColor) * t);
    }
    _lerp -= engine::Time::fixedDeltaTime();
    // The last step may fall on a skipped frame or short of the end, so the exact target is
    // applied once here.
    if (_lerp <= 0.0f) TintColors(_targetColor);
  }
  ++_frame;
}

void MouseCursorManager::OnDestroy() {
  if (_subscribed) EventManager::Unsubscribe<&MouseCursorManager::OnWorldColorsSet>(this);
  _subscribed = false;
  // The hardware cursor must not keep showing a texture this component made.
  if (_cursorTextureInst && engine::Cursor::texture() == _cursorTextureInst)
    engine::Cursor::SetCursor(nullptr, hotSpot, engine::CursorMode::Auto);
  _cursorTextureInst.reset();
}
