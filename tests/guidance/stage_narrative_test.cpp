// Stage narratives on the guidance test scene: the lines a narrative plays
// under each setting, the pause menu and the replay request, the stage it is
// armed for, and the milestone line's voice by the player's donut total.
#include <gtest/gtest.h>

#include <cmath>

#include "board/board_services.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/localization/localization.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "guidance/stage_narratives.h"
#include "guidance/stage_tutorials.h"
#include "presentation/narration_audio_manager.h"
#include "save/save_manager.h"
#include "tests/guidance/guidance_fixture.h"
#include "tests/guidance/stage_guidance_fixture.h"

namespace guidance_test {
namespace {

using EventBus::EventManager;

// Builds one line of a story. Without a clip the line is silent, and isTutorial decides which of
// the two settings can bar it.
StageNarrativeSegment Line(const std::string& term, bool isTutorial,
                           std::shared_ptr<const engine::AudioClip> clip = nullptr) {
  StageNarrativeSegment segment;
  segment.term = term;
  segment.isTutorial = isTutorial;
  segment.narrationClip = std::move(clip);
  return segment;
}

// Runs narratives on the small guidance scene with a narration manager and a few terms of its own.
// No stage is built: a test announces an arrival by event and the narratives react to that.
class StageNarrativeTest : public GuidanceTest {
 protected:
  StageNarrativeTest() {
    engine::Localization::LoadTermsFromText(
        "Key,English\nN/Story1,Once upon a time\nN/Teach1,Lay a belt\nN/Story2,And then\nN/Teach2,Start it\n"
        "N/Milestone,Nearly {DonutCount} donuts\n");
    engine::Localization::SetCurrentLanguage("English");
    engine::GameObject& voice = scene.CreateGameObject("Narration");
    narration = &voice.AddComponent<NarrationAudioManager>();
    narration->audioSource = &voice.AddComponent<engine::AudioSource>();
    game.StepFrame();
  }
  // The kiosk flags are global, so they are cleared here even when a test ends early on a failed
  // assertion.
  ~StageNarrativeTest() override { BoardServices::SetKioskFlags(nullptr); }

  // The player arrives at world-stage.
  static void Arrive(int world, int stage) {
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stage);
    // The event is sent without any stage details, so the world and stage numbers have to be set
    // before it goes out.
    EventManager::SendEvent(EvStageLoaded{});
  }
  // Each story is bound to 1-1 with the same priority, so a test that needs another placement
  // changes the fields on the returned object.
  BasicStageNarrative& Story(std::vector<StageNarrativeSegment> lines) {
    return Add<BasicStageNarrative>("Story", 90, [&](BasicStageNarrative& n) {
      n.setCustomPriority = true;
      n.customPriority = 90;
      n.worldNumber = 1;
      n.stageNumber = 1;
      n.narrativeSegments = std::move(lines);
    });
  }
  // The line indices shown, in order, until the narrative is done.
  std::vector<int> PlayThrough(BasicStageNarrative& story, int frameLimit = 60 * 60) {
    std::vector<int> shown;
    // The limit of 3600 frames, a minute at 60 per second, keeps a narrative that never finishes
    // from hanging the test. The list returned then holds just the lines reached so far.
    for (int i = 0; i < frameLimit && !story.hasSeen(); ++i) {
      // An index is added only when it differs from the last one, so a line that stays up for many
      // frames is listed once.
      if (story.isShown && (shown.empty() || shown.back() != story.currentIndex())) shown.push_back(story.currentIndex());
      game.StepFrame();
    }
    return shown;
  }

