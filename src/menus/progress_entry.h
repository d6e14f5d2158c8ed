#pragma once
// The objective row of the game view: one donut icon per correct donut the
// stage needs, each showing its win condition's toppings. The row is built
// when a stage loads in the game view; icons slide in from an off-screen
// anchor to their placeholders 0.2 s apart, punch and spin as the
// simulation counts their donuts, and slide out on a win, on leaving the
// view and under hide-UI. Icons and the slide run on unscaled frame time.
//
// Each icon's donut is a 3D model in a rig of its own far from the board, on
// the icon layer (outside the main camera's mask), seen by a disabled camera
// that a UiMeshView draws inside the icon's rectangle.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/tween/animation_curve.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/view.h"

struct EvLoadStage;
struct EvSettingsUpdated;
struct EvStageCompleted;
struct EvViewChanged;

// Eases its rectangle's anchored position to a target rectangle's.
class LerpToTarget : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> target;
  float time = 0.5f;
  engine::AnimationCurve easeCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);

  void Awake() override;
  void Update() override;
  // From where it stands now, after `delay` seconds of unscaled time.
  void SetTarget(engine::RectTransform* t, float delay);
  engine::RectTransform* targetRect() const { return _targetRect.get(); }
  float delayTime() const { return _delayTime; }

 private:
  engine::Ref<engine::RectTransform> _targetRect;
  engine::Ref<engine::RectTransform> _rectTransform;
  glm::vec2 _startPosition{0.0f};
  float _lerpTime = 0.0f;
  float _delayTime = 0.0f;
};

class ProgressEntry : public engine::Component {
 public:
  static constexpr float ROTATE_SPEED = 520.0f;
  static constexpr float PUNCH_SCALE = 0.3f;
  static constexpr float PUNCH_DURATION = 0.5f;
  // The renderer layer the icons' donuts live on.
  static constexpr int ICON_LAYER = 12;

  // Made by Awake in the icon's rig; the mesh view is the icon's.
  engine::Ref<engine::GameObject> donutRotateContainer;
  engine::Ref<engine::GameObject> donutContainer;
  engine::Ref<engine::Component> meshView;

  bool complete = false;
  int objectiveIndex() const { return _objectiveIndex; }
  int subObjectiveIndex() const { return _subObjectiveIndex; }
  engine::GameObject* donut() const { return _donut.get(); }
  LerpToTarget* lerp() const { return _lerp.get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void InitializeProgressEntry(int objectiveIndex, int subObjectiveIndex);
  // Completes the icon once the simulation has counted its donut; every
  // icon is incomplete while the factory is not playing.
  void UpdateProgress();
  void SetProgressEntryTarget(engine::RectTransform* target, float delay);

 private:
  engine::Ref<engine::GameObject> _rig;
  engine::Ref<engine::GameObject> _donut;
  engine::Ref<LerpToTarget> _lerp;
  glm::quat _startRotation{1.0f, 0.0f, 0.0f, 0.0f};
  int _objectiveIndex = 0;
  int _subObjectiveIndex = 0;
};

class ProgressEntryManager : public engine::Component {
 public:
  static constexpr float ENTRY_DELAY = 0.2f;
  static constexpr float OLD_ENTRY_LIFETIME = 2.0f;
  static constexpr float CONTAINER_OFF_DELAY = 0.5f;

  // Scene content.
  engine::Ref<engine::RectTransform> _offscreenPosition;
  engine::Ref<engine::RectTransform> _progressEntryContainer;
  const engine::Template* _progressEntryTemplate = nullptr;
  const engine::Template* _placeholderTemplate = nullptr;

  const std::vector<engine::Ref<ProgressEntry>>& progressEntries() const { return _progressEntries; }
  const std::vector<engine::Ref<engine::RectTransform>>& placeholders() const { return _progressEntryPlaceholders; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnLevelCompleted(const EvStageCompleted& ev);
  void OnLoadLevel(const EvLoadStage& ev);
  void OnViewChanged(const EvViewChanged& ev);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);

 private:
  void SendAllOffscreen();
  void ApplyUIScale();
  engine::Routine ContainerOffLater();

  std::vector<engine::Ref<ProgressEntry>> _progressEntries;
  std::vector<engine::Ref<engine::RectTransform>> _progressEntryPlaceholders;
  View _previousView = View::StartScreen;
  // Where the scene put the panel; the safe-area offset is applied to it.
  glm::vec2 _authoredPosition{0.0f};
  bool _subscribed = false;
};
