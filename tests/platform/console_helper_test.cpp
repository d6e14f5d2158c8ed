/*
 * Runs the static ConsoleHelper through complete starts, saves and updates, and checks the effects
 * in the save file, the log and its public state. OnGameStart takes the configuration, reads the
 * save file into blobs, raises GameLoaded and only then lets saves through. From there
 * OnSaveGameData replaces one blob and rewrites the whole container, while OnUpdate watches the
 * screen width and drives the timed memory collection. Because the state is static, the
 * initializer, width source and collector are installed before the start that uses them.
 */
#include "platform/console_helper.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/online_services.h"
#include "engine/core/time.h"
#include "platform/android_helper.h"
#include "platform/garbage_collection_manager.h"
#include "platform/kwb_data.h"
#include "platform/leaderboard_helper.h"
#include "tests/platform/platform_fixture.h"

namespace KWB {
namespace {

using Ops = BaseGameOperations;

// The container is one format byte, then for each blob a four-byte length, lowest byte first, and
// its bytes. So 1,0,0,0,'P' is the preferences blob and 2,0,0,0,'{','}' the progress blob.
TEST_F(PlatformTest, StartUpReadsThenAllowsSavingOnlyAfterTheGameLoadedHandler) {
  // A file from an earlier run: preferences "P", progress "{}".
  WriteSaveFile({0, 1, 0, 0, 0, 'P', 2, 0, 0, 0, '{', '}'});
  std::vector<std::string> order;
  ConsoleHelper::SetSaveManagerInitializer([&] {
    order.push_back("initialize");
    // Subscribing inside the initializer works because the initializer runs before the file is
    // read and GameLoaded is raised. The blobs can already be fetched when the handler runs.
    ConsoleHelper::GameLoaded.Subscribe([&](const void* sender, SlotEventArgs args, bool localRead) {
      order.push_back("loaded");
      EXPECT_EQ(sender, nullptr);
      EXPECT_FALSE(args.HasSlotSet);
      EXPECT_TRUE(localRead);
      EXPECT_EQ(ConsoleSaveHelper::ConvertToString(ConsoleHelper::GetSaveData(Ops::MAIN_DATA_SLOT_REF).get()), "{}");
      // Saving is still off inside the handler: this must not reach the file.
      ConsoleHelper::OnSaveGameData(std::optional<std::string>("lost"), Ops::MAIN_DATA_SLOT_REF);
    });
  });
  // Starting from false shows that it is OnGameStart that turns saving on.
  ConsoleHelper::AllowSavingGame = false;  // as the boot components do
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());

  EXPECT_EQ(order, (std::vector<std::string>{"initialize", "loaded"}));
  // Byte for byte the file from before the start: the "lost" blob saved by the handler was
  // dropped.
  EXPECT_EQ(*ReadSaveFile(), (Bytes{0, 1, 0, 0, 0, 'P', 2, 0, 0, 0, '{', '}'}));
  EXPECT_TRUE(ConsoleHelper::AllowSavingGame);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(engine::Application::sleepTimeout(), -1);
  EXPECT_TRUE(engine::OnlineServices::initialized());
  EXPECT_EQ(engine::OnlineServices::environmentName(), "production");

  ConsoleHelper::OnSaveGameData(std::optional<std::string>("{\"a\":1}"), Ops::MAIN_DATA_SLOT_REF);
  // The same call now reaches the file. Only the progress blob changes, with its length going from
  // 2 to 7 for {"a":1}, and the preferences blob is written back as it was read.
  EXPECT_EQ(*ReadSaveFile(), (Bytes{0, 1, 0, 0, 0, 'P', 7, 0, 0, 0, '{', '"', 'a', '"', ':', '1', '}'}));

