/*
 * Runs the world-select screen, where one donut box per world slides through the middle of the
 * view. Input moves only a target world number; Update and the end of each slide compare it with
 * the current world and start a coroutine that brings in the neighbouring box, one world at a
 * time, until the two agree. The coroutine sets the current world and stage as it begins, so the
 * current world is the one arriving, not the one leaving. While it runs, Update adjusts the speed
 * it reads every frame. Stage moves change the selection within a world and turn into world moves
 * at its ends.
 */
#include "gameplay/world_selection_manager.h"

#include <algorithm>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "achievements/dunmoor_analytics.h"
#include "board/game_data_manager.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "input/board_input_seams.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "presentation/donut_box_view.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/world_view_data_manager.h"
#include "save/save_manager.h"

namespace {
constexpr const char* kTag = "WorldSelect";
// A box this close to its target has arrived.
constexpr float kArrivedDistance = 0.01f;

void Play(SoundEffectType sound) {
  if (SoundEffectManager* sounds = SoundEffectManager::instance()) sounds->PlaySoundEffect(sound);
}

// Returns the target itself once the step covers the remaining distance, so a box never
// overshoots. The zero test keeps the division below from running on equal points.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
  const glm::vec3 delta = to - from;
  const float distance = glm::length(delta);
  if (distance <= maxStep || distance == 0.0f) return to;
  return from + delta / distance * maxStep;
}

// Interpolation along the shorter way, normalised.
glm::quat Nlerp(const glm::quat& a, glm::quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negative describe the same rotation. Flipping one when the dot product is
  // negative keeps the blend from going the long way round.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(a * (1.0f - t) + b * t);
}

// Takes the reference itself and clears it, so later tests of the member see no box. An empty
// reference is accepted.
void DestroyBox(engine::Ref<DonutBoxView>& box) {
  if (box) engine::Destroy(box->gameObject());
  box = nullptr;
}

// Input's view of this screen's commands; each goes to the manager of the
// loaded scene, and does nothing while there is none.
class WorldSelectionSeam final : public GameInput::IWorldSelection {
 public:
  bool nextWorldAutoTransitionQueued() const override { return WorldSelectionManager::nextWorldAutoTransitionQueued; }
  void ReturnToTitle() override { Call(&WorldSelectionManager::ReturnToTitle); }
  void SelectPreviousStageUp() override { Call(&WorldSelectionManager::SelectPreviousStageUp); }
  void SelectNextStageDown() override { Call(&WorldSelectionManager::SelectNextStageDown); }
  void SelectPreviousStage() override { Call(&WorldSelectionManager::SelectPreviousStage); }
  void SelectNextStage() override { Call(&WorldSelectionManager::SelectNextStage); }
  void LoadPreviousWorld() override { Call(&WorldSelectionManager::LoadPreviousWorld); }
  void LoadNextWorld(bool playTransition) override {
    // Passes an argument, so it can't go through Call, which takes commands without parameters.
    if (WorldSelectionManager* manager = WorldSelectionManager::instance()) manager->LoadNextWorld(playTransition);
  }
  void StartGame() override { Call(&WorldSelectionManager::StartGame); }

 private:
  static void Call(void (WorldSelectionManager::*command)()) {
    // The manager is looked up on each command rather than stored, so one installed seam keeps
    // working when the scene is loaded again.
    if (WorldSelectionManager* manager = WorldSelectionManager::instance()) (manager->*command)();
  }
};
}  // namespace

// Only arms the flag and the delay. Update counts down once the view has settled and no box is
// sliding, then makes the move.
void WorldSelectionManager::QueueNextWorldAutoTransition() {
  nextWorldAutoTransitionQueued = true;
  _nextWorldAutoTransitionCountdown = AUTO_TRANSITION_DELAY;
}

DonutBoxView* WorldSelectionManager::currentBox() const { return _currentBox.get(); }
DonutBoxView* WorldSelectionManager::previousBox() const { return _previousBox.get(); }

