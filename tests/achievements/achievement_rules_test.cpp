// The rules over recording services: completions, edits, timers, milestones
// and the unlock path.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "achievement_fixture.h"
#include "board/donut.h"
#include "engine/core/log.h"
#include "tests/simulation/simulation_fixture.h"

namespace achievement_test {
namespace {

// A stage with no lonely belt; its simulation has run no step.
class RulesTest : public AchievementTest {
 protected:
  // The simulation and its stage data stay the same whatever is passed, so the world and stage
  // arguments alone choose the stage being completed. inWorld and inGame are the completed-stage
  // counts that become percentages.
  void Complete(std::int32_t world, std::int32_t stage, std::int32_t inWorld = 1, std::int32_t inGame = 1,
                bool gameCompleted = false) {
    AchievementManager::OnCompletedStage(*simulation, *simulation->stageData(), world, stage, inWorld, inGame,
                                         gameCompleted);
  }
  // The total goes straight to the rules, without a save manager counting up to it, so a test can
  // jump to 1000.
  void Deliver(std::int32_t total, StationType toppings = StationType::Plain) {
    std::int32_t counter = 0;
    const Donut donut(0, 0, false, 0, toppings, counter);
    AchievementManager::OnDonutDelivered(*simulation, *simulation->stageData(), donut, total);
  }
  // Counts platform calls, which shows a repeated unlock that Recorded would hide. A record made
  // by full progress alone is not counted here.
  std::size_t Unlocks(AchievementType a) const {
    std::size_t n = 0;
    for (const auto& call : services->calls) n += call.sink == "platform" && call.achievement == a;
    return n;
  }

