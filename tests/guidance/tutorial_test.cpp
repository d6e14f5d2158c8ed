// The tutorial framework: which wording shows, when the voice plays, the
// interruption line, the indicator shared by tutorials and the stage binding.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/localization/localization.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/stage_tutorial_base.h"
#include "guidance/tutorial_indicator.h"
#include "presentation/narration_audio_manager.h"
#include "tests/guidance/guidance_fixture.h"

namespace guidance_test {
namespace {

using GameInput::PlatformControllerType;

// Its answers are public fields, so a test can change the world, the stage or the wish to show
// between two frames. The default world 1 and stage 2 match the numbers the fixture sets, so an
// untouched tutorial is on its own stage from the start.
class TestTutorial : public StageTutorialBase {
 public:
  std::int32_t world = 1;
  std::int32_t stageNumberValue = 2;
  bool wants = true;
  int resets = 0;
  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stageNumberValue; }
  bool allowManualAdvancement() const override { return false; }

 protected:
  // This is the subclass's own condition alone. The stage and simulation checks sit outside it: a
  // tutorial can be hidden while wants stays true, as the stage test shows.
  bool ShouldShowStageTutorial() override { return wants; }
  void OnResetTutorial() override { ++resets; }
  void OnShowStageTutorial() override {
    // The indicator is optional. Most tutorials here have none, and the hooks then do nothing.
    if (tutorialIndicator) tutorialIndicator->ShowIndicator();
  }
  void OnHideStageTutorial() override {
    if (tutorialIndicator) tutorialIndicator->HideIndicator();
  }
};

// Each term becomes one wording of the segment, and all of them share the same clip. An empty list
// gives a segment with no wording at all, which is how a tutorial without a usable line is built.
TutorialSegment Segment(SegmentType type, std::vector<std::string> terms,
                        std::shared_ptr<const engine::AudioClip> clip = nullptr) {
  TutorialSegment segment;
  segment.segmentType = type;
  for (auto& term : terms) {
    TutorialSegmentData data;
    data.term = term;
    data.narrationClip = clip;
    segment.segmentDatas.push_back(std::move(data));
  }
  return segment;
}

class TutorialTest : public GuidanceTest {
 protected:
  TutorialTest() {
    engine::Localization::LoadTermsFromText(
        "Key,English\n"
        "T/Default,Lay a belt\n"
        "T/Mobile,Drag to lay a belt\n"
        "T/Switch,Hold A to lay a belt\n"
        "T/Toggle,Press once to lay a belt\n"
        "T/One,Wording one\nT/Two,Wording two\nT/Three,Wording three\n"
        "T/Other,Something more important\n"
        "T/Oh,Oh!\n");
    engine::Localization::SetCurrentLanguage("English");
    engine::GameObject& voice = scene.CreateGameObject("Narration");
    narration = &voice.AddComponent<NarrationAudioManager>();
    narration->audioSource = &voice.AddComponent<engine::AudioSource>();
    // The term joins the two halves of the interruption: its text "Oh!" comes from the table
    // loaded above, its sound from the 0.4 s clip.
    narration->interrupts = {{"T/Oh", oh}};
    GameplayManager::SetCurrentWorldNumber(1);
    GameplayManager::SetCurrentStageNumber(2);
    game.StepFrame();
  }
  TestTutorial& Tutorial(const std::string& name, std::vector<TutorialSegment> segments, int priority = 100) {
    // The segments are handed over inside the setup callback, which moves them out of this
    // parameter. The callback therefore has to run before this function returns, and no more than
    // once.
    return Add<TestTutorial>(name, priority, [&](TestTutorial& t) { t.segments = std::move(segments); });
  }
  std::string Line() { return typed->text()->text(); }

