// The progress record's JSON form and the save manager over the real
// platform start-up and save container.
#include "save/save_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include "board/board_services.h"
#include "board/conveyor_belt.h"
#include "board/stage_parser.h"
#include "engine/core/log.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "simulation/stage_simulation.h"
#include "save/preference_blob.h"
#include "tests/save/save_fixture.h"

namespace KWB {
namespace {

// Compared byte for byte with ToJson and with the written container, so member order, the missing
// spaces and the defaults (world 1, stage 1, isNewSave true) are all part of the stored format.
const std::string kFreshJson =
    R"({"visitedLevels":[],"completedLevels":[],"completedLevelsLayouts":[],"completedLevelsIterations":[],)"
    R"("currentWorld":1,"currentStage":1,"totalNumberOfDonutsDelivered":0,"completedAchievements":[],)"
    R"("isNewSave":true,"hasSeenOutro":false})";

// Low byte first. Each cast keeps only the lowest eight bits of its shift, so 300 (0x12C) becomes
// 2C 01 00 00.
Bytes Le32(std::size_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 24)};
}

// Builds the expected file without the save code: a zero format byte, then each blob behind its
// four-byte length, preferences before progress. An empty blob still takes its length, so no
// preferences with "{}" gives 1 + 4 + 0 + 4 + 2 = 11 bytes.
Bytes Container(const Bytes& prefs, const std::string& progress) {
  Bytes out{0};
  for (const Bytes& blob : {prefs, Bytes(progress.begin(), progress.end())}) {
    Bytes length = Le32(blob.size());
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), blob.begin(), blob.end());
  }
  return out;
}

TEST(SaveDataJson, FreshRecordIsExact) {
  EXPECT_EQ(SaveData().ToJson(), kFreshJson);
  SaveData::Parsed back = SaveData::FromJson(kFreshJson);
  // Stops the test here on a failed parse, because the next line dereferences the optional.
  ASSERT_TRUE(back.record.has_value());
  EXPECT_EQ(*back.record, SaveData());
}

TEST(SaveDataJson, FilledRecordRoundTripsWithEscapedLineBreaks) {
  SaveData d;
  d.visitedLevels = {"A1", "A2"};
  d.completedLevels = {"A1"};
  // Holds a real line break, which JSON text can't carry raw. The raw string below therefore
  // expects a backslash and an n in its place.
  d.completedLevelsLayouts = {"--\nI-"};
  d.completedLevelsIterations = {-1};
  d.currentWorld = 2;
  d.currentStage = 3;
  // The largest 32-bit signed value has to pass both ways unchanged. One case in the next test
  // goes past 32 bits and must be refused.
  d.totalNumberOfDonutsDelivered = 2147483647;
  d.completedAchievements = {0, 77};
  d.isNewSave = false;
  d.hasSeenOutro = true;
  const std::string json = d.ToJson();
  EXPECT_EQ(json,
            R"({"visitedLevels":["A1","A2"],"completedLevels":["A1"],"completedLevelsLayouts":["--\nI-"],)"
            R"("completedLevelsIterations":[-1],"currentWorld":2,"currentStage":3,)"
            R"("totalNumberOfDonutsDelivered":2147483647,"completedAchievements":[0,77],"isNewSave":false,)"
            R"("hasSeenOutro":true})");
  EXPECT_EQ(*SaveData::FromJson(json).record, d);
}