  ConsoleHelper::OnGameEnd();
  EXPECT_EQ(engine::Application::sleepTimeout(), -2);
}

// A missing file is a normal first run: the handler is still called and the data counts as read,
// otherwise nothing could ever be saved. The start itself creates no file; the first save does.
TEST_F(PlatformTest, WithoutAFileSavingIsAllowedAndDataCountsAsRead) {
  bool loaded = false;
  ConsoleHelper::GameLoaded.Subscribe([&](const void*, SlotEventArgs, bool) { loaded = true; });
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(ConsoleSaveHelper::HasReadDataForCurrentUser);
  EXPECT_FALSE(ReadSaveFile().has_value());
  ConsoleHelper::OnSaveGameData(Blob("p"), Ops::PLAYER_PREFS_SLOT_REF);
  // The progress blob that was never set is written as a length of 0, so the container keeps its
  // full layout.
  EXPECT_EQ(*ReadSaveFile(), (Bytes{0, 1, 0, 0, 0, 'p', 0, 0, 0, 0}));
}

// An address is a slot followed by a blob. With one slot of two blobs, slots 1 and -1 lie outside
// and give K10, while blobs 2 and -1 of slot 0 give K11. Each case must leave the bytes stored
// beforehand untouched.
TEST_F(PlatformTest, RejectedAddressesSetTheErrorCodeAndLeaveTheFile) {
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  ConsoleHelper::OnSaveGameData(Blob("x"), Ops::MAIN_DATA_SLOT_REF);
  Bytes before = *ReadSaveFile();
  struct Case {
    SaveSlotRef ref;
    const char* code;
  };
  for (Case c : {Case{{1, 0}, "K10"}, Case{{-1, 0}, "K10"}, Case{{0, 2}, "K11"}, Case{{0, -1}, "K11"}}) {
    // The code stays set after an error, so it is put back each round to show that this very case
    // sets it.
    ConsoleHelper::KWBErrorCode = "OK";
    ConsoleHelper::OnSaveGameData(Blob("y"), c.ref);
    EXPECT_EQ(ConsoleHelper::KWBErrorCode, c.code) << c.ref.ToString();
    EXPECT_TRUE(ConsoleHelper::HasIrreconcilableSaveError);
    EXPECT_EQ(*ReadSaveFile(), before);
  }
  // A later good store clears the flag but keeps the code until the next start.
  ConsoleHelper::OnSaveGameData(Blob("z"), Ops::MAIN_DATA_SLOT_REF);
  EXPECT_FALSE(ConsoleHelper::HasIrreconcilableSaveError);
  EXPECT_EQ(ConsoleHelper::KWBErrorCode, "K11");

  // A missing string is refused as well and raises the flag, even though the address is valid.
  ConsoleHelper::OnSaveGameData(std::optional<std::string>(), Ops::MAIN_DATA_SLOT_REF);
  EXPECT_TRUE(ConsoleHelper::HasIrreconcilableSaveError);
}

// The start records 540 as the previous width, so the first update raises nothing. After the
// change to 960 the first update raises once and stores the new width, and the second finds it
// equal. The source reads the local variable by reference, so assigning to it is enough to resize
// the screen.
TEST_F(PlatformTest, OnlyWidthChangesRaiseTheResolutionNotification) {
  int width = 540;
  ConsoleHelper::SetScreenWidthSource([&] { return width; });
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  int raised = 0;
  ConsoleHelper::OnResolutionChange.Subscribe([&] { ++raised; });
  ConsoleHelper::OnUpdate();
  EXPECT_EQ(raised, 0);
  width = 960;
  ConsoleHelper::OnUpdate();
  ConsoleHelper::OnUpdate();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(ConsoleHelper::previousWidth, 960);
}

// Clockwork has index 77, the last of the 78 entries, so _COUNT and -1 test just beyond both ends.
// They are refused with a warning each and leave the cache alone. A new start replaces the cache,
// which clears the unlocked entry.
TEST_F(PlatformTest, AchievementCacheStartsFreshAndIgnoresBadIndices) {
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  ASSERT_EQ(ConsoleHelper::achievementUnlockCache.size(), 78u);
  ConsoleHelper::OnAchievementUnlocked(AchievementType::Clockwork);
  ConsoleHelper::OnAchievementUnlocked(AchievementType::Clockwork);
  // Capturing begins after the two valid unlocks, so the count of two covers the bad indices
  // alone.
  engine::LogCapture log;
  ConsoleHelper::OnAchievementUnlocked(AchievementType::_COUNT);
  ConsoleHelper::OnAchievementUnlocked(static_cast<AchievementType>(-1));
  EXPECT_TRUE(ConsoleHelper::achievementUnlockCache[77]);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  EXPECT_FALSE(ConsoleHelper::achievementUnlockCache[77]);
  EXPECT_EQ(ConsoleHelper::ActiveUserName(), "");
  EXPECT_FALSE(ConsoleHelper::IsSignedIn);
  EXPECT_FALSE(ConsoleHelper::ContainsAButtonPressOnPressAScreen());
}

// The first configuration is readable but has a slot with one blob, which is rejected with an
// error; the slot then in use has two. The second start finds no studio data at all. Both must end
// with the custom save logic on, so a content mistake does not turn saving off.
TEST_F(PlatformTest, MissingOrBrokenStudioAssetsFallBackToTheBuildConfiguration) {
  testing_support::TempDir content;
  engine::Resources::SetContentRoot(content.path());
  ASSERT_TRUE(engine::Files::WriteAllAtomic(content / "KWB/KWBData.json", R"({"RuntimeConfig": "KWB/Cfg"})"));
  ASSERT_TRUE(engine::Files::WriteAllAtomic(content / "KWB/Cfg.json",
                                            R"({"EnableCustomSaveSystem": true, "SaveSlots": [{"BlobCount": 1}]})"));
  engine::LogCapture log;
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "slot 0 needs at least two blobs"));
  EXPECT_TRUE(ConsoleHelper::UseCustomSaveLogic());
  ASSERT_EQ(ConsoleSaveHelper::slots().size(), 1u);
  EXPECT_EQ(ConsoleSaveHelper::slots()[0].BlobCount, 2);
  EXPECT_FALSE(LeaderboardHelper::HasCache());

  // Resets the static state so that the second start looks for its assets again; clearing the log
  // keeps the first start's errors out of the next check.
  ConsoleHelper::ResetForTests();
  engine::Resources::SetContentRoot(content / "nothing");
  log.Clear();
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Studio data KWB/KWBData could not be loaded"));
  EXPECT_TRUE(ConsoleHelper::UseCustomSaveLogic());
}

