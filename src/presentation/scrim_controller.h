#pragma once
// ScrimController: the full-screen dimming layer behind popups, menus, the text
// box and the intro. It counts its uses: it shows on the first activation,
// stays while any user still needs it and fades out when the last lets go. A
// press on the dimmed area runs the click action of the latest activation. The
// image draws with a "UI/Scrim" material ("_Size" 0 to 2, "_MultiplyColor");
// it sits on a canvas of its own, above the play screen's UI and below popups.
// A scene singleton, on the scrim canvas (the parent of its image).

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "events/scene_singleton.h"

class ScrimController : public SceneSingleton<ScrimController>, public engine::IPointerDownHandler {
 public:
  static constexpr float MAX_INTENSITY = 2.0f;
  static constexpr float FADE_TIME = 0.3f;
  static constexpr const char* SCRIM_INTENSITY_ID = "_Size";
  static constexpr const char* SCRIM_MULTIPLY_COLOR = "_MultiplyColor";

  // Scene content.
  engine::Ref<engine::Image> scrimImage;

  // Every activation is paired with one deactivation by the same user; the
  // activation's click action replaces the current one (none clears it).
  void SetScrimActive(bool active, std::function<void()> onClick = {});
  void SetOnClickCallback(std::function<void()> onClick) { _onClickScrim = std::move(onClick); }
  void OnPointerDown(engine::PointerEventData& e) override;

  int uses() const { return _uses; }
  bool fading() const { return _fade.valid(); }
  const std::shared_ptr<engine::UiMaterial>& material() const { return _scrimMaterial; }

  void Awake() override;

 private:
  void StopFade();
  void ShowAtRest(bool enabled);
  engine::Routine FadeIn();
  engine::Routine FadeOut();

  std::shared_ptr<engine::UiMaterial> _scrimMaterial;
  std::function<void()> _onClickScrim;
  int _activatedFrame = -1;
  int _uses = 0;
  engine::RoutineHandle _fade;
  bool _fadingIn = false;
};
