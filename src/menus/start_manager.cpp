/*
 * Moves the player between title areas, with one current area and one current entry as the state
 * everything shares. Awake fills the area map, the credit nodes and the title stage before
 * ShowView uses them. Input arrives in OnInputButtonDown, which changes the entry or fires its use
 * events; operations such as GoToArea, RollCredits and PlayButton are there for those events to
 * call. GoToArea sends the camera off and may leave no entry selected, which Update then fills.
 * ShowView and HideView stop the running routines before they start their own.
 */
#include "menus/start_manager.h"

#include <string>

#include "achievements/achievement_manager.h"
#include "board/game_data_manager.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "gameplay/demo_mode.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "menus/menu_services.h"
#include "menus/start_area_button.h"
#include "platform/console_helper.h"
#include "platform/game_operations.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

using EventBus::EventManager;
using GameInput::InputActionId;

namespace {

constexpr const char* kTag = "Title";

// Forwards each move to the scene's CameraController, looked up again on every call, so no pointer
// to it is kept between moves.
class ControllerMoves : public StartCameraMoves {
 public:
  void MoveToTargetInTimeAndSetFOV(engine::Transform& target, float fieldOfView, float time,
                                   std::function<void()> callback) override {
    if (CameraController* camera = CameraController::instance()) {
      camera->MoveToTargetInTimeAndSetFOV(target, fieldOfView, time, true, std::move(callback));
    }
  }
  Done MoveCameraToTargetInTime(engine::Transform& target, float time) override {
    CameraController* camera = CameraController::instance();
    // Without a camera the move counts as ended at once; otherwise CreditsRoutine would wait for
    // it forever.
    if (!camera) return [] { return true; };
    return Finished(camera->MoveCameraToTargetInTime(target, time, true));
  }
  Done MoveCameraToTargetAtSpeed(engine::Transform& target, float speed) override {
    CameraController* camera = CameraController::instance();
    if (!camera) return [] { return true; };
    return Finished(camera->MoveCameraToTargetAtSpeed(target, speed, true));
  }
  void SetCameraRate(bool forCredits) override {
    if (CameraController* camera = CameraController::instance()) camera->SetCameraRate(forCredits);
  }
  bool isTransitioning() override { return CameraController::isTransitioning(); }

 private:
  static Done Finished(engine::RoutineHandle handle) {
    // The handle is captured by value because the caller polls this function on later frames, long
    // after the move call has returned.
    return [handle] { return engine::detail::RoutineFinished(handle); };
  }
};

// Starts empty and is filled by Current on first use. Passing null to SetForTests empties it
// again, so the next Current call goes back to the CameraController.
std::shared_ptr<StartCameraMoves>& Moves() {
  static std::shared_ptr<StartCameraMoves> moves;
  return moves;
}

GameInput::InputManager* Input() {
  return GameInput::InputManager::exists() ? &GameInput::InputManager::instance() : nullptr;
}

void GoToView(View view) {
  if (ViewManager* views = ViewManager::instance()) views->GoToView(view);
}

void PlaySound(SoundEffectType type) { MenuServices::PlaySound(type); }

}  // namespace

StartCameraMoves& StartCameraMoves::Current() {
  if (!Moves()) Moves() = std::make_shared<ControllerMoves>();
  return *Moves();
}

void StartCameraMoves::SetForTests(std::shared_ptr<StartCameraMoves> moves) { Moves() = std::move(moves); }

// ---- Creation ----------------------------------------------------------------------

void StartManager::Awake() {
  InitilizeWithReference(this);
  BuildCreditNodes();
  // The map holds copies, and from here on lastSelected is kept there, not in _areas. If two
  // entries share a type, the later one wins.
  for (const AreaInfo& info : _areas) _areaInfoDict[info.areaType] = info;
  BuildTitleStage();
  // Comes after the three build steps, since showing looks up areas in the map and wakes the title
  // stage.
  ShowView(0.0f);
  if (engine::InputSystem* input = engine::InputSystem::Current()) input->LoadUserMappingData();
  KWB::ConsoleHelper::AllowSavingGame = true;
  // The query outlives this call, so it holds a Ref and tests it before use. OnDestroy replaces it
  // with an empty one.
  GameInput::InputManager::SetCreditsPlayingQuery([self = engine::Ref<StartManager>(this)] {
    return self && self->isPlayingCredits();
  });
}