TEST(SaveDataJson, ReadingIsLenientAboutMembersAndStrictAboutTypes) {
  struct Case {
    const char* name;
    const char* json;
    bool parses;
  };
  // An absent or unknown member is accepted, but one value of the wrong type fails the whole
  // record. 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits, so the reader
  // must refuse it instead.
  for (const Case& c : {Case{"missing members", R"({"currentWorld":2})", true},
                        Case{"unknown members", R"({"future":[1,2],"isNewSave":false})", true},
                        Case{"empty object", "{}", true},
                        Case{"not JSON", "{\"visitedLevels\":[", false},
                        Case{"an array", "[]", false},
                        Case{"text where a number belongs", R"({"currentWorld":"2"})", false},
                        Case{"number past 32 bits", R"({"totalNumberOfDonutsDelivered":4294967296})", false},
                        Case{"fraction", R"({"currentStage":1.5})", false},
                        Case{"number in a text list", R"({"visitedLevels":[1]})", false},
                        Case{"boolean as a number", R"({"isNewSave":1})", false}}) {
    EXPECT_EQ(SaveData::FromJson(c.json).record.has_value(), c.parses) << c.name;
  }
  // Absent members keep their defaults, here stage 1 and isNewSave true. The null layout becomes
  // an empty string rather than being dropped, so "x" stays at index 1. Layouts are matched to
  // completed levels by index.
  SaveData::Parsed partial = SaveData::FromJson(R"({"currentWorld":2,"completedLevelsLayouts":[null,"x"]})");
  EXPECT_EQ(partial.record->currentWorld, 2);
  EXPECT_EQ(partial.record->currentStage, 1);
  EXPECT_TRUE(partial.record->isNewSave);
  EXPECT_EQ(partial.record->completedLevelsLayouts, (std::vector<std::string>{"", "x"}));

  // 99 and -1 are removed without failing the record, the others keep their order, and each
  // removal adds one correction, which makes two.
  SaveData::Parsed achievements = SaveData::FromJson(R"({"completedAchievements":[3,99,-1,77]})");
  EXPECT_EQ(achievements.record->completedAchievements, (std::vector<std::int32_t>{3, 77}));
  EXPECT_EQ(achievements.corrections.size(), 2u);
}

class SaveManagerTest : public SaveTest {
 protected:
  // The event manager is global, so its state is reset after each test and not carried into the
  // next.
  ~SaveManagerTest() override { EventBus::EventManager::ResetGlobal(); }

  // The file has to be on disk before Boot, because start-up makes the local read. Without a
  // second argument the preference blob has length zero.
  void BootWith(const SaveData& data, const Bytes& prefs = {}) {
    WriteSaveFile(Container(prefs, data.ToJson()));
    Boot();
  }
  // Finds a stage by name, wherever the catalogue puts it. World and stage numbers start at 1, so
  // both loops include their upper bound. Returns null when no stage has the name.
  std::shared_ptr<StageData> Stage(const char* name) {
    auto names = GameDataManager::GetAllStageNames();
    for (std::int32_t w = 1; w <= GameDataManager::GetWorldCount(); ++w) {
      for (std::int32_t s = 1; s <= GameDataManager::GetStageCountForWorld(w); ++s) {
        auto stage = GameDataManager::GetStageData(w, s);
        if (stage->stageName == name) return stage;
      }
    }
    return nullptr;
  }
  // Reads the file, not the manager's memory, so a change shows here only after it has been
  // written. The stored record must parse, as the optional is dereferenced unchecked.
  SaveData Stored() { return *SaveData::FromJson(StoredProgress()).record; }
};

TEST_F(SaveManagerTest, AFreshSaveAndItsGoldenContainer) {
  std::vector<std::string> analytics;
  // Set before Boot, as the first-start entry is sent during start-up. The log capture below is
  // opened early for the same reason.
  SaveServices::SetAnalyticsWriter([&](const std::string& entry) { analytics.push_back(entry); });
  engine::LogCapture log;
  Boot();
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "SaveManager Initialized"));
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "SaveManager.OnSaveDataRead called.  localRead=True"));
  EXPECT_EQ(analytics, (std::vector<std::string>{"ApplicationStartedForFirstTime"}));
  EXPECT_TRUE(SaveManager::hasAttemptedLocalRead());
  EXPECT_FALSE(SaveManager::hasAttemptedCloudRead());
  EXPECT_TRUE(SaveManager::GetIsNewSave());
  EXPECT_EQ(SaveManager::GetCurrentWorld(), 1);
  EXPECT_EQ(SaveManager::GetCurrentStage(), 1);
  EXPECT_EQ(SaveManager::GetNumberOfDonutsDeliveredThreshold(), 1000);
  EXPECT_FALSE(ReadSaveFile().has_value());  // nothing is written at start-up

  SaveManager::PushSaveData();
  EXPECT_TRUE(log.Contains(engine::LogType::Info,
                           "Pushed Save File. hasAttemptedLocalRead=True  hasAttemptedCloudRead=False"));
  // An empty preference store is still written as a blob of nine zero bytes, so the first length
  // in this file is 9 and not 0.
  EXPECT_EQ(*ReadSaveFile(), Container(Bytes(9, 0), kFreshJson));

  // A later start is not a new player's first.
  analytics.clear();
  // The flag has to reach the file before the restart. Otherwise the stored record would still say
  // isNewSave and the next start would count as a first one.
  SaveManager::SetIsNewSave(false);
  SaveManager::PushSaveData();
  Restart();
  EXPECT_TRUE(analytics.empty());
  EXPECT_FALSE(SaveManager::GetIsNewSave());
}

