/*
 * Three popups turn gameplay events into windows: each subscribes in its OnEnable, and its
 * handlers ask the base class to show or close it. The OnShowPopup and OnHidePopup overrides then
 * drive tweens, the vignette, the camera and click catchers. Being open is separate from being
 * visible, so hide-UI or a covering popup can take the visuals away while the popup stays open.
 * Hiding plays a tween backwards or a fade, and in the two win popups a delayed routine then
 * switches the object off, so a new show must first cancel that routine.
 */
#include "menus/result_popups.h"

#include <algorithm>

#include "board/game_data_manager.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "menus/game_view_services.h"
#include "presentation/camera_controller.h"
#include "presentation/world_view_data_manager.h"
#include "settings/settings_manager.h"
#include "simulation/stage_simulation.h"

using EventBus::EventManager;
using Id = GameInput::InputActionId;

// The dynamic_cast matches a fail popup of any failure kind and gives false when no controller is
// current.
bool FailPopupOwnsInput() {
  if (!GameInput::InputManager::exists()) return false;
  return dynamic_cast<FailPopupController*>(GameInput::InputManager::instance().GetCurrentController()) != nullptr;
}

namespace {

// Without a current stage or its simulation this is false, so the failure is treated as an
// ordinary one.
bool CurrentStageHasPusherWithNoReceptacle() {
  StageManager* stage = GameplayManager::currentStage.get();
  const StageSimulation* simulation = stage ? stage->stageSimulation() : nullptr;
  return simulation && simulation->HasPusherWithNoReceptacle();
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

// ---- WinPopupController ----------------------------------------------------------

void WinPopupController::OnEnable() {
  // The flag keeps subscriptions paired: a repeated enable adds no second handler, and OnDisable
  // removes only what was added.
  if (_subscribed) return;
  EventManager::Subscribe<&WinPopupController::OnStageCompleted>(this);
  EventManager::Subscribe<&WinPopupController::OnLoadStage>(this);
  EventManager::Subscribe<&WinPopupController::OnStageReset>(this);
  EventManager::Subscribe<&WinPopupController::OnSettingsUpdated>(this);
  _subscribed = true;
}

void WinPopupController::OnDisable() {
  CancelDelayedShow();
  if (!_subscribed) return;
  EventManager::Unsubscribe<&WinPopupController::OnStageCompleted>(this);
  EventManager::Unsubscribe<&WinPopupController::OnLoadStage>(this);
  EventManager::Unsubscribe<&WinPopupController::OnStageReset>(this);
  EventManager::Unsubscribe<&WinPopupController::OnSettingsUpdated>(this);
  _subscribed = false;
}

void WinPopupController::OnStageCompleted(const EvStageCompleted& ev) {
  // WorldCompletePopupController tests the same flag the other way round, so one win opens at most
  // one of the two popups.
  if (ev.finalCompletedStage || FailPopupOwnsInput()) return;
  StopAllRoutines();
  RequestDelayedShow();
}

// Under hide-UI the popup still opens and takes input; OnSettingsUpdated brings the visuals in if
// the setting is turned off meanwhile.
void WinPopupController::OnShowPopup() {
  if (!SettingsManager::GetHideUI()) ShowVisuals();
}

void WinPopupController::ShowVisuals() {
  // Cancels a waiting HideLater. With a hide at 0 s and a new show at 1 s, the old routine would
  // otherwise switch the window off at 3 s.
  StopAllRoutines();
  SetActive(_window, true);
  if (tweenAnimation) tweenAnimation->Restart();
}

void WinPopupController::OnHidePopup() { HideVisuals(); }

void WinPopupController::HideVisuals() {
  StopAllRoutines();
  if (tweenAnimation) tweenAnimation->PlayBackwards();
  // The window stays active for HIDE_SECONDS so the backwards tween can be seen before the object
  // goes off.
  StartRoutine(HideLater());
}

engine::Routine WinPopupController::HideLater() {
  co_await engine::WaitForSeconds(HIDE_SECONDS);
  SetActive(_window, false);
}

// Works by exclusion: the listed directions and mouse movement are ignored, and every other action
// counts as "next". A new action id that should not advance the stage has to be added to the list.
void WinPopupController::OnInputButtonDown(int actionId) {
  switch (actionId) {
    case Id::UP:
    case Id::DOWN:
    case Id::LEFT:
    case Id::RIGHT:
    case Id::UIHORIZONTAL:
    case Id::UIVERTICAL:
    case Id::DUMMYMOUSEMOVE:
    case Id::UPALT:
    case Id::DOWNALT:
    case Id::LEFTALT:
    case Id::RIGHTALT:
      return;
    default:
      LoadNextLevel();
  }
}

void WinPopupController::LoadNextLevel() {
  if (!isOpen()) return;
  ClosePopup();
  GameViewServices::LoadNextLevel();
}

void WinPopupController::OnLoadStage(const EvLoadStage&) { ClosePopup(); }
void WinPopupController::OnStageReset(const EvStageReset&) { ClosePopup(); }

void WinPopupController::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  // The open check matters because ShowVisuals activates the window by itself, which would put a
  // closed popup's window on screen.
  if (ev.settingType != SettingType::HideUI || !isOpen()) return;
  if (SettingsManager::GetHideUI()) {
    HideVisuals();
  } else {
    ShowVisuals();
  }
}

void WinPopupController::OnPopupControlLost() {
  if (!isOpen()) return;
  SetActive(visualsContainer, false);
  // Records that the container was hidden here, so regaining control restores only what losing it
  // took away.
  _temporarilyHidden = true;
}

void WinPopupController::OnPopupControlGained() {
  if (!_temporarilyHidden) return;
  SetActive(visualsContainer, true);
  _temporarilyHidden = false;
}

// ---- FailPopupController -----------------------------------------------------------

void FailPopupController::OnEnable() {
  // Runs on each enable, ahead of the subscription guard, so no tint from an earlier failure
  // remains.
  if (_vignette) _vignette->SetColor(engine::Color::clear().vec4());
  if (_subscribed) return;
  EventManager::Subscribe<&FailPopupController::OnLevelFailed>(this);
  EventManager::Subscribe<&FailPopupController::OnLoadStage>(this);
  EventManager::Subscribe<&FailPopupController::OnStageReset>(this);
  EventManager::Subscribe<&FailPopupController::OnSettingsUpdated>(this);
  _subscribed = true;
}

void FailPopupController::OnDisable() {
  _fadeEnum = {};
  if (!_subscribed) return;
  EventManager::Unsubscribe<&FailPopupController::OnLevelFailed>(this);
  EventManager::Unsubscribe<&FailPopupController::OnLoadStage>(this);
  EventManager::Unsubscribe<&FailPopupController::OnStageReset>(this);
  EventManager::Unsubscribe<&FailPopupController::OnSettingsUpdated>(this);
  _subscribed = false;
}

void FailPopupController::OnLevelFailed(const EvStageFailed& ev) {
  // Every fail popup hears every failure; only the one whose _windowType matches responds, and not
  // while another fail popup has input.
  if (ev.state != _windowType || FailPopupOwnsInput()) return;
  ShowPopup();
}

void FailPopupController::OnShowPopup() {
  SetActive(_clickCatch, true);
  // Taken here as well as in ShowVisuals, because under hide-UI ShowVisuals is skipped while
  // HideVisuals still reads the flag on closing.
  _pusherFailure = CurrentStageHasPusherWithNoReceptacle();
  if (!SettingsManager::GetHideUI()) ShowVisuals();
}

void FailPopupController::ShowVisuals() {
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  StopVignetteFade();
  if (_vignette) {
    // The world's colour must be on the image before the fade starts, since StartVignetteFade
    // reads its RGB back from there. Without world view data the vignette is black and the clouds
    // white.
    engine::Color color = look ? look->errorVignetteColor : engine::Color::black();
    color.a = 0.0f;
    _vignette->SetColor(color.vec4());
    StartVignetteFade(0.0f, 1.0f);
  }
  _pusherFailure = CurrentStageHasPusherWithNoReceptacle();
  // A pusher with nowhere to push shows the vignette only.
  if (_pusherFailure) return;
  const engine::Color clouds = look ? look->colorFailPopupClouds : engine::Color::white();
  for (const engine::Ref<engine::ParticleSystem>& system : _backgroundClouds) {
    if (!system) continue;
    system->Stop();
    system->main.startColor = clouds;
    system->Play();
  }
  if (_tweenAnimation) _tweenAnimation->Restart();
}

void FailPopupController::OnHidePopup() {
  SetActive(_clickCatch, false);
  HideVisuals();
}

void FailPopupController::HideVisuals() {
  StopVignetteFade();
  if (_vignette) StartVignetteFade(1.0f, 0.0f);
  if (!_pusherFailure && _tweenAnimation) _tweenAnimation->PlayBackwards();
}

// Only one fade may run at a time, as two would write different alphas to the same image. Clearing
// the handle also makes vignetteFading() false.
void FailPopupController::StopVignetteFade() {
  if (_fadeEnum.valid()) StopRoutine(_fadeEnum);
  _fadeEnum = {};
}

void FailPopupController::StartVignetteFade(float startAlpha, float targetAlpha) {
  // The colour stays; only the alpha jumps to where this fade starts.
  const glm::vec4 now = _vignette->color();
  engine::Color from{now.r, now.g, now.b, now.a};
  engine::Color to = from;
  from.a = startAlpha;
  to.a = targetAlpha;
  // An inactive popup does not start a routine, so the end colour is applied at once.
  if (!isActiveAndEnabled()) {
    _vignette->SetColor(to.vec4());
    return;
  }
  _fadeEnum = StartRoutine(VignetteFade(from, to));
}

// Writes the colour before testing for the end, so the last write is exactly the target. With a
// duration of 0.5 s, a fade from 1 to 0 has t = 0.2 and alpha 0.8 after 0.1 s.
engine::Routine FailPopupController::VignetteFade(engine::Color from, engine::Color to) {
  float elapsed = 0.0f;
  while (true) {
    const float t = std::clamp(elapsed / VIGNETTE_FADE_DURATION, 0.0f, 1.0f);
    // The image is looked up again each frame because it may have gone away while the routine was
    // waiting.
    if (engine::Image* vignette = _vignette.get()) vignette->SetColor(glm::mix(from.vec4(), to.vec4(), t));
    if (t >= 1.0f) break;
    co_await engine::NextFrame();
    elapsed += engine::Time::deltaTime();
  }
  _fadeEnum = {};
}

void FailPopupController::OnInputButtonDown(int actionId) {
  switch (actionId) {
    case Id::RESET:
      RequestClosePopup();
      // The run has already been closed and stopped by RequestClosePopup when the reset is asked
      // for; confirm and cancel stop short of the reset.
      GameViewServices::Reset(true);
      break;
    case Id::UICONFIRM:
    case Id::UICANCEL:
      RequestClosePopup();
      break;
    default: break;
  }
}

// The failed run is still paused at this point, so it is resumed before it is stopped.
void FailPopupController::RequestClosePopup() {
  ClosePopup();
  GameViewServices::ResumeSimulation();
  GameViewServices::StopSimulation(true);
}

// Load and reset use plain ClosePopup, so these handlers do not themselves resume or stop the
// simulation.
void FailPopupController::OnLoadStage(const EvLoadStage&) { ClosePopup(); }
void FailPopupController::OnStageReset(const EvStageReset&) { ClosePopup(); }

void FailPopupController::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType != SettingType::HideUI || !isOpen()) return;
  if (SettingsManager::GetHideUI()) {
    HideVisuals();
  } else {
    ShowVisuals();
  }
}

