// The kiosk components in the game scene: the idle countdown on the manual
// clock, the two end-of-demo popups and the show/hide components.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/files.h"
#include "engine/core/scene.h"
#include "engine/input/scripted_input.h"
#include "engine/text/rich_text.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/demo_components.h"
#include "gameplay/demo_mode.h"
#include "gameplay/gameplay_hooks.h"
#include "menus/demo_popups.h"
#include "menus/menu_services.h"
#include "save/save_manager.h"
#include "tests/gameplay/play_fixture.h"

namespace play_test {
namespace {

using EventBus::EventManager;

class Kiosk : public PlayTest {
 protected:
  // Every stage is in the demo.
  Kiosk() {
    // The line is put in front of each stage text. World 1 gets two stages so that moving on from
    // _k1 stays in the same world.
    const std::string demo = "IncludedInDemo: true\n";
    game.WriteCatalogue({{{"_k1", demo + kLineStage}, {"_k2", demo + kLineStage}}, {{"_k3", demo + kLineStage}}});
  }

  // The flags are set before the game scene is built, as the kiosk boot does.
  void Start(DemoMode mode) {
    // Forced on whatever the caller passes, so Start({}) means an active kiosk with its other
    // flags at their defaults.
    mode.isActive = true;
    GameplayManager::SetDemoMode(mode);
    Boot();
  }

  static DemoMode Countdown() {
    DemoMode mode;
    mode._demoRestartCountdown = true;
    mode._blockSaving = true;
    return mode;
  }

  DemoResetController& countdown() {
    // Inactive objects are searched too, since the tests also look the component up while its
    // countdown is off.
    auto* c = engine::SceneManager::FindFirstObjectOfType<DemoResetController>(engine::FindObjects::IncludeInactive);
    EXPECT_NE(c, nullptr);
    return *c;
  }
  std::string CountdownText() { return countdown()._countdownText->text(); }

  // Idle from now, in the Game view.
  void EnterIdle() {
    Enter(1, 1);
    EventManager::SendEvent(EvResetDemoCountdown{});
  }

  // Steps until the idle time passes `seconds`.
  void IdleUntil(float seconds) {
    // Stops on the first frame at or past the value, so it can overshoot by about a frame. The
    // limit of 100 s of frames leaves room above the highest value used, 70.
    ASSERT_TRUE(game.StepUntil([&] { return countdown().idleTime() >= seconds; }, 60 * 100));
  }

