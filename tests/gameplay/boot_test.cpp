#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_services.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/timeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "gameplay/boot.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "menus/start_manager.h"
#include "platform/console_helper.h"
#include "platform/game_operations.h"
#include "platform/garbage_collection_manager.h"
#include "platform/phone_build.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_services.h"
#include "scenes/game_scenes.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace gameplay_test {
namespace {

using engine::GameObject;
using engine::SceneManager;

class CountingCollector final : public KWB::IMemoryCollector {
 public:
  void Collect() override { frames.push_back(engine::Time::frameCount()); }
  void SetAutomatic(bool) override {}
  std::vector<int> frames;
};

// Counts the fixed steps of the boot scene.
class FixedStepCounter : public engine::Component {
 public:
  explicit FixedStepCounter(std::vector<int>& steps) : steps_(steps) {}
  void FixedUpdate() override { steps_.push_back(engine::Time::frameCount()); }

 private:
  std::vector<int>& steps_;
};

class BootTest : public GameplayTest {
 protected:
  BootTest() {
    KWB::GarbageCollectionManager::SetCollector(collector);
    PlatformBoot::SetGameStartForTests([this](std::shared_ptr<KWB::BaseGameOperations> operations) {
      starts.push_back(std::string("slot ") + (KWB::PlayerPrefsWrapper::saveSlot == KWB::BaseGameOperations::PLAYER_PREFS_SLOT_REF ? "set" : "unset") +
                       ", saving " + (KWB::ConsoleHelper::AllowSavingGame ? "on" : "off"));
      KWB::ConsoleHelper::OnGameStart(std::move(operations));
    });
    KWB::ConsoleHelper::SetScreenWidthSource([this] {
      platformUpdates.push_back(engine::Time::frameCount());
      return 1080;
    });
    // The game scene as the test sees it: the frame it was built in.
    SceneManager::RegisterScene("MobileScene", [this](engine::Scene& scene) {
      builds.push_back(engine::Time::frameCount());
      scene.CreateGameObject("Game");
    });
  }

  // A boot scene like "Boot", with a logo sequence of the given length.
  void BootWithLogo(float seconds, bool asyncLoad = true) {
    SceneManager::RegisterScene("TestBoot", [=, this](engine::Scene& scene) {
      GameObject& logo = scene.CreateGameObject("Logo");
      auto& player = logo.AddComponent<engine::VideoPlayer>();
      auto clip = std::make_shared<engine::VideoClip>();
      clip->length = seconds;
      player.clip = clip;
      player.playOnAwake = false;
      player.AddLoopPointReachedListener([this](engine::VideoPlayer&) { videoEnded = engine::Time::frameCount(); });
      auto& boot = logo.AddComponent<KWBLogo>();
      boot.videoPlayer = engine::Ref<engine::VideoPlayer>(&player);
      boot.shouldAsyncLoad = asyncLoad;
      this->boot = engine::Ref<KWBLogo>(&boot);
      logo.AddComponent<FixedStepCounter>(steps);
    });
    SceneManager::LoadScene("TestBoot");
    // Watch the held load each frame until the game scene replaces the boot.
    ASSERT_TRUE(game.StepUntil([this] {
      if (boot && boot->gameplaySceneLoadOperation && boot->gameplaySceneLoadOperation->progress() >= 0.9f &&
          !loadHeld)
        loadHeld = engine::Time::frameCount();
      return !builds.empty();
    }));
  }

  std::shared_ptr<CountingCollector> collector = std::make_shared<CountingCollector>();
  std::vector<std::string> starts;
  std::vector<int> platformUpdates;
  std::vector<int> builds;
  std::vector<int> steps;
  std::optional<int> videoEnded;
  std::optional<int> loadHeld;
  engine::Ref<KWBLogo> boot;
};

TEST_F(BootTest, TheGameSceneNeverActivatesBeforeTheLogoEndsHoweverEarlyItLoaded) {
  BootWithLogo(2.0f);
  ASSERT_TRUE(videoEnded && loadHeld);
  // Loaded to 0.9 within the first frames, held until the two seconds were over.
  EXPECT_LT(*loadHeld, 12);
  EXPECT_GE(*videoEnded, 120);
  ASSERT_EQ(collector->frames.size(), 1u);
  EXPECT_GE(collector->frames[0], *videoEnded);
  EXPECT_GT(builds[0], *videoEnded);
  EXPECT_TRUE(game.ActiveSceneIs("MobileScene"));
}

TEST_F(BootTest, WithAShortLogoActivationFollowsTheHeldLoadTheCollectionAndFiveSettledSteps) {
  BootWithLogo(0.05f);
  ASSERT_TRUE(videoEnded && loadHeld);
  // The loading routine: one frame, five settled steps, then the load starts
  // and reaches 0.9 at the end of its first frame.
  int stepsBeforeLoad = 0;
  for (int f : steps) stepsBeforeLoad += f < *loadHeld ? 1 : 0;
  EXPECT_GE(stepsBeforeLoad, 5);
  ASSERT_EQ(collector->frames.size(), 1u);
  const int collected = collector->frames[0];
  // The logo ended before the load was held, so the collection comes the frame after.
  EXPECT_LT(*videoEnded, *loadHeld);
  EXPECT_EQ(collected, *loadHeld + 1);
  // Five physics steps after the collection, each waited for in turn, then the
  // scene is built at the end of the frame that allows it.
  int stepsAfter = 0;
  int fifth = 0;
  for (int f : steps) {
    if (f > collected && ++stepsAfter == 5) fifth = f;
  }
  ASSERT_GE(stepsAfter, 5);
  EXPECT_EQ(builds[0], fifth);
}

TEST_F(BootTest, ThePreferenceSlotIsSetAndSavingIsOffBeforeThePlatformStarts) {
  BootWithLogo(0.05f);
  EXPECT_EQ(starts, std::vector<std::string>{"slot set, saving off"});
  // The platform's start-up turned saving on again once the save was read.
  EXPECT_TRUE(KWB::ConsoleHelper::AllowSavingGame);
}

TEST_F(BootTest, ThePlatformIsPumpedEveryFrameOfTheBoot) {
  BootWithLogo(0.5f);
  // Once by the start-up, then each frame from the boot's first to the last
  // before the game scene replaced it.
  ASSERT_FALSE(platformUpdates.empty());
  std::vector<int> frames(platformUpdates.begin() + 1, platformUpdates.end());
  ASSERT_FALSE(frames.empty());
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1);
  EXPECT_EQ(frames.back(), builds[0]);
}

