#pragma once
// The game view's result popups, opened by the results the gameplay
// controller sends after pausing the finished run:
//   WinPopupController            a won stage: "next" loads the next stage;
//   WorldCompletePopupController  the win that first completes the world:
//                                 the camera rises and widens, and the parade
//                                 of the world's stages can start;
//   FailPopupController           one per failure kind: the vignette, the
//                                 clouds and the panel; closing ends the run.
// None opens while a fail popup owns input. Each hides its visuals while
// another popup covers it. Main thread only; fades and delays run on the
// popup's routines.

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/color.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/tween_animation.h"
#include "menus/popup_window_controller.h"
#include "simulation/simulation_types.h"

struct EvLoadStage;
struct EvSettingsUpdated;
struct EvStageCompleted;
struct EvStageFailed;
struct EvStageReset;
struct EvViewChanged;

// The owner on top of the input stack is a fail popup (of any kind).
bool FailPopupOwnsInput();

class WinPopupController : public PopupWindowController {
 public:
  static constexpr float HIDE_SECONDS = 3.0f;

  // Scene content.
  engine::Ref<engine::GameObject> visualsContainer;
  engine::Ref<engine::TweenAnimation> tweenAnimation;

  bool suppressMenu() const override { return true; }
  bool temporarilyHidden() const { return _temporarilyHidden; }

  void OnEnable() override;
  void OnDisable() override;
  void OnStageCompleted(const EvStageCompleted& ev);
  void OnLoadStage(const EvLoadStage& ev);
  void OnStageReset(const EvStageReset& ev);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);
  // The "next" button.
  void LoadNextLevel();

 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;
  void OnInputButtonDown(int actionId) override;
  void OnPopupControlGained() override;
  void OnPopupControlLost() override;

 private:
  void ShowVisuals();
  void HideVisuals();
  engine::Routine HideLater();

  bool _temporarilyHidden = false;
  bool _subscribed = false;
};

class FailPopupController : public PopupWindowController {
 public:
  static constexpr float VIGNETTE_FADE_DURATION = 0.5f;

  // Scene content.
  engine::Ref<engine::GameObject> _visualsContainer;
  engine::Ref<engine::GameObject> _clickCatch;
  SimulationResult _windowType = SimulationResult::Jammed;
  engine::Ref<engine::TweenAnimation> _tweenAnimation;
  std::vector<engine::Ref<engine::ParticleSystem>> _backgroundClouds;
  engine::Ref<engine::Image> _vignette;

  bool temporarilyHidden() const { return _temporarilyHidden; }
  bool vignetteFading() const { return _fadeEnum.valid(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnLevelFailed(const EvStageFailed& ev);
  void OnLoadStage(const EvLoadStage& ev);
  void OnStageReset(const EvStageReset& ev);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);
  // Closes, then ends the paused run: the player is back to editing the same layout.
  void RequestClosePopup();

 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;
  void OnInputButtonDown(int actionId) override;
  void OnPopupControlGained() override;
  void OnPopupControlLost() override;

 private:
  void ShowVisuals();
  void HideVisuals();
  void StopVignetteFade();
  void StartVignetteFade(float startAlpha, float targetAlpha);
  engine::Routine VignetteFade(engine::Color from, engine::Color to);

  engine::RoutineHandle _fadeEnum;
  bool _temporarilyHidden = false;
  // Whether the failure was a pusher with no receptacle, taken when the
  // visuals show: the stage may be another one, or none, when they hide.
  bool _pusherFailure = false;
  bool _subscribed = false;
};

class WorldCompletePopupController : public PopupWindowController {
 public:
  static constexpr float PLAYBACK_ZOOMOUT_TIME = 4.0f;
  static constexpr float PLAYBACK_FOV_PADDING = 4.0f;
  static constexpr int CLICKS_TO_CANCEL = 2;
  static constexpr glm::vec3 PLAYBACK_CAMERA_OFFSET{0.0f, 1.0f, 0.0f};
  static constexpr float HIDE_SECONDS = 2.0f;

  // Scene content.
  engine::Ref<engine::GameObject> visualsContainer;
  engine::Ref<engine::TweenAnimation> buttonTweenAnimation;
  engine::Ref<engine::TweenAnimation> worldCompleteTweenAnimation;
  engine::Ref<engine::GameObject> clickCatch;

  bool suppressMenu() const override { return true; }
  bool playingOutro() const { return _playingOutro; }
  int cancelClicks() const { return _cancelCliks; }
  bool temporarilyHidden() const { return _temporarilyHidden; }

  // The field of view that fits the largest board of the world, padded.
  static float PlaybackFieldOfView(std::int32_t world);

  void OnEnable() override;
  void OnDisable() override;
  void OnStageCompleted(const EvStageCompleted& ev);
  void OnViewChanged(const EvViewChanged& ev);
  // The parade button.
  void StartPlayback();
  void HideButton();

 protected:
  void OnShowPopup() override;
  void OnHidePopup() override;
  void OnInputButtonDown(int actionId) override;
  void OnPopupControlGained() override;
  void OnPopupControlLost() override;

 private:
  engine::Routine HideLater();

  bool _temporarilyHidden = false;
  bool _playingOutro = false;
  int _cancelCliks = 0;
  bool _subscribed = false;
};