  NarrationAudioManager* narration = nullptr;
};

TEST_F(StageNarrativeTest, TheSettingsChooseWhichLinesPlay) {
  struct Case {
    bool story, tutorials;
    std::vector<int> lines;
  };
  for (const Case& c : {Case{false, true, {1, 3}}, Case{true, false, {0, 2}}, Case{true, true, {0, 1, 2, 3}}}) {
    SCOPED_TRACE(::testing::Message() << "story " << c.story << " tutorials " << c.tutorials);
    // The settings are changed by toggles, so each one is compared first. An unconditional toggle
    // would depend on what the previous case left behind.
    if (SettingsManager::narrativeEnabled() != c.story) settings->ToggleNarrativeEnabled();
    if (SettingsManager::tutorialsEnabled() != c.tutorials) settings->ToggleTutorialsEnabled();
    BasicStageNarrative& story = Story({Line("N/Story1", false), Line("N/Teach1", true), Line("N/Story2", false),
                                        Line("N/Teach2", true)});
    Arrive(1, 1);
    EXPECT_EQ(PlayThrough(story), c.lines);
    game.StepFrames(2);
    EXPECT_FALSE(story.isShown) << "done: off the box";
    // The next case adds a story with the same stage and priority, so the old one has to be gone
    // before it could compete for the text box.
    engine::DestroyImmediate(story.gameObject());
    game.StepFrame();
  }
}

TEST_F(StageNarrativeTest, ThePauseMenuDuringTheSecondLineBringsItBackTypedAndVoiced) {
  std::shared_ptr<const engine::AudioClip> first = Clip(1.0f), second = Clip(3.0f);
  BasicStageNarrative& story = Story({Line("N/Story1", false, first), Line("N/Story2", false, second)});
  Arrive(1, 1);
  ASSERT_TRUE(game.StepUntil([&] { return story.isShown && story.currentIndex() == 1; }, 60 * 20));
  EXPECT_EQ(narration->currentNarration(), second);
  // A voiced line stands for its clip's length plus the buffer, so here the countdown begins at 3
  // s plus the buffer.
  EXPECT_NEAR(story.nextNarrativeCountdown(), second->length() + NarrativeBase::NARRATIVE_DURATION_BUFFER, 0.05f);
  game.StepSeconds(0.5);
  menuOpen = true;
  game.StepFrame();
  EXPECT_FALSE(story.isShown);
  EXPECT_EQ(narration->currentNarration(), nullptr) << "the voice stops with the line";
  // The menu stays open for a full second to show that the narrative neither moves on nor finishes
  // behind it.
  game.StepSeconds(1.0);
  menuOpen = false;
  game.StepFrame();
  ASSERT_TRUE(story.isShown);
  EXPECT_EQ(story.currentIndex(), 1) << "the same line again";
  // The line is typed again from the start and its clip is played again, so the player gets all of
  // it and not just the rest.
  EXPECT_TRUE(display->isTypingOut());
  EXPECT_EQ(narration->currentNarration(), second);
}

TEST_F(StageNarrativeTest, TheReplayRequestStartsOverButReloadingTheStageDoesNot) {
  if (SettingsManager::narrativeEnabled()) settings->ToggleNarrativeEnabled();  // story lines barred
  BasicStageNarrative& story =
      Story({Line("N/Story1", false), Line("N/Teach1", true), Line("N/Story2", false), Line("N/Teach2", true)});
  Arrive(1, 1);
  EXPECT_EQ(PlayThrough(story), (std::vector<int>{1, 3}));
  Arrive(1, 1);  // a retry: the same stage loads again
  // A few frames are given for the line to come back by mistake. Arriving at the stage it is
  // already armed for must leave it seen.
  game.StepFrames(5);
  EXPECT_FALSE(story.isShown);
  EXPECT_TRUE(story.hasSeen());

  EventManager::SendEvent(EvRequestResetStageNarrative{1, 1});
  EXPECT_EQ(PlayThrough(story), (std::vector<int>{1, 3})) << "from the first allowed line";

  // Leaving for 1-2 is what makes the later return count as a new arrival, unlike the retry above.
  Arrive(1, 2);
  game.StepFrames(2);
  EXPECT_FALSE(story.correctStage());
  Arrive(1, 1);
  game.StepFrames(2);
  EXPECT_TRUE(story.isShown) << "another stage's load armed it again";
}

TEST_F(StageNarrativeTest, RemappedControlsSilenceAVoicedLineNamingActionsForTenSeconds) {
  SettingsManager::SetControlsHaveBeenRemapped(true);
  std::shared_ptr<const engine::AudioClip> clip = Clip(2.0f);
  BasicStageNarrative& story = Story({Line("N/Teach1", true, clip)});
  // Naming an action is what ties the line to the controls. With the controls remapped its 2 s
  // clip is not played, and the countdown takes the default duration and not the clip's length
  // plus the buffer.
  story.referencedActionIds = {GameInput::InputActionId::CREATECONVEYOR};
  Arrive(1, 1);
  ASSERT_TRUE(game.StepUntil([&] { return story.isShown; }, 60));
  EXPECT_EQ(narration->currentNarration(), nullptr);
  EXPECT_NEAR(story.nextNarrativeCountdown(), NarrativeBase::DEFAULT_NARRATIVE_DURATION, 0.05f);
  // The flag is a shared setting, so it is put back for the tests that follow.
  SettingsManager::SetControlsHaveBeenRemapped(false);
}

TEST_F(StageNarrativeTest, TheDemoWorldsMoveOrBarANarrative) {
  struct Kiosk final : IKioskFlags {
    bool isActive() const override { return true; }
    bool useDemoWorlds() const override { return true; }
  };
  // One narrative has a demo placement on 2-3 and the other has none. Both are bound to 1-1
  // outside the demo, so the same arrival tests both rules.
  BasicStageNarrative& moved = Story({Line("N/Story1", false)});
  moved.showInDemoMode = true;
  moved.demoModeWorldNumber = 2;
  moved.demoModeStageNumber = 3;
  BasicStageNarrative& barred = Story({Line("N/Story2", false)});
  BoardServices::SetKioskFlags(std::make_shared<Kiosk>());
  Arrive(1, 1);
  EXPECT_FALSE(moved.correctStage());
  EXPECT_FALSE(barred.ShouldShow()) << "no demo placement: never in the demo worlds";
  Arrive(2, 3);
  EXPECT_TRUE(moved.correctStage());
  BoardServices::SetKioskFlags(nullptr);
  // The stage is announced again after the flags change, so the answer comes from an arrival under
  // the new flags. 2-3 no longer matches and 1-1 does.
  Arrive(2, 3);
  EXPECT_FALSE(moved.correctStage());
  Arrive(1, 1);
  EXPECT_TRUE(moved.correctStage());
}

// Needs no scene: each tutorial is built on the spot and asked for its stage number, which depends
// on the kiosk flags in force.
TEST(StageTutorialBinding, TheDemoWorldsMoveSomeTutorials) {
  struct Kiosk final : IKioskFlags {
    bool on = false;
    bool isActive() const override { return on; }
    bool useDemoWorlds() const override { return on; }
  };
  auto kiosk = std::make_shared<Kiosk>();
  BoardServices::SetKioskFlags(kiosk);
  struct Case {
    bool demo;
    std::int32_t whippedCream, cherries, speedUp, creation;
  };
  // With the demo on, cherries move from stage 8 to 5 and speed-up from 5 to 4, while creation
  // stays on 1 in both cases.
  for (const Case& c : {Case{false, 6, 8, 5, 1}, Case{true, 99, 5, 4, 1}}) {
    kiosk->on = c.demo;
    EXPECT_EQ(WhippedCreamTutorial().stageNumber(), c.whippedCream) << c.demo;
    EXPECT_EQ(CherriesTutorial().stageNumber(), c.cherries) << c.demo;
    EXPECT_EQ(SpeedUpTutorial().stageNumber(), c.speedUp) << c.demo;
    EXPECT_EQ(CreationTutorial().stageNumber(), c.creation) << c.demo;
  }
  // This test has no fixture to clear the flags, so it does so itself before the local kiosk type
  // goes out of use.
  BoardServices::SetKioskFlags(nullptr);
}

// The milestone line in the game scene, over the loaded progress record.
class MilestoneTest : public StageGuidanceTest {};

TEST_F(MilestoneTest, TheLineTakesTheClipOfThePlayersThreshold) {
  Boot({{""}});
  struct Case {
    int total;
    std::size_t clip;
  };
  int delivered = 0;
  // The totals must rise from case to case because deliveries can only be added: going from 2000
  // to 2500 adds 500. Reaching 2500 gives clip 1, and 3001 gives clip 2.
  for (const Case& c : {Case{0, 0}, Case{2000, 0}, Case{2500, 1}, Case{3001, 2}, Case{10000, 4}, Case{10001, 5}}) {
    for (; delivered < c.total; ++delivered) SaveManager::IncrementNumberOfDonutsDelivered();
    EXPECT_EQ(DonutsDeliveredNarrative::ClipIndexFor(SaveManager::GetNumberOfDonutsDeliveredThreshold()), c.clip)
        << c.total;
  }
}

TEST_F(MilestoneTest, ARecordWithTwoClipsGivesNoVoiceForALaterThreshold) {
  // Six worlds are needed for 6-1 to exist. Story lines are left on, since Boot would otherwise
  // switch them off and keep the milestone from showing.
  Boot({{""}, {""}, {""}, {""}, {""}, {""}}, /*story=*/true);
  for (int i = 0; i < 5001; ++i) SaveManager::IncrementNumberOfDonutsDelivered();
  ASSERT_EQ(SaveManager::GetNumberOfDonutsDeliveredThreshold(), 5000);
  DonutsDeliveredNarrative* milestone = Find<DonutsDeliveredNarrative>();
  ASSERT_NE(milestone, nullptr) << "shipped on 6-1";
  // Two clips cover indices 0 and 1 only. The test above already gets index 2 at 3001 donuts, so
  // 5001 points past the end of this list and the line must stay silent.
  milestone->narrativeClips = {Clip(1.0f), Clip(1.0f)};
  Enter(6, 1);
  ASSERT_TRUE(game.StepUntil([&] { return milestone->isShown; }, 60 * 60));
  EXPECT_NE(milestone->displayController->typeOutText->text()->text().find("5000"), std::string::npos)
      << "the next milestone named in the line: " << milestone->displayController->typeOutText->text()->text();
  EXPECT_EQ(NarrationAudioManager::instance()->currentNarration(), nullptr);
  // Without a clip the countdown falls back to the default duration, so the line is still up after
  // 8 s and gone after 12.
  EXPECT_NEAR(milestone->narrationCountdown(), NarrativeBase::DEFAULT_NARRATIVE_DURATION, 0.1f);
  game.StepSeconds(8.0);
  EXPECT_TRUE(milestone->isShown) << "the line stands its 10 s";
  game.StepSeconds(4.0);
  EXPECT_FALSE(milestone->isShown);
  EXPECT_TRUE(milestone->seen());
}

}  // namespace
}  // namespace guidance_test