void StartManager::OnDestroy() {
  _settingsSubscription.Unsubscribe(this);
  GameInput::InputManager::SetCreditsPlayingQuery({});
  // Clears the shared reference only while it still points to this manager's stage, so a stage set
  // by another StartManager is kept.
  if (titleStageManager == _titleStageManager) titleStageManager = nullptr;
}

void StartManager::BuildCreditNodes() {
  _creditNodes.clear();
  if (!_creditNodeParent) return;
  for (engine::Transform* child : _creditNodeParent->transform().children()) {
    CreditsTransitionPoint point;
    point.Target = &child->gameObject();
    if (SpeedComponent* speed = child->gameObject().GetComponent<SpeedComponent>()) {
      // The scene's speeds are scaled on the way in: the default 0.01 becomes 0.01 * 35 = 0.35. A
      // child without a SpeedComponent gets the same 0.35 below.
      point.Speed = speed->Speed * CREDIT_SPEED_ADJUST;
      if (speed->AchievementToUnlock != KWB::AchievementType::_COUNT) point.AchievementToUnlock = speed->AchievementToUnlock;
    } else {
      point.Speed = SpeedComponent{}.Speed * CREDIT_SPEED_ADJUST;
    }
    _creditNodes.push_back(point);
  }
}

void StartManager::BuildTitleStage() {
  // Each failure here logs and returns with _titleStage and _titleStageManager still null. The
  // rest of the class tests both, so the menu works without a factory behind it.
  std::shared_ptr<StageData> stage = GameDataManager::GetTitleStageData();
  if (!stage) {
    engine::Log::Error(kTag, "The catalogue has no title stage: the title runs without its factory");
    return;
  }
  if (!_stageTemplate) {
    engine::Log::Error(kTag, "No stage template: the title runs without its factory");
    return;
  }
  engine::GameObject& object =
      engine::Instantiate(*_stageTemplate, _titleStageParent ? &_titleStageParent->transform() : &transform());
  StageManager* manager = object.GetComponent<StageManager>();
  if (!manager) {
    engine::Log::Error(kTag, "The stage template has no stage");
    engine::Destroy(object);
    return;
  }
  _titleStage = &object;
  _titleStageManager = manager;
  titleStageManager = manager;
  manager->InitializeStage(stage, false);
}

// ---- Showing and hiding ---------------------------------------------------------------

StartAreaType StartManager::StartArea(bool showPressAScreen, bool newSave, bool mobile) {
  // The start area wins over everything else. Without it, a new save opens on Accessibility,
  // except on mobile: (false, true, false) gives Accessibility, (false, true, true) gives Menu.
  if (showPressAScreen) return StartAreaType::Start;
  if (!newSave || mobile) return StartAreaType::Menu;
  return StartAreaType::Accessibility;
}

