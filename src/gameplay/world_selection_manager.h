#pragma once
// WorldSelectionManager: the controller of the world-select view. Each world
// is one donut box; the player steps through its stages and, from the first
// or last one, into the previous or next world, whose box slides in while the
// old one slides out. Starting an available stage goes to the Game view.
// After a completed world the gameplay controller queues an automatic move on
// (or, once every stage is done, the outro).
//
// A scene singleton of the game scene; its object is shown with the view.
// The world and stage selected are the play state's current ones. Boxes are
// reached only through Refs: a box destroyed with the scene reads as none.

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "events/scene_singleton.h"
#include "gameplay/i_view.h"

class DonutBoxView;

class WorldSelectionManager : public SceneSingleton<WorldSelectionManager>, public IView {
 public:
  static constexpr float OPEN_BOX_POINT = 0.4f;
  static constexpr float NO_TRANSITION_OPEN_BOX_DELAY = 0.6f;
  static constexpr float REST_MOVE_SPEED = 2.0f;
  static constexpr float NORMAL_MOVE_SPEED = 8.0f;
  static constexpr float FAST_MOVE_SPEED = 12.0f;
  // Applied once per frame (the game runs at 60 Hz).
  static constexpr float SPEED_RATE_OF_CHANGE = 0.02f;
  static constexpr float FIELD_OF_VIEW = 40.0f;
  static constexpr float AUTO_TRANSITION_DELAY = 0.6f;
  // How far beyond the screen's edges the side points lie.
  static constexpr float SIDE_POINT_MARGIN = 4.0f;

  // Scene content.
  engine::Ref<engine::GameObject> _donutBoxContainer;
  engine::Ref<engine::GameObject> _startPoint, _midPoint, _endPoint;

  // Set by the gameplay controller when the completed-stage parade ends.
  static inline bool nextWorldAutoTransitionQueued = false;
  static void QueueNextWorldAutoTransition();

  bool loadingWorld() const { return _loadingWorld; }
  bool viewTransitioning() const { return _viewTransitioning; }
  std::int32_t targetWorld() const { return _targetWorld; }
  int boxSpeedModifier() const { return _boxSpeedModifier; }
  float adjustedSpeed() const { return _adjustedSpeed; }
  DonutBoxView* currentBox() const;
  DonutBoxView* previousBox() const;

  // ---- IView ------------------------------------------------------------------
  View view() const override { return View::WorldSelect; }
  void ShowView(float transitionTime) override;
  void HideView(float transitionTime) override;

  // ---- Player operations --------------------------------------------------------
  // The argument is not used.
  void LoadNextWorld(bool playTransition = true);
  void LoadPreviousWorld();
  void SelectPreviousStage();
  void SelectNextStage();
  void SelectPreviousStageUp();
  void SelectNextStageDown();
  void SelectStage(std::int32_t stage);
  void StartGame();
  void ReturnToTitle();

  // The highest available stage of a world; 0 when none is.
  static std::int32_t LastStageAvailable(std::int32_t world);

  void OnEnable() override;
  void Update() override;

  // Fills input's world-select seam with this view's commands (the scene builder).
  static void InstallInputSeam();
  static void ResetForTests();

 private:
  engine::Routine LoadWorldWork(std::int32_t world, std::int32_t stage, engine::Ref<engine::GameObject> inTarget,
                                engine::Ref<engine::GameObject> inCurrent, engine::Ref<engine::GameObject> outTarget,
                                engine::Ref<engine::GameObject> outCurrent, bool playTransition);
  void CheckLoadWorld();
  void FitSidePoints();
  DonutBoxView* CreateDonutBox(std::int32_t world, const engine::GameObject& at);
  bool StageMovesBlocked() const { return _loadingWorld || _viewTransitioning; }
  std::int32_t DonutsPerRow() const;

  engine::Ref<DonutBoxView> _previousBox, _currentBox;
  bool _loadingWorld = false;
  bool _viewTransitioning = false;
  std::int32_t _targetWorld = 0;
  int _boxSpeedModifier = 1;
  float _adjustedSpeed = REST_MOVE_SPEED;
  bool _setPositions = false;
  static inline float _nextWorldAutoTransitionCountdown = 0.0f;
};
