// The win, world-complete and fail popups in the game scene: which one a
// result opens, when, what their buttons do, and how the fail popup's
// vignette fades.
#include <gtest/gtest.h>

#include <map>

#include "board/game_data_manager.h"
#include "engine/ui/graphic.h"
#include "presentation/camera_controller.h"
#include "settings/settings_manager.h"
#include "input/input_action_id.h"
#include "input/mouse_controls_controller.h"
#include "presentation/world_view_data_manager.h"
#include "tests/menus/game_view_fixture.h"
#include "tests/support/player_finger.h"

namespace game_view_test {
namespace {

using EventBus::EventManager;
using Id = GameInput::InputActionId;

// Result events reach the popups through EventManager, or a test opens a popup directly with
// ShowPopup; then frames are stepped by hand and the controllers' own state is read back. Tests
// that care about commands call RecordCommands first and compare what gathers in calls, clearing
// it between presses. The popups, the input owner and the pause menu are shared by the cases of
// one test, so a loop has to close what it opened before the next case. Nothing moves between two
// steps, which is why a check placed before or after a StepFrame means something different.
class ResultPopupsTest : public GameViewTest {
 protected:
  // The hook goes in before Boot, so the scene starts with it in place. It captures this and reads
  // the flag on each call, so a test can start or end the narrative between two frames without
  // installing hooks again.
  void SetUp() override {
    GameViewServices::Hooks hooks;
    hooks.narrativeShowing = [this] { return narrative; };
    GameViewServices::SetHooksForTests(std::move(hooks));
    Boot();
    Enter(1, 1);
  }
  // Every result popup that is open, by name.
  std::vector<std::string> OpenPopups() {
    std::vector<std::string> open;
    if (WinPopup()->isOpen()) open.push_back("win");
    if (WorldComplete()->isOpen()) open.push_back("world complete");
    // A fail popup's name carries its _windowType as a number, so the seven can be told apart: the
    // Jammed one reads "fail 1".
    for (FailPopupController* p : All<FailPopupController>()) {
      if (p->isOpen()) open.push_back("fail " + std::to_string(static_cast<int>(p->_windowType)));
    }
    return open;
  }
  // Closes everything whether open or not, which also drops a show that is still waiting. Without
  // this a popup left by one case would own input in the next one and change its result.
  void CloseAll() {
    WinPopup()->ClosePopup();
    WorldComplete()->ClosePopup();
    for (FailPopupController* p : All<FailPopupController>()) p->ClosePopup();
    menu->ClosePopup();
    game.StepFrames(2);
  }
  // While true, a finished stage's popup stays waiting instead of opening.
  bool narrative = false;
};

TEST_F(ResultPopupsTest, EachResultOpensItsOwnPopupUnlessAFailPopupOwnsInput) {
  ASSERT_EQ(All<FailPopupController>().size(), 7u) << "one per failure kind";
  // What is opened before the result is sent. Board means nothing is, so the result arrives during
  // plain play.
  enum class Owner { Board, FailPopup, PauseMenu };
  struct Case {
    const char* name;
    std::function<void()> send;
    Owner owner;
    std::vector<std::string> opened;  // besides a fail popup opened first
  };
  // Both helpers return a function instead of sending at once, because the table is built before
  // any popup is open. The event must go out only after the case's owner has been shown.
  auto completed = [](bool final) { return [final] { EventManager::SendEvent(EvStageCompleted(final)); }; };
  auto failed = [](SimulationResult r) { return [r] { EventManager::SendEvent(EvStageFailed(r)); }; };
  std::vector<Case> cases = {
      {"win", completed(false), Owner::Board, {"win"}},
      {"world", completed(true), Owner::Board, {"world complete"}},
      {"win over menu", completed(false), Owner::PauseMenu, {"win"}},
      {"win over fail", completed(false), Owner::FailPopup, {}},
      {"world over fail", completed(true), Owner::FailPopup, {}},
      {"second failure", failed(SimulationResult::WrongDonutExitFrosting), Owner::FailPopup, {}},
  };
  // One case for each failure kind, 1 to 7, matching the seven controllers counted above. Kind 3,
  // for example, must open "fail 3" and nothing else.
  for (int kind = 1; kind <= 7; ++kind) {
    const auto r = static_cast<SimulationResult>(kind);
    cases.push_back({"failure", failed(r), Owner::Board, {"fail " + std::to_string(kind)}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.opened.empty() ? std::string() : " " + c.opened[0]));
    // The owner opens first and gets a frame of its own, so that it already holds input when the
    // result arrives.
    if (c.owner == Owner::FailPopup) FailPopup(SimulationResult::Jammed)->ShowPopup();
    if (c.owner == Owner::PauseMenu) menu->ShowPopup();
    game.StepFrame();
    c.send();
    // The win popup does not open in the frame of its event, so the check has to come after
    // further frames.
    game.StepFrames(2);
    std::vector<std::string> expected = c.opened;
    // The fail popup opened by the case itself is still there and must be the only one. For "win
    // over fail" the expected list is therefore just "fail 1". The pause menu is not listed by
    // OpenPopups, so "win over menu" expects "win" alone.
    if (c.owner == Owner::FailPopup) expected.insert(expected.begin(), "fail 1");
    std::vector<std::string> open = OpenPopups();
    // Sorting both sides makes the comparison one of content, not of the order in which OpenPopups
    // asks.
    std::sort(open.begin(), open.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(open, expected);
    CloseAll();
  }
}

TEST_F(ResultPopupsTest, TheWinPopupWaitsAFrameAndThenForTheNarrativeToEnd) {
  EventManager::SendEvent(EvStageCompleted(false));
  EXPECT_FALSE(WinPopup()->isOpen()) << "never in the frame of the event";
  game.StepFrame();
  EXPECT_TRUE(WinPopup()->isOpen());
  CloseAll();

  // The same event again, now with the narrative running: ten frames pass where one was enough
  // above. The request has to survive them, since no second event is sent before the popup is
  // expected to open.
  narrative = true;
  EventManager::SendEvent(EvStageCompleted(false));
  game.StepFrames(10);
  EXPECT_FALSE(WinPopup()->isOpen());
  narrative = false;
  game.StepFrame();
  EXPECT_TRUE(WinPopup()->isOpen()) << "the first frame after the narrative";
}

// A popup still waiting to show when its stage or view is left, or that is
// closed first, must not open later over whatever comes next.
TEST_F(ResultPopupsTest, AWaitingPopupStaysClosedWhenItsStageOrViewIsLeftFirst) {
  // The way out of the stage or view. The three events must reach the waiting popup on their own;
  // only "close" uses the popup passed in.
  struct Leave {
    const char* name;
    std::function<void(PopupWindowController&)> leave;
  };
  const std::vector<Leave> leaves = {
      {"stage load", [](PopupWindowController&) { EventManager::SendEvent(EvLoadStage()); }},
      {"stage reset", [](PopupWindowController&) { EventManager::SendEvent(EvStageReset()); }},
      {"view change", [](PopupWindowController&) { EventManager::SendEvent(EvViewChanged(View::WorldSelect)); }},
      {"close", [](PopupWindowController& popup) { popup.ClosePopup(); }},
  };
  for (bool final : {false, true}) {
    // The cast gives both branches the common base type, without which the two controller types
    // could not meet in one conditional expression.
    PopupWindowController& popup = final ? static_cast<PopupWindowController&>(*WorldComplete()) : *WinPopup();
    for (const Leave& leave : leaves) {
      SCOPED_TRACE(std::string(final ? "world complete, " : "win, ") + leave.name);
      // The narrative keeps the popup waiting through the two frames; otherwise it would already
      // be open and there would be no pending show to cancel.
      narrative = true;
      EventManager::SendEvent(EvStageCompleted(final));
      game.StepFrames(2);
      EXPECT_TRUE(popup.showPending());
      leave.leave(popup);
      EXPECT_FALSE(popup.showPending());
      // Now nothing holds the popup back any more, so a request that had outlived the leave would
      // open it within these two frames.
      narrative = false;
      game.StepFrames(2);
      EXPECT_FALSE(popup.isOpen());
      CloseAll();
    }
  }

  // Eight cancelled shows must not leave the popups unable to open: a plain win still needs just
  // one frame.
  EventManager::SendEvent(EvStageCompleted(false));
  game.StepFrame();
  EXPECT_TRUE(WinPopup()->isOpen()) << "the next win still shows";
  EXPECT_FALSE(WinPopup()->showPending());
}

// A tap is the build action, which the win popup answers by moving on, also
// when it lands on the pointer strip's menu button; that button's own click
// then asks for the pause menu, which opens over the next stage.
TEST_F(ResultPopupsTest, ATapOnTheStripsMenuButtonOverTheWinPopupMovesOnAndOpensThePauseMenu) {
  int nextLevels = 0;
  GameViewServices::Hooks hooks;
  hooks.loadNextLevel = [&] { ++nextLevels; };
  GameViewServices::SetHooksForTests(std::move(hooks));
  EventManager::SendEvent(EvStageCompleted(false));
  game.StepFrame();
  ASSERT_TRUE(WinPopup()->isOpen());
  game.StepSeconds(0.6);
  // A real touch on the button, not a call to the popup, so one tap takes both routes: the build
  // action and the button's click. The count of exactly 1 shows that the click does not advance
  // the stage a second time.
  testing_support::PlayerFinger::TouchButton(game, *MouseControlsController::instance()->menuButton);
  EXPECT_FALSE(WinPopup()->isOpen());
  EXPECT_EQ(nextLevels, 1);
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(GameInput::InputManager::instance().GetCurrentController(), menu);
}

TEST_F(ResultPopupsTest, TheWinPopupIgnoresMovementAndMovesOnOnEveryOtherAction) {
  RecordCommands(false);
  WinPopupController& win = *WinPopup();
  // The popup is shown again for each id, so one that wrongly closes it does not spoil the ids
  // after it. The empty calls list after the loop covers all eleven presses together.
  for (int id : {Id::UP, Id::DOWN, Id::LEFT, Id::RIGHT, Id::UIHORIZONTAL, Id::UIVERTICAL, Id::DUMMYMOUSEMOVE, Id::UPALT,
                 Id::DOWNALT, Id::LEFTALT, Id::RIGHTALT}) {
    win.ShowPopup();
    Press(win, id);
    EXPECT_TRUE(win.isOpen()) << id;
  }
  EXPECT_TRUE(calls.empty());
  // The UI direction actions count as an answer here, unlike the plain directions and the two UI
  // axes above. Clearing calls on each pass demands exactly one LoadNextLevel per press.
  for (int id : {Id::UIUP, Id::UIDOWN, Id::UILEFT, Id::UIRIGHT, Id::MENU, Id::UICONFIRM, Id::UICANCEL, Id::RESET}) {
    calls.clear();
    win.ShowPopup();
    Press(win, id);
    EXPECT_FALSE(win.isOpen()) << id;
    EXPECT_EQ(calls, std::vector<std::string>{"LoadNextLevel"}) << id;
    EXPECT_FALSE(menu->isOpen()) << "the win popup keeps the menu action to itself";
  }
}

TEST_F(ResultPopupsTest, TheFailPopupClosesThenEndsTheRunAndResetsOnlyOnTheResetAction) {
  RecordCommands(false);
  FailPopupController& fail = *FailPopup(SimulationResult::Jammed);
  struct Case {
    // The action pressed, followed by the commands it must cause in this order. An empty list also
    // means that the popup stays open, which the isOpen check below reads from it.
    int id;
    std::vector<std::string> calls;
  };
  // Resume comes after the close: by then the popup no longer owns input.
  for (const Case& c : {Case{Id::RESET, {"Resume", "Stop(true)", "Reset(true)"}},
                        Case{Id::UICONFIRM, {"Resume", "Stop(true)"}}, Case{Id::UICANCEL, {"Resume", "Stop(true)"}},
                        Case{Id::UNDO, {}}}) {
    SCOPED_TRACE(c.id);
    calls.clear();
    fail.ShowPopup();
    Press(fail, c.id);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(fail.isOpen(), c.calls.empty());
    // Needed for UNDO, which leaves the popup open. Commands caused by this close cannot disturb
    // the next case, as calls is cleared at its start.
    fail.ClosePopup();
  }
}

TEST_F(ResultPopupsTest, TheWorldCompletePopupStartsTheParadeAndTheSecondBuildPressCancelsIt) {
  RecordCommands(false);
  WorldCompletePopupController& world = *WorldComplete();
  world.ShowPopup();
  game.StepFrame();
  Press(world, Id::UICONFIRM);
  EXPECT_EQ(calls, std::vector<std::string>{"StartPlayback"});
  EXPECT_TRUE(world.playingOutro());
  // While the parade plays, a first build press only arms the cancel. The second one sends
  // CancelPlayback, and the popup stays open behind it.
  Press(world, Id::CREATECONVEYOR);
  EXPECT_EQ(calls.size(), 1u) << "one press does nothing";
  Press(world, Id::CREATECONVEYOR);
  EXPECT_EQ(calls, (std::vector<std::string>{"StartPlayback", "CancelPlayback"}));
  EXPECT_TRUE(world.isOpen());
  world.ClosePopup();

  calls.clear();
  world.ShowPopup();
  Press(world, Id::UICANCEL);
  EXPECT_EQ(calls, std::vector<std::string>{"StartPlayback"});
  EXPECT_FALSE(world.isOpen()) << "cancel starts the parade and the popup closes";
}

TEST_F(ResultPopupsTest, TheParadeCameraRisesAndWidensToTheWorldsLargestBoard) {
  // The largest of world 1's boards, padded; world 2 has the one-line board only.
  float largest = 0.0f;
  for (int s = 1; s <= 5; ++s) largest = std::max(largest, CameraController::GetCameraSize(*GameDataManager::GetStageData(1, s)));
  // Makes sure that the first stage is not the largest, so a field of view taken from the first
  // board alone would fail the next check.
  EXPECT_GT(largest, CameraController::GetCameraSize(*GameDataManager::GetStageData(1, 1)));
  EXPECT_FLOAT_EQ(WorldCompletePopupController::PlaybackFieldOfView(1), largest + 4.0f);
  EXPECT_FLOAT_EQ(WorldCompletePopupController::PlaybackFieldOfView(2),
                  CameraController::GetCameraSize(*GameDataManager::GetStageData(2, 1)) + 4.0f);
  // With no stages the largest size stays at 0, and only the padding is left: 0 + 4 = 4.
  EXPECT_FLOAT_EQ(WorldCompletePopupController::PlaybackFieldOfView(9), 4.0f) << "a world without stages";
}

TEST_F(ResultPopupsTest, TheVignetteFadesOverHalfASecondAndAnInterruptedFadeJumpsToItsStartAlpha) {
  FailPopupController& fail = *FailPopup(SimulationResult::Jammed);
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  ASSERT_NE(look, nullptr);
  fail.ShowPopup();
  const glm::vec4 start = fail._vignette->color();
  EXPECT_FLOAT_EQ(start.a, 0.0f);
  EXPECT_FLOAT_EQ(start.r, look->errorVignetteColor.r);
  EXPECT_FLOAT_EQ(start.g, look->errorVignetteColor.g);
  // The fade takes 30 frames, so after 15 the alpha is 15 / 30 = 0.5. Closing at that point does
  // not go on from 0.5 but starts the hide at 1, which is back at 0.5 after 15 more frames and at
  // 0 after 30.
  game.StepFrames(15);
  EXPECT_NEAR(fail._vignette->color().a, 0.5f, 1e-3f);
  fail.ClosePopup();
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 1.0f) << "the hide starts from full";
  EXPECT_FLOAT_EQ(fail._vignette->color().r, look->errorVignetteColor.r) << "and keeps the colour";
  game.StepFrames(15);
  EXPECT_NEAR(fail._vignette->color().a, 0.5f, 1e-3f);
  game.StepFrames(15);
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 0.0f);
  EXPECT_FALSE(fail.vignetteFading());