void WorldSelectionManager::ShowView(float transitionTime) {
  // Set before the object is activated, so Update and the world moves stay blocked until the
  // camera arrives. The callback holds a checked reference because the manager may be gone by
  // then.
  _viewTransitioning = true;
  gameObject().SetActive(true);
  if (CameraController* camera = CameraController::instance()) {
    engine::Ref<WorldSelectionManager> self(this);
    camera->MoveToTargetInTimeAndSetFOV(transform(), FIELD_OF_VIEW, transitionTime, true, [self] {
      if (self) self->_viewTransitioning = false;
    });
  } else {
    engine::Log::Warning(kTag, "No camera controller: the world-select view takes input at once");
    _viewTransitioning = false;
  }
  SaveManager::PushSaveData();
}

void WorldSelectionManager::HideView(float /*transitionTime*/) {
  gameObject().SetActive(false);
  SaveManager::PushSaveData();
}

void WorldSelectionManager::OnEnable() {
  // Both boxes go: a slide cut short by a view change leaves none behind.
  DestroyBox(_currentBox);
  DestroyBox(_previousBox);
  // A slide cut short never reaches the line that clears this flag, so it is cleared here. The
  // target is also set back to the current world, which drops any world moves still pending.
  _loadingWorld = false;
  _targetWorld = GameplayManager::currentWorldNumber();
  // Asks the first real slide to place the side points again. The load below plays no transition
  // and uses the middle point for all four positions.
  _setPositions = true;
  StartRoutine(LoadWorldWork(GameplayManager::currentWorldNumber(), GameplayManager::currentStageNumber(), _midPoint,
                             _midPoint, _midPoint, _midPoint, false));
}

// Places the side points just beyond the left and right edges of the screen, at the container's
// depth, so boxes enter and leave out of sight whatever the aspect ratio. The start point lies on
// the right and the end point on the left. If the camera or a point is missing, the points stay
// where they are.
void WorldSelectionManager::FitSidePoints() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera || !_donutBoxContainer || !_startPoint || !_endPoint) return;
  const float depth = camera->WorldToViewportPoint(_donutBoxContainer->transform().position()).z;
  const glm::vec3 left = camera->ViewportToWorldPoint({0.0f, 0.5f, depth});
  const glm::vec3 right = camera->ViewportToWorldPoint({1.0f, 0.5f, depth});
  _endPoint->transform().SetPosition(left - glm::vec3(SIDE_POINT_MARGIN, 0.0f, 0.0f));
  _startPoint->transform().SetPosition(right + glm::vec3(SIDE_POINT_MARGIN, 0.0f, 0.0f));
}

// Builds the world's box at the pose of `at`. Returns null when the world has no template or the
// template has no DonutBoxView; in the second case the new object is destroyed again. Callers must
// cope with null.
DonutBoxView* WorldSelectionManager::CreateDonutBox(std::int32_t world, const engine::GameObject& at) {
  const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(world);
  if (!look || !look->donutBox) {
    engine::Log::Error(kTag, "World " + std::to_string(world) + " has no donut box template");
    return nullptr;
  }
  engine::Transform* parent = _donutBoxContainer ? &_donutBoxContainer->transform() : &transform();
  engine::GameObject& object = engine::Instantiate(*look->donutBox, parent);
  object.transform().SetPosition(at.transform().position());
  object.transform().SetRotation(at.transform().rotation());
  DonutBoxView* box = object.GetComponent<DonutBoxView>();
  if (!box) {
    engine::Log::Error(kTag, "The donut box template of world " + std::to_string(world) + " has no DonutBoxView");
    engine::Destroy(object);
    return nullptr;
  }
  box->InitializeWorld(world);
  return box;
}