TEST_F(SaveManagerTest, ProgressAndPreferencesSurviveARestart) {
  Boot();
  SaveManager::SetStageVisited("A1");
  SaveManager::SetStageCompleted("A1");
  SaveManager::SetCurrentWorld(2);
  SaveManager::SetCurrentStage(1);
  // Unlocked twice on purpose: the stored list must hold the value 5 once.
  SaveManager::OnAchievementUnlocked(AchievementType::ZigZag);
  SaveManager::OnAchievementUnlocked(AchievementType::ZigZag);
  SaveManager::SetHasSeenOutro(true);
  PlayerPrefsWrapper::SetInt("SETTINGS_KEY_UISIZE", 3);
  // One push writes both blobs. The preference set just above has no save call of its own and
  // still has to come back after the restart.
  SaveManager::PushSaveData();
  Restart();
  EXPECT_TRUE(SaveManager::GetStageVisited("A1"));
  EXPECT_TRUE(SaveManager::GetStageCompleted("A1"));
  EXPECT_FALSE(SaveManager::GetStageCompleted("A2"));
  EXPECT_EQ(SaveManager::GetCurrentWorld(), 2);
  EXPECT_TRUE(SaveManager::GetHasSeenOutro());
  EXPECT_EQ(Stored().completedAchievements, (std::vector<std::int32_t>{5}));
  EXPECT_EQ(PlayerPrefsWrapper::GetInt("SETTINGS_KEY_UISIZE"), 3);
  // The board's unlock rule asks the save manager.
  EXPECT_TRUE(BoardServices::GetStageVisited("A1"));
  // Completing A1 opens the second stage of world 1. World 2 stays closed even though the current
  // world was set to 2, so that setting alone unlocks nothing.
  EXPECT_TRUE(GameDataManager::GetStageAvailable(1, 2));
  EXPECT_FALSE(GameDataManager::GetStageAvailable(2, 1));
}

TEST_F(SaveManagerTest, DonutThresholds) {
  struct Case {
    std::int32_t total;
    std::int32_t threshold;
  };
  // A threshold is passed only when the total goes above it: 2000 still gives 1000 and 2001 gives
  // 2000. The same edge is checked from both sides at 5000 and 10000. Totals below the first
  // threshold also give 1000.
  for (const Case& c : {Case{0, 1000}, Case{2000, 1000}, Case{2001, 2000}, Case{3001, 3000}, Case{4001, 4000},
                        Case{5000, 4000}, Case{5001, 5000}, Case{10000, 5000}, Case{10001, 10000}}) {
    // The manager's state is static, so each case restarts before its own total is written and
    // read.
    Restart();
    SaveData d;
    d.totalNumberOfDonutsDelivered = c.total;
    BootWith(d);
    EXPECT_EQ(SaveManager::GetNumberOfDonutsDeliveredThreshold(), c.threshold) << c.total;
  }
}