TEST_F(BootTest, WithoutBackgroundLoadingTheGameSceneLoadsAtTheEndOfTheLogo) {
  BootWithLogo(0.5f, false);
  ASSERT_TRUE(videoEnded);
  EXPECT_EQ(builds[0], *videoEnded);
  EXPECT_FALSE(loadHeld);
  EXPECT_TRUE(collector->frames.empty());
}

TEST_F(BootTest, NoVideoStarterStartsThePlatformOnceAndLoadsTheGameSceneEachTime) {
  game.LoadScene(GameScenes::BOOT_NO_VIDEO);
  SceneManager::RegisterScene("MobileScene", [this](engine::Scene& scene) {
    builds.push_back(engine::Time::frameCount());
    scene.CreateGameObject("Game");
  });
  ASSERT_TRUE(game.StepUntil([&] { return builds.size() == 1; }));
  SceneManager::LoadScene(GameScenes::BOOT_NO_VIDEO);
  ASSERT_TRUE(game.StepUntil([&] { return builds.size() == 2; }));
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_TRUE(NoVideoStarter::HasDoneFirstLoad);
}

TEST_F(BootTest, DemoStarterForcesTheKioskOnAndLoadsTheGameScene) {
  game.WriteContent("Data/DemoSettings.json", R"({"demoMode": {"isActive": false, "_blockSaving": true}})");
  game.LoadScene(GameScenes::DEMO_BOOT);
  SceneManager::RegisterScene("MobileScene", [this](engine::Scene& scene) {
    builds.push_back(engine::Time::frameCount());
    scene.CreateGameObject("Game");
  });
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_TRUE(GameplayManager::demoMode().isActive);
  EXPECT_TRUE(GameplayManager::demoMode().blockSaving());
  EXPECT_FALSE(GameplayManager::demoMode().useDemoWorlds());
  EXPECT_TRUE(SaveServices::BlockSaving());
}

TEST_F(BootTest, OutsideThePhoneBuildTheBootsLoadGameSceneButTheKioskStaysOnMobileScene) {
  KWB::SetPhoneBuildForTests(false);
  EXPECT_FALSE(GameplayManager::isMobile());
  game.LoadScene(GameScenes::BOOT_NO_VIDEO);
  std::vector<std::string> built;
  for (const char* name : {"MobileScene", "GameScene"}) {
    SceneManager::RegisterScene(name, [&built, name](engine::Scene&) { built.push_back(name); });
  }
  ASSERT_TRUE(game.StepUntil([&] { return built.size() == 1; }));
  SceneManager::LoadScene(GameScenes::DEMO_BOOT);
  ASSERT_TRUE(game.StepUntil([&] { return built.size() == 2; }));
  EXPECT_EQ(built, (std::vector<std::string>{"GameScene", "MobileScene"}));
}

TEST_F(BootTest, AMissingKioskAssetStillStartsTheKioskWithOnlyItsSwitch) {
  game.LoadScene(GameScenes::DEMO_BOOT);
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "Kiosk settings Data/DemoSettings"));
  DemoMode expected;
  expected.isActive = true;
  EXPECT_EQ(GameplayManager::demoMode(), expected);
}

// ---- The real boot, as the game runs it -------------------------------------------