void FailPopupController::OnPopupControlLost() {
  if (!isOpen()) return;
  SetActive(_visualsContainer, false);
  // Only drawing is turned off; the vignette's colour and any running fade are left alone.
  if (_vignette) _vignette->SetEnabled(false);
  _temporarilyHidden = true;
}

void FailPopupController::OnPopupControlGained() {
  if (!_temporarilyHidden) return;
  SetActive(_visualsContainer, true);
  if (_vignette) _vignette->SetEnabled(true);
  _temporarilyHidden = false;
}

// ---- WorldCompletePopupController --------------------------------------------------

float WorldCompletePopupController::PlaybackFieldOfView(std::int32_t world) {
  const std::int32_t count = GameDataManager::GetStageCountForWorld(world);
  float largest = 0.0f;
  for (std::int32_t stage = 1; stage <= count; ++stage) {
    if (std::shared_ptr<StageData> data = GameDataManager::GetStageData(world, stage)) {
      largest = std::max(largest, CameraController::GetCameraSize(*data));
    }
  }
  return largest + PLAYBACK_FOV_PADDING;
}

void WorldCompletePopupController::OnEnable() {
  if (!_subscribed) {
    EventManager::Subscribe<&WorldCompletePopupController::OnStageCompleted>(this);
    EventManager::Subscribe<&WorldCompletePopupController::OnViewChanged>(this);
    _subscribed = true;
  }
  // Each enable starts from a hidden popup with no playback, whatever state the last use left.
  SetActive(clickCatch, false);
  SetActive(visualsContainer, false);
  _playingOutro = false;
  _cancelCliks = 0;
}