TEST_F(SaveManagerTest, TheDonutTotalCountsUpAndSaturates) {
  SaveData d;
  // One below the maximum: the first delivery reaches 2147483647 and the second must stay there,
  // since going past it would be signed overflow.
  d.totalNumberOfDonutsDelivered = std::numeric_limits<std::int32_t>::max() - 1;
  BootWith(d);
  EXPECT_EQ(SaveManager::IncrementNumberOfDonutsDelivered(), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(SaveManager::IncrementNumberOfDonutsDelivered(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(SaveManagerTest, AWinStoresItsLayoutAtItsOwnIndexAndARepeatReplacesIt) {
  Boot();
  // Completing by name alone gives no belts or step count, so these two stages get an empty layout
  // and -1. Those fillers keep the three lists the same length, and A1's win lands at index 2 in
  // each.
  SaveManager::SetStageCompleted("A2");
  SaveManager::SetStageCompleted("B1");
  const auto a1 = Stage("A1");
  ASSERT_NE(a1, nullptr);
  std::vector<std::shared_ptr<ConveyorBelt>> first{std::make_shared<ConveyorBelt>(Orientation::Right, 1, 2, false)};
  SaveManager::SetStageCompleted(*a1, first, 12);
  SaveManager::PushSaveData();
  SaveData stored = Stored();
  // The order is that of completion, not of the catalogue.
  EXPECT_EQ(stored.completedLevels, (std::vector<std::string>{"A2", "B1", "A1"}));
  ASSERT_EQ(stored.completedLevelsLayouts.size(), 3u);
  EXPECT_EQ(stored.completedLevelsLayouts[0], "");
  EXPECT_EQ(stored.completedLevelsLayouts[1], "");
  EXPECT_EQ(stored.completedLevelsLayouts[2], StageParser::GetStageAsString(*a1, {}, first, true, true));
  EXPECT_EQ(stored.completedLevelsIterations, (std::vector<std::int32_t>{-1, -1, 12}));
  // Nothing marked A1 as visited; completing it did.
  EXPECT_TRUE(SaveManager::GetStageVisited("A1"));

  // Differs from the first win in belt count, direction and steps, so a layout left over from that
  // win would show. The list sizes must not grow.
  std::vector<std::shared_ptr<ConveyorBelt>> second{std::make_shared<ConveyorBelt>(Orientation::Up, 3, 0, false),
                                                    std::make_shared<ConveyorBelt>(Orientation::Up, 3, 1, false)};
  SaveManager::SetStageCompleted(*a1, second, 20);
  SaveManager::PushSaveData();
  stored = Stored();
  EXPECT_EQ(stored.completedLevels.size(), 3u);
  EXPECT_EQ(stored.completedLevelsIterations, (std::vector<std::int32_t>{-1, -1, 20}));

  std::shared_ptr<StageData> layout;
  ASSERT_TRUE(SaveManager::TryGetCompletedLayoutForStage("A1", layout));
  ASSERT_EQ(layout->startingConveyorBelts.size(), 2u);
  EXPECT_EQ(layout->startingConveyorBelts[0]->orientation, Orientation::Up);
  // A value that no outcome here produces, so the 20 checked below must have been written by the
  // call.
  std::int32_t steps = -5;
  EXPECT_TRUE(SaveManager::TryGetCompletedWinIterationsForStage("A1", steps));
  EXPECT_EQ(steps, 20);
  // A failed lookup also has to clear its output. The layout still holds A1's two belts and steps
  // still holds 20 at this point, and they must become null and 0.
  EXPECT_FALSE(SaveManager::TryGetCompletedLayoutForStage("A2", layout));
  EXPECT_EQ(layout, nullptr);
  EXPECT_FALSE(SaveManager::TryGetCompletedWinIterationsForStage("A2", steps));
  EXPECT_EQ(steps, 0);
}

TEST_F(SaveManagerTest, AWinFromTheSimulationStoresItsBeltsAndStepNumber) {
  Boot();
  const auto a1 = Stage("A1");
  StageSimulation simulation(a1);
  for (std::int32_t x = 1; x <= 3; ++x) {
    simulation.conveyorBeltPieces().push_back(std::make_shared<ConveyorBelt>(Orientation::Right, x, 2, false));
  }
  // The reset comes after the belts are laid and before the first step, and the count checked
  // below starts from it.
  simulation.ResetSimulation(false);
  for (int i = 0; i < 3; ++i) simulation.RunSimulationStep(0);
  ASSERT_EQ(simulation.StepNumber(), 3);
  // This overload takes both the belts and the step number from the simulation. Nothing is pushed,
  // so the lookups below are answered from memory.
  SaveManager::SetStageCompleted(*a1, simulation);
  std::shared_ptr<StageData> layout;
  ASSERT_TRUE(SaveManager::TryGetCompletedLayoutForStage("A1", layout));
  EXPECT_EQ(layout->startingConveyorBelts.size(), 3u);
  std::int32_t steps = 0;
  ASSERT_TRUE(SaveManager::TryGetCompletedWinIterationsForStage("A1", steps));
  EXPECT_EQ(steps, 3);
}

TEST_F(SaveManagerTest, StoredLayoutsAreCheckedBeforeAnythingLaysThem) {
  SaveData d;
  d.completedLevels = {"A1", "A2", "B1"};
  // A1 is 5 x 5: the belt in the top-right corner of this 7 x 7 layout is off its board.
  d.completedLevelsLayouts = {"------I\n-------\n-------\n-------\n-------\n-I-----\n-------", "",
                              "WinOrder: many; Plain\n-I-"};
  // One entry for three completed levels: A1 at index 0 has 7 steps, while B1 at index 2 lies past
  // the end and must be reported as having none.
  d.completedLevelsIterations = {7};
  BootWith(d);
  // Opened after start-up, so the warning checked below comes from the lookup and not from reading
  // the file.
  engine::LogCapture log;
  std::shared_ptr<StageData> layout;
  ASSERT_TRUE(SaveManager::TryGetCompletedLayoutForStage("A1", layout));
  // Only the belt off the board is dropped; the rest of the layout is kept. Rows count from the
  // bottom, so the sixth of seven lines is y = 1 and its belt is at (1, 1). The top-right belt is
  // at (6, 6), outside a 5 x 5 board whose coordinates end at 4.
  ASSERT_EQ(layout->startingConveyorBelts.size(), 1u);
  EXPECT_EQ(layout->startingConveyorBelts[0]->X(), 1);
  EXPECT_EQ(layout->startingConveyorBelts[0]->Y(), 1);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "off the board"));
  EXPECT_FALSE(SaveManager::TryGetCompletedLayoutForStage("A2", layout));  // empty text
  EXPECT_FALSE(SaveManager::TryGetCompletedLayoutForStage("B1", layout));  // does not parse
  std::int32_t steps = 0;
  EXPECT_FALSE(SaveManager::TryGetCompletedWinIterationsForStage("B1", steps));  // list is shorter
}

TEST_F(SaveManagerTest, CurrentWorldAndStageAreClampedToTheCatalogue) {
  SaveData d;
  d.currentWorld = 9;
  d.currentStage = 9;
  BootWith(d);
  // The catalogue has two worlds, so 9 reads as 2. The stage is then limited by that clamped
  // world, not by the stored one.
  EXPECT_EQ(SaveManager::GetCurrentWorld(), 2);
  EXPECT_EQ(SaveManager::GetCurrentStage(), 1);  // world 2 has one stage
  SaveManager::SetCurrentWorld(-4);
  SaveManager::SetCurrentStage(2);
  // The world -4 reads as 1, which has two stages, so stage 2 stands. Clamping is done on reading
  // only, as the stored value below shows.
  EXPECT_EQ(SaveManager::GetCurrentWorld(), 1);
  EXPECT_EQ(SaveManager::GetCurrentStage(), 2);
  SaveManager::PushSaveData();
  EXPECT_EQ(Stored().currentWorld, -4);  // kept as stored
}

TEST_F(SaveManagerTest, WorldAndGameCounts) {
  Boot();
  EXPECT_FALSE(SaveManager::AllStagesCompleteInWorld(1));
  SaveManager::SetStageCompleted("A1");
  SaveManager::SetStageCompleted("B1");
  // No catalogue stage has this name. It is recorded as completed but must not count, so the
  // game's total below is 2 and not 3.
  SaveManager::SetStageCompleted("Elsewhere");
  EXPECT_EQ(SaveManager::NumberOfStagesCompletedInWorld(1), 1);
  EXPECT_TRUE(SaveManager::AllStagesCompleteInWorld(2));
  EXPECT_EQ(SaveManager::NumberOfStagesCompletedInGame(), 2);
  EXPECT_FALSE(SaveManager::IsEveryStageInGameCompleted());
  SaveManager::SetStageCompleted("A2");
  EXPECT_TRUE(SaveManager::IsEveryStageInGameCompleted());
  EXPECT_EQ(SaveManager::NumberOfStagesCompletedInGame(), 3);
}

// The kiosk's demo list has one world; the whole game still has two.
TEST_F(SaveManagerTest, WholeGameCountsIgnoreTheKiosksDemoWorlds) {
  struct DemoWorlds final : IKioskFlags {
    bool isActive() const override { return true; }
    bool useDemoWorlds() const override { return true; }
  };
  Boot();
  BoardServices::SetKioskFlags(std::make_shared<DemoWorlds>());
  // Confirms that the demo list is really in use; with two worlds here the checks below would
  // prove nothing.
  ASSERT_EQ(GameDataManager::GetWorldCount(), 1);
  SaveManager::SetStageCompleted("A1");
  SaveManager::SetStageCompleted("A2");
  // A1 and A2 fill the only demo world, yet B1 is still open in the whole game, so the game isn't
  // complete.
  EXPECT_FALSE(SaveManager::IsEveryStageInGameCompleted());
  EXPECT_EQ(SaveManager::NumberOfStagesCompletedInGame(), 2);
  SaveManager::SetStageCompleted("B1");
  EXPECT_TRUE(SaveManager::IsEveryStageInGameCompleted());
  EXPECT_EQ(SaveManager::NumberOfStagesCompletedInGame(), 3);
}

TEST_F(SaveManagerTest, TheKioskModeBlocksEveryWriteButNotTheMemory) {
  SaveData d;
  d.visitedLevels = {"A1"};
  BootWith(d);
  const Bytes before = *ReadSaveFile();
  SaveServices::SetBlockSavingQuery([] { return true; });
  // The stored record still has isNewSave true, its default. The answer is false because saving is
  // blocked.
  EXPECT_FALSE(SaveManager::GetIsNewSave());
  SaveManager::SetStageVisited("A2");
  PlayerPrefsWrapper::SetInt("k", 1);
  SaveManager::PushSaveData();
  PlayerPrefsWrapper::Save();  // as a settings change saves the store
  EXPECT_EQ(*ReadSaveFile(), before);
  EXPECT_EQ(PlayerPrefsWrapper::GetInt("k", 0), 1);
  EXPECT_TRUE(SaveManager::GetStageVisited("A1"));
  EXPECT_TRUE(SaveManager::GetStageVisited("A2"));
  // Clearing empties the copies in memory and still writes nothing.
  SaveManager::ClearSaveData();
  EXPECT_EQ(*ReadSaveFile(), before);  // not even the preferences
  EXPECT_FALSE(SaveManager::GetStageVisited("A1"));
  EXPECT_FALSE(SaveManager::GetStageVisited("A2"));
  // The cleared record is also different from the file, so a push at this point would show if the
  // block were not asked again.
  SaveManager::PushSaveData();
  EXPECT_EQ(*ReadSaveFile(), before);
}

TEST_F(SaveManagerTest, ClearingResetsBothCopiesSoADeliveryCountsFromOne) {
  SaveData d;
  d.visitedLevels = {"A1"};
  d.totalNumberOfDonutsDelivered = 50;
  d.isNewSave = false;
  BootWith(d);
  // Called for its effect: asking about a visit loads the second copy. Without it the clear would
  // be tried with only one copy loaded.
  EXPECT_FALSE(SaveManager::GetStageVisited("B1"));  // both copies now hold the stored record
  SaveManager::ClearSaveData();
  // Clearing writes the fresh record at once, with no push.
  EXPECT_EQ(StoredProgress(), kFreshJson);
  EXPECT_FALSE(SaveManager::GetStageVisited("A1"));
  EXPECT_TRUE(SaveManager::GetIsNewSave());
  // A copy that had kept the old total of 50 would make this 51.
  EXPECT_EQ(SaveManager::IncrementNumberOfDonutsDelivered(), 1);
  SaveManager::PushSaveData();
  EXPECT_EQ(Stored().totalNumberOfDonutsDelivered, 1);
}

TEST_F(SaveManagerTest, ACloudReadMergesIntoTheLocalCopy) {
  SaveData local;
  local.visitedLevels = {"A1"};
  local.totalNumberOfDonutsDelivered = 10;
  local.completedAchievements = {1};
  BootWith(local);
  SaveData cloud;
  cloud.visitedLevels = {"B1", "A1"};
  cloud.completedLevels = {"B1"};
  cloud.totalNumberOfDonutsDelivered = 30;
  cloud.completedAchievements = {2};
  cloud.isNewSave = false;
  cloud.hasSeenOutro = true;
  // Must come before OnSaveDataRead, which is called with a null and an empty argument and so has
  // to take the bytes from here.
  ConsoleSaveHelper::SetLastDataRead(
      std::make_shared<const Bytes>(ConsoleSaveHelper::ConvertFromString(cloud.ToJson())), 0, 1);
  // The false marks this as a cloud read, where start-up's own call logs localRead=True. It merges
  // into what is held rather than replacing it.
  SaveManager::OnSaveDataRead(nullptr, {}, false);
  EXPECT_TRUE(SaveManager::hasAttemptedCloudRead());
  SaveManager::PushSaveData();  // both copies go to the same blob; the cloud one last
  SaveData merged = Stored();
  // The cloud's entries come first and a shared one appears once. Achievements merge in the same
  // order.
  EXPECT_EQ(merged.visitedLevels, (std::vector<std::string>{"B1", "A1"}));
  EXPECT_EQ(merged.completedLevels, (std::vector<std::string>{"B1"}));
  // The totals 10 and 30 are not added up to 40.
  EXPECT_EQ(merged.totalNumberOfDonutsDelivered, 30);
  EXPECT_EQ(merged.completedAchievements, (std::vector<std::int32_t>{2, 1}));
  // The local record had isNewSave true and hasSeenOutro false; the cloud's values win in both.
  EXPECT_FALSE(merged.isNewSave);
  EXPECT_TRUE(merged.hasSeenOutro);
  EXPECT_FALSE(SaveManager::GetIsNewSave());
  EXPECT_EQ(SaveManager::IncrementNumberOfDonutsDelivered(), 31);
}

class SettingsCounter {
 public:
  void OnSettingsUpdated(EvSettingsUpdated ev) {
    ++count;
    last = ev.settingType;
  }
  int count = 0;
  // Starts at a setting other than the one a reload reports last, so the test can tell no event
  // from a reload.
  SettingType last = SettingType::Vsync;
};

TEST_F(SaveManagerTest, APreferenceSetBeforeAnySaveSurvivesALaterLoad) {
  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile ? "stored preferences" : "no file");
    Restart();
    // The first pass leaves its file behind, and the second has to start with none.
    std::filesystem::remove(SaveFile());
    SettingsCounter counter;
    // Subscribed before the file is read, so that the events of the reload are counted. The
    // counter lives for one pass only and is unsubscribed at its end.
    EventBus::EventManager::Subscribe<&SettingsCounter::OnSettingsUpdated>(&counter);
    SaveServices::SetBlockSavingQuery([] { return true; });  // GetIsNewSave leaves the cloud copy alone
    PreferenceBlob stored;
    stored.ints = {{"SETTINGS_KEY_UISIZE", 4}};
    if (withFile) {
      BootWith(SaveData(), WritePreferenceBlob(stored));
    } else {
      Restart();
    }
    // The first read reloads the store from a stored blob, and says so.
    EXPECT_EQ(counter.count, withFile ? 1 : 0);
    EXPECT_EQ(counter.last, withFile ? SettingType::MusicVolume : SettingType::Vsync);
    EXPECT_EQ(PlayerPrefsWrapper::GetInt("SETTINGS_KEY_UISIZE"), withFile ? 4 : 0);

    // Set in memory without a save. If loading the cloud copy on the next line reloaded the store,
    // this value would be lost and the event count would rise.
    PlayerPrefsWrapper::SetInt("SETTINGS_REMAP_VERSION", 1);
    EXPECT_FALSE(SaveManager::GetStageVisited("A1"));  // loads the cloud copy now
    EXPECT_EQ(PlayerPrefsWrapper::GetInt("SETTINGS_REMAP_VERSION"), 1);
    EXPECT_EQ(counter.count, withFile ? 1 : 0);

    // The title screen's confirm refreshes: the held copies stay as they are,
    // and the store is not reloaded over settings saved since start-up.
    SaveManager::SetStageVisited("A2");
    PlayerPrefsWrapper::SetInt("SETTINGS_KEY_UISIZE", 3);
    // Saving is still blocked, so a stored file keeps its 4. A reload by the refresh would
    // therefore bring back something other than 3.
    PlayerPrefsWrapper::Save();
    SaveManager::RefreshSaveData();
    EXPECT_TRUE(SaveManager::GetStageVisited("A2"));
    EXPECT_EQ(PlayerPrefsWrapper::GetInt("SETTINGS_KEY_UISIZE"), 3);
    EXPECT_EQ(PlayerPrefsWrapper::GetInt("SETTINGS_REMAP_VERSION"), 1);
    EXPECT_EQ(counter.count, withFile ? 1 : 0);
    EventBus::EventManager::Unsubscribe<&SettingsCounter::OnSettingsUpdated>(&counter);
    SaveServices::SetBlockSavingQuery({});
  }
}

