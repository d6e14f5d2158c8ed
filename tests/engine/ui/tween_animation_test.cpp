/*
 * Plays tweens by stepping the engine with fixed time steps and compares the values they write.
 * Partway values are checked only under linear easing, where progress is elapsed time over
 * duration. The other checks step past the end and expect the exact end value.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/tween_animation.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

class TweenAnimationTest : public UiFixture {};

TEST_F(TweenAnimationTest, PlaysForwardsAndBackwardsBetweenItsRestAndEndOnUnscaledTime) {
  RectTransform& panel = Rect("panel", root(), {100, 100});
  auto& group = panel.gameObject().AddComponent<CanvasGroup>();
  // This starting alpha is the rest value that backward play returns to.
  group.alpha = 0.0f;
  auto& anim = panel.gameObject().AddComponent<TweenAnimation>();
  anim.animationType = TweenAnimationType::Fade;
  anim.endValueFloat = 1.0f;
  anim.duration = 0.5f;
  anim.ease = Ease::Linear;
  Time::SetTimeScale(0.0f);  // a paused game still animates its popups

  anim.Restart();
  engine.StepFrames(5, 0.05);
  // Five steps of 0.05 are 0.25 s, half of the duration.
  EXPECT_NEAR(group.alpha, 0.5f, 1e-3f);
  engine.StepFrames(10, 0.05);
  EXPECT_EQ(group.alpha, 1.0f);
  anim.PlayBackwards();
  engine.StepFrames(4, 0.05);
  // Backwards from 1, 0.2 s of 0.5 s takes off 0.4.
  EXPECT_NEAR(group.alpha, 0.6f, 1e-3f);
  engine.StepFrames(10, 0.05);
  EXPECT_EQ(group.alpha, 0.0f);
  anim.Restart();
  engine.StepFrames(2, 0.05);
  EXPECT_NEAR(group.alpha, 0.2f, 1e-3f);
  // The time scale is global and would carry over into later tests. Failed EXPECT checks do not
  // return early, so this line is still reached.
  Time::SetTimeScale(1.0f);
}

TEST_F(TweenAnimationTest, MovesARectangleAndTweensGraphicColours) {
  RectTransform& r = Rect("slide", root(), {10, 10}, {0, 0});
  auto& anim = r.gameObject().AddComponent<TweenAnimation>();
  anim.animationType = TweenAnimationType::AnchorPos;
  anim.endValueV3 = {200, -50, 0};
  anim.duration = 0.2f;
  anim.autoPlay = true;
  // No Restart call is needed with autoPlay. The 0.4 s stepped here leave room for the late start.
  engine.StepFrames(20, 0.02);  // starts on its first frame
  EXPECT_EQ(r.anchoredPosition(), glm::vec2(200, -50));

  Image& image = ImageRect("tinted", root(), {10, 10});
  ColorTo(image, {0, 0, 1, 1}, 0.1f).SetEase(Ease::Linear);
  engine.StepFrames(10, 0.02);
  EXPECT_EQ(image.color(), glm::vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace engine
