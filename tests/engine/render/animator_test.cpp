// Animator parameters and transitions, timelines, the video stand-in and curves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/animator.h"
#include "engine/render/keyframes.h"
#include "engine/render/timeline.h"

namespace engine {
namespace {

using Type = AnimatorControllerParameterType;

// A stamping station: Idle, and a 1 s Stamp that moves the object down and
// back, entered by the "Stamp" trigger, left at its end.
std::shared_ptr<AnimatorController> StampController(std::vector<std::string>& events) {
  // The Hit event keeps a reference to the caller's vector, so that vector must outlive the
  // controller and any animator playing it.
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter("Stamp", Type::Trigger);
  c->AddParameter("SpeedMultiplier", Type::Float, 1.0f);
  c->AddParameter("State", Type::Int);
  c->AddParameter("Closed", Type::Bool);
  c->AddState({"Idle", {"idle", 1.0f, true, [](GameObject& go, float) { go.transform().localPosition.y = 0; }, {}},
               1.0f, "", {}});
  // Down to -1 at half a second and back to 0 at the end; at 0.25 s it reads -0.5, which the
  // trigger test relies on.
  Keyframes<float> press{{0.0f, 0.0f}, {0.5f, -1.0f}, {1.0f, 0.0f}};
  // A clip of 1 s that does not loop, with its Hit event at 0.5 s. The state's own speed of 1 is
  // multiplied by the SpeedMultiplier parameter, whose default of 1 leaves the timing alone.
  AnimatorState stamp{"Stamp",
                      {"stamp", 1.0f, false,
                       [press](GameObject& go, float t) { go.transform().localPosition.y = press.Evaluate(t); },
                       {{0.5f, "Hit", [&events] { events.push_back("Hit"); }}}},
                      1.0f,
                      "SpeedMultiplier",
                      {}};
  c->AddState(stamp);
  // Vertical and Closed have empty clips: they serve only as places for transitions to lead to.
  c->AddState({"Vertical", {}, 1, "", {}});
  c->AddState({"Closed", {}, 1, "", {}});
  c->AddTransition("Idle", {"Stamp", {{"Stamp", ConditionMode::If}}});
  // There is no condition here; the transition waits for the clip to reach normalized time 1, its
  // end.
  c->AddTransition("Stamp", {"Idle", {}, true, 1.0f});
  c->AddTransition("Idle", {"Vertical", {{"State", ConditionMode::Equals, 1}}});
  // Can be taken whatever the current state is, so the tests can reach Closed from Vertical
  // without a transition between the two.
  c->AddAnyStateTransition({"Closed", {{"Closed", ConditionMode::If}}});
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& go = scene.CreateGameObject("Station");
    animator = &go.AddComponent<Animator>(StampController(events));
  }
  // Declared before the engine and so destroyed after it, which keeps the reference held by the
  // Hit event valid for as long as the animator lives.
  std::vector<std::string> events;
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, ATriggerIsConsumedByOneTransitionOnce) {
  EXPECT_TRUE(animator->IsInState("Idle"));
  animator->SetTrigger("Stamp");
  // One step both takes the transition and advances the new state: the trigger is used up and
  // Stamp already stands at 0.25 s, where the press curve gives -0.5.
  engine.StepFrame(0.25);
  EXPECT_TRUE(animator->IsInState("Stamp"));
  EXPECT_FALSE(animator->GetTrigger("Stamp"));
  EXPECT_NEAR(animator->transform().localPosition.y, -0.5f, 1e-4f);
  // Stamp is now at 0.5 s, exactly the time of the Hit event.
  engine.StepFrame(0.25);
  EXPECT_EQ(events, std::vector<std::string>{"Hit"});
  engine.StepFrame(0.25);
  engine.StepFrame(0.25);  // past the end: back to Idle at the next evaluation
  engine.StepFrame(0.1);
  EXPECT_TRUE(animator->IsInState("Idle"));
  // Another 1.25 s, longer than a whole stamp, would show a second run if the trigger had survived
  // the first transition.
  engine.StepFrames(5, 0.25);
  EXPECT_TRUE(animator->IsInState("Idle"));  // not stamped again
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(AnimatorTest, UnconsumedTriggersWaitUntilResetAndSpeedScalesTime) {
  animator->Play("Vertical");
  animator->SetTrigger("Stamp");  // nobody listens in Vertical
  engine.StepFrames(3);
  EXPECT_TRUE(animator->GetTrigger("Stamp"));
  // Without this reset, the trigger still waiting from Vertical would start a stamp as soon as
  // Idle is evaluated.
  animator->ResetTrigger("Stamp");
  animator->Play("Idle");
  engine.StepFrame();
  EXPECT_TRUE(animator->IsInState("Idle"));

  animator->SetFloat("SpeedMultiplier", 4.0f);
  animator->speed = 0.5f;
  animator->SetTrigger("Stamp");
  engine.StepFrame(0.1);
  EXPECT_NEAR(animator->normalizedTime(), 0.2f, 1e-4f);  // 0.1 s x 4 x 0.5
}

TEST_F(AnimatorTest, IntBoolAndAnyStateConditions) {
  // The transition asks for State equal to 1, so 2 must leave the animator in Idle.
  animator->SetInteger("State", 2);
  engine.StepFrame();
  EXPECT_TRUE(animator->IsInState("Idle"));
  animator->SetInteger("State", 1);
  engine.StepFrame();
  EXPECT_TRUE(animator->IsInState("Vertical"));
  EXPECT_EQ(animator->GetInteger("State"), 1);
  animator->SetBool("Closed", true);
  engine.StepFrame();
  EXPECT_TRUE(animator->IsInState("Closed"));
  // The Closed parameter is still true, so the any-state transition's condition holds again in
  // this frame.
  engine.StepFrame();
  EXPECT_TRUE(animator->IsInState("Closed"));  // no re-entry into itself
}

TEST_F(AnimatorTest, EnablingAgainRestoresDefaultsAndUnknownNamesWarnOnce) {
  animator->SetFloat("SpeedMultiplier", 3.0f);
  animator->SetInteger("State", 1);
  // This step moves the animator to Vertical, so the check for Idle below shows that enabling
  // restores the start state as well as the parameters.
  engine.StepFrame();
  animator->gameObject().SetActive(false);
  animator->gameObject().SetActive(true);
  EXPECT_TRUE(animator->IsInState("Idle"));
  EXPECT_EQ(animator->GetFloat("SpeedMultiplier"), 1.0f);
  EXPECT_EQ(animator->GetInteger("State"), 0);

  LogCapture log;
  animator->SetTrigger("Nope");
  animator->SetTrigger("Nope");
  animator->SetBool("State", true);  // exists, but is an int
  // One warning for Nope, although it was set twice, and one for using the int State as a bool;
  // the refused write leaves State at 0.
  EXPECT_EQ(log.Count(LogType::Warning), 2u);
  EXPECT_EQ(animator->GetInteger("State"), 0);
}

// A view set up before its object is first active (a template being built):
// known parameters are taken without a warning, and enabling starts from the defaults.
TEST_F(AnimatorTest, AnAnimatorNotYetEnabledTakesKnownParametersSilently) {
  LogCapture log;
  GameObject& go = scene.CreateGameObject("Template", nullptr, false);
  Animator& idle = go.AddComponent<Animator>(StampController(events));
  idle.SetInteger("State", 1);
  idle.SetFloat("SpeedMultiplier", 4.0f);
  EXPECT_EQ(log.Count(LogType::Warning), 0u);
  idle.SetTrigger("Nope");
  EXPECT_EQ(log.Count(LogType::Warning), 1u);
  go.SetActive(true);
  // The values set before enabling are gone: State is 0 instead of 1 and SpeedMultiplier is 1
  // instead of 4.
  EXPECT_EQ(idle.GetInteger("State"), 0);
  EXPECT_EQ(idle.GetFloat("SpeedMultiplier"), 1.0f);
}

TEST_F(AnimatorTest, TimelineFiresEventsOnceAndTellsItsEnd) {
  // Created inactive so that the duration, the events and the listener are in place before
  // activation starts playback.
  GameObject& go = scene.CreateGameObject("Intro", nullptr, false);
  Timeline& t = go.AddComponent<Timeline>();
  t.duration = 2.0f;
  std::vector<std::string> seen;
  float lastSample = -1;
  t.sample = [&](GameObject&, float time) { lastSample = time; };
  t.AddEvent(0.0f, "Start", [&] { seen.push_back("Start"); });
  t.AddEvent(1.0f, "DisableScrim", [&] { seen.push_back("DisableScrim"); });
  t.AddEvent(2.0f, "KickOffCredits", [&] { seen.push_back("KickOffCredits"); });
  t.AddFinishedListener([&] { seen.push_back("finished"); });
  go.SetActive(true);  // plays by itself
  EXPECT_TRUE(t.isPlaying());
  // Six steps of 0.25 s reach 1.5 s: past the events at 0 and 1, short of the one at 2.
  engine.StepFrames(6, 0.25);
  EXPECT_EQ(seen, (std::vector<std::string>{"Start", "DisableScrim"}));
  EXPECT_NEAR(lastSample, 1.5f, 1e-5f);
  // Ten steps make 2.5 s, but the last sample is held at the duration, 2.0. The event placed on
  // the very end still fires, and does so before the finished listener.
  engine.StepFrames(4, 0.25);
  EXPECT_EQ(seen, (std::vector<std::string>{"Start", "DisableScrim", "KickOffCredits", "finished"}));
  EXPECT_FALSE(t.isPlaying());
  EXPECT_NEAR(lastSample, 2.0f, 1e-5f);
}

TEST_F(AnimatorTest, VideoStandInReportsItsEndOnRealTime) {
  GameObject& go = scene.CreateGameObject("Logo");
  VideoPlayer& video = go.AddComponent<VideoPlayer>();
  float shown = -1;
  video.clip = std::make_shared<VideoClip>(VideoClip{"Logo", 1.5f, [&](GameObject&, float t) { shown = t; }});
  int ends = 0;
  std::vector<bool> playingAtEnd;
  video.AddLoopPointReachedListener([&](VideoPlayer& v) {
    ++ends;
    playingAtEnd.push_back(v.isPlaying());
  });
  engine.StepFrame(0.0);  // Start plays it
  ASSERT_TRUE(video.isPlaying());
  Time::SetTimeScale(0.0f);  // a film does not stop with the game
  engine.StepFrames(4, 0.25);
  EXPECT_NEAR(shown, 1.0f, 1e-5f);
  EXPECT_EQ(ends, 0);
  // Real time is now 2.0 s, past the 1.5 s clip, yet the end is reported once and time() stays at
  // 1.5.
  engine.StepFrames(4, 0.25);
  EXPECT_EQ(ends, 1);
  EXPECT_NEAR(video.time(), 1.5, 1e-5);
  // The time scale is shared by everything that runs, so it goes back to 1 before the next part.
  Time::SetTimeScale(1.0f);

  video.isLooping = true;
  video.Play();
  // Passes end at 1.5 s and 3.0 s, which adds two to the one end already counted.
  engine.StepFrames(14, 0.25);  // 3.5 s: two passes end
  EXPECT_EQ(ends, 3);
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(playingAtEnd, (std::vector<bool>{false, true, true}));  // a looping video plays on
}

TEST(CurveTest, EaseInOutAndKeyframesInterpolate) {
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(ease.Evaluate(1), 1);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
  EXPECT_FLOAT_EQ(ease.Evaluate(2), 1);  // held after the last key
  AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
  // From 2 at time 0 to 10 at time 4 the line climbs 2 per unit, so time 1 gives 4.
  EXPECT_FLOAT_EQ(line.Evaluate(1), 4);

  Keyframes<Color> fade{{0, Color::white()}, {2, Color(1, 1, 1, 0), KeyframeEase::Linear}};
  // A quarter of the way from alpha 1 to alpha 0 leaves 0.75.
  EXPECT_FLOAT_EQ(fade.Evaluate(0.5f).a, 0.75f);
  Keyframes<float> steps{{0, 1, KeyframeEase::Step}, {1, 5}};
  // A step key holds its value right up to the next key and gives way exactly at that key's time.
  EXPECT_FLOAT_EQ(steps.Evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(steps.Evaluate(1), 5);
}

}  // namespace
}  // namespace engine
