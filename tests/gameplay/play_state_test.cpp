/*
 * Checks the static play state of GameplayManager and the kiosk flags that alter it, mostly
 * through a shared fixture that supplies the game harness. The current world and stage start
 * unset, are filled from the save on first read and are written back on set unless the kiosk
 * blocks saving. SetDemoMode passes the flags on to the board and save services and empties the
 * cached stage lists. Tests that depend on the save or catalogue call StartPlatform before they
 * touch the numbers. The last tests load the kiosk settings from JSON, both valid and malformed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "board/board_services.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "gameplay/gameplay_manager.h"
#include "save/save_manager.h"
#include "save/save_services.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace gameplay_test {
namespace {

TEST_F(GameplayTest, PlayStateStartsAtItsProcessStartValues) {
  // The raw field is read here because currentWorldNumber() would replace the unset marker with a
  // number from the save.
  EXPECT_EQ(GameplayManager::_cw, GameplayManager::INVALID_WORLD);
  EXPECT_EQ(GameplayManager::_cs, GameplayManager::INVALID_STAGE);
  EXPECT_EQ(GameplayManager::currentStage, nullptr);
  EXPECT_FALSE(GameplayManager::isPlaying || GameplayManager::isPaused || GameplayManager::isPlayingBack);
  EXPECT_FALSE(GameplayManager::isFastForwarding());
  EXPECT_EQ(GameplayManager::speedModifier, 1.0f);
  EXPECT_EQ(GameplayManager::CurrentHintLevel(), 0);
  EXPECT_TRUE(GameplayManager::_validStages.empty());
  EXPECT_EQ(GameplayManager::demoMode(), DemoMode{});
  EXPECT_TRUE(GameplayManager::isMobile());
  EXPECT_EQ(PlatformBoot::GameSceneName(), "MobileScene");
}

// The stored pair goes into the save as it is, in range or not; the second pair is what must come
// back, so -3 and -1 are expected to read as 1 and 1.
struct StoredCase {
  const char* name;
  int storedWorld, storedStage;
  int world, stage;  // read back without the kiosk
};

class PlayStateTable : public GameplayTest, public ::testing::WithParamInterface<std::tuple<StoredCase, bool>> {};

// The save holds the numbers to the catalogue; the kiosk that blocks saving
// starts at world 1, stage 1 and never writes them. (The save reads its other
// copy whenever world or stage is 1, so the in-range case keeps clear of 1.)
TEST_P(PlayStateTable, ReadsAndWritesTheCurrentWorldAndStage) {
  const auto& [c, blockSaving] = GetParam();
  StartPlatform();
  SaveManager::SetCurrentWorld(c.storedWorld);
  SaveManager::SetCurrentStage(c.storedStage);
  // Taken before the kiosk is switched on, so the end of the test can show that blocked writes
  // left the save as it was.
  const int savedWorld = SaveManager::GetCurrentWorld();
  const int savedStage = SaveManager::GetCurrentStage();
  if (blockSaving) GameplayManager::SetDemoMode(Kiosk(true));

  EXPECT_EQ(GameplayManager::currentWorldNumber(), blockSaving ? 1 : c.world);
  EXPECT_EQ(GameplayManager::currentStageNumber(), blockSaving ? 1 : c.stage);
  // A repeated read must use the number already held. The check below compares the whole event
  // list, so a second EvCurrentWorldSet from this call would fail it.
  EXPECT_EQ(GameplayManager::currentWorldNumber(), blockSaving ? 1 : c.world);
  EXPECT_EQ(game.events.Lines(),
            std::vector<std::string>{"EvCurrentWorldSet(worldNumber=" + std::to_string(blockSaving ? 1 : c.world) + ")"});

  GameplayManager::SetCurrentWorldNumber(2);
  GameplayManager::SetCurrentStageNumber(2);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 2);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
  // One event came from the first read and one from the setter. In the InRange case with saving
  // on, the world was already 2, so setting the same number again still has to raise the event.
  EXPECT_EQ(game.events.Count("EvCurrentWorldSet"), 2u);
  EXPECT_EQ(SaveManager::GetCurrentWorld(), blockSaving ? savedWorld : 2);
  EXPECT_EQ(SaveManager::GetCurrentStage(), blockSaving ? savedStage : 2);

  // World select's "no stage selected" stays 0; it is not read back from the save.
  GameplayManager::SetCurrentStageNumber(0);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 0);
  EXPECT_FALSE(GameplayManager::IsAvailableStageSelected());
}

// Four stored cases times two saving modes give eight tests. AboveTheCatalogue stores 7 and 9 and
// expects 2 and 2, the upper limits here.
INSTANTIATE_TEST_SUITE_P(
    StoredNumbers, PlayStateTable,
    ::testing::Combine(::testing::Values(StoredCase{"InRange", 2, 2, 2, 2}, StoredCase{"Zero", 0, 0, 1, 1},
                                         StoredCase{"Negative", -3, -1, 1, 1},
                                         StoredCase{"AboveTheCatalogue", 7, 9, 2, 2}),
                       ::testing::Bool()),
    [](const auto& info) {
      // Test names must be unique and free of spaces, so the mode is appended to the case name, as
      // in Zero_KioskBlocksSaving.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_KioskBlocksSaving" : "_Saving");
    });

TEST_F(GameplayTest, AStageIsSelectedOnlyWithBothNumbersAndAnAvailableStage) {
  StartPlatform();
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  // The first stage of a world is always available.
  EXPECT_TRUE(GameplayManager::IsAvailableStageSelected());
  GameplayManager::SetCurrentStageNumber(2);
  // Stage 2 is in range but not yet visited, so a valid number alone does not count as a
  // selection; marking A2 visited below is what makes it available.
  EXPECT_FALSE(GameplayManager::IsAvailableStageSelected());
  SaveManager::SetStageVisited("A2");
  EXPECT_TRUE(GameplayManager::IsAvailableStageSelected());

  GameplayManager::_cw = 0;  // the world not yet read: it is read from the save, never 0
  GameplayManager::SetCurrentStageNumber(0);
  EXPECT_FALSE(GameplayManager::IsAvailableStageSelected());
}

TEST_F(GameplayTest, FirstAndLastWorldFollowTheCatalogue) {
  StartPlatform();
  GameplayManager::SetCurrentWorldNumber(1);
  EXPECT_TRUE(GameplayManager::IsCurrentWorldFirstWorld());
  EXPECT_FALSE(GameplayManager::IsCurrentWorldLastWorld());
  GameplayManager::SetCurrentWorldNumber(2);
  EXPECT_FALSE(GameplayManager::IsCurrentWorldFirstWorld());
  EXPECT_TRUE(GameplayManager::IsCurrentWorldLastWorld());
  // With demo worlds the catalogue is the single demo world.
  DemoMode demo = Kiosk(true);
  demo._useDemoWorlds = true;
  // The flags go in before the world is set, since they swap the catalogue that decides which
  // world is first and last. With one world, number 1 must be both.
  GameplayManager::SetDemoMode(demo);
  GameplayManager::SetCurrentWorldNumber(1);
  EXPECT_TRUE(GameplayManager::IsCurrentWorldFirstWorld() && GameplayManager::IsCurrentWorldLastWorld());
}

TEST_F(GameplayTest, FastForwardSetsTheBaseMultiplierFromNow) {
  // Moves the clock off zero, so that a start time left at its default could not pass for the
  // current time. The 0.9 bound below leaves room for rounding.
  game.StepSeconds(1.0);
  GameplayManager::SetFastForwarding(true);
  EXPECT_EQ(GameplayManager::speedModifier, GameplayManager::BASE_SPEED_MODIFIER);
  EXPECT_FLOAT_EQ(GameplayManager::_lastFastForwardStartTime, static_cast<float>(engine::Time::time()));
  EXPECT_GT(GameplayManager::_lastFastForwardStartTime, 0.9f);
  GameplayManager::SetFastForwarding(false);
  EXPECT_EQ(GameplayManager::speedModifier, 1.0f);
  EXPECT_FALSE(GameplayManager::isFastForwarding());
}

// ---- The kiosk flags ----------------------------------------------------------------

TEST(DemoModeTest, EveryPropertyIsFalseWhileTheKioskIsOff) {
  // The values are positional: isActive comes first, followed by the eight flags. Reordering the
  // fields of DemoMode would change what this line sets.
  DemoMode all{false, true, true, true, true, true, true, true, true};
  EXPECT_FALSE(all.skipWorldSelect() || all.useDemoWorlds() || all.blockSaving() || all.demoRestartCountdown() ||
               all.showSteamPageOnQuit() || all.disallowQuit() || all.recordAnalytics() ||
               all.showOnlyPressAButtonOnMainMenu());
  all.isActive = true;
  EXPECT_TRUE(all.skipWorldSelect() && all.useDemoWorlds() && all.blockSaving() && all.demoRestartCountdown() &&
              all.showSteamPageOnQuit() && all.disallowQuit() && all.recordAnalytics() &&
              all.showOnlyPressAButtonOnMainMenu());
}

TEST(DemoModeTest, TheDefaultIsActiveWithWorldSelectSkippedOnly) {
  DemoMode expected;
  expected.isActive = true;
  expected._skipWorldSelect = true;
  // Comparing whole objects also catches a further flag that gets switched on by default.
  EXPECT_EQ(DemoMode::CreateDefault(), expected);
}

TEST_F(GameplayTest, SettingTheFlagsReachesTheCatalogueAndTheSaveAndEmptiesTheStageCache) {
  EXPECT_FALSE(BoardServices::DemoModeIsActive());
  // Plants a cache entry by hand; without it the emptiness check below would pass even if
  // SetDemoMode left the cache alone.
  GameplayManager::_validStages[1] = {1, 2};
  DemoMode demo = Kiosk(true);
  demo._useDemoWorlds = true;
  GameplayManager::SetDemoMode(demo);
  EXPECT_TRUE(BoardServices::DemoModeIsActive());
  EXPECT_TRUE(BoardServices::UseDemoWorlds());
  EXPECT_TRUE(SaveServices::BlockSaving());
  EXPECT_TRUE(GameplayManager::_validStages.empty());

  // Fields set with the kiosk off reach nobody.
  demo.isActive = false;
  GameplayManager::SetDemoMode(demo);
  EXPECT_FALSE(BoardServices::DemoModeIsActive() || BoardServices::UseDemoWorlds() || SaveServices::BlockSaving());
}

TEST(DemoSettingsTest, TheShippedKioskSettingsHoldTheEventMachineFlags) {
  testing_support::SceneHarness game;
  std::optional<DemoSettings> settings = DemoSettings::Load();
  // Stops the test when loading fails, because the next line dereferences the optional.
  ASSERT_TRUE(settings);
  const DemoMode& m = settings->demoMode;
  EXPECT_TRUE(m.isActive && m.skipWorldSelect() && m.useDemoWorlds() && m.blockSaving() && m.demoRestartCountdown() &&
              m.disallowQuit() && m.showOnlyPressAButtonOnMainMenu());
  // isActive was found true above, so these two are false through their own flags and not because
  // the kiosk is off.
  EXPECT_FALSE(m.recordAnalytics() || m.showSteamPageOnQuit());
}

TEST_F(GameplayTest, MalformedKioskSettingsAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The cases are a number in place of a boolean, a misspelt flag, an object without the demoMode
  // key, and a root that is an array. The last two share one reason.
  for (const Case& c : {Case{"{\"demoMode\": {\"isActive\": 1}}", "not true or false"},
                        Case{"{\"demoMode\": {\"isActiv\": true}}", "unknown flag \"isActiv\""},
                        Case{"{\"flags\": {}}", "no \"demoMode\""}, Case{"[1]", "no \"demoMode\""}}) {
    game.WriteContent("Data/DemoSettings.json", c.text);
    // Each turn overwrites the same file and starts with an empty log, so a reason logged for an
    // earlier case cannot satisfy this one.
    game.log.Clear();
    EXPECT_FALSE(DemoSettings::Load()) << c.text;
    EXPECT_TRUE(game.log.Contains(engine::LogType::Error, c.reason)) << c.text;
  }
  // For an absent file just the empty result is checked, not a logged reason.
  EXPECT_FALSE(DemoSettings::Load("Data/Missing"));
}

}  // namespace
}  // namespace gameplay_test