void StartManager::ShowView(float) {
  isWaitingOnKWBAction = false;
  KWB::ConsoleHelper::IsCurrentlyOnPressAScreen = true;
  KWB::ConsoleHelper::IsCurrentlyResettingGameToPressAScreen = false;
  // Both hooks are emptied before subscribing, because ShowView runs at every showing. Without
  // this, handlers would pile up and one answer from the platform would confirm more than once.
  KWB::ConsoleHelper::OnAllowContinuingPastPressAScreen.Clear();
  KWB::ConsoleHelper::OnPressAScreenAButtonActionCanceled.Clear();
  engine::Ref<StartManager> self(this);
  KWB::ConsoleHelper::OnAllowContinuingPastPressAScreen.Subscribe([self] {
    if (self) self->DoConfirmAction();
  });
  KWB::ConsoleHelper::OnPressAScreenAButtonActionCanceled.Subscribe([self] {
    if (self) self->StopWaiting();
  });

  if (_titleStage) _titleStage->SetActive(true);
  if (_creditsParent) _creditsParent->SetActive(true);
  for (auto& [type, info] : _areaInfoDict) {
    if (info.areaParent) info.areaParent->SetActive(true);
  }
  // The two lists are opposites: a new save shows the first and hides the second, an existing save
  // the reverse. An object in both ends up as the second loop sets it.
  const bool newSave = SaveManager::GetIsNewSave();
  for (const engine::Ref<engine::GameObject>& object : enabledForFTUE) {
    if (object) object->SetActive(newSave);
  }
  for (const engine::Ref<engine::GameObject>& object : disalbedForFTUE) {
    if (object) object->SetActive(!newSave);
  }

  // Must come before the new routine starts, or it would be stopped too. It also ends a
  // HideRoutine still waiting, which would otherwise switch off the objects just shown.
  StopRoutinesAndCredits();
  StartRoutine(TakeControlWhenNoOutro());

  if (_titleStageManager) {
    _titleStageManager->Wake();
    // The pre-warm steps run only if the stage is really awake after Wake.
    if (!_titleStageManager->asleep()) _titleStageManager->StartSimulation(PRE_WARM_STEPS, false);
  }

  // Only the first showing chooses its area by save and platform. Later ones open on the menu
  // until ForgetBeenInMenu resets the flag.
  if (_alreadyBeenInMenu) {
    GoToArea(StartAreaType::Menu, false);
  } else {
    GoToArea(StartArea(KWB::ConsoleHelper::PlatformSpecificProperties().ShouldShowPressAScreen, newSave,
                       GameplayManager::isMobile()),
             false);
  }
  _alreadyBeenInMenu = true;
  EventManager::SendEvent(EvWorldColorsSet(0));
  _settingsSubscription.Subscribe(this);
}

engine::Routine StartManager::TakeControlWhenNoOutro() {
  while (CinematicController::outroCinematicIsPlaying) co_await engine::NextFrame();
  // Reached only once the outro's flag is down, so the title doesn't take input while the outro
  // plays. If the view is hidden before then, HideView stops this routine and control isn't taken
  // late.
  if (GameInput::InputManager* input = Input()) input->TakeControl(*this);
}

void StartManager::HideView(float) {
  // With no current area, the next ShowView can go to the same area as before without GoToArea
  // returning early. It also stops Update from picking a default entry while hidden.
  _currentArea = StartAreaType::None;
  StopRoutinesAndCredits();
  // Started after the stop above, which would otherwise end it at once.
  StartRoutine(HideRoutine());
  // The intro took input itself and gives it back when it ends.
  if (!CinematicController::introCinematicIsPlaying) {
    if (GameInput::InputManager* input = Input()) input->ReleaseControl(*this);
  }
  _settingsSubscription.Unsubscribe(this);
}

engine::Routine StartManager::HideRoutine() {
  // The steps are spread out: colours change and the stage sleeps after 0.5 s, and the objects go
  // inactive 3 s later, at 3.5 s. A ShowView in between stops the rest and wakes the stage.
  co_await engine::WaitForSeconds(HIDE_COLOR_DELAY);
  EventManager::SendEvent(EvWorldColorsSet(GameplayManager::currentWorldNumber()));
  if (_titleStageManager) _titleStageManager->Sleep();
  if (_currentButton) _currentButton->DeselectButton();
  co_await engine::WaitForSeconds(HIDE_DEACTIVATE_DELAY);
  if (_titleStage) _titleStage->SetActive(false);
  if (_creditsParent) _creditsParent->SetActive(false);
  for (auto& [type, info] : _areaInfoDict) {
    if (info.areaParent) info.areaParent->SetActive(false);
  }
}