// Makes `world` current and swaps the boxes: the new one goes from inCurrent to inTarget, the old
// one from outCurrent's rotation towards outTarget. Without a transition the new box is placed at
// once and opened after a delay. It ends by destroying the old box, enabling the new one's buttons
// and checking for another world to load.
engine::Routine WorldSelectionManager::LoadWorldWork(std::int32_t world, std::int32_t stage,
                                                     engine::Ref<engine::GameObject> inTarget,
                                                     engine::Ref<engine::GameObject> inCurrent,
                                                     engine::Ref<engine::GameObject> outTarget,
                                                     engine::Ref<engine::GameObject> outCurrent, bool playTransition) {
  // Set before any wait, because Update and the brake below compare the target with this number to
  // tell whether more worlds are pending.
  GameplayManager::SetCurrentWorldNumber(world);
  GameplayManager::SetCurrentStageNumber(stage);
  if (playTransition && _setPositions) {
    _setPositions = false;
    FitSidePoints();
  }
  if (!inTarget || !inCurrent || !outTarget || !outCurrent) {
    engine::Log::Error(kTag, "The world-select view is missing its box points");
    co_return;
  }
  // Where the old box starts from and the rotations to blend between, as they
  // stand when this slide begins.
  const glm::quat inFrom = inCurrent->transform().rotation();
  const glm::quat inTo = inTarget->transform().rotation();
  const glm::quat outFrom = outCurrent->transform().rotation();
  const glm::quat outTo = outTarget->transform().rotation();

  // Only two boxes are tracked, so a leftover old box must go before the current one takes its
  // place. If creating the new box fails, the slide is skipped and the old box is still destroyed
  // at the end.
  DestroyBox(_previousBox);
  _previousBox = _currentBox;
  _currentBox = CreateDonutBox(world, *inCurrent);
  _loadingWorld = true;
  if (_previousBox) {
    _previousBox->DisableButtons();
    _previousBox->CloseBox(static_cast<float>(_boxSpeedModifier));
  }

  if (!playTransition) {
    if (_currentBox) {
      _currentBox->transform().SetPosition(inTarget->transform().position());
      _currentBox->transform().SetRotation(inTo);
    }
    co_await engine::WaitForSeconds(NO_TRANSITION_OPEN_BOX_DELAY);
    if (_currentBox) _currentBox->OpenBox(1.0f);
  } else if (_currentBox) {
    const glm::vec3 target = inTarget->transform().position();
    const float maxDistance = glm::distance(_currentBox->transform().position(), target);
    bool opened = false;
    float distance = maxDistance;
    // The references are tested again after each frame's wait, since a box or point can be
    // destroyed in between. Distance is measured before the move, so progress describes the
    // position at the start of the frame.
    while (_currentBox && inTarget && (distance = glm::distance(_currentBox->transform().position(), target)) >
                                          kArrivedDistance) {
      // The share of the way covered: with 10 units in all and 4 left, progress is 0.6. A slide of
      // zero length counts as complete.
      const float progress = maxDistance > 0.0f ? 1.0f - distance / maxDistance : 1.0f;
      // Brakes over the last stretch only when no further world is asked for.
      const float brake = _targetWorld == world ? 1.0f - std::clamp(progress - 0.6f, 0.0f, 1.0f) : 1.0f;
      const float dt = engine::Time::deltaTime();
      engine::Transform& box = _currentBox->transform();
      box.SetPosition(MoveTowards(box.position(), target, _adjustedSpeed * brake * dt));
      box.SetRotation(Nlerp(inFrom, inTo, progress));
      if (!opened && progress > OPEN_BOX_POINT) {
        opened = true;
        _currentBox->OpenBox(static_cast<float>(_boxSpeedModifier));
      }
      // The old box moves without the brake but turns by the new box's progress, so both rotations
      // finish together.
      if (_previousBox && outTarget) {
        engine::Transform& old = _previousBox->transform();
        old.SetPosition(MoveTowards(old.position(), outTarget->transform().position(), _adjustedSpeed * dt));
        old.SetRotation(Nlerp(outFrom, outTo, progress));
      }
      co_await engine::NextFrame();
    }
    if (_currentBox) {
      _currentBox->transform().SetPosition(target);
      _currentBox->transform().SetRotation(inTo);
      // A box that arrived before reaching the opening point still opens.
      if (!opened) _currentBox->OpenBox(static_cast<float>(_boxSpeedModifier));
    }
  }

  DestroyBox(_previousBox);
  if (_currentBox) _currentBox->EnableButtons();
  EventBus::EventManager::SendEvent(EvStageSelected());
  _loadingWorld = false;
  // Must follow the clearing of _loadingWorld. It starts the next slide directly when the target
  // moved on during this one.
  CheckLoadWorld();
}