  fail.ShowPopup();
  game.StepFrames(30);
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 1.0f);
  EXPECT_TRUE(fail._backgroundClouds.front()->isPlaying());
  const engine::Color clouds = fail._backgroundClouds.front()->main.startColor;
  EXPECT_FLOAT_EQ(clouds.r, look->colorFailPopupClouds.r);
  EXPECT_FLOAT_EQ(clouds.b, look->colorFailPopupClouds.b);
  EXPECT_NEAR(fail._tweenAnimation->transform().localScale.x, 1.0f, 1e-3f) << "the panel grew in";
  fail.ClosePopup();
}

TEST_F(ResultPopupsTest, APusherWithNoReceptacleShowsTheVignetteOnlyAlsoWhenTheStageChangedBeforeTheHide) {
  FailPopupController& fail = *FailPopup(SimulationResult::Jammed);
  // Stopped beforehand, so that a cloud found playing later can only have been started by the
  // show.
  for (auto& cloud : fail._backgroundClouds) cloud->Stop();
  simulation().SetHasPusherWithNoReceptacle(true);
  fail.ShowPopup();
  game.StepFrames(40);
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 1.0f);
  for (auto& cloud : fail._backgroundClouds) EXPECT_FALSE(cloud->isPlaying());
  EXPECT_FLOAT_EQ(fail._tweenAnimation->transform().localScale.x, 0.0f) << "no panel";
  // Another stage loads: it closes the popup, and the new stage has no such pusher.
  Enter(1, 3);
  EXPECT_FALSE(fail.isOpen());
  // Long enough for the whole hide. The popup must hide the way it was shown: going by the new
  // stage, which has no such pusher, it would start a tween for a panel that never appeared.
  game.StepFrames(40);
  EXPECT_FLOAT_EQ(fail._tweenAnimation->transform().localScale.x, 0.0f) << "no panel tween on the hide either";
  EXPECT_FALSE(fail._tweenAnimation->tween().IsActive());
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 0.0f);
}