  std::unique_ptr<StageSimulation> simulation = simtest::Make("'I\"\n");
};

TEST_F(RulesTest, AnUnlockGoesToThePlatformCacheThenTheRecord) {
  AchievementManager::UnlockAchievement(AchievementType::Lonely);
  ASSERT_EQ(services->calls.size(), 2u);
  EXPECT_EQ(services->calls[0].sink, "platform");
  EXPECT_EQ(services->calls[1].sink, "record");
  EXPECT_EQ(services->calls[1].achievement, AchievementType::Lonely);

  // Numbers outside the enumeration, on either side, reach neither sink and log one warning per
  // call. The count of recorded calls therefore stays at the 2 from the valid unlock.
  engine::LogCapture log;
  AchievementManager::UnlockAchievement(AchievementType::_COUNT);
  AchievementManager::UnlockAchievement(static_cast<AchievementType>(-3));
  AchievementManager::OnAchievementProgressMade(AchievementType::_COUNT, 100.0f);
  EXPECT_EQ(services->calls.size(), 2u);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 3u);
}

TEST_F(RulesTest, ProgressRecordsTheUnlockFromNinetyNinePointNineNine) {
  struct Case {
    float percentage;
    bool recorded;
  };
  // The limit is inclusive: 99.98 gives a progress call alone, 99.99 a record call after it.
  // Percentages are passed on unclamped, so 105 arrives as 105.
  for (const Case& c : {Case{99.98f, false}, Case{99.99f, true}, Case{100.0f, true}, Case{105.0f, true}}) {
    services->calls.clear();
    AchievementManager::OnAchievementProgressMade(AchievementType::TheOfficeFavorite, c.percentage);
    ASSERT_GE(services->calls.size(), 1u);
    EXPECT_EQ(services->calls[0].sink, "progress");
    EXPECT_EQ(services->calls[0].percentage, c.percentage);
    EXPECT_EQ(services->calls.size(), c.recorded ? 2u : 1u) << c.percentage;
  }
}

TEST_F(RulesTest, ACompletionUnlocksItsStageAndReportsWorldAndGameProgress) {
  // Calls 0 and 1 are the stage's unlock, platform then record. Call 2 is the world's progress, 6
  // of 12 stages or 50%, and call 3 the game's, 30 of 144 or about 20.8%. Neither percentage is
  // high enough to add a record call.
  Complete(2, 5, 6, 30);
  ASSERT_EQ(services->calls.size(), 4u);
  EXPECT_EQ(services->calls[0].sink, "platform");
  EXPECT_EQ(services->calls[0].achievement, AchievementType::ZigZag);
  EXPECT_EQ(services->calls[2].achievement, AchievementType::ManyTrainsofThought);
  EXPECT_FLOAT_EQ(services->calls[2].percentage, 50.0f);
  EXPECT_EQ(services->calls[3].achievement, AchievementType::ForeverGrateful);
  EXPECT_FLOAT_EQ(services->calls[3].percentage, 30 * 100.0f / 144.0f);

  services->calls.clear();
  // 12 of 12 is 100% and gets recorded, while 143 of 144 is about 99.3%, still under the 99.99
  // limit.
  Complete(3, 12, 12, 143);  // the world's last stage; the stage itself has none
  EXPECT_TRUE(services->Recorded(AchievementType::FiguringitOut));
  EXPECT_FALSE(services->Recorded(AchievementType::ForeverGrateful));

  services->calls.clear();
  Complete(12, 12, 12, 144, true);
  EXPECT_TRUE(services->Recorded(AchievementType::ChaosandResolution));
  // Progress of 100% makes a record call but no platform unlock, so this one has to come from the
  // gameCompleted flag.
  EXPECT_EQ(Unlocks(AchievementType::ForeverGrateful), 1u);

  services->calls.clear();
  Complete(99, 1, 12, 50);  // out of the catalogue: the first world's achievement
  EXPECT_TRUE(services->Recorded(AchievementType::ThinkingItThrough));
}

TEST_F(RulesTest, ImpatientInFastModeAndPatientAfterMoreThan249Steps) {
  simulation->ResetSimulation(false);
  // After 249 steps the completion earns neither. The same simulation then takes its 250th step,
  // the first count that is enough for Patient, and fast mode is switched on for Impatient.
  for (int i = 0; i < 249; ++i) simulation->RunSimulationStep(0);
  Complete(1, 2);
  EXPECT_FALSE(services->Recorded(AchievementType::Patient));
  EXPECT_FALSE(services->Recorded(AchievementType::Impatient));
  simulation->RunSimulationStep(0);
  services->fastMode = true;
  Complete(1, 2);
  EXPECT_TRUE(services->Recorded(AchievementType::Patient));
  EXPECT_TRUE(services->Recorded(AchievementType::Impatient));
}

TEST_F(RulesTest, FirstTryNeedsALateStage) {
  struct Case {
    std::int32_t world, stage;
    bool earned;
  };
  // The earliest stage that counts depends on the world: stage 9 in world 1, stage 6 in world 2.
  // The edit made before completing is one that keeps the first try, so the stage number alone
  // decides.
  for (const Case& c : {Case{1, 8, false}, Case{1, 9, true}, Case{2, 5, false}, Case{2, 6, true}}) {
    services->calls.clear();
    AchievementManager::OnConveyorsChanged(Kind::CreateStage);
    AchievementManager::OnConveyorsChanged(Kind::AddedStandard, {1, 1});
    Complete(c.world, c.stage);
    EXPECT_EQ(services->Recorded(AchievementType::FirstTry), c.earned) << c.world << "-" << c.stage;
  }
}

TEST_F(RulesTest, FirstTryIsLostByEditsThatUndoWork) {
  using Edit = std::pair<Kind, GridCell>;
  // Edits that concern no single cell are reported with this marker.
  constexpr GridCell none = AchievementManager::NoCell;
  struct Case {
    std::string name;
    std::vector<Edit> edits;
    bool earned;
  };
  // A trailing belt loses the first try when it returns to a cell used before the latest one:
  // (1,1), (2,1), (1,1) loses, but (1,1), (1,1) keeps it. A standard belt may be laid twice on one
  // cell without losing it.
  const std::vector<Case> cases{
      {"deleted", {{Kind::Deleted, none}}, false},
      {"rotated", {{Kind::Rotated, none}}, false},
      {"undo", {{Kind::Undo, none}}, false},
      {"board cleared", {{Kind::BoardCleared, none}}, false},
      {"trailing over an earlier cell",
       {{Kind::AddedStandard, {1, 1}}, {Kind::AddedStandard, {2, 1}}, {Kind::AddedTrailing, {1, 1}}},
       false},
      {"added", {{Kind::AddedStandard, {1, 1}}, {Kind::AddedStandard, {1, 1}}}, true},
      {"trailing on new cells", {{Kind::AddedStandard, {1, 1}}, {Kind::AddedTrailing, {2, 1}}, {Kind::AddedTrailing, {3, 1}}}, true},
      {"trailing on the previous cell", {{Kind::AddedStandard, {1, 1}}, {Kind::AddedTrailing, {1, 1}}}, true},
      {"redo and cleanup", {{Kind::Redo, none}, {Kind::CleanupHistory, none}, {Kind::CleanupObjects, none}}, true},
  };
  for (const Case& c : cases) {
    services->calls.clear();
    // The completion at the end of a case uses up the watch, so a new one must start before the
    // next case's edits. Stage 2-6 is late enough to count, which leaves the edits to decide.
    AchievementManager::OnConveyorsChanged(Kind::CreateStage);
    for (const auto& [kind, cell] : c.edits) AchievementManager::OnConveyorsChanged(kind, cell);
    Complete(2, 6);
    EXPECT_EQ(services->Recorded(AchievementType::FirstTry), c.earned) << c.name;
  }
  // A new stage set-up watches again; without one nothing is watched.
  services->calls.clear();
  Complete(2, 6);
  EXPECT_FALSE(services->Recorded(AchievementType::FirstTry));
}

TEST_F(RulesTest, TheFirstUpdateCountsTheTimeSinceStartUp) {
  // The last-seen time starts at zero, so the first update adds the whole 5 seconds rather than
  // taking them as its starting point.
  services->now = 5.0;
  AchievementManager::OnUpdate();
  EXPECT_DOUBLE_EQ(AchievementManager::state().unpausedRealtime, 5.0);
}

TEST_F(RulesTest, HypnosisCountsOnlyUnpausedTime) {
  Complete(1, 2);
  // 20 + 12.875 = 32.875 seconds unpaused falls one frame short of 33, and the next 0.125 reaches
  // it exactly. Had the 300 paused seconds counted, the award would already be there. The final 60
  // seconds show that one completion earns it once.
  RunFor(20);
  AchievementManager::OnPause();
  RunFor(300);
  AchievementManager::OnUnpause();
  RunFor(12.875);
  EXPECT_FALSE(services->Recorded(AchievementType::Hypnosis));
  RunFor(0.125);
  EXPECT_EQ(Unlocks(AchievementType::Hypnosis), 1u);
  RunFor(60);
  EXPECT_EQ(Unlocks(AchievementType::Hypnosis), 1u);
}

TEST_F(RulesTest, MovingOnBeforeThirtyThreeSecondsLosesHypnosis) {
  Complete(1, 2);
  RunFor(32);
  AchievementManager::OnContinuingPastStageAfterCompleted();
  // 32 + 10 = 42 seconds is well past the 33 needed, so the award can be missing only because
  // moving on stopped the timer.
  RunFor(10);
  EXPECT_FALSE(services->Recorded(AchievementType::Hypnosis));
}

TEST_F(RulesTest, ADancePartyAtLevelElevenLastsSixtySeconds) {
  services->musicLevel = 11;
  AchievementManager::OnFactoryStarted();
  EXPECT_TRUE(services->Recorded(AchievementType::ThatsMyJam));
  // The party starts with the factory and its limit is inclusive: nothing at 59.875 seconds,
  // earned at exactly 60. Frames of 1/8 second add up without rounding, which lets the test stand
  // right on the limit.
  RunFor(59.875);
  EXPECT_FALSE(services->Recorded(AchievementType::DanceParty));
  RunFor(0.125);
  EXPECT_TRUE(services->Recorded(AchievementType::DanceParty));
}

TEST_F(RulesTest, NoDancePartyInFastModeOrBelowLevelEleven) {
  services->musicLevel = 11;
  services->fastMode = true;
  AchievementManager::OnFactoryStarted();
  RunFor(61);
  // ThatsMyJam depends on the music level alone, so fast mode leaves it and blocks just the party.
  // At level 10 neither is earned, hence no calls at all in the second half.
  EXPECT_TRUE(services->Recorded(AchievementType::ThatsMyJam));
  EXPECT_FALSE(services->Recorded(AchievementType::DanceParty));

  services->calls.clear();
  services->fastMode = false;
  services->musicLevel = 10;
  AchievementManager::OnFactoryStarted();
  RunFor(61);
  EXPECT_TRUE(services->calls.empty());
}

TEST_F(RulesTest, TheDancePartyEndsWithAnyStopFastForwardEditOrCompletion) {
  const std::vector<std::pair<std::string, std::function<void()>>> stops{
      {"stop", [] { AchievementManager::OnFactoryStopped(); }},
      {"fast-forward", [] { AchievementManager::OnFastForwarding(); }},
      {"edit", [] { AchievementManager::OnConveyorsChanged(Kind::AddedStandard, {2, 2}); }},
      {"completion", [this] { Complete(1, 2); }},
  };
  services->musicLevel = 11;
  // Every pass starts the factory again for a fresh party. The stop comes at 30 seconds and the
  // wait ends at 70, past the 60 a party needs. Some stops earn other achievements, so the check
  // looks for DanceParty alone.
  for (const auto& [name, stop] : stops) {
    services->calls.clear();
    AchievementManager::OnFactoryStarted();
    RunFor(30);
    stop();
    RunFor(40);
    EXPECT_FALSE(services->Recorded(AchievementType::DanceParty)) << name;
  }
}

TEST_F(RulesTest, FastForwardEarnsZoooom) {
  AchievementManager::OnFastForwarding();
  EXPECT_TRUE(services->Recorded(AchievementType::Zoooom));
}

TEST_F(RulesTest, CareforaHintAfterFiveMinutesOfThinkingOncePerReset) {
  services->stageCurrent = true;
  // The limit is exclusive here: exactly 300 seconds earns nothing, and one more frame does.
  RunFor(300);
  EXPECT_FALSE(services->Recorded(AchievementType::CareforaHint));
  RunFor(0.125);
  EXPECT_EQ(Unlocks(AchievementType::CareforaHint), 1u);
  RunFor(600);
  EXPECT_EQ(Unlocks(AchievementType::CareforaHint), 1u);
  // Earning it throws the timer far below zero, which is what prevents a repeat. Even after 600
  // more seconds it is under -9000, so over 9300 further seconds would be needed to pass 300
  // again.
  EXPECT_LT(AchievementManager::state().timeThinkingAboutPuzzle, -9000.0);

  // A stage set-up starts the count again.
  AchievementManager::OnConveyorsChanged(Kind::CreateStage);
  RunFor(301);
  EXPECT_EQ(Unlocks(AchievementType::CareforaHint), 2u);
}

TEST_F(RulesTest, ThinkingTimeNeedsAStageAndAStoppedFactoryAndNoPause) {
  struct Case {
    std::string name;
    bool stage, running, paused;
  };
  for (const Case& c : {Case{"no stage", false, false, false}, Case{"running", true, true, false},
                        Case{"paused", true, false, true}}) {
    // Restarts the thinking timer so no time carries over between cases. Each case then runs 400
    // seconds, more than the 300 that would earn the hint if its one obstacle did not hold the
    // timer.
    AchievementManager::OnConveyorsChanged(Kind::CreateStage);
    services->stageCurrent = c.stage;
    services->factoryRunning = c.running;
    if (c.paused) AchievementManager::OnPause();
    RunFor(400);
    // Called for every case, paused or not, so that a pause cannot leak into whatever follows.
    AchievementManager::OnUnpause();
    EXPECT_FALSE(services->Recorded(AchievementType::CareforaHint)) << c.name;
  }
}

TEST_F(RulesTest, NoncommittalIsFourClearsWithinAMinute) {
  // Takes clear times in seconds from a fresh start, in ascending order: RunFor does nothing for a
  // negative span, so an earlier time would clear the board late. The reset keeps the services in
  // place, and the clock goes back to 0 along with the rules' own timers.
  auto ClearsAt = [&](std::vector<double> times) {
    AchievementManager::ResetForTests();
    services->calls.clear();
    services->now = 0;
    for (double t : times) {
      RunFor(t - services->now);
      AchievementManager::OnConveyorsChanged(Kind::BoardCleared);
    }
    return Unlocks(AchievementType::Noncommittal);
  };
  // What matters is the span from the first to the fourth clear: 59.9 seconds earns it, 60.1 does
  // not.
  EXPECT_EQ(ClearsAt({0, 20, 40, 59.9}), 1u);
  EXPECT_EQ(ClearsAt({0, 20, 40, 60.1}), 0u);
  // The window slides: the fifth clear counts from the second.
  EXPECT_EQ(ClearsAt({0, 20, 40, 60.1, 65}), 1u);
  // A fifth within a minute of the second earns it again, which changes nothing.
  EXPECT_EQ(ClearsAt({0, 20, 40, 59.9, 70}), 2u);
  // Five clears were made but the four latest times are kept, enough to compare a clear with the
  // third one before it.
  EXPECT_EQ(AchievementManager::state().boardClearTimes.size(), 4u);
}

TEST_F(RulesTest, MilestonesAreReportedAtEveryFiftiethDonut) {
  // 1000 is a multiple of 50, so all five milestones report, with divisors 10, 20, 30, 40 and 50:
  // 100, 50, 33.3, 25 and 20 percent. The record call of the first sits between the progress
  // calls, so they are filtered out before being indexed.
  Deliver(1000);
  std::vector<float> reported;
  for (const auto& call : services->calls) {
    if (call.sink == "progress") reported.push_back(call.percentage);
  }
  ASSERT_EQ(reported.size(), 5u);
  EXPECT_FLOAT_EQ(reported[0], 100.0f);
  EXPECT_FLOAT_EQ(reported[1], 50.0f);
  EXPECT_FLOAT_EQ(reported[2], 1000.0f / 30.0f);
  EXPECT_FLOAT_EQ(reported[4], 20.0f);
  EXPECT_EQ(services->Count("record"), 1u);
  EXPECT_TRUE(services->Recorded(AchievementType::TheOfficeFavorite));

  services->calls.clear();
  Deliver(1049);
  EXPECT_TRUE(services->calls.empty());

  // 1049 is silent and 1050 reports again. The first milestone keeps reporting beyond its goal,
  // 1050 / 10 = 105, and so is recorded once more.
  Deliver(1050);
  ASSERT_EQ(services->Count("progress"), 5u);
  EXPECT_EQ(services->calls[0].achievement, AchievementType::TheOfficeFavorite);
  EXPECT_FLOAT_EQ(services->calls[0].percentage, 105.0f);
  EXPECT_EQ(services->Count("record"), 1u);
}

}  // namespace
}  // namespace achievement_test