// Texts are only checked for being present, so they can be reworded freely, but the slot count is
// fixed because the layout of the save file follows from it.
TEST_F(PlatformTest, ShippedStudioAssetsLoad) {
  engine::LogCapture log;
  const KWBData* data = KWBData::Get();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->BuildName.empty());
  EXPECT_FALSE(data->Link("home").empty());
  const BaseRuntimeConfig* config = BaseRuntimeConfig::Get();
  ASSERT_NE(config, nullptr);
  EXPECT_TRUE(config->EnableCustomSaveSystem);
  EXPECT_EQ(config->SaveSlots.size(), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

// Records instead of collecting: the frame number of each collection, and each switch of automatic
// collection in order.
class CountingCollector final : public IMemoryCollector {
 public:
  void Collect() override { collections.push_back(engine::Time::frameCount()); }
  void SetAutomatic(bool on) override { automatic.push_back(on); }
  std::vector<int> collections;
  std::vector<bool> automatic;
};

// With steps of 0.25 seconds an interval of 1.0 is four frames. The start collects in frame 0, the
// first update in frame 1, then frames 5 and 9 follow; the next would be 13, after the twelve
// frames run here.
TEST_F(PlatformTest, MemoryCollectionRunsOnUnscaledTime) {
  testing_support::TempDir content;
  engine::Resources::SetContentRoot(content.path());
  ASSERT_TRUE(engine::Files::WriteAllAtomic(content / "KWB/KWBData.json", R"({"RuntimeConfig": "KWB/Cfg"})"));
  ASSERT_TRUE(engine::Files::WriteAllAtomic(
      content / "KWB/Cfg.json",
      R"({"EnableCustomSaveSystem": true, "SaveSlots": [{"BlobCount": 2}], "UseGarbageCollectionManager": true,
          "GarbageCollectionManagerInterval": 1.0})"));
  auto collector = std::make_shared<CountingCollector>();
  // Must come before OnGameStart, which already collects and turns automatic collection off. The
  // test keeps its own shared pointer to read the records afterwards.
  GarbageCollectionManager::SetCollector(collector);
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  EXPECT_EQ(collector->collections, (std::vector<int>{0}));  // Start collects at once
  EXPECT_EQ(collector->automatic, (std::vector<bool>{false}));

  engine::Time::SetTimeScale(0.0f);  // paused: unscaled time still runs
  engine.AddFrameHook(engine::FramePhase::Input, [] { ConsoleHelper::OnUpdate(); });
  engine.StepFrames(12, 0.25);
  // First update collects at once, then every second of unscaled time.
  EXPECT_EQ(collector->collections, (std::vector<int>{0, 1, 5, 9}));

  GarbageCollectionManager::CollectGarbage();
  // A collection on request turns automatic collection on and then off again, so it ends in the
  // state the start had set.
  EXPECT_EQ(collector->automatic, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace KWB
