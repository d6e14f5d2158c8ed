/*
 * Drives ViewManager through view changes and checks the order of everything a change sets off.
 * Fake view controllers and the observers on the antialiasing and shadow hooks all append text to
 * one shared list, so their order can be compared as plain strings. The fixture fills the manager
 * while it is inactive, wakes it and then clears that list, which leaves a test with the calls of
 * its own change. The same list serves the check of the per-frame pump, and the quit tests look at
 * what has been written by the time the platform ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "achievements/achievement_manager.h"
#include "achievements/achievement_services.h"
#include "achievements/analytics_services.h"
#include "achievements/dunmoor_analytics.h"
#include "engine/core/application.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/event_system.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/quality_hooks.h"
#include "gameplay/view_manager.h"
#include "platform/achievement_type.h"
#include "platform/console_helper.h"
#include "platform/kwb_input_util.h"
#include "save/save_manager.h"
#include "tests/gameplay/gameplay_fixture.h"

namespace gameplay_test {
namespace {

using engine::GameObject;
using engine::Ref;

std::string Name(View v) { return ViewName(v); }

// A view controller that writes down each call with the view current then.
class FakeView : public engine::Component, public IView {
 public:
  // Keeps a reference to the fixture's list, so all the fakes and hooks write into one sequence.
  FakeView(View v, std::vector<std::string>& calls) : view_(v), calls_(calls) {}
  View view() const override { return view_; }
  void HideView(float t) override { Write("Hide", t); }
  void ShowView(float t) override { Write("Show", t); }

 private:
  // The number after "events=" is the length of the list before this entry is added, so it tells
  // how many calls came earlier. The time is cut to three characters: 1.600000 becomes "1.6".
  void Write(const char* what, float t) {
    calls_.push_back(std::string(what) + " " + Name(view_) + " t=" + std::to_string(t).substr(0, 3) +
                     " current=" + Name(ViewManager::currentView()) + " events=" + std::to_string(calls_.size()));
  }
  View view_;
  std::vector<std::string>& calls_;
};

class ViewManagerTest : public GameplayTest {
 protected:
  // The antialiasing entry carries no frame because it comes within the change itself. The shadow
  // entry does, because it arrives later and its delay is what gets tested.
  ViewManagerTest() {
    events.AddComponent<engine::EventSystem>();
    AntialiasingOverrideManager::SetObserverForTests([this](int v) { calls.push_back("AA " + std::to_string(v)); });
    AutoShadowToggler::SetObserverForTests([this](bool on) {
      calls.push_back(std::string("Shadows ") + (on ? "on" : "off") + " at frame " +
                      std::to_string(engine::Time::frameCount()));
    });
  }

  // A view object per view given, the view controller on a child as scenes may place it.
  ViewManager& Build(const std::vector<View>& views) {
    // Created inactive so that the manager wakes with its list of view objects already filled.
    GameObject& managerObject = scene.CreateGameObject("ViewManager", nullptr, false);
    manager = &managerObject.AddComponent<ViewManager>();
    for (View v : views) {
      GameObject& object = scene.CreateGameObject("View " + Name(v));
      GameObject& child = scene.CreateGameObject("Controller", &object.transform());
      child.AddComponent<FakeView>(v, calls);
      manager->_viewObjects.push_back(Ref<GameObject>(&object));
    }
    managerObject.SetActive(true);
    // Drops whatever waking the manager wrote, so that a test starts from an empty list.
    calls.clear();
    return *manager;
  }
  // Declared before the members that use it: initializers run in declaration order, and the event
  // system's object is created in this scene.
  engine::Scene& scene = engine::SceneManager::CreateScene("Views");
  GameObject& events = scene.CreateGameObject("EventSystem");
  ViewManager* manager = nullptr;
  std::vector<std::string> calls;
};

TEST_F(ViewManagerTest, GoingToTheCurrentViewDoesNothing) {
  Build({View::StartScreen, View::Game});
  manager->GoToView(View::StartScreen);
  // A full second outlasts the 0.8 s shadow delay, so a late hook would show up as well.
  game.StepSeconds(1.0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(game.events.Count("EvViewChanged"), 0u);
}

TEST_F(ViewManagerTest, AChangeAnnouncesThenHidesTheOldViewThenShowsTheNewOneInOneCall) {
  // WorldSelect takes no part in the change; its absence from the calls shows that uninvolved
  // views are not told to hide.
  Build({View::StartScreen, View::WorldSelect, View::Game});
  GameObject& selected = scene.CreateGameObject("Button");
  engine::EventSystem::current()->SetSelectedGameObject(&selected);
  game.events.Clear();
  // Each hook writes how many calls came before it; the event is counted at its send.
  manager->GoToView(View::Game);
  EXPECT_EQ(game.events.Lines(), std::vector<std::string>{"EvViewChanged(view=Game)"});
  // The current view switches between the two calls: Hide still sees StartScreen and an empty
  // list, Show sees Game and one earlier entry. No shadow entry appears, because no frame has been
  // stepped.
  EXPECT_EQ(calls, (std::vector<std::string>{"Hide StartScreen t=1.6 current=StartScreen events=0",
                                             "Show Game t=1.6 current=Game events=1", "AA 4"}));
  EXPECT_EQ(engine::EventSystem::current()->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(ViewManager::currentView(), View::Game);
}

// The recorded lines cannot show how the event falls between the view calls, as they are kept in a
// separate list. The probe notes the length of the call list at the moment the event reaches it.
TEST_F(ViewManagerTest, TheEventComesBeforeEitherViewHears) {
  Build({View::StartScreen, View::Game});
  std::vector<std::string> order;
  struct Probe {
    std::vector<std::string>* order;
    std::vector<std::string>* calls;
    void OnViewChanged(const EvViewChanged&) { order->push_back("event after " + std::to_string(calls->size()) + " calls"); }
  } probe{&order, &calls};
  EventBus::EventManager::Subscribe<&Probe::OnViewChanged>(&probe);
  manager->GoToView(View::Game);
  // The bus was given the address of a local, so it has to be taken off before the test returns.
  EventBus::EventManager::Unsubscribe<&Probe::OnViewChanged>(&probe);
  EXPECT_EQ(order, std::vector<std::string>{"event after 0 calls"});
}

TEST_F(ViewManagerTest, AntialiasingFollowsTheViewAndShadowsComeHalfATransitionLater) {
  Build({View::StartScreen, View::WorldSelect, View::Game});
  const int start = engine::Time::frameCount();
  manager->GoToView(View::WorldSelect);
  game.StepSeconds(1.0);
  // One second is 60 frames, so this change starts at start + 60 and its shadows follow at start +
  // 108. The first change's wait ended at start + 48, so the two do not overlap.
  manager->GoToView(View::StartScreen);
  game.StepSeconds(1.0);
  std::vector<std::string> hooks;
  for (const std::string& c : calls) {
    // rfind with position 0 can match at the start alone, so this is a prefix test that drops the
    // Show and Hide entries.
    if (c.rfind("AA", 0) == 0 || c.rfind("Shadows", 0) == 0) hooks.push_back(c);
  }
  // 0.8 s is 48 frames: the wait ends in the 48th frame after the change.
  EXPECT_EQ(hooks, (std::vector<std::string>{"AA 4", "Shadows on at frame " + std::to_string(start + 48), "AA 2",
                                             "Shadows off at frame " + std::to_string(start + 60 + 48)}));
}

// The missing controller has to be noticed before anything is announced or hidden; otherwise the
// old view would be gone with nothing to replace it.
TEST_F(ViewManagerTest, AViewWithoutAControllerIsAnErrorAndChangesNothing) {
  Build({View::StartScreen});
  manager->GoToView(View::Game);
  game.StepSeconds(1.0);
  EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "No view controller is registered for Game"));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(game.events.Count("EvViewChanged"), 0u);
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
}

TEST_F(ViewManagerTest, ASecondObjectForTheSameViewIsAContentErrorAndTheFirstIsKept) {
  Build({View::StartScreen, View::Game, View::Game});
  EXPECT_TRUE(game.log.Contains(engine::LogType::Error, "View objects View Game and View Game both answer the view Game"));
  manager->GoToView(View::Game);
  // One show: only the first Game controller is registered.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Show", 0) == 0; }), 1);
  // Index 1 is the first of the two Game objects. Both have the same name, so the pointer is what
  // tells which one was kept.
  auto* first = manager->_viewObjects[1]->GetComponentInChildren<FakeView>();
  EXPECT_EQ(manager->Controller(View::Game), static_cast<IView*>(first));
}

TEST_F(ViewManagerTest, TheForcedReturnGoesBackToTheStartScreen) {
  Build({View::StartScreen, View::Game});
  manager->GoToView(View::Game);
  // No frame is stepped before the check, so the manager has to change the view inside the call.
  KWB::ConsoleHelper::OnForceReturnToPressAScreen.Invoke();
  EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
}

// Puts the real GameplayManager in the view list, where Build would place a FakeView, so the
// manager is set up by hand with the same inactive start.
TEST_F(ViewManagerTest, TheGameViewShowsAndHidesTheGameplayControllersObject) {
  GameObject& gameplay = scene.CreateGameObject("Gameplay", nullptr, false);
  gameplay.AddComponent<GameplayManager>();
  GameObject& managerObject = scene.CreateGameObject("ViewManager", nullptr, false);
  manager = &managerObject.AddComponent<ViewManager>();
  manager->_viewObjects = {Ref<GameObject>(&gameplay)};
  managerObject.SetActive(true);
  // Inactive, so the scene singleton finds it only once shown.
  EXPECT_EQ(GameplayManager::instance(), nullptr);
  manager->GoToView(View::Game);
  EXPECT_TRUE(gameplay.activeSelf());
  EXPECT_EQ(GameplayManager::instance(), gameplay.GetComponent<GameplayManager>());
}

// ---- The per-frame pump and the quit step ----------------------------------------------

// Writes down when achievements read the clock, with the analytics tick then.
class PumpRecorder final : public DefaultAchievementServices {
 public:
  explicit PumpRecorder(std::vector<std::string>& calls) : calls_(calls) {}
  // The clock read serves as the sign that achievements are being updated. It still returns the
  // default time, so the recorder does not alter what they do.
  double RealtimeSinceStartup() override {
    calls_.push_back("achievements at tick " + std::to_string(DunmoorAnalytics::TicksSinceLevelCreation));
    return DefaultAchievementServices::RealtimeSinceStartup();
  }

 private:
  std::vector<std::string>& calls_;
};

TEST_F(ViewManagerTest, EachFramePumpsThePlatformThenAchievementsThenAnalytics) {
  Build({View::StartScreen});
  // The platform's turn is seen through its query for the screen width, which gets a fixed answer.
  KWB::ConsoleHelper::SetScreenWidthSource([this] {
    calls.push_back("platform at tick " + std::to_string(DunmoorAnalytics::TicksSinceLevelCreation));
    return 1080;
  });
  AchievementManager::SetServices(std::make_shared<PumpRecorder>(calls));
  // The tick counter is static and setting up may have written calls, so both start afresh just
  // before the two frames.
  DunmoorAnalytics::TicksSinceLevelCreation = 0;
  calls.clear();
  game.StepFrames(2);
  // Both entries of a frame carry the same tick, and it is one higher in the next frame: analytics
  // raises it after the other two have run.
  EXPECT_EQ(calls, (std::vector<std::string>{"platform at tick 0", "achievements at tick 0", "platform at tick 1",
                                             "achievements at tick 1"}));
  EXPECT_EQ(DunmoorAnalytics::TicksSinceLevelCreation, 2);
}

// The kiosk analytics files, kept in memory (the writer thread appends).
class MemoryKioskFiles final : public IKioskFileSink {
 public:
  bool CreateDirectory(const std::filesystem::path&) override { return true; }
  bool Append(const std::filesystem::path&, std::string_view text) override {
    // The writer thread appends while the test thread may read, so both sides take the lock, and
    // text() hands out a copy.
    std::lock_guard lock(mutex_);
    text_ += text;
    return true;
  }
  std::string text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

TEST_F(ViewManagerTest, TheKioskLogHoldsTheStartOnCreationAndTheCloseAtQuit) {
  auto files = std::make_shared<MemoryKioskFiles>();
  // The sink and the demo mode are in place before the platform and the manager start, because the
  // first line is logged on creation.
  AnalyticsServices::SetKioskFileSink(files);
  DemoMode kiosk = Kiosk(false);
  kiosk._recordAnalytics = true;
  GameplayManager::SetDemoMode(kiosk);
  StartPlatform();
  Build({View::StartScreen});
  game.StepFrames(3);
  game.Quit();
  // Quitting stopped the writer, so everything queued is written.
  const std::string text = files->text();
  const auto started = text.find("=+=ApplicationStarted=+=");
  const auto closed = text.find("=+=ApplicationClosed=+=");
  ASSERT_NE(started, std::string::npos) << text;
  ASSERT_NE(closed, std::string::npos) << text;
  EXPECT_LT(started, closed);
}

TEST_F(ViewManagerTest, QuittingPushesAPendingUnlockThenEndsThePlatform) {
  StartPlatform();
  Build({View::StartScreen});
  // Reads the file on disk and not the save in memory, so it turns true only once the unlock has
  // been pushed. A missing file counts as not saved.
  auto saved = [this] {
    std::optional<std::string> file = engine::Files::ReadAll(game.dataPath() / "Dunmoor_Local_Save");
    return file && file->find("\"completedAchievements\":[1]") != std::string::npos;
  };
  std::vector<std::string> order;
  // The sleep timeout set while quitting marks the platform's end. The handler looks at the file
  // at that moment, which turns the order of the two steps into text.
  engine::Application::SetSleepTimeoutHandler([&](int value) {
    order.push_back("sleep " + std::to_string(value) + (saved() ? " after the push" : " before the push"));
  });
  AchievementManager::UnlockAchievement(KWB::AchievementType::Sprinkles);
  // If the unlock were already stored here, the order at quit would prove nothing.
  ASSERT_FALSE(saved());
  game.Quit();
  // The handler captures locals by reference, so it is removed before they go out of scope.
  engine::Application::SetSleepTimeoutHandler(nullptr);
  EXPECT_EQ(order, std::vector<std::string>{"sleep -2 after the push"});
}

TEST(KWBInputUtilTest, DoesNothingOffAConsole) {
  testing_support::SceneHarness game;
  // Clears what starting the harness logged, so an entry found below can come only from the calls
  // under test.
  game.log.Clear();
  EXPECT_FALSE(KWB::GameOperations::IsConsole());
  KWB::KWBInputUtil::UpdateInputStatusForConsoles();
  EXPECT_TRUE(game.log.entries().empty());
}

}  // namespace
}  // namespace gameplay_test