TEST_F(ResultPopupsTest, ACoveredPopupHidesItsVisualsUntilItIsOnTopAgain) {
  FailPopupController& fail = *FailPopup(SimulationResult::Jammed);
  fail.ShowPopup();
  game.StepFrame();
  menu->ShowPopup();
  // Checked without a step in between: covering and uncovering take effect inside the menu's own
  // ShowPopup and ClosePopup calls.
  EXPECT_TRUE(fail.temporarilyHidden());
  EXPECT_FALSE(fail._visualsContainer->activeSelf());
  EXPECT_FALSE(fail._vignette->enabled());
  menu->ClosePopup();
  EXPECT_FALSE(fail.temporarilyHidden());
  EXPECT_TRUE(fail._visualsContainer->activeSelf());
  EXPECT_TRUE(fail._vignette->enabled());

  WinPopupController& win = *WinPopup();
  // The fail popup is closed first, so the menu covers the win popup alone.
  fail.ClosePopup();
  win.ShowPopup();
  menu->ShowPopup();
  EXPECT_FALSE(win.visualsContainer->activeSelf());
  menu->ClosePopup();
  EXPECT_TRUE(win.visualsContainer->activeSelf());
}

TEST_F(ResultPopupsTest, HideUIWhileOpenHidesAndShowsTheWinAndFailVisuals) {
  SettingsManager* settings = engine::SceneManager::FindFirstObjectOfType<SettingsManager>(true);
  WinPopupController& win = *WinPopup();
  win.ShowPopup();
  settings->ToggleHideUI();
  game.StepSeconds(3.2);
  EXPECT_TRUE(win.isOpen()) << "still owns input";
  EXPECT_FALSE(win._window->activeSelf());
  settings->ToggleHideUI();
  // The window is back as soon as the setting is switched off, without a step, while the hiding
  // above was given 3.2 seconds.
  EXPECT_TRUE(win._window->activeSelf());
  win.ClosePopup();

  // The third toggle, so the UI is hidden again before the fail popup opens. Forty frames outlast
  // its fade, and an alpha still at 0 therefore means suppressed, not unfinished.
  settings->ToggleHideUI();
  FailPopupController& fail = *FailPopup(SimulationResult::Jammed);
  fail.ShowPopup();
  game.StepFrames(40);
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 0.0f) << "opened invisibly";
  EXPECT_TRUE(fail._clickCatch->activeSelf());
  settings->ToggleHideUI();
  game.StepFrames(40);
  EXPECT_FLOAT_EQ(fail._vignette->color().a, 1.0f);
}

}  // namespace
}  // namespace game_view_test
