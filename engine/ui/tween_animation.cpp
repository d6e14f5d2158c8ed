/*
 * Builds a tween from the scene's settings on first use and replays that same tween for the
 * playback calls. Each of these goes through Ensure, so they work in any order and before Start;
 * OnDestroy kills the tween.
 */
#include "engine/ui/tween_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tweens.h"

namespace engine {

// While the tween is active it is returned as is, so later edits to the settings are not read.
// Without a matching component it logs a warning and returns an inactive tween.
Tween& TweenAnimation::Ensure() {
  if (tween_.IsActive()) return tween_;
  Transform& t = transform();
  switch (animationType) {
    case TweenAnimationType::LocalMove: tween_ = Tweens::LocalMove(t, endValueV3, duration); break;
    case TweenAnimationType::Scale: tween_ = Tweens::Scale(t, endValueV3, duration); break;
    case TweenAnimationType::AnchorPos:
      if (auto* r = rectTransform()) tween_ = AnchorPosTo(*r, glm::vec2(endValueV3), duration);
      break;
    case TweenAnimationType::Fade:
      if (auto* g = GetComponent<CanvasGroup>()) tween_ = FadeTo(*g, endValueFloat, duration);
      else if (auto* gr = GetComponent<Graphic>()) tween_ = FadeTo(*gr, endValueFloat, duration);
      break;
    case TweenAnimationType::Color:
      if (auto* gr = GetComponent<Graphic>()) tween_ = ColorTo(*gr, endValueColor, duration);
      break;
  }
  if (!tween_.IsActive()) {
    Log::Warning("Tween", "Tween animation on " + gameObject().name() + " has nothing to animate");
    return tween_;
  }
  // Turning auto-kill off keeps a finished tween, so a popup can still play it backwards. The
  // pause leaves starting to the caller.
  tween_.SetEase(ease).SetLoops(loops, loopType).SetDelay(delay).SetUpdate(ignoreTimeScale).SetAutoKill(false);
  tween_.Pause();
  return tween_;
}

void TweenAnimation::Restart() {
  Tween& t = Ensure();
  t.Restart();
}

void TweenAnimation::PlayForward() {
  Tween& t = Ensure();
  t.PlayForward();
  t.Play();
}

void TweenAnimation::PlayBackwards() { Ensure().PlayBackwards(); }

void TweenAnimation::Complete() { Ensure().Complete(); }

void TweenAnimation::Start() {
  if (autoPlay) Restart();
}

void TweenAnimation::OnDestroy() { tween_.Kill(); }

}  // namespace engine
