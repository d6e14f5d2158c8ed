#pragma once
// TutorialIndicator: the pointer effect in the scene (sprites and particles)
// that tutorials switch on while they are shown. Use-counted, so tutorials
// sharing one indicator keep it on until the last lets go; it then fades out
// after a short wait and deactivates once nothing of it shows. Its routine
// and fades run on scaled time.

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "guidance/guidance_record.h"

namespace engine {
class GameObject;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

class TutorialIndicator : public engine::Component {
 public:
  static constexpr float FADE_DURATION = 0.3f;  // seconds
  static constexpr float HIDE_DELAY = 0.2f;     // seconds

  // Scene data: the sprites and particle effects of the pointer.
  engine::Ref<engine::GameObject> indicator;
  // Where it stands on the bound stage: a board cell or a named anchor.
  GuidanceIndicatorPlacement placement;

  // Units in front of the board's cells, towards the camera.
  static constexpr float HOVER = 1.0f;

  void ShowIndicator();
  void HideIndicator();
  int usedBy() const { return _usedBy; }
  // The placement's cell on the board being played, or none (no board, or
  // the anchor's piece is not on it).
  std::optional<GridCell> PlacedCell() const;

  void Awake() override;
  // While shown it stands on its cell, following the board as it slides.
  void LateUpdate() override;
  void OnDisable() override;

 private:
  engine::Routine HideRoutine();
  void FollowBoard();
  void StopPendingHide();

  std::vector<engine::Ref<engine::ParticleSystem>> _particleSystems;
  std::vector<engine::Ref<engine::SpriteRenderer>> _renderers;
  int _usedBy = 0;
  engine::RoutineHandle _hide;
};
