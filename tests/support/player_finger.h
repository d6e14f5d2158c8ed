#pragma once
// A player's finger (or the mouse) on the scene harness, aimed in window
// points (y down, as touches arrive): at a board cell through the camera that
// shows it, or at a UI button's centre. Each action steps one frame, so the
// dispatcher sees it as the next frame would.

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/scene_harness.h"

namespace testing_support {

class PlayerFinger {
 public:
  // `grid` answers the board's grid container (cell (x, y) is the unit square
  // from local (x, y)); it is asked on each aim, as the board may be rebuilt.
  PlayerFinger(SceneHarness& game, std::function<const engine::Camera*()> camera,
               std::function<const engine::GameObject*()> grid)
      : game_(game), camera_(std::move(camera)), grid_(std::move(grid)) {}

  glm::vec2 PointAt(int x, int y) const {
    const glm::vec3 world = grid_()->transform().TransformPoint({x + 0.5f, y + 0.5f, -0.5f});
    const glm::vec3 screen = camera_()->WorldToScreenPoint(world);
    return {screen.x, static_cast<float>(engine::Screen::height()) - screen.y};
  }
  void Touch(int x, int y) {
    const glm::vec2 p = PointAt(x, y);
    game_.input.Touch(p.x, p.y);
    game_.StepFrame();
  }
  void Drag(int x, int y) {
    const glm::vec2 p = PointAt(x, y);
    game_.input.MovePointer(p.x, p.y);
    game_.StepFrame();
  }
  void Lift() {
    game_.input.Lift();
    game_.StepFrame();
  }
  // Down and up on the button's centre.
  static void TouchButton(SceneHarness& game, const engine::RectTransform& button) {
    glm::vec3 corners[4];
    button.GetWorldCorners(corners);
    const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    game.input.Touch(centre.x, static_cast<float>(engine::Screen::height()) - centre.y);
    game.StepFrame();
    game.input.Lift();
    game.StepFrame();
  }

 private:
  SceneHarness& game_;
  std::function<const engine::Camera*()> camera_;
  std::function<const engine::GameObject*()> grid_;
};

}  // namespace testing_support