TEST_F(SaveManagerTest, AnUnreadableProgressRecordIsKeptInACopyOnce) {
  PreferenceBlob prefs;
  prefs.strings = {{"name", "kept"}};
  // The text ends inside the array, so only the progress blob is damaged. The preferences in front
  // of it are whole and must still load.
  const Bytes damaged = Container(WritePreferenceBlob(prefs), "{\"visitedLevels\":[\"A1\"");
  WriteSaveFile(damaged);
  engine::LogCapture log;
  Boot();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "The progress record does not parse"));
  EXPECT_FALSE(SaveManager::GetStageVisited("A1"));
  EXPECT_EQ(PlayerPrefsWrapper::GetString("name"), "kept");
  // The second push shows that a later write makes no further copy.
  SaveManager::PushSaveData();  // two rewrites
  SaveManager::PushSaveData();
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with("Dunmoor_Local_Save.damaged-")) copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1u);
  auto kept = engine::Files::ReadAll(copies[0]);
  // The copy is the whole container as it was found, preferences included, and not just the
  // progress text.
  EXPECT_EQ(Bytes(kept->begin(), kept->end()), damaged);
  EXPECT_EQ(StoredProgress(), kFreshJson);
  EXPECT_EQ(PlayerPrefsWrapper::GetString("name"), "kept");
}