// Stopping every routine also ends a credits roll; its flag and the camera's
// credits rate must not outlive it.
void StartManager::StopRoutinesAndCredits() {
  StopAllRoutines();
  // Ends the roll without the review request or the return to the menu that CancelCredits makes;
  // the caller decides where to go next.
  if (_creditsRunning) {
    _creditsRunning = false;
    StartCameraMoves::Current().SetCameraRate(false);
  }
  _creditsWork = {};
}

void StartManager::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  // Each area has one anchor for the standard UI size and one for the large. The force is needed
  // because the area itself stays the same, and an unforced call would return before moving the
  // camera.
  if (ev.settingType == SettingType::UIScale) GoToArea(_currentArea, true);
}

// ---- Areas ------------------------------------------------------------------------------

StartManager::AreaInfo* StartManager::Area(StartAreaType area) {
  // The pointer leads into the map, so writing lastSelected through it is kept. It stays valid
  // because the map gains entries only in Awake and loses none.
  auto it = _areaInfoDict.find(area);
  return it == _areaInfoDict.end() ? nullptr : &it->second;
}

const StartManager::AreaInfo* StartManager::FindArea(StartAreaType area) const {
  auto it = _areaInfoDict.find(area);
  return it == _areaInfoDict.end() ? nullptr : &it->second;
}

// Does nothing for an area missing from the map, even when forced, so the current area and entry
// stay as they were.
void StartManager::GoToArea(StartAreaType area, bool force) {
  if (!force && area == _currentArea) return;
  AreaInfo* target = Area(area);
  if (!target) return;
  if (area == _currentArea) {
    // Going to the same area again (a UI size change) keeps its entry.
    target->lastSelected = _currentButton;
  } else if (AreaInfo* current = Area(_currentArea)) {
    // Going deeper remembers the entry, going back or sideways forgets it. With depths 1 and 2,
    // moving from 1 to 2 keeps the entry for the return, while moving from 2 to 1 clears it, so
    // the deeper area opens on its default next time.
    current->lastSelected = target->areaDepth > current->areaDepth ? _currentButton : engine::Ref<StartAreaButton>{};
  }
  // Only the camera and the texts depend on an active parent; the entry and the current area
  // change below in either case.
  if (target->areaParent && target->areaParent->activeInHierarchy()) {
    engine::Ref<engine::GameObject> anchor = SettingsManager::uiStandardSize() ? target->areaPosition
                                                                               : target->areaPositionLarge;
    std::function<void()> callback;
    if (area == StartAreaType::Start) {
      if (pressAButton) pressAButton->SetActive(true);
      if (thanksForPlayingText) thanksForPlayingText->SetActive(false);
    } else if (_currentArea == StartAreaType::Start) {
      // Leaving the start area hands the text swap to the camera move as its callback instead of
      // doing it now. The manager may be gone by then, hence the Ref.
      callback = [self = engine::Ref<StartManager>(this)] {
        if (self) self->ShowThanksForPlaying();
      };
    } else {
      ShowThanksForPlaying();
    }
    if (anchor) {
      StartCameraMoves::Current().MoveToTargetInTimeAndSetFOV(anchor->transform(), target->fieldOfView,
                                                              _areaTransitionTime, std::move(callback));
    } else {
      engine::Log::Warning(kTag, std::string("Area ") + StartAreaTypeName(area) + " has no camera anchor");
    }
  }
  // Clearing the entry matters when nothing is remembered: Update sees the empty selection and
  // picks the area's default.
  if (_currentButton) {
    _currentButton->DeselectButton();
    _currentButton = nullptr;
  }
  if (StartAreaButton* remembered = target->lastSelected.get()) SelectButton(*remembered);
  // Set last, because the code above still compares with the area being left.
  _currentArea = area;
}

void StartManager::ShowThanksForPlaying() {
  if (pressAButton) pressAButton->SetActive(false);
  if (thanksForPlayingText) thanksForPlayingText->SetActive(true);
}