void WorldCompletePopupController::OnDisable() {
  CancelDelayedShow();
  if (!_subscribed) return;
  EventManager::Unsubscribe<&WorldCompletePopupController::OnStageCompleted>(this);
  EventManager::Unsubscribe<&WorldCompletePopupController::OnViewChanged>(this);
  _subscribed = false;
}

void WorldCompletePopupController::OnStageCompleted(const EvStageCompleted& ev) {
  if (!ev.finalCompletedStage || FailPopupOwnsInput()) return;
  StopAllRoutines();
  RequestDelayedShow();
}

void WorldCompletePopupController::OnShowPopup() {
  // Under hide-UI the camera stays put too, and neither the container nor the click catcher is
  // switched on.
  if (SettingsManager::GetHideUI()) return;
  // Stops a HideLater from an earlier close, which would switch the container off in the middle of
  // this show.
  StopAllRoutines();
  SetActive(visualsContainer, true);
  _playingOutro = false;
  if (CameraController* camera = CameraController::instance()) {
    const float fov = PlaybackFieldOfView(GameplayManager::currentWorldNumber());
    camera->MoveCameraToPositionInTime(PLAYBACK_CAMERA_OFFSET, true, PLAYBACK_ZOOMOUT_TIME, true);
    camera->SetFOV(fov, PLAYBACK_ZOOMOUT_TIME, true);
  }
  SetActive(clickCatch, true);
  if (buttonTweenAnimation) buttonTweenAnimation->Restart();
  if (worldCompleteTweenAnimation) worldCompleteTweenAnimation->Restart();
}

