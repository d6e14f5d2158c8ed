#pragma once
// CinematicController: the intro, played when a new save starts, and the
// outro, played after the last world. It instantiates the cinematic (a UI
// sequence carrying a Timeline that plays by itself), takes input control so
// nothing else reacts while it plays, hides the pointer cursor, switches the
// view behind it and cleans up when the timeline has finished. The intro also
// holds one scrim use, released by its DisableScrim event or at its end. A
// scene singleton; while it holds control every button is swallowed.

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/timeline.h"
#include "events/scene_singleton.h"
#include "input/input_types.h"

class CinematicController : public SceneSingleton<CinematicController>, public GameInput::IInputHandler {
 public:
  static constexpr float INTRO_VIEW_DELAY = 1.0f;
  static constexpr float OUTRO_VIEW_DELAY = 3.0f;

  // Scene content.
  const engine::Template* introCinematicTemplate = nullptr;
  const engine::Template* outroCinematicTemplate = nullptr;

  static inline bool introCinematicIsPlaying = false;
  static inline bool outroCinematicIsPlaying = false;

  void PlayIntroCinematic();
  void PlayOutroCinematic();
  // The intro's scrim use, given back once (its DisableScrim event).
  void ReleaseIntroScrim();

  void OnInputButtonDown(const GameInput::InputButtonEvent&) override {}
  void OnInputButtonUp(const GameInput::InputButtonEvent&) override {}
  void OnControlLost() override {}
  void OnControlGained() override {}

  void Update() override;
  void OnDestroy() override;

  // Both flags down (tests).
  static void ResetForTests();

 private:
  enum class Kind { Intro, Outro };
  bool Begin(Kind kind);
  void Finish(Kind kind);
  engine::Routine SwitchViewLater(float delay, Kind kind);

  engine::Ref<engine::GameObject> _introCinematic, _outroCinematic;
  engine::Ref<engine::Timeline> _introCinematicAnimation, _outroCinematicAnimation;
  bool _cursorWasVisible = true;
  bool _watching = false;
  bool _introHoldsScrim = false;
  int _startedFrame = -1;
};