void StartManager::GoToPreviousArea() {
  const AreaInfo* current = FindArea(_currentArea);
  // An area whose previousArea is None is a root, and cancel does nothing there.
  if (current && current->previousArea != StartAreaType::None) GoToArea(current->previousArea, false);
}

void StartManager::StartButton() {
  GoToArea(SaveManager::GetIsNewSave() ? StartAreaType::Accessibility : StartAreaType::Menu, false);
}

// ---- Each frame -------------------------------------------------------------------------

void StartManager::Update() {
  GameInput::InputManager* input = Input();
  // Fills an empty selection, but not during credits or while input is locked. Without an input
  // manager, input counts as unlocked. If the default entry is inactive, the search goes down its
  // links, and when that gives null it tries again next frame.
  if (!_creditsRunning && !(input && input->ControlLocked()) && !_currentButton) {
    const AreaInfo* info = FindArea(_currentArea);
    if (StartAreaButton* fallback = info ? info->defaultButton.get() : nullptr) {
      if (fallback->gameObject().activeSelf()) {
        SelectButton(*fallback);
      } else if (StartAreaButton* below = fallback->GetNextButtonDown()) {
        SelectButton(*below);
      }
    }
  }
  // On platforms that halt here, the press goes to the platform first. Input is then ignored until
  // one of the hooks set in ShowView answers: DoConfirmAction goes on, StopWaiting lets the player
  // try again.
  if (KWB::ConsoleHelper::PlatformSpecificProperties().HaltAfterPressingAOnPressAScreen &&
      KWB::ConsoleHelper::IsCurrentlyOnPressAScreen && KWB::ConsoleHelper::ContainsAButtonPressOnPressAScreen()) {
    isWaitingOnKWBAction = true;
    KWB::ConsoleHelper::OnPressAScreenAButtonPressed();
  }
  if (_achievementsButton) _achievementsButton->SetActive(KWB::ConsoleHelper::IsSignedIn);
}

// ---- Input ------------------------------------------------------------------------------

void StartManager::OnInputButtonDown(const GameInput::InputButtonEvent& event) {
  if (isWaitingOnKWBAction) return;
  if (_creditsRunning) {
    // During credits every button except the mouse-move action cancels the roll. Nothing passes
    // through to the entries, so the press that cancels can't also use one.
    if (event.actionId != InputActionId::DUMMYMOUSEMOVE) {
      PlaySound(SoundEffectType::UICancel);
      CancelCredits();
    }
    return;
  }
  switch (event.actionId) {
    case InputActionId::MENU:
    case InputActionId::UICANCEL:
      PlaySound(SoundEffectType::UICancel);
      GoToPreviousArea();
      break;
    case InputActionId::UICONFIRM:
      // On a halting platform Update handles this press, and confirming here too would go on
      // without the platform's answer.
      if (!(KWB::ConsoleHelper::PlatformSpecificProperties().HaltAfterPressingAOnPressAScreen &&
            KWB::ConsoleHelper::IsCurrentlyOnPressAScreen)) {
        DoConfirmAction();
      }
      break;
    case InputActionId::UIUP:
      if (StartAreaButton* up = _currentButton ? _currentButton->GetNextButtonUp() : nullptr) SelectButton(*up);
      break;
    case InputActionId::UIDOWN:
      if (StartAreaButton* down = _currentButton ? _currentButton->GetNextButtonDown() : nullptr) SelectButton(*down);
      break;
    case InputActionId::UILEFT:
      if (_currentButton) _currentButton->UseLeft();
      break;
    case InputActionId::UIRIGHT:
      if (_currentButton) _currentButton->UseRight();
      break;
    default: break;
  }
}