TEST_F(SaveManagerTest, AWriteThatFailsBeforeTheRenameLeavesTheOldFile) {
  Boot();
  SaveManager::SetStageVisited("A1");
  SaveManager::PushSaveData();
  const Bytes before = *ReadSaveFile();
  SaveManager::SetStageVisited("A2");
  for (engine::WriteStep step : {engine::WriteStep::Write, engine::WriteStep::Sync, engine::WriteStep::Rename}) {
    // Returning true makes that step fail. The hook is removed straight after the push, so the
    // last write of the test can succeed.
    engine::Files::SetFaultHookForTests([step](engine::WriteStep s) { return s == step; });
    // A new capture for each step, so an error logged for an earlier one can't satisfy this check.
    engine::LogCapture log;
    SaveManager::PushSaveData();
    engine::Files::SetFaultHookForTests({});
    EXPECT_EQ(*ReadSaveFile(), before);
    EXPECT_GE(log.Count(engine::LogType::Error), 1u);
  }
  SaveManager::PushSaveData();  // the game goes on and the next write lands
  // A2 stayed in memory through the three failed writes and is stored by the first that succeeds.
  EXPECT_EQ(Stored().visitedLevels, (std::vector<std::string>{"A1", "A2"}));
}

TEST_F(SaveManagerTest, NonAsciiInTheContainerReadsBackAsQuestionMarks) {
  Boot();
  // Two characters, of two and three UTF-8 bytes. Each comes back as a single question mark, so
  // the loss is counted in characters and not in bytes.
  SaveManager::SetStageVisited("Caf\xC3\xA9 \xE2\x82\xAC");
  SaveManager::PushSaveData();
  Restart();
  EXPECT_TRUE(SaveManager::GetStageVisited("Caf? ?"));
}

TEST_F(SaveManagerTest, WithoutTheContainerTheRecordIsItsOwnUtf8File) {
  // Written before Boot, so that start-up finds the setting.
  ASSERT_TRUE(engine::Files::WriteAllAtomic(content / "KWB/Cfg.json", R"({"EnableCustomSaveSystem": false})"));
  engine::LogCapture log;
  Boot();
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "Save file path: "));
  SaveManager::SetStageVisited("Caf\xC3\xA9");
  SaveManager::PushSaveData();
  auto text = engine::Files::ReadAll(dir / "saveFile.json");
  ASSERT_TRUE(text.has_value());
  // The file begins with the JSON itself, without a format byte or lengths, and the accented
  // letter keeps its two bytes.
  EXPECT_TRUE(text->starts_with("{\"visitedLevels\":[\"Caf\xC3\xA9\"]"));
  Restart();
  EXPECT_TRUE(SaveManager::GetStageVisited("Caf\xC3\xA9"));
}

}  // namespace
}  // namespace KWB