// Does nothing when the target is already shown. With world 2 current and 4 as the target, it
// loads 3, and the end of that slide calls it again for 4. The colours are announced for the final
// target, not for the world passed on the way.
void WorldSelectionManager::CheckLoadWorld() {
  const std::int32_t current = GameplayManager::currentWorldNumber();
  if (_targetWorld == current) return;
  // The shown world follows the target one box at a time.
  if (current < _targetWorld) {
    EventBus::EventManager::SendEvent(EvWorldColorsSet(_targetWorld));
    // Going forward, the new box comes from the right and the old one leaves to the left, with the
    // first stage selected.
    StartRoutine(LoadWorldWork(current + 1, 1, _midPoint, _startPoint, _endPoint, _midPoint, true));
  } else {
    // Going back selects the last available stage of the world being entered, and the start and
    // end points swap roles so the boxes travel to the right.
    const std::int32_t stage = LastStageAvailable(current - 1);
    EventBus::EventManager::SendEvent(EvWorldColorsSet(_targetWorld));
    StartRoutine(LoadWorldWork(current - 1, stage, _midPoint, _endPoint, _startPoint, _midPoint, true));
  }
  Play(SoundEffectType::PanRight);
}

// Has two modes. At rest it resets the speeds, handles a queued automatic move and starts any
// pending slide. During a slide it only steers the speed that LoadWorldWork reads.
void WorldSelectionManager::Update() {
  if (_viewTransitioning) return;
  if (!_loadingWorld) {
    _boxSpeedModifier = 1;
    _adjustedSpeed = REST_MOVE_SPEED;
    if (nextWorldAutoTransitionQueued) {
      if (_nextWorldAutoTransitionCountdown > 0.0f) {
        // Uses unscaled time, so the delay doesn't depend on the time scale. Returning here also
        // holds back CheckLoadWorld until the countdown ends.
        _nextWorldAutoTransitionCountdown -= engine::Time::unscaledDeltaTime();
        return;
      }
      // With stages still to complete, the queued move is an ordinary step to the next world. Once
      // all are completed, the outro plays if it hasn't been seen; otherwise nothing moves. The
      // flag is cleared in each case, so one queued request acts once.
      if (!SaveManager::IsEveryStageInGameCompleted()) {
        LoadNextWorld(true);
      } else if (!SaveManager::GetHasSeenOutro()) {
        if (_currentBox) {
          _currentBox->DisableButtons();
          _currentBox->CloseBox(1.0f);
        }
        if (CinematicController* cinematics = CinematicController::instance()) cinematics->PlayOutroCinematic();
        DunmoorAnalytics::WriteEntry("GameCompleted");
      }
      nextWorldAutoTransitionQueued = false;
    }
    CheckLoadWorld();
    return;
  }
  float goal = NORMAL_MOVE_SPEED;
  // The current world is already the one sliding in. A different target means more worlds are
  // waiting, so the boxes move faster and open and close at double speed.
  if (_targetWorld == GameplayManager::currentWorldNumber()) {
    _boxSpeedModifier = 1;
  } else {
    _boxSpeedModifier = 2;
    goal = FAST_MOVE_SPEED;
  }
  // Closes a fixed fraction of the gap to the goal per update, so the speed eases from its resting
  // value instead of jumping.
  _adjustedSpeed += (goal - _adjustedSpeed) * SPEED_RATE_OF_CHANGE;
}

// Moves only the target, so presses during a slide add up and are worked off one box at a time.
// The world count is the upper limit, and the argument is ignored.
void WorldSelectionManager::LoadNextWorld(bool /*playTransition*/) {
  if (_viewTransitioning) return;
  if (_targetWorld < GameDataManager::GetWorldCount()) {
    Play(SoundEffectType::UIConfirm);
    ++_targetWorld;
  }
}

