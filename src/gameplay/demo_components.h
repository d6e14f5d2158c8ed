#pragma once
// The kiosk mode's components in the game scene: the idle countdown that
// restarts the demo after a visitor walks away, and the two components that
// show or hide an object by the kiosk flags. The popups that end the demo
// are the menus' (menus/demo_popups.h). Main thread.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

struct EvResetDemoCountdown;

namespace engine {
class RichText;
class TweenAnimation;
}  // namespace engine

// Counts unscaled seconds without input while the Game view shows and the
// pause menu is closed: a warning with a countdown at 65 s, the title at 80 s.
// Time elsewhere neither counts nor is lost; input (EvResetDemoCountdown,
// sent by board input) starts the count again.
class DemoResetController : public engine::Component {
 public:
  static constexpr float COUNTDOWN_TO_WARNING = 65.0f;
  static constexpr float COUNTDOWN_TO_RESET = 80.0f;

  // Scene content.
  engine::Ref<engine::GameObject> _container;
  engine::Ref<engine::TweenAnimation> _tweenAnimation;
  engine::Ref<engine::RichText> _countdownText;

  float idleTime() const { return _idleTime; }
  bool warningShown() const { return _warningShown; }

  void ShowWarning();
  void HideWarning();
  void OnResetDemoCountdown(const EvResetDemoCountdown& ev);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void WriteCountdown();

  float _idleTime = 0.0f;
  bool _warningShown = false;
  bool _subscribed = false;
};

// Each time it is enabled: deactivates its object when the test holds (the
// press-button text variant when ForShowingMainMenuPressAText, else the kiosk
// mode itself).
class DisableForDemoMode : public engine::Component {
 public:
  bool ForShowingMainMenuPressAText = false;
  void OnEnable() override;
};

// ... and when the test does not hold.
class EnableForDemoMode : public engine::Component {
 public:
  bool ForShowingMainMenuPressAText = false;
  void OnEnable() override;
};