void StartManager::DoConfirmAction() {
  // The hooks serve one confirm per showing; ShowView subscribes them again. With the press-A flag
  // down as well, later confirms go straight from the input handler to here.
  KWB::ConsoleHelper::OnAllowContinuingPastPressAScreen.Clear();
  KWB::ConsoleHelper::OnPressAScreenAButtonActionCanceled.Clear();
  KWB::ConsoleHelper::IsCurrentlyOnPressAScreen = false;
  isWaitingOnKWBAction = false;
  SaveManager::RefreshSaveData();
  GameInput::InputManager* input = Input();
  // All three keys must be held at the moment of the confirm. The return below keeps the selected
  // entry from being used as well.
  if (input && input->ButtonDown(InputActionId::DEMOMODEKEY1) && input->ButtonDown(InputActionId::DEMOMODEKEY2) &&
      input->ButtonDown(InputActionId::DEMOMODEKEY3)) {
    engine::Log::Info(kTag, "Starting in Demo Mode!");
    GameplayManager::SetDemoMode(DemoMode::CreateDefault());
    GoToView(View::Game);
    return;
  }
  if (_currentButton) _currentButton->UseClick();
}

// ---- Entries ----------------------------------------------------------------------------

void StartManager::SelectButton(StartAreaButton& button) {
  // The old entry is deselected first, so at most one is selected by the manager. Selecting the
  // current entry again deselects and reselects it.
  if (_currentButton) _currentButton->DeselectButton();
  _currentButton = &button;
  button.SelectButton();
}

namespace {
std::string RefusalMessage(const char* verb, const StartAreaButton& button, StartAreaType current) {
  return std::string("Cannot ") + verb + " button " + button.gameObject().name() + "." + "Button is part of area: " +
         StartAreaTypeName(button.area) + " area. " + "Currently user is in " + StartAreaTypeName(current) + " area.";
}
}  // namespace

void StartManager::RequestSelectButton(StartAreaButton& button) {
  // The areas share one 3D scene, so the pointer can reach an entry of another area. Button input
  // needs no such check, since it starts from the current entry.
  if (button.area != _currentArea) {
    engine::Log::Warning(kTag, RefusalMessage("select", button, _currentArea));
    return;
  }
  SelectButton(button);
}

void StartManager::RequestUseButton(StartAreaButton& button) {
  if (button.area != _currentArea) {
    engine::Log::Warning(kTag, RefusalMessage("use", button, _currentArea));
    return;
  }
  button.UseClick();
}

// ---- Play -------------------------------------------------------------------------------

void StartManager::PlayButton() {
  if (SaveManager::GetIsNewSave()) {
    // The intro takes input itself, so the title lets go before it starts. HideView then leaves
    // control alone while the intro plays.
    if (GameInput::InputManager* input = Input()) input->ReleaseControl(*this);
    if (CinematicController* cinematics = CinematicController::instance()) {
      cinematics->PlayIntroCinematic();
    } else {
      engine::Log::Error(kTag, "No cinematic controller: the intro does not play");
      GoToView(View::Game);
    }
  } else if (GameplayManager::demoMode().skipWorldSelect()) {
    GoToView(View::Game);
  } else {
    GoToView(View::WorldSelect);
    PlaySound(SoundEffectType::PanRight);
  }
}

void StartManager::GoToWorldSelect() { GoToView(View::WorldSelect); }

// ---- Credits ----------------------------------------------------------------------------

void StartManager::RollCredits(bool showReviewPopup) {
  engine::Log::Info(kTag, std::string("Rolling the credits (review after: ") + (showReviewPopup ? "yes" : "no") + ")");
  if (engine::EventSystem* events = engine::EventSystem::current()) events->SetSelectedGameObject(nullptr);
  // A second call restarts the roll from the first node and replaces the review choice; other
  // routines keep running.
  if (_creditsRunning) StopRoutine(_creditsWork);
  _showReviewAfterCredits = showReviewPopup;
  // Set before the start because the routine clears it itself when there are no nodes.
  _creditsRunning = true;
  _creditsWork = StartRoutine(CreditsRoutine());
}