void WorldCompletePopupController::StartPlayback() {
  // Repeated presses during playback must not start it again or clear the cancel count.
  if (_playingOutro) return;
  HideButton();
  GameViewServices::StartPlayback();
  _playingOutro = true;
  _cancelCliks = 0;
}

void WorldCompletePopupController::HideButton() {
  if (buttonTweenAnimation) buttonTweenAnimation->PlayBackwards();
}

void WorldCompletePopupController::OnInputButtonDown(int actionId) {
  switch (actionId) {
    case Id::MENU:
    case Id::UICONFIRM:
    case Id::UICANCEL:
      // The same keys do both jobs: the first press starts playback, and a later one cancels it.
      if (_playingOutro) {
        GameViewServices::CancelPlayback();
      } else {
        StartPlayback();
      }
      break;
    case Id::CREATECONVEYOR:
      // Clicks count only during playback, because the && skips the increment otherwise. The first
      // makes the count 1, the second makes it 2 and cancels; the equality test keeps further
      // clicks from cancelling again.
      if (_playingOutro && ++_cancelCliks == CLICKS_TO_CANCEL) GameViewServices::CancelPlayback();
      break;
    default: break;
  }
}

void WorldCompletePopupController::OnHidePopup() {
  SetActive(clickCatch, false);
  if (worldCompleteTweenAnimation) worldCompleteTweenAnimation->PlayBackwards();
  // Clears older routines before starting the new wait, so a single HideLater is pending and the
  // tween gets its full HIDE_SECONDS.
  StopAllRoutines();
  StartRoutine(HideLater());
}

engine::Routine WorldCompletePopupController::HideLater() {
  co_await engine::WaitForSeconds(HIDE_SECONDS);
  SetActive(visualsContainer, false);
}

// Any view change closes this popup; unlike the other two, it does not listen for stage loads or
// resets.
void WorldCompletePopupController::OnViewChanged(const EvViewChanged&) { ClosePopup(); }

// Hides the container only. The playback flag and click count are kept, so playback can still be
// cancelled once control returns.
void WorldCompletePopupController::OnPopupControlLost() {
  if (!isOpen()) return;
  SetActive(visualsContainer, false);
  _temporarilyHidden = true;
}

void WorldCompletePopupController::OnPopupControlGained() {
  if (!_temporarilyHidden) return;
  SetActive(visualsContainer, true);
  _temporarilyHidden = false;
}
