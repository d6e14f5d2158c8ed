#pragma once
// The scene content of the pointer strip and the tinted cursor: a portrait
// canvas with the strip's seven buttons down the right edge (icons drawn as
// procedural shapes), each bound to its MouseControlsController operation,
// and the MouseCursorManager with a generated arrow. The game scene builder
// places both; tests build them alone.

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace engine {
class Scene;
}
class MouseControlsController;
class MouseCursorManager;

namespace PointerStrip {

// Above the board's own interface, below the scrim and the result popups.
inline constexpr int STRIP_CANVAS_ORDER = 20;
// Pixels of the generated arrow cursor.
inline constexpr int CURSOR_SIZE = 32;

// Press, release and hover of one strip button; the Button on the same object
// handles the click.
class StripButtonEvents : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IPointerEnterHandler {
 public:
  std::function<void()> onDown;
  std::function<void()> onUp;
  std::function<void()> onEnter;
  void OnPointerDown(engine::PointerEventData&) override {
    if (onDown) onDown();
  }
  void OnPointerUp(engine::PointerEventData&) override {
    if (onUp) onUp();
  }
  void OnPointerEnter(engine::PointerEventData&) override {
    if (onEnter) onEnter();
  }
};

// The canvas "PointerStrip" with the buttons and the controller (a vertical
// strip anchored at the top right). Buttons start at their hidden places.
MouseControlsController& AddPointerStrip(engine::Scene& scene);

// The object "MouseCursor": the arrow, white with a dark outline, hot spot at
// its tip (0, 0), tinted per world.
MouseCursorManager& AddMouseCursor(engine::Scene& scene);

}  // namespace PointerStrip