engine::Routine StartManager::CreditsRoutine() {
  if (_creditNodes.empty()) {
    _creditsRunning = false;
    co_return;
  }
  StartCameraMoves& moves = StartCameraMoves::Current();
  moves.SetCameraRate(true);
  // Copies: a node may be destroyed while the camera travels.
  const std::vector<CreditsTransitionPoint> nodes = _creditNodes;
  if (nodes[0].Target) {
    // The first node's Speed is used as a time in seconds, so the default 0.35 gives a move of
    // 0.35 s. Later nodes use it as a speed.
    StartCameraMoves::Done done = moves.MoveCameraToTargetInTime(nodes[0].Target->transform(), nodes[0].Speed);
    co_await engine::WaitUntil(done);
  }
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    // Unlocked as the camera sets off for this node, once the move before it has ended, and even
    // if the node's target is gone.
    if (nodes[i].AchievementToUnlock) AchievementManager::UnlockAchievement(*nodes[i].AchievementToUnlock);
    if (!nodes[i].Target) continue;
    StartCameraMoves::Done done = moves.MoveCameraToTargetAtSpeed(nodes[i].Target->transform(), nodes[i].Speed);
    co_await engine::WaitUntil(done);
  }
  GoToArea(StartAreaType::Menu, false);
  moves.SetCameraRate(false);
  while (moves.isTransitioning()) co_await engine::NextFrame();
  // The roll counts as running until the camera has settled, so a button press during the flight
  // back still goes to CancelCredits, which then sends the request instead.
  if (_showReviewAfterCredits) EventManager::SendEvent(EvReviewScreenRequest{});
  _creditsRunning = false;
  _creditsWork = {};
}

void StartManager::CancelCredits() {
  if (_creditsRunning) {
    // Stopping the routine means its last lines don't run, so the flag, the handle and the review
    // request are dealt with here.
    StopRoutine(_creditsWork);
    _creditsWork = {};
    _creditsRunning = false;
    if (_showReviewAfterCredits) EventManager::SendEvent(EvReviewScreenRequest{});
  }
  // The roll moves the camera but not _currentArea, so if it began in the menu an unforced call
  // would return and leave the camera among the credits.
  GoToArea(StartAreaType::Menu, true);
  StartCameraMoves::Current().SetCameraRate(false);
}

// ---- Other entries ------------------------------------------------------------------------

void StartManager::OpenControlsScreen() { EventManager::SendEvent(EvControlsScreenRequest{}); }
void StartManager::ClearSave() { EventManager::SendEvent(EvClearSaveRequest{}); }

void StartManager::UnlockAllLevels() {
  const std::vector<std::string> names = GameDataManager::GetAllStageNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The name at index 6, the seventh, keeps its state; the others are marked completed.
    if (i != 6) SaveManager::SetStageCompleted(names[i]);
  }
  GoToPreviousArea();
}

void StartManager::QuitButton() { MenuServices::QuitApplication(); }
void StartManager::OpenAchievementPage() { KWB::ConsoleHelper::ShowAchievementsSystemUI(); }

namespace {
// The game's own operations open the studio's pages; other platforms' do not.
KWB::GameOperations* Operations() { return dynamic_cast<KWB::GameOperations*>(KWB::ConsoleHelper::GameOperations.get()); }
}  // namespace

void StartManager::MoreGamesButton() {
  // The cast gives null when the operations are missing or of another type, and the button then
  // does nothing. The next four buttons work the same way.
  if (auto* operations = Operations()) operations->ShowMoreGames();
}
void StartManager::TwitterButton() {
  if (auto* operations = Operations()) operations->ShowTwitter();
}
void StartManager::YoutubeButton() {
  if (auto* operations = Operations()) operations->ShowYoutube();
}
void StartManager::InstagramButton() {
  if (auto* operations = Operations()) operations->ShowInstagram();
}
void StartManager::WebsiteButton() {
  if (auto* operations = Operations()) operations->ShowWebsite();
}
