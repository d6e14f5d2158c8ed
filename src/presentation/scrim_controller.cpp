/*
 * Shows, fades and hides a full-screen image through the intensity and multiply colour of its
 * material. SetScrimActive counts the users and runs at most one fade at a time, keeping its
 * handle so that the next request can stop it. Awake has to find the image and set up the material
 * first; until then requests are logged and ignored.
 */
#include "presentation/scrim_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "presentation/world_view_data_manager.h"

using namespace engine;

namespace {

glm::vec4 ScrimColor() {
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  WorldViewData::Color c = look ? look->scrimColor : WorldViewData().scrimColor;
  return {c.r, c.g, c.b, c.a};
}

}  // namespace

void ScrimController::Awake() {
  if (!scrimImage) {
    Log::Error("Scrim", "The scrim has no image");
    return;
  }
  _scrimMaterial = scrimImage->material;
  if (!_scrimMaterial || _scrimMaterial->shader != "UI/Scrim") {
    _scrimMaterial = std::make_shared<UiMaterial>("UI/Scrim");
    scrimImage->material = _scrimMaterial;
  }
}

void ScrimController::StopFade() {
  StopRoutine(_fade);
  _fade = {};
  _fadingIn = false;
}

// Hidden or shown, the material waits at full strength for the next instant show.
void ScrimController::ShowAtRest(bool enabled) {
  if (!scrimImage || !_scrimMaterial) return;
  scrimImage->SetEnabled(enabled);
  _scrimMaterial->SetFloat(SCRIM_INTENSITY_ID, MAX_INTENSITY);
  _scrimMaterial->SetColor(SCRIM_MULTIPLY_COLOR, ScrimColor());
}

void ScrimController::SetScrimActive(bool active, std::function<void()> onClick) {
  if (!scrimImage || !_scrimMaterial) {
    Log::Error("Scrim", "The scrim has no image; ignoring the request");
    return;
  }
  // A fade is only started on an active, enabled object; otherwise the end state is set at once.
  bool live = scrimImage->gameObject().activeInHierarchy() && isActiveAndEnabled();
  if (active) {
    StopFade();
    // An image that is already showing, even halfway through a fade-out, goes straight to full
    // strength and does not start again from zero.
    if (!live || scrimImage->enabled()) {
      ShowAtRest(true);
    } else {
      _fadingIn = true;
      _fade = StartRoutine(FadeIn());
    }
    _onClickScrim = std::move(onClick);
    ++_uses;
    _activatedFrame = Time::frameCount();
    return;
  }
  if (_uses <= 0) {
    Log::Warning("Scrim", "Scrim deactivated more often than activated; ignoring");
    return;
  }
  --_uses;
  // Another user still needs it: a fade-in goes on to full strength.
  if (_uses > 0) {
    if (!_fadingIn) StopFade();
    return;
  }
  StopFade();
  if (live && scrimImage->enabled()) {
    _fade = StartRoutine(FadeOut());
  } else {
    ShowAtRest(false);
  }
}

Routine ScrimController::FadeIn() {
  glm::vec4 target = ScrimColor();
  _scrimMaterial->SetFloat(SCRIM_INTENSITY_ID, 0.0f);
  scrimImage->SetEnabled(true);
  float t = 0.0f;
  while (t < FADE_TIME) {
    t += Time::unscaledDeltaTime();
    float p = std::clamp(t / FADE_TIME, 0.0f, 1.0f);
    _scrimMaterial->SetFloat(SCRIM_INTENSITY_ID, MAX_INTENSITY * p);
    // Blends from white to the target: at p = 0.5 a target channel of 0.2 gives 0.6, while the
    // intensity stands at 1 of 2.
    _scrimMaterial->SetColor(SCRIM_MULTIPLY_COLOR, glm::vec4(1.0f) + (target - glm::vec4(1.0f)) * p);
    co_await NextFrame();
  }
  _scrimMaterial->SetFloat(SCRIM_INTENSITY_ID, MAX_INTENSITY);
  // A fade that ends by itself clears its own handle, or fading() would go on reporting it;
  // StopFade does this for one cut short.
  _fade = {};
  _fadingIn = false;
}

Routine ScrimController::FadeOut() {
  // Starts from the current values, so a fade-in stopped at 0.8 goes down from 0.8 without a jump.
  float startSize = _scrimMaterial->GetFloat(SCRIM_INTENSITY_ID);
  glm::vec4 startColor = _scrimMaterial->GetColor(SCRIM_MULTIPLY_COLOR);
  float t = 0.0f;
  while (t < FADE_TIME) {
    t += Time::unscaledDeltaTime();
    float p = std::clamp(t / FADE_TIME, 0.0f, 1.0f);
    _scrimMaterial->SetFloat(SCRIM_INTENSITY_ID, startSize * (1.0f - p));
    _scrimMaterial->SetColor(SCRIM_MULTIPLY_COLOR, startColor + (glm::vec4(1.0f) - startColor) * p);
    co_await NextFrame();
  }
  _fade = {};
  ShowAtRest(false);
}

void ScrimController::OnPointerDown(PointerEventData&) {
  // The press that opened the scrim can arrive in the same frame and must not run the click action
  // as well.
  if (Time::frameCount() == _activatedFrame) return;
  if (_onClickScrim) _onClickScrim();
}