  void EndOfDemo(bool disallowQuit);
  // The tests check for a return to the start screen only when this scene has a controller for it.
  bool TitleRegistered() { return ViewManager::instance()->Controller(View::StartScreen) != nullptr; }
};

// The warning comes up at 65 idle seconds and runs for 15, so the restart falls at about 80.
// Seconds left are rounded up: at 65.1 there are 14.9 left and the text says 15, and the last text
// before the restart says 1, not 0.
TEST_F(Kiosk, TheWarningCountsDownFromFifteenToOneThenTheDemoRestarts) {
  Start(Countdown());
  EnterIdle();
  IdleUntil(64.9f);
  EXPECT_FALSE(countdown().warningShown());
  IdleUntil(65.1f);
  EXPECT_TRUE(countdown().warningShown());
  EXPECT_EQ(CountdownText(), "Demo will reset in 15 seconds");
  // Further on in the demo: the restart goes back to world 1, stage 1.
  GameplayManager::SetCurrentStageNumber(2);
  std::string last;
  // The condition runs on every step, so it also records the latest warning text. Idle time is
  // already past 65 here, so a value below 1 can only follow a reset. The 20 s limit covers the 15
  // s countdown.
  ASSERT_TRUE(game.StepUntil(
      [&] {
        if (countdown().warningShown()) last = CountdownText();
        return countdown().idleTime() < 1.0f;
      },
      60 * 20));
  EXPECT_EQ(last, "Demo will reset in 1 seconds");
  EXPECT_FALSE(countdown().warningShown());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
  if (TitleRegistered()) {
    EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  }
}

TEST_F(Kiosk, AKeyPressHidesTheWarning) {
  Start(Countdown());
  EnterIdle();
  IdleUntil(70.0f);
  ASSERT_TRUE(countdown().warningShown());
  // The key is held across one stepped frame so that the press is seen, then released. At 70 s the
  // warning has been up for about 5 s.
  game.input.PressKey(engine::Key::Space);
  game.StepFrame();
  game.input.ReleaseKey(engine::Key::Space);
  game.StepFrames(2);
  EXPECT_FALSE(countdown().warningShown());
  EXPECT_LT(countdown().idleTime(), 1.0f);
}

TEST_F(Kiosk, TimeWithThePauseMenuOpenOrOutsideTheGameViewAddsNothing) {
  Start(Countdown());
  EnterIdle();
  IdleUntil(10.0f);
  bool menuOpen = true;
  // The hook captures the local by reference, so changing menuOpen is enough to close the menu. It
  // must be cleared before the test returns, or it would refer to a dead variable.
  GameplayHooks::pauseMenuOpen = [&] { return menuOpen; };
  const float before = countdown().idleTime();
  game.StepSeconds(20.0);
  EXPECT_FLOAT_EQ(countdown().idleTime(), before);
  menuOpen = false;
  game.StepSeconds(1.0);
  // The tolerance of 0.05 s is three frames.
  EXPECT_NEAR(countdown().idleTime(), before + 1.0f, 0.05f);
  GameplayHooks::pauseMenuOpen = nullptr;

  ViewManager::instance()->GoToView(View::WorldSelect);
  // The view change gets two frames to settle before the baseline is read.
  game.StepFrames(2);
  const float inWorldSelect = countdown().idleTime();
  game.StepSeconds(20.0);
  EXPECT_FLOAT_EQ(countdown().idleTime(), inWorldSelect);
}

TEST_F(Kiosk, WithoutTheCountdownFlagTheWarningIsHiddenAndOff) {
  Start({});
  DemoResetController& c = countdown();
  EXPECT_FALSE(c.enabled());
  EXPECT_FALSE(c._container->activeSelf());
  Enter(1, 1);
  // 81 s is just past the point, 65 + 15 = 80, where a running countdown would have restarted the
  // demo.
  game.StepSeconds(81.0);
  EXPECT_EQ(ViewManager::currentView(), View::Game);
  EXPECT_FLOAT_EQ(c.idleTime(), 0.0f);
}

TEST_F(Kiosk, WithSavingBlockedAPlayedStageAndARestartStoreNothing) {
  Start(Countdown());
  const auto file = game.dataPath() / "Dunmoor_Local_Save";
  // The optional stays empty if there is no file, so the comparison at the end covers both cases:
  // no file is created, and an existing one keeps its bytes.
  const std::optional<std::string> before = engine::Files::ReadAll(file);
  Enter(1, 1);
  Lay(kLineWin);
  ASSERT_TRUE(GameplayManager::StartSimulation());
  ASSERT_TRUE(StepUntilResult());
  EXPECT_EQ(stage().activeSimulationResult(), SimulationResult::Won);
  game.StepFrames(5);
  instanceOfController().LoadNextLevel();
  game.StepSeconds(2.0);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
  // The restart is made from stage 2, so the return to stage 1 below shows that it took effect.
  instanceOfController().RestartDemo();
  game.StepSeconds(2.0);
  // Asks for a save outright, so the block is tested on a direct request as well as on the win and
  // the restart.
  SaveManager::PushSaveData();
  EXPECT_EQ(engine::Files::ReadAll(file), before);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
}

// With disallowQuit only the reset button shows, and it restarts the demo;
// without, only the quit button, and it quits.
void Kiosk::EndOfDemo(bool disallowQuit) {
  DemoMode mode;
  mode._skipWorldSelect = true;
  mode._disallowQuit = disallowQuit;
  Start(mode);
  // Stage 2, so that a reset to stage 1 can be told from no reset at all.
  Enter(1, 2);
  auto* popup = engine::SceneManager::FindFirstObjectOfType<EndOfDemoPopup>();
  ASSERT_NE(popup, nullptr);
  EventManager::SendEvent(EvEndOfDemo{});
  game.StepFrames(2);
  EXPECT_TRUE(popup->isOpen());
  EXPECT_EQ(popup->resetButton->activeSelf(), disallowQuit);
  EXPECT_EQ(popup->quitButton->activeSelf(), !disallowQuit);
  int quits = 0;
  MenuServices::Hooks hooks;
  // Quitting only raises the counter, so the test process keeps running. The hook refers to a
  // local and is therefore removed by ResetForTests before the function returns.
  hooks.quitApplication = [&] { ++quits; };
  MenuServices::SetHooksForTests(std::move(hooks));
  if (disallowQuit) {
    popup->ResetDemo();
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
  } else {
    popup->QuitDemo();
    EXPECT_EQ(quits, 1);
  }
  MenuServices::ResetForTests();
}

TEST_F(Kiosk, TheEndOfDemoPopupOffersOnlyResetWithDisallowQuit) { EndOfDemo(true); }

TEST_F(Kiosk, TheEndOfDemoPopupOffersOnlyQuitOtherwise) { EndOfDemo(false); }

TEST_F(Kiosk, TheDemoCompletePopupShowsAfterItsDelay) {
  Start({});
  Enter(1, 1);
  auto* popup = engine::SceneManager::FindFirstObjectOfType<DemoCompletePopup>();
  ASSERT_NE(popup, nullptr);
  EventManager::SendEvent(EvDemoComplete{});
  // The two steps bracket the delay: still closed after 0.3 s, open by 0.5 s.
  game.StepSeconds(0.3);
  EXPECT_FALSE(popup->isOpen());
  game.StepSeconds(0.2);
  EXPECT_TRUE(popup->isOpen());
  EXPECT_TRUE(popup->_window->activeSelf());
  popup->ReturnToTitle();
  EXPECT_FALSE(popup->isOpen());
  EXPECT_FALSE(popup->_window->activeSelf());
  if (TitleRegistered()) {
    EXPECT_EQ(ViewManager::currentView(), View::StartScreen);
  }
}

TEST_F(Kiosk, TheShowAndHideComponentsFollowTheirTest) {
  struct Case {
    bool kiosk;
    bool pressA;
    bool forPressAText;
    bool disableKeeps;  // DisableForDemoMode leaves its object active
  };
  // Without forPressAText, an active kiosk alone hides the DisableForDemoMode object. With it, the
  // press-A flag must be set as well: {true, false, true} keeps the object, {true, true, true}
  // hides it. Outside the kiosk it stays even with both flags set, as the last row shows.
  const Case cases[] = {
      {false, false, false, true}, {true, false, false, false}, {true, false, true, true},
      {true, true, true, false},   {false, true, true, true},
  };
  Boot();
  for (const Case& c : cases) {
    DemoMode mode;
    mode.isActive = c.kiosk;
    mode._showOnlyPressAButtonOnMainMenu = c.pressA;
    GameplayManager::SetDemoMode(mode);
    engine::Scene& scene = *engine::SceneManager::GetActiveScene();
    // Both objects are created inactive so that ForShowingMainMenuPressAText is set before
    // SetActive(true) lets the components run their test. The demo mode must be in place by then
    // too.
    engine::GameObject& off = scene.CreateGameObject("DisableForDemoMode", nullptr, false);
    off.AddComponent<DisableForDemoMode>().ForShowingMainMenuPressAText = c.forPressAText;
    engine::GameObject& on = scene.CreateGameObject("EnableForDemoMode", nullptr, false);
    on.AddComponent<EnableForDemoMode>().ForShowingMainMenuPressAText = c.forPressAText;
    off.SetActive(true);
    on.SetActive(true);
    const std::string name = std::to_string(c.kiosk) + std::to_string(c.pressA) + std::to_string(c.forPressAText);
    EXPECT_EQ(off.activeSelf(), c.disableKeeps) << name;
    // The two components answer the same test in opposite ways, so exactly one of the objects
    // stays active in each case.
    EXPECT_EQ(on.activeSelf(), !c.disableKeeps) << name;
    engine::Destroy(off);
    engine::Destroy(on);
  }
}

}  // namespace
}  // namespace play_test
