/*
 * Covers easing functions, animation curves and the tween engine that moves transforms over time.
 * The tween tests start a tween on a transform, step the engine by known amounts through Advance()
 * and compare the transform with a value worked out from the ease. Tween handles are kept past
 * completion, killing and even the end of the engine, to check that they then report themselves
 * inactive. Linear ease is chosen where a test needs simple fractions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, KnownPointsAndExactEnds) {
  // For example, InOutQuad gives 2 * 0.25 * 0.25 = 0.125 at 0.25 and 1 - 0.125 at 0.75, while
  // OutSine at a third is the sine of 30 degrees.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 0.5f},      {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::InOutSine, 0.5f, 0.5f},   {Ease::OutSine, 1.0f / 3.0f, 0.5f},
  };
  for (const EaseCase& c : cases) {
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f) << static_cast<int>(c.ease) << " at " << c.t;
  }
  // Walks the enum by number, so it relies on InOutBounce being the last value; an ease added
  // after it would not be covered. The ends are compared exactly because a finished tween has to
  // land on its target without rounding error.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f) << e;
    EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f) << e;
  }
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoot is kept
}

TEST(AnimationCurveTest, EaseInOutIsSmoothAndHoldsOutside) {
  AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
  // The smooth curve is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(curve.Evaluate(2.0f), 1.0f);
  // A curve without keys evaluates to 0.
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);

  AnimationCurve keyed;
  keyed.AddKey({1.0f, 10.0f, 0, 0});
  // AddKey returns the index the key ended up at: the earlier time puts it in front of the key
  // already there.
  EXPECT_EQ(keyed.AddKey({0.0f, 0.0f, 0, 0}), 0);  // kept in time order
  EXPECT_NEAR(keyed.Evaluate(0.5f), 5.0f, 1e-5f);
  EXPECT_NEAR(AnimationCurve::Linear(0, 0, 2, 4).Evaluate(0.5f), 1.0f, 1e-5f);
}

class TweenTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  GameObject& go = scene.CreateGameObject("moved");
  Transform& t = go.transform();

  // Frames are clamped to a third of a second, so long spans go in quarters.
  void Advance(double seconds) {
    // The small threshold keeps a rounding remainder from the subtractions from running one more
    // frame. Advance(0.5) is therefore two frames, which matters where a test depends on frame
    // boundaries.
    while (seconds > 1e-9) {
      double step = std::min(seconds, 0.25);
      engine.StepFrame(step);
      seconds -= step;
    }
  }
};

TEST_F(TweenTest, MovesOverTimeAndCompletesOnce) {
  int completed = 0;
  Tween tween = Tweens::LocalMoveX(t, 100.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Advance(0.25);
  EXPECT_NEAR(t.localPosition.x, 25.0f, 1e-3f);
  EXPECT_TRUE(tween.IsPlaying());
  // Runs past the end to 1.25 s: the value stops exactly on the target, and the extra frame does
  // not call the callback again.
  Advance(1.0);
  EXPECT_EQ(t.localPosition.x, 100.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, EaseShapesTheMove) {
  Tweens::LocalMoveY(t, 8.0f, 1.0f).SetEase(Ease::InQuad);
  // Half the time gives 0.5 * 0.5 = 0.25 of the way, so 2 of 8.
  Advance(0.5);
  EXPECT_NEAR(t.localPosition.y, 2.0f, 1e-3f);
}

TEST_F(TweenTest, DelayWaitsAndStartsFromTheValueThen) {
  Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Advance(0.25);
  t.localPosition.x = 4.0f;  // moved during the delay: the tween starts from here
  Advance(0.5);     // 0.25 s into the tween
  EXPECT_NEAR(t.localPosition.x, 4.0f + 6.0f * 0.25f, 1e-3f);
}

TEST_F(TweenTest, YoyoLoopsComeBackAndEndlessNeverCompletes) {
  bool completed = false;
  Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
    completed = true;
  });
  Advance(1.5);
  EXPECT_NEAR(t.localPosition.x, 5.0f, 1e-3f);  // half way back
  // At 2.1 s both passes are over; the second one ran backwards, so the tween finishes at its
  // start value.
  Advance(0.6);
  EXPECT_EQ(t.localPosition.x, 0.0f);
  EXPECT_TRUE(completed);

  GameObject& other = scene.CreateGameObject("pulse");
  Tween pulse = Tweens::Scale(other.transform(), 2.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  for (int i = 0; i < 13; ++i) Advance(0.25);  // 3.25 s: fourth pass, on its way down
  // The pass that began at 3 s goes from 2 down to 1, and a quarter of it gives 1.75.
  EXPECT_NEAR(other.transform().localScale.x, 1.75f, 1e-3f);
  EXPECT_TRUE(pulse.IsPlaying());
  EXPECT_EQ(pulse.CompletedLoops(), 3);
}

TEST_F(TweenTest, RestartLoopsJumpBackToTheStart) {
  // Without a loop type the passes restart, so 1.25 s is a quarter into the second one. After the
  // last pass the value rests at the end instead of jumping back.
  Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3);
  Advance(1.25);
  EXPECT_NEAR(t.localPosition.x, 2.5f, 1e-3f);
  Advance(2.0);
  EXPECT_EQ(t.localPosition.x, 10.0f);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  int completed = 0;
  Tween a = Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
  Advance(0.5);
  // A plain Kill leaves the value where it was, at 5, and skips the callback.
  a.Kill();
  Advance(1.0);
  EXPECT_NEAR(t.localPosition.x, 5.0f, 1e-3f);
  EXPECT_EQ(completed, 0);
  a.Complete();  // a killed tween ignores calls
  EXPECT_EQ(completed, 0);

  Tween b = Tweens::LocalMoveX(t, 20.0f, 1.0f).OnComplete([&] { ++completed; });
  Advance(0.1);
  // Kill(true) jumps to the end value and runs the callback first, without waiting for a frame.
  b.Kill(true);
  EXPECT_EQ(t.localPosition.x, 20.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillAndCompleteEveryTweenOnATarget) {
  GameObject& other = scene.CreateGameObject("other");
  Tweens::LocalMoveX(t, 10.0f, 1.0f);
  Tweens::Scale(t, 3.0f, 1.0f);
  Tween kept = Tweens::LocalMoveX(other.transform(), 10.0f, 1.0f);
  EXPECT_EQ(Tweens::TweensOnTarget(&t), 2);
  EXPECT_EQ(Tweens::Complete(t), 2);
  EXPECT_EQ(t.localScale.x, 3.0f);
  // Completing has already removed both tweens, so none is left to kill, while the one on the
  // other object still runs.
  EXPECT_EQ(Tweens::Kill(t), 0);
  EXPECT_TRUE(kept.IsActive());
  EXPECT_EQ(Tweens::Kill(other.transform()), 1);
  EXPECT_FALSE(kept.IsActive());
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeScaleIsZero) {
  GameObject& menu = scene.CreateGameObject("menu");
  Time::SetTimeScale(0.0f);
  Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on unscaled time; the first one stays on scaled time and
  // stands still.
  Tweens::LocalMoveX(menu.transform(), 10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
  Advance(0.5);
  EXPECT_EQ(t.localPosition.x, 0.0f);
  EXPECT_NEAR(menu.transform().localPosition.x, 5.0f, 1e-3f);
  // The scale is set through a static call and not on an object of this test, so it is put back.
  Time::SetTimeScale(1.0f);
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweens) {
  GameObject& doomed = scene.CreateGameObject("doomed");
  Tween tween = Tweens::LocalMoveX(doomed.transform(), 10.0f, 1.0f);
  Advance(0.1);
  Destroy(doomed);
  Advance(0.1);  // destroyed at the end of this frame
  // The target goes at the end of the previous frame, so one more update runs before the handle is
  // checked.
  Advance(0.1);
  EXPECT_FALSE(tween.IsActive());
  tween.Complete();  // safe on a dead target
}

TEST_F(TweenTest, PunchScaleSwingsAndSettlesBack) {
  t.localScale = glm::vec3(1.0f);
  Tweens::PunchScale(t, glm::vec3(0.6f), 0.3f, 2, 1.0f);
  float highest = 1.0f;
  float lowest = 1.0f;
  for (int i = 0; i < 30; ++i) {
    Advance(0.01);
    highest = std::max(highest, t.localScale.x);
    lowest = std::min(lowest, t.localScale.x);
  }
  // Thirty steps of 0.01 may fall just short of 0.3 s through rounding; this goes past the end so
  // that the exact comparison holds.
  Advance(0.05);
  EXPECT_GT(highest, 1.3f);
  EXPECT_LT(lowest, 0.9f);  // elasticity 1 swings below the start too
  EXPECT_EQ(t.localScale, glm::vec3(1.0f));

  Tweens::PunchScale(t, glm::vec3(0.5f), 0.3f, 3, 0.0f);
  for (int i = 0; i < 40; ++i) {
    Advance(0.01);
    // With elasticity 0 the scale swings only above its start.
    EXPECT_GE(t.localScale.x, 1.0f - 1e-6f);
  }
}

TEST_F(TweenTest, PathsMoveAtEvenSpeedThroughTheirPoints) {
  // The path begins at the current position, which is not in the list. Two legs of 10 in 2 s put
  // the first point at 1 s.
  Tweens::LocalPath(t, {{10, 0, 0}, {10, 10, 0}}, 2.0f).SetEase(Ease::Linear);
  Advance(1.0);
  EXPECT_NEAR(t.localPosition.x, 10.0f, 1e-3f);
  EXPECT_NEAR(t.localPosition.y, 0.0f, 1e-3f);
  Advance(1.0);
  EXPECT_EQ(t.localPosition, glm::vec3(10, 10, 0));

  GameObject& cloud = scene.CreateGameObject("cloud");
  Transform& c = cloud.transform();
  // One cubic segment whose control points bow it upwards.
  Tweens::LocalPath(c, {{0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, 1.0f, PathType::CubicBezier, 10)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Yoyo);
  Advance(0.5);
  // With the origin as start, the midpoint weights are 1/8, 3/8, 3/8 and 1/8: x is 3.75 + 1.25 = 5
  // and y is 3.75 + 3.75 = 7.5.
  EXPECT_NEAR(c.localPosition.x, 5.0f, 0.1f);
  EXPECT_NEAR(c.localPosition.y, 7.5f, 0.1f);
  Advance(1.5);  // there and back
  EXPECT_NEAR(glm::length(c.localPosition), 0.0f, 1e-3f);
}

TEST_F(TweenTest, KeptTweenPlaysBackwardsAndRestarts) {
  // Without auto-kill a finished tween stays active and can be played again.
  Tween tween = Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetAutoKill(false);
  Advance(1.5);
  EXPECT_TRUE(tween.IsComplete());
  EXPECT_TRUE(tween.IsActive());
  tween.PlayBackwards();
  Advance(0.25);
  // Playback starts from the end, not from the 1.5 s that have passed, so a quarter second back
  // gives 7.5.
  EXPECT_NEAR(t.localPosition.x, 7.5f, 1e-3f);
  Advance(1.0);
  EXPECT_EQ(t.localPosition.x, 0.0f);
  EXPECT_FALSE(tween.IsPlaying());
  tween.Restart();
  Advance(0.5);
  EXPECT_NEAR(t.localPosition.x, 5.0f, 1e-3f);
  tween.PlayBackwards();
  Advance(0.25);
  EXPECT_NEAR(t.localPosition.x, 2.5f, 1e-3f);
  tween.PlayForward();
  Advance(0.25);
  EXPECT_NEAR(t.localPosition.x, 5.0f, 1e-3f);
}

TEST_F(TweenTest, ActionsMayStartTweensDuringTheUpdate) {
  Tween second;
  // The callback starts a tween from inside the engine's update, while the tween that called it is
  // just finishing. `second` is captured by reference and must outlive that call.
  Tweens::LocalMoveX(t, 1.0f, 0.1f).OnComplete([&] { second = Tweens::LocalMoveY(t, 5.0f, 1.0f).SetEase(Ease::Linear); });
  Advance(0.1);
  EXPECT_TRUE(second.IsActive());
  EXPECT_EQ(t.localPosition.y, 0.0f);  // first moves in the next update
  Advance(0.5);
  EXPECT_NEAR(t.localPosition.y, 2.5f, 1e-3f);
}

// Uses no fixture, because it needs to destroy one engine and build another. The handle is
// declared outside the block so that it outlives the first engine.
TEST(TweenEngineTest, TweensEndWithTheirEngine) {
  Tween left;
  {
    Engine engine;
    Scene& scene = SceneManager::CreateScene("A");
    left = Tweens::LocalMoveX(scene.CreateGameObject("x").transform(), 1.0f, 1.0f);
  }
  EXPECT_FALSE(left.IsActive());
  Engine engine;
  Scene& scene = SceneManager::CreateScene("B");
  Transform& t = scene.CreateGameObject("y").transform();
  Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
  engine.StepFrame(0.25);
  engine.StepFrame(0.25);
  // Two quarter-second frames move the new tween exactly half way, so it advances once per frame
  // under the second engine too.
  EXPECT_NEAR(t.localPosition.x, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