TEST(GameBootTest, TheShippedBootShowsTheLogoThenEntersTheGameSceneAndRunsAMinute) {
  testing_support::SceneHarness game;
  game.LoadScene(GameScenes::BOOT);
  game.StepFrame();
  ASSERT_TRUE(game.ActiveSceneIs(GameScenes::BOOT));
  // The logo shows while the game scene waits.
  game.StepSeconds(1.0);
  EXPECT_TRUE(game.ActiveSceneIs(GameScenes::BOOT));
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); }, 5 * 60));
  EXPECT_GE(game.frames(), 120);
  ASSERT_NE(ViewManager::instance(), nullptr);
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  EXPECT_NE(ViewManager::instance()->Controller(View::Game), nullptr);

  game.StepSeconds(60.0);
  EXPECT_TRUE(game.ActiveSceneIs(GameScenes::MOBILE_SCENE));
  EXPECT_EQ(game.log.Count(engine::LogType::Error), 0u) << game.LogLines(engine::LogType::Error);
  // The title's endless factory asks for more deliveries than it can count, on
  // purpose (it must never win); the stage check says so once, when it is built.
  std::size_t warnings = game.log.Count(engine::LogType::Warning);
  if (game.log.Contains(engine::LogType::Warning, "stage \"Title Stage\" (Data/Stages/Title): WinOrder count 1000")) --warnings;
  EXPECT_EQ(warnings, 0u) << game.LogLines(engine::LogType::Warning);

  // Into the Game view: its controller's object is shown and the current stage is built.
  ViewManager::instance()->GoToView(View::Game);
  game.StepFrame();
  ASSERT_NE(GameplayManager::instance(), nullptr);
  EXPECT_TRUE(GameplayManager::instance()->gameObject().activeInHierarchy());
  EXPECT_EQ(game.events.Lines(),
            // The stored world is read (and announced) by the first window that asks for it;
            // the windows are built after the title, which starts loading its stage first.
            (std::vector<std::string>{"EvLoadStage(stageData=Title Stage)", "EvWorldColorsSet(worldNumber=0)",
                                      "EvCurrentWorldSet(worldNumber=1)", "EvStageLoaded(stageData=Title Stage)",
                                      "EvViewChanged(view=Game)", "EvLoadStage(stageData=Stage_1_1)",
                                      "EvStageLoaded(stageData=Stage_1_1)"}));
}

// What a menu of a later issue will rely on: a finger on the screen reaches a
// button of the game scene through the input layer and the pointer hand-off.
TEST(GameBootTest, ATouchReachesAButtonOfTheGameScene) {
  testing_support::SceneHarness game;
  game.LoadScene(GameScenes::BOOT_NO_VIDEO);
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); }, 10));
  engine::Scene& scene = *SceneManager::GetActiveScene();
  GameObject& canvasObject = scene.CreateGameObject("Menu");
  canvasObject.AddComponent<engine::RectTransform>();
  canvasObject.AddComponent<engine::CanvasScaler>().referenceResolution = {1080, 1920};
  canvasObject.AddComponent<engine::Canvas>();
  GameObject& entry = engine::CreateUiObject("Entry", *canvasObject.GetComponent<engine::RectTransform>());
  entry.GetComponent<engine::RectTransform>()->SetSizeDelta({400, 150});
  entry.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0, -600});
  entry.AddComponent<engine::Image>();
  int clicks = 0;
  entry.AddComponent<engine::Button>().onClick.AddListener([&] { ++clicks; });
  game.StepFrame();

  // The 540 x 960 window shows the 1080 x 1920 canvas at half size: the entry's
  // centre is 300 points below the middle.
  game.input.Touch(270, 480 + 300);
  game.StepFrame();
  game.input.Lift();
  game.StepFrame();
  EXPECT_EQ(clicks, 1);
  // A touch elsewhere does nothing.
  game.input.Touch(270, 100);
  game.StepFrame();
  game.input.Lift();
  game.StepFrame();
  EXPECT_EQ(clicks, 1);
}

TEST(GameBootTest, AGameSceneLoadedAgainOpensOnTheStartScreenAndKeepsTheForcedReturn) {
  testing_support::SceneHarness game;
  game.LoadScene(GameScenes::BOOT_NO_VIDEO);
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); }, 10));
  ViewManager::instance()->GoToView(View::Game);
  SceneManager::LoadScene(GameScenes::BOOT_NO_VIDEO);
  game.StepFrames(3);
  ASSERT_TRUE(game.ActiveSceneIs(GameScenes::MOBILE_SCENE));
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  ViewManager::instance()->GoToView(View::Game);
  // The new manager answers the forced return: back to the title's start area.
  KWB::ConsoleHelper::OnForceReturnToPressAScreen.Invoke();
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  ASSERT_NE(StartManager::instance(), nullptr);
  EXPECT_EQ(StartManager::instance()->currentArea(), StartAreaType::Menu) << "the phone's start area";
}

TEST(GameBootTest, TheKioskBootEntersTheGameSceneWithTheKioskFlagsOn) {
  testing_support::SceneHarness game;
  game.LoadScene(GameScenes::DEMO_BOOT);
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); }, 10));
  EXPECT_TRUE(GameplayManager::demoMode().isActive && GameplayManager::demoMode().blockSaving() &&
              GameplayManager::demoMode().useDemoWorlds());
  EXPECT_TRUE(BoardServices::UseDemoWorlds());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(game.log.Count(engine::LogType::Error), 0u) << game.LogLines(engine::LogType::Error);
}

}  // namespace
}  // namespace gameplay_test