  NarrationAudioManager* narration = nullptr;
  // The three clips differ in length, so a time on screen tells which of them was counted: 3.0 +
  // 1.0 for voiceA, 2.0 + 0.4 + 1.0 for voiceB behind the interruption.
  std::shared_ptr<const engine::AudioClip> oh = Clip(0.4f);
  std::shared_ptr<const engine::AudioClip> voiceA = Clip(3.0f);
  std::shared_ptr<const engine::AudioClip> voiceB = Clip(2.0f);
};

TEST_F(TutorialTest, TheSegmentFollowsTheFamilyWithDefaultAsFallback) {
  struct Case {
    PlatformControllerType family;
    const char* withFamilies;
    const char* defaultOnly;
  };
  const Case cases[] = {
      {PlatformControllerType::Mobile, "Drag to lay a belt", "Lay a belt"},
      {PlatformControllerType::KBM, "Lay a belt", "Lay a belt"},
      {PlatformControllerType::Unknown, "Lay a belt", "Lay a belt"},
      {PlatformControllerType::Switch, "Hold A to lay a belt", "Lay a belt"},
      {PlatformControllerType::XBox, "Lay a belt", "Lay a belt"},
  };
  TestTutorial& full = Tutorial("Full", {Segment(SegmentType::Default, {"T/Default"}),
                                         Segment(SegmentType::Mobile, {"T/Mobile"}),
                                         Segment(SegmentType::Mobile, {"T/Other"}),  // the first of a type wins
                                         Segment(SegmentType::Switch, {"T/Switch"})});
  TestTutorial& plain = Tutorial("Plain", {Segment(SegmentType::Default, {"T/Default"})});
  game.StepFrame();
  for (const Case& c : cases) {
    // The line is chosen anew inside OnShowNarrative, so calling it directly after changing the
    // family is enough. No frame has to pass between the cases.
    family = c.family;
    full.OnShowNarrative();
    EXPECT_EQ(full.currentLine(), c.withFamilies) << static_cast<int>(c.family);
    plain.OnShowNarrative();
    EXPECT_EQ(plain.currentLine(), c.defaultOnly) << static_cast<int>(c.family);
  }
}

TEST_F(TutorialTest, ATutorialThatCannotChooseALineNeverShowsAndLogsOnce) {
  // One tutorial has a segment for another family and nothing to fall back on. The other has a
  // Default segment holding no wording. Both must end in the same error.
  TestTutorial& t = Tutorial("NoDefault", {Segment(SegmentType::Switch, {"T/Switch"})});
  TestTutorial& empty = Tutorial("Empty", {Segment(SegmentType::Default, {})});
  game.StepFrames(5);
  EXPECT_FALSE(t.isShown);
  EXPECT_FALSE(empty.isShown);
  int errors = 0;
  for (const auto& e : game.log.entries()) {
    // The condition adds 0 or 1. Over five frames the total must stay at 2, one entry for each
    // tutorial, so an error repeated every frame would fail here.
    errors += e.type == engine::LogType::Error && e.message.find("no Default one") != std::string::npos;
  }
  EXPECT_EQ(errors, 2) << game.LogLines(engine::LogType::Error);
}

TEST_F(TutorialTest, AVoicedLinePlaysOncePerCycleAndComesBackWholeAndSilent) {
  // The lower priority number takes the box: Important at 0 displaces Voiced at 500 as soon as it
  // wants to show.
  TestTutorial& voiced = Tutorial("Voiced", {Segment(SegmentType::Default, {"T/Default"}, voiceA)}, 500);
  ScriptedNarrative& important = Add("Important", 0);
  game.StepFrame();
  game.StepFrame();
  ASSERT_TRUE(voiced.isShown);
  EXPECT_TRUE(typed->isTypingOut);
  EXPECT_TRUE(voiced.hasPlayedNarration);
  game.StepFrame();
  EXPECT_EQ(narration->currentNarration(), voiceA);
  // A voiced line stays for its clip length plus one second, here 3.0 + 1.0 = 4.0.
  EXPECT_NEAR(voiced.tutorialTimeOnScreen(), 3.0f + 1.0f, 1e-3f);

  important.wants = true;
  game.StepFrame();
  EXPECT_FALSE(voiced.isShown);
  important.wants = false;
  game.StepFrame();
  ASSERT_TRUE(voiced.isShown);
  EXPECT_FALSE(typed->isTypingOut) << "whole at once";
  // hasPlayedNarration is still set from the first show, so the second one in the cycle gets no
  // clip. Its time on screen then no longer follows the 3 s voice and becomes the plain 10 s.
  EXPECT_EQ(voiced.currentNarrationClip, nullptr);
  EXPECT_FLOAT_EQ(voiced.tutorialTimeOnScreen(), 10.0f);
  game.StepFrame();
  EXPECT_EQ(narration->currentNarration(), nullptr) << "the voice stopped with the first hide";

  // The pause menu ends the cycle: typed and voiced again afterwards.
  menuOpen = true;
  game.StepFrame();
  menuOpen = false;
  game.StepFrame();
  // The menu's reset only forgets a line whose voice was current; this show had none.
  EXPECT_FALSE(typed->isTypingOut);
  // The reset acts on the next show, not on the line already in the box. Important therefore takes
  // the box for one frame and gives it back, which forces that show.
  voiced.ResetNarrative();
  important.wants = true;
  game.StepFrame();
  important.wants = false;
  game.StepFrame();
  EXPECT_TRUE(typed->isTypingOut);
  EXPECT_EQ(voiced.currentNarrationClip, voiceA);
}

TEST_F(TutorialTest, APauseDuringTheVoiceStartsTheCycleAgain) {
  TestTutorial& voiced = Tutorial("Voiced", {Segment(SegmentType::Default, {"T/Default"}, voiceA)});
  game.StepFrames(2);
  ASSERT_TRUE(voiced.hasPlayedNarration);
  // Here the menu opens while the line's own voice is current, so the played flag is cleared. In
  // the test above the show was silent and the same menu left the flag alone.
  menuOpen = true;
  game.StepFrame();
  EXPECT_FALSE(voiced.hasPlayedNarration);
  menuOpen = false;
  game.StepFrame();
  EXPECT_TRUE(typed->isTypingOut);
  EXPECT_EQ(voiced.currentNarrationClip, voiceA);
}

TEST_F(TutorialTest, AnUnvoicedLineIsTypedEveryTime) {
  // Without a clip the played flag is never set, so a return after an interruption is treated like
  // a first show and typed again.
  TestTutorial& plain = Tutorial("Plain", {Segment(SegmentType::Default, {"T/Default"})}, 500);
  ScriptedNarrative& important = Add("Important", 0);
  game.StepFrames(2);
  ASSERT_TRUE(plain.isShown);
  EXPECT_TRUE(typed->isTypingOut);
  important.wants = true;
  game.StepFrame();
  important.wants = false;
  game.StepFrame();
  ASSERT_TRUE(plain.isShown);
  EXPECT_TRUE(typed->isTypingOut);
  EXPECT_FALSE(plain.hasPlayedNarration);
}

TEST_F(TutorialTest, RemappedControlsSilenceALineNamingActions) {
  SettingsManager::SetControlsHaveBeenRemapped(true);
  TestTutorial& t = Add<TestTutorial>("Remapped", 100, [&](TestTutorial& n) {
    // The clip is supplied on purpose: a null currentNarrationClip then proves that the voice was
    // withheld, not that there was none.
    n.segments = {Segment(SegmentType::Default, {"T/Default"}, voiceA)};
    n.referencedActionIds = {GameInput::InputActionId::CREATECONVEYOR};
  });
  game.StepFrames(3);
  ASSERT_TRUE(t.isShown);
  EXPECT_EQ(t.currentNarrationClip, nullptr);
  EXPECT_EQ(narration->currentNarration(), nullptr);
  EXPECT_FLOAT_EQ(t.tutorialTimeOnScreen(), NarrativeBase::DEFAULT_NARRATIVE_DURATION);
  // The flag is set through a static function and outlives the fixture, so it is put back for the
  // tests that follow.
  SettingsManager::SetControlsHaveBeenRemapped(false);
}

TEST_F(TutorialTest, TheToggleModeShowsAndPlaysItsVariant) {
  TutorialSegment segment = Segment(SegmentType::Default, {"T/Default"}, voiceA);
  // The variant lives in the same data entry as the normal wording, with its own term and its own
  // clip. Using voiceB for it shows that text and voice switch together.
  segment.segmentDatas[0].differentToggleNarrative = true;
  segment.segmentDatas[0].toggleOnTerm = "T/Toggle";
  segment.segmentDatas[0].toggleOnNarrationClip = voiceB;
  // The call flips the mode instead of setting it, so the assertion after it confirms that the
  // flip ended in toggle mode.
  settings->ToggleBuildDeleteButtonStyle();
  ASSERT_TRUE(SettingsManager::toggleModeOn());
  TestTutorial& t = Tutorial("Toggle", {segment});
  game.StepFrames(2);
  ASSERT_TRUE(t.isShown);
  EXPECT_EQ(t.currentLine(), "Press once to lay a belt");
  EXPECT_EQ(t.currentNarrationClip, voiceB);
}

TEST_F(TutorialTest, TakingTheBoxFromASpeakingTutorialIsIntroducedByAnInterruption) {
  TestTutorial& a = Tutorial("A", {Segment(SegmentType::Default, {"T/Default"}, voiceA)}, 500);
  TestTutorial& b = Tutorial("B", {Segment(SegmentType::Default, {"T/Other"}, voiceB)}, 100);
  // B has the stronger priority and would take the box at once. Holding it back lets A start
  // speaking first.
  b.wants = false;
  game.StepFrames(2);
  ASSERT_TRUE(a.isShown);
  // Half a second into a 3 s clip A is still speaking, which is the condition for the
  // interruption.
  game.StepSeconds(0.5);
  ASSERT_EQ(narration->audioSource->clip(), voiceA);
  ASSERT_TRUE(narration->audioSource->isPlaying());
  b.wants = true;
  game.StepFrame();
  ASSERT_TRUE(b.isShown);
  // The interruption's text goes in front of the new line with a space between them.
  EXPECT_EQ(b.currentLine(), "Oh! Something more important");
  // The length covers both clips, 2.0 + 0.4 = 2.4, and the extra second on screen is added to that
  // sum, giving 3.4.
  EXPECT_NEAR(b.narrationClipLength, 2.0f + 0.4f, 1e-3f);
  EXPECT_NEAR(b.tutorialTimeOnScreen(), 2.4f + 1.0f, 1e-3f);
  game.StepFrame();
  EXPECT_EQ(narration->audioSource->clip(), oh) << "the interruption plays first";
}

TEST_F(TutorialTest, TwoTutorialsShareOneIndicator) {
  // The holder starts inactive so that its indicator field can be filled in before the component
  // is enabled.
  engine::GameObject& holder = scene.CreateGameObject("Indicator", nullptr, false);
  engine::GameObject& pointer = scene.CreateGameObject("Pointer", &holder.transform(), false);
  engine::SpriteRenderer& sprite = pointer.AddComponent<engine::SpriteRenderer>();
  sprite.color.a = 0.0f;
  engine::ParticleSystem& particles = pointer.AddComponent<engine::ParticleSystem>();
  TutorialIndicator& indicator = holder.AddComponent<TutorialIndicator>();
  indicator.indicator = &pointer;
  holder.SetActive(true);

  indicator.ShowIndicator();
  // Two shows count as two users, so it takes two hides before the pointer may go away.
  indicator.ShowIndicator();
  EXPECT_TRUE(pointer.activeSelf());
  EXPECT_TRUE(particles.isPlaying());
  game.StepSeconds(0.4);
  EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
  indicator.HideIndicator();
  game.StepSeconds(1.0);
  EXPECT_TRUE(pointer.activeSelf()) << "one user left";
  EXPECT_FLOAT_EQ(sprite.color.a, 1.0f);
  indicator.HideIndicator();
  // After 0.15 s the 0.2 s wait is still running. The next step brings the total to 0.35 s, which
  // is inside the fade, and the one after that to 0.75 s, when the fade is over.
  game.StepSeconds(0.15);
  EXPECT_FLOAT_EQ(sprite.color.a, 1.0f) << "waits 0.2 s";
  game.StepSeconds(0.2);
  EXPECT_LT(sprite.color.a, 1.0f);
  EXPECT_FALSE(particles.isEmitting());
  game.StepSeconds(0.4);
  EXPECT_FLOAT_EQ(sprite.color.a, 0.0f);
  // The pointer outlives the fade: alpha is already 0 and emission has stopped, yet it is switched
  // off later, when the particles no longer play.
  EXPECT_TRUE(game.StepUntil([&] { return !pointer.activeSelf(); }, 60 * 10));
  EXPECT_FALSE(particles.isPlaying());
  EXPECT_EQ(indicator.usedBy(), 0);

  // A show during the wait cancels the hide.
  indicator.ShowIndicator();
  indicator.HideIndicator();
  game.StepSeconds(0.1);
  // This comes 0.1 s after the hide, inside the 0.2 s wait. The count goes 1, 0, 1, and the full
  // second that follows would have been enough to start the fade.
  indicator.ShowIndicator();
  game.StepSeconds(1.0);
  EXPECT_TRUE(pointer.activeSelf());
  holder.SetActive(false);
  // activeSelf reads the pointer's own flag, not its parent's, so the indicator must have switched
  // the pointer off itself, even with one user still counted.
  EXPECT_FALSE(pointer.activeSelf()) << "disabled: off at once";
}

TEST_F(TutorialTest, AStageTutorialKeepsToItsStageAndStateAndRestartsOnEachLoad) {
  TestTutorial& t = Tutorial("Stage", {Segment(SegmentType::Default, {"T/Default"}, voiceA)});
  game.StepFrames(2);
  ASSERT_TRUE(t.isShown);
  EXPECT_TRUE(t.hasPlayedNarration);
  stage->activeSimulationState = SimulationState::Playing;
  game.StepFrame();
  EXPECT_FALSE(t.isShown) << "only while stopped";
  stage->activeSimulationState = SimulationState::Stopped;
  // The simulation state is put back first, so the stage number is the one reason left for hiding.
  GameplayManager::SetCurrentStageNumber(3);
  game.StepFrame();
  EXPECT_FALSE(t.isShown) << "another stage";
  GameplayManager::SetCurrentStageNumber(2);
  // Earlier steps may already have reset the tutorial, so the test compares with the count just
  // before the load.
  const int resets = t.resets;
  EventBus::EventManager::SendEvent(EvStageLoaded{});
  // No frame runs between the event and this check: the handler has done its work by the time
  // SendEvent returns.
  EXPECT_FALSE(t.hasPlayedNarration);
  EXPECT_EQ(t.resets, resets + 1);
  game.StepFrame();
  ASSERT_TRUE(t.isShown);
  EXPECT_TRUE(typed->isTypingOut) << "a new cycle: typed and voiced";
  EXPECT_EQ(t.currentNarrationClip, voiceA);
  // Disabled, it hears no more loads.
  t.SetEnabled(false);
  // The flag is set by hand so that a load still being heard would show up as a cleared flag.
  t.hasPlayedNarration = true;
  EventBus::EventManager::SendEvent(EvStageLoaded{});
  EXPECT_TRUE(t.hasPlayedNarration);
}

TEST_F(TutorialTest, TheSameSeedGivesTheSameWordings) {
  TestTutorial& t = Tutorial("Random", {Segment(SegmentType::Default, {"T/One", "T/Two", "T/Three"})});
  game.StepFrame();
  auto run = [&] {
    // Seeding inside the lambda starts both runs from the same random state, so the second must
    // repeat all twelve picks.
    UiRandom::Seed(1234);
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) {
      t.OnShowNarrative();
      lines.push_back(t.currentLine());
    }
    return lines;
  };
  const std::vector<std::string> first = run();
  EXPECT_EQ(run(), first);
  std::set<std::string> distinct(first.begin(), first.end());
  // The set drops repeats, so a size of 3 means that twelve draws with this seed reached all three
  // wordings.
  EXPECT_EQ(distinct.size(), 3u) << "every wording comes up";
}

}  // namespace
}  // namespace guidance_test
