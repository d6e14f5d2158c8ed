#pragma once
// StartManager: the title screen (the StartScreen view) and its scene
// singleton. Behind the menu the catalogue's title stage runs as a live
// factory; the menu is a set of areas placed in the 3D scene, and going to an
// area flies the camera to that area's anchor. The player moves between an
// area's StartAreaButtons with the UI actions and uses them with confirm. It
// also rolls the credits along the camera nodes, starts play, and enters the
// kiosk mode on the held key chord. The input owner while the view is shown.
//
// Clock: area moves, the credits and the hide routine run on scaled time as
// routines of this component. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "events/event_records.h"
#include "events/scene_singleton.h"
#include "gameplay/i_view.h"
#include "gameplay/stage_manager.h"
#include "input/input_types.h"
#include "menus/start_area_type.h"
#include "platform/achievement_type.h"
#include "settings/settings_subscription.h"

class StartAreaButton;

// The camera moves the title asks for. By default they go to the scene's
// CameraController; tests install one that reports when a move ends.
class StartCameraMoves {
 public:
  // True once the move has ended.
  using Done = std::function<bool()>;
  virtual ~StartCameraMoves() = default;
  virtual void MoveToTargetInTimeAndSetFOV(engine::Transform& target, float fieldOfView, float time,
                                           std::function<void()> callback) = 0;
  virtual Done MoveCameraToTargetInTime(engine::Transform& target, float time) = 0;
  virtual Done MoveCameraToTargetAtSpeed(engine::Transform& target, float speed) = 0;
  virtual void SetCameraRate(bool forCredits) = 0;
  virtual bool isTransitioning() = 0;

  // The installed moves (the camera controller's unless a test set others).
  static StartCameraMoves& Current();
  static void SetForTests(std::shared_ptr<StartCameraMoves> moves);
};

class StartManager : public SceneSingleton<StartManager>, public IView, public GameInput::IInputHandler {
 public:
  static constexpr float CREDIT_SPEED_ADJUST = 35.0f;
  static constexpr std::int32_t PRE_WARM_STEPS = 75;
  static constexpr float HIDE_COLOR_DELAY = 0.5f;
  static constexpr float HIDE_DEACTIVATE_DELAY = 3.0f;

  struct AreaInfo {
    StartAreaType areaType = StartAreaType::None;
    engine::Ref<engine::GameObject> areaPosition;
    engine::Ref<engine::GameObject> areaPositionLarge;
    engine::Ref<StartAreaButton> defaultButton;
    engine::Ref<engine::GameObject> areaParent;
    StartAreaType previousArea = StartAreaType::None;
    float fieldOfView = 60.0f;
    std::int32_t areaDepth = 0;
    engine::Ref<StartAreaButton> lastSelected;
  };

  struct CreditsTransitionPoint {
    engine::Ref<engine::GameObject> Target;
    float Speed = 0.0f;
    std::optional<KWB::AchievementType> AchievementToUnlock;
  };

  // ---- Scene content ----------------------------------------------------------
  const engine::Template* _stageTemplate = nullptr;
  // Where the title stage is built.
  engine::Ref<engine::GameObject> _titleStageParent;
  std::vector<AreaInfo> _areas;
  engine::Ref<engine::GameObject> _creditsParent;
  engine::Ref<engine::GameObject> _creditNodeParent;
  engine::Ref<engine::GameObject> _achievementsButton;
  engine::Ref<engine::GameObject> pressAButton;
  engine::Ref<engine::GameObject> thanksForPlayingText;
  std::vector<engine::Ref<engine::GameObject>> enabledForFTUE;
  std::vector<engine::Ref<engine::GameObject>> disalbedForFTUE;
  float _areaTransitionTime = 1.0f;

  // The stage running behind the title menu; null while there is none.
  static inline engine::Ref<StageManager> titleStageManager;

  // A confirm was handed to the platform facade; its answer is awaited.
  bool isWaitingOnKWBAction = false;
  bool isPlayingCredits() const { return _creditsRunning; }
  StartAreaType currentArea() const { return _currentArea; }
  StartAreaButton* currentButton() const { return _currentButton.get(); }
  const std::vector<CreditsTransitionPoint>& creditNodes() const { return _creditNodes; }
  const AreaInfo* FindArea(StartAreaType area) const;
  // The next showing opens on the start area again (the view manager's return to the title).
  void ForgetBeenInMenu() { _alreadyBeenInMenu = false; }

  // ---- IView ------------------------------------------------------------------
  View view() const override { return View::StartScreen; }
  void ShowView(float transitionTime) override;
  void HideView(float transitionTime) override;

  // ---- IInputHandler ------------------------------------------------------------
  void OnInputButtonDown(const GameInput::InputButtonEvent& event) override;
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}

  // ---- Operations bound to the entries ------------------------------------------
  void StartButton();
  void PlayButton();
  void GoToWorldSelect();
  void GoToMenu() { GoToArea(StartAreaType::Menu, false); }
  void ForceGoToStart() { GoToArea(StartAreaType::Start, false); }
  void GoToSettings() { GoToArea(StartAreaType::Settings, false); }
  void GoToVisuals() { GoToArea(StartAreaType::Visuals, false); }
  void GoToAudio() { GoToArea(StartAreaType::Audio, false); }
  void GoToGameplay() { GoToArea(StartAreaType::Gameplay, false); }
  void GoToAccessibility() { GoToArea(StartAreaType::Accessibility, false); }
  void GoToExtras() { GoToArea(StartAreaType::Extras, false); }
  void GoToPreviousArea();
  void RollCredits() { RollCredits(false); }
  void RollCreditsWithReviewPopup() { RollCredits(true); }
  // Also the outro's credits event.
  void RollCredits(bool showReviewPopup);
  void CancelCredits();
  void OpenControlsScreen();
  void ClearSave();
  void UnlockAllLevels();
  void QuitButton();
  void OpenAchievementPage();
  void MoreGamesButton();
  void TwitterButton();
  void YoutubeButton();
  void InstagramButton();
  void WebsiteButton();

  void GoToArea(StartAreaType area, bool force);
  // The area the first showing opens on.
  static StartAreaType StartArea(bool showPressAScreen, bool newSave, bool mobile);

  // ---- Entries (StartAreaButton's pointer paths) ------------------------------------
  void SelectButton(StartAreaButton& button);
  void RequestSelectButton(StartAreaButton& button);
  void RequestUseButton(StartAreaButton& button);

  // ---- Platform facade hooks ------------------------------------------------------
  void DoConfirmAction();
  void StopWaiting() { isWaitingOnKWBAction = false; }

  void OnSettingsUpdated(const EvSettingsUpdated& ev);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  AreaInfo* Area(StartAreaType area);
  void BuildCreditNodes();
  void BuildTitleStage();
  void ShowThanksForPlaying();
  void StopRoutinesAndCredits();
  engine::Routine TakeControlWhenNoOutro();
  engine::Routine HideRoutine();
  engine::Routine CreditsRoutine();

  std::map<StartAreaType, AreaInfo> _areaInfoDict;
  StartAreaType _currentArea = StartAreaType::None;
  engine::Ref<StartAreaButton> _currentButton;
  std::vector<CreditsTransitionPoint> _creditNodes;
  engine::RoutineHandle _creditsWork;
  bool _creditsRunning = false;
  bool _showReviewAfterCredits = false;
  engine::Ref<engine::GameObject> _titleStage;
  engine::Ref<StageManager> _titleStageManager;
  bool _alreadyBeenInMenu = false;
  SettingsSubscription<&StartManager::OnSettingsUpdated> _settingsSubscription;
};