void WorldSelectionManager::LoadPreviousWorld() {
  if (_viewTransitioning || _targetWorld <= 1) return;
  Play(SoundEffectType::UIConfirm);
  --_targetWorld;
}

std::int32_t WorldSelectionManager::DonutsPerRow() const {
  const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(GameplayManager::currentWorldNumber());
  // A look without a row length steps one donut at a time.
  return look && look->donutsPerRow > 0 ? look->donutsPerRow : 1;
}

void WorldSelectionManager::SelectPreviousStage() {
  if (StageMovesBlocked()) return;
  const std::int32_t s = GameplayManager::currentStageNumber();
  // Below 2 also covers stage 0, which LastStageAvailable returns for a world with no available
  // stage.
  if (s < 2) {
    LoadPreviousWorld();
  } else {
    SelectStage(s - 1);
  }
}

void WorldSelectionManager::SelectNextStage() {
  if (StageMovesBlocked()) return;
  const std::int32_t s = GameplayManager::currentStageNumber();
  const std::int32_t n = GameDataManager::GetStageCountForWorld(GameplayManager::currentWorldNumber());
  // Availability isn't tested here, so the selection can rest on a stage that can't be played yet;
  // StartGame makes that test.
  if (s < n) {
    SelectStage(s + 1);
  } else {
    LoadNextWorld(true);
  }
}

void WorldSelectionManager::SelectPreviousStageUp() {
  if (StageMovesBlocked()) return;
  const std::int32_t s = GameplayManager::currentStageNumber();
  if (s == 1) {
    LoadPreviousWorld();
  } else {
    // Clamps to the first stage, so a partial row never skips it: from stage 3 with rows of 4, the
    // result is 1. Only a further press from stage 1 leaves the world.
    SelectStage(std::max(1, s - DonutsPerRow()));
  }
}

void WorldSelectionManager::SelectNextStageDown() {
  if (StageMovesBlocked()) return;
  const std::int32_t s = GameplayManager::currentStageNumber();
  const std::int32_t n = GameDataManager::GetStageCountForWorld(GameplayManager::currentWorldNumber());
  if (s == n) {
    LoadNextWorld(true);
  } else {
    // Clamps to the last stage: from 8 of 10 with rows of 4, the result is 10, and the next press
    // moves on to the next world.
    SelectStage(std::min(s + DonutsPerRow(), n));
  }
}

void WorldSelectionManager::SelectStage(std::int32_t stage) {
  GameplayManager::SetCurrentStageNumber(stage);
  EventBus::EventManager::SendEvent(EvStageSelected());
}

void WorldSelectionManager::StartGame() {
  // Refused during a slide, when the current world and stage already belong to a box still on its
  // way.
  if (_loadingWorld || !GameplayManager::IsAvailableStageSelected()) return;
  Play(SoundEffectType::SelectLevel);
  if (ViewManager* views = ViewManager::instance()) views->GoToView(View::Game);
}

void WorldSelectionManager::ReturnToTitle() {
  if (_loadingWorld) return;
  Play(SoundEffectType::UICancel);
  Play(SoundEffectType::PanLeft);
  if (ViewManager* views = ViewManager::instance()) views->GoToView(View::StartScreen);
}

// Searches from the last stage down and returns the first available one, or 0 when there is none
// or the world has no stages.
std::int32_t WorldSelectionManager::LastStageAvailable(std::int32_t world) {
  for (std::int32_t stage = GameDataManager::GetStageCountForWorld(world); stage >= 1; --stage) {
    if (GameDataManager::GetStageAvailable(world, stage)) return stage;
  }
  return 0;
}

void WorldSelectionManager::InstallInputSeam() {
  GameInput::InputSeams::SetWorldSelection(std::make_shared<WorldSelectionSeam>());
}

void WorldSelectionManager::ResetForTests() {
  nextWorldAutoTransitionQueued = false;
  _nextWorldAutoTransitionCountdown = 0.0f;
}
