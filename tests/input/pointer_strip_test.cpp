// The pointer strip: when it shows, which buttons it offers, how they slide,
// pulse and scale, and what its operations command.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "platform/platform_capabilities.h"
#include "tests/support/temp_dir.h"
#include "tests/input/pointer_strip_fixture.h"

namespace GameInput::input_test {
namespace {

using engine::Controller;

// ---- When the strip shows ----------------------------------------------------

struct ShowCase {
  // Becomes the test's name suffix through the lambda at the end of the instantiation, so it must
  // be unique and hold only letters, digits or underscores.
  const char* name;
  ControllerKind switchTo;  // Mouse: the player stays on the mouse
  // Time run after the switch of controller. Zero means the state is checked with no further wait.
  double secondsAfter;
  View view;
  bool hideUI;
  bool cinematic;
  // Checked twice, against the strip's own decision and against the menu button, so the decision
  // and what is on screen cannot drift apart.
  bool shows;
  // Kept apart from the strip's state because the two differ: on the title, under HideUI and in a
  // cinematic the strip is gone while the cursor stays.
  bool cursorVisible;
};

// Serves both TEST_P and TEST_F. The TEST_F cases carry no parameter, so they must not call
// GetParam(), which aborts without one.
class DesktopStripTest : public StripTest, public ::testing::WithParamInterface<ShowCase> {
 protected:
  DesktopStripTest() : StripTest(false) {}
  // Mouse falls through and does nothing. The joystick branch connects a new pad, holds its button
  // for one frame and releases it in the next, so no press is left down for the checks that
  // follow.
  void SwitchTo(ControllerKind kind) {
    if (kind == ControllerKind::Keyboard) {
      Tap(Key::A);
    } else if (kind == ControllerKind::Joystick) {
      const int pad = devices->ConnectPad("Pad");
      devices->PressPad(pad, engine::PadButton::A);
      Frame();
      devices->ReleasePad(pad, engine::PadButton::A);
      Frame();
    }
  }
};

// The stored setting, the cinematic and the pointer movement all come before Build, so the strip
// starts up with them in place. The view and the controller switch come after it, as changes to a
// living strip.
TEST_P(DesktopStripTest, ShouldShowMouseUI) {
  const ShowCase& c = GetParam();
  if (c.hideUI) SetStoredInt(SettingsManager::KEY_HIDE_UI, 1);
  cinematics->intro = c.cinematic;
  // The player starts on the mouse.
  devices->MovePointer(20, 20);
  Frame();
  Build();
  SendView(c.view);
  SwitchTo(c.switchTo);
  Run(c.secondsAfter);
  EXPECT_EQ(strip->ShouldShowMouseUI(), c.shows);
  EXPECT_EQ(strip->IsShown(strip->menuButton), c.shows);
  EXPECT_EQ(engine::Cursor::visible(), c.cursorVisible);
}

// The two keyboard rows bracket a timeout of about twenty seconds: 19.5 still shows the strip,
// 20.5 does not. The half second on either side leaves room for the frames the key tap uses. The
// first mouse row waits 30 seconds to show that time alone does not hide the strip, and the
// joystick row waits none.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopStripTest,
    ::testing::Values(
        ShowCase{"MouseInGame", ControllerKind::Mouse, 30, View::Game, false, false, true, true},
        ShowCase{"MouseInWorldSelect", ControllerKind::Mouse, 0, View::WorldSelect, false, false, true, true},
        ShowCase{"MouseOnTitle", ControllerKind::Mouse, 0, View::StartScreen, false, false, false, true},
        ShowCase{"KeyboardStaysAWhile", ControllerKind::Keyboard, 19.5, View::Game, false, false, true, true},
        ShowCase{"KeyboardAfterTimeout", ControllerKind::Keyboard, 20.5, View::Game, false, false, false, true},
        ShowCase{"JoystickAtOnce", ControllerKind::Joystick, 0, View::Game, false, false, false, false},
        ShowCase{"HideUI", ControllerKind::Mouse, 0, View::Game, true, false, false, true},
        ShowCase{"Cinematic", ControllerKind::Mouse, 0, View::Game, false, true, false, true}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

TEST_F(DesktopStripTest, ReturningToTheMouseShowsTheStripAndTheCursorAgain) {
  devices->MovePointer(20, 20);
  Frame();
  Build();
  SendView(View::Game);
  SwitchTo(ControllerKind::Joystick);
  ASSERT_FALSE(engine::Cursor::visible());
  ASSERT_EQ(Shown(), "");
  // A different point from the first (20, 20), so that there is real movement to bring the mouse
  // back as the active controller.
  devices->MovePointer(40, 40);
  Frame();
  EXPECT_TRUE(engine::Cursor::visible());
  EXPECT_EQ(Shown(), "Menu Play Reset");
}

// The same key tap on the desktop fixture hides the strip by 20.5 seconds; here 30 seconds pass
// and it is still up. The hover call is made directly, so the empty log shows that the method
// itself stays silent, whatever the pointer does.
TEST_F(StripTest, PhoneBuildShowsTheStripForGoodAndNeverPlaysHover) {
  Build();
  SendView(View::Game);
  Tap(Key::A);
  Run(30);
  EXPECT_TRUE(strip->ShouldShowMouseUI());
  EXPECT_EQ(Shown(), "Menu Play Reset");
  EXPECT_TRUE(engine::Cursor::visible());
  strip->PlayHoverSoundEffect();
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(StripTest, NoMouseSupportHidesTheStripAndTheCursorAndDoesNothingMore) {
  // Starts from a copy of the active record and changes one field, so the other capabilities stay
  // as the fixture has them. It is set before Build so that the strip starts under it.
  KWB::PlatformSpecificProperties record = KWB::ConsoleHelper::PlatformSpecificProperties();
  record.SupportsMouse = false;
  KWB::PlatformSpecificProperties::SetActiveForTests(record);
  Build();
  SendView(View::Game);
  Run(1);
  EXPECT_FALSE(engine::Cursor::visible());
  EXPECT_EQ(Shown(), "");
  // Takes the override back. The checks above are EXPECT, which do not return early, so a failed
  // one still reaches this line.
  KWB::PlatformSpecificProperties::SetActiveForTests(std::nullopt);
}

// ---- Button states --------------------------------------------------------------

TEST_F(StripTest, ButtonStatesFollowTheViewAndTheStage) {
  // The rows run in order on one strip, so each also tests the change from the row before it. A
  // new row must set every field, since nothing is put back between rows.
  struct Case {
    const char* name;
    View view;
    bool haveStage;
    bool simulating;
    bool canUndo;
    bool canRedo;
    bool paused;
    // Names in the fixed order Shown() gives them, not in the order the buttons appeared.
    const char* shown;
  };
  // The running row leaves canUndo and canRedo true on purpose: neither button may show during a
  // run, even with edits to undo. World select does the same for a view without those buttons.
  const Case cases[] = {
      {"stopped", View::Game, true, false, false, false, false, "Menu Play Reset"},
      {"something to undo", View::Game, true, false, true, false, false, "Menu Play Reset Undo"},
      {"undo and redo", View::Game, true, false, true, true, false, "Menu Play Reset Undo Redo"},
      {"running", View::Game, true, true, true, true, false, "Menu Stop Fast"},
      // A paused run is not simulating: the menu is up over it.
      {"paused", View::Game, true, false, true, false, true, "Menu Play Reset Undo"},
      {"world select", View::WorldSelect, true, false, true, true, false, "Menu"},
      {"no stage", View::Game, false, false, false, false, false, "Menu"},
  };
  Build();
  // This second owner keeps the stage alive while the "no stage" row clears gameplay->stage, and
  // lets the loop go on writing its flags.
  std::shared_ptr<FakeStage> theStage = gameplay->stage;
  for (const Case& c : cases) {
    gameplay->stage = c.haveStage ? theStage : nullptr;
    theStage->simulating = c.simulating;
    theStage->canUndo = c.canUndo;
    theStage->canRedo = c.canRedo;
    gameplay->paused = c.paused;
    SendView(c.view);
    Frame();
    EXPECT_EQ(Shown(), c.shown) << c.name;
  }
}

TEST_F(StripTest, AWinHidesEverythingOnceAndAResetBringsTheStatesBack) {
  Build();
  SendView(View::Game);
  Run(0.5);
  // Only the stage's result changes; no view or setting message is sent. The strip has to notice
  // the win by itself within one frame.
  stage().result = SimulationResult::Won;
  Frame();
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(strip->allHidden());
  // A full second of further frames, in case a later refresh of the button states would bring the
  // buttons back over the win.
  Run(1);
  EXPECT_EQ(Shown(), "") << "the win keeps the strip hidden";

  stage().result = SimulationResult::None;
  Frame();
  EXPECT_EQ(Shown(), "Menu Play Reset");
}

TEST_F(StripTest, HideUIHidesEveryButtonAndBringsBackOnlyWhatTheStateCallsFor) {
  Build();
  SendView(View::Game);
  Frame();
  // The value is stored before the message goes out, because the message carries only the kind of
  // setting and not its new value.
  SetStoredInt(SettingsManager::KEY_HIDE_UI, 1);
  SendSetting(SettingType::HideUI);
  EXPECT_EQ(Shown(), "");
  SetStoredInt(SettingsManager::KEY_HIDE_UI, 0);
  // Changes while the strip is hidden. Undo was not showing before, so its appearance below proves
  // that the states are worked out afresh and not restored from a remembered list.
  stage().canUndo = true;
  SendSetting(SettingType::HideUI);
  EXPECT_EQ(Shown(), "Menu Play Reset Undo");
}

TEST_F(StripTest, DisabledStripStaysHiddenUntilEnabledAgain) {
  Build();
  SendView(View::Game);
  Frame();
  strip->DisableMouseControls();
  Run(0.5);
  EXPECT_EQ(Shown(), "");
  // The check follows with no frame between, so enabling must bring the buttons back within the
  // call itself.
  strip->EnableMouseControls();
  EXPECT_EQ(Shown(), "Menu Play Reset");
}

// ---- Slides ---------------------------------------------------------------------

TEST_F(StripTest, OnlyAButtonMarkedShownSlidesOut) {
  Build();
  // Undo has nothing to undo here and so is not shown in this test; its position must come through
  // HideAll untouched.
  const glm::vec2 undoAtStart = strip->undoButton->anchoredPosition();
  SendView(View::Game);
  Frame();
  Run(0.5);
  strip->HideAll();
  EXPECT_EQ(engine::Tweens::TweensOnTarget(strip->undoButton.get()), 0);
  EXPECT_EQ(strip->undoButton->anchoredPosition(), undoAtStart);
  EXPECT_EQ(engine::Tweens::TweensOnTarget(strip->menuButton.get()), 1) << "the menu slides out";
  // The flag drops as soon as the slide out begins. The tween counted above is still running, so
  // IsShown tells where a button is headed and not where it is drawn.
  EXPECT_FALSE(strip->IsShown(strip->menuButton));
}

TEST_F(StripTest, ShownButtonsSlideToTheShowPlaceAndHideAllTwiceSlidesOnce) {
  Build();
  EXPECT_FLOAT_EQ(strip->menuButton->anchoredPosition().x, MouseControlsController::HIDE_POSITION_VERTICAL);
  // The slide moves a button along x alone. Its y is its place in the column, a whole number of
  // spacings down: four for undo, one for the menu.
  EXPECT_FLOAT_EQ(strip->undoButton->anchoredPosition().y, -4 * MouseControlsController::SPACING);
  SendView(View::Game);
  Run(0.5);
  EXPECT_FLOAT_EQ(strip->menuButton->anchoredPosition().x, MouseControlsController::SHOW_POSITION_VERTICAL);

  // Leave the Game and WorldSelect views: the strip hides.
  SendView(View::StartScreen);
  Run(0.2);
  strip->HideAll();  // a second slide would start again from here and end later
  // 0.2 + 0.22 makes 0.42 seconds since the view change, enough for the first slide to finish. A
  // slide begun again by HideAll would have had only 0.22 seconds and would still be short of the
  // hide place.
  Run(0.22);
  EXPECT_FLOAT_EQ(strip->menuButton->anchoredPosition().x, MouseControlsController::HIDE_POSITION_VERTICAL);
}

// ---- Pulses ---------------------------------------------------------------------

TEST_F(StripTest, TheNarrativeMakesItsActionsButtonsPulseAndAChangeStopsThem) {
  Build();
  SendView(View::Game);
  narrative->ids = {InputActionId::SPEEDUP, InputActionId::RESET};
  Frame();
  // The stage is not simulating, so the fast button is off the strip at this moment. The pulse is
  // tied to the narrative's list and not to whether the button shows.
  EXPECT_TRUE(strip->IsPulsing(strip->fastButton));
  EXPECT_TRUE(strip->IsPulsing(strip->resetButton));
  EXPECT_FALSE(strip->IsPulsing(strip->playButton));
  EXPECT_FALSE(strip->IsPulsing(strip->menuButton));

  // The same list every frame restarts nothing: the pulse keeps growing.
  Run(0.6);
  // A pulse restarted each frame would stay close to scale 1, so passing 1.2 shows that it ran on
  // undisturbed.
  EXPECT_GT(strip->resetButton->transform().localScale.x, 1.2f);

  // A changed list that names neither button, so both pulses must end and no new one begins on
  // them.
  narrative->ids = {InputActionId::UICONFIRM};
  Frame();
  EXPECT_FALSE(strip->IsPulsing(strip->fastButton));
  EXPECT_FALSE(strip->IsPulsing(strip->resetButton));
  EXPECT_EQ(strip->resetButton->transform().localScale, glm::vec3(1.0f));
  // Lets time pass after the stop, so that a tween left alive would show itself by moving the
  // scale away from 1 again.
  Run(0.3);
  EXPECT_EQ(strip->fastButton->transform().localScale, glm::vec3(1.0f));
}

// ---- Scale ----------------------------------------------------------------------

TEST_F(StripTest, LargeInterfacePunchesAndPulsesReturnToTheLargeScale) {
  // Stored before Build, so the strip is laid out large from the start. The scale multiplies
  // positions as well as button sizes: undo sits at -4 spacings times 1.3.
  SetStoredInt(SettingsManager::KEY_UI_SIZE, 1);
  Build();
  EXPECT_FLOAT_EQ(strip->BaseScale(), 1.3f);
  EXPECT_FLOAT_EQ(strip->undoButton->anchoredPosition().y, -4 * MouseControlsController::SPACING * 1.3f);
  SendView(View::Game);
  Run(0.5);
  EXPECT_FLOAT_EQ(strip->menuButton->anchoredPosition().x, MouseControlsController::SHOW_POSITION_VERTICAL * 1.3f);

  strip->Reset();
  // Checked inside the punch. After another 0.3 seconds the button must be back at exactly 1.3; an
  // effect that returned to a fixed 1 would shrink it on the large interface.
  Run(0.1);
  EXPECT_NE(strip->resetButton->transform().localScale, glm::vec3(1.3f)) << "the punch runs";
  Run(0.3);
  EXPECT_EQ(strip->resetButton->transform().localScale, glm::vec3(1.3f));

  narrative->ids = {InputActionId::RESET};
  Run(1.0);
  // The pulse multiplies the base scale: 1.5 * 1.3 = 1.95, reached about one second after the list
  // changes. The tolerance covers the frame steps around the peak.
  EXPECT_NEAR(strip->resetButton->transform().localScale.x, 1.5f * 1.3f, 0.05f) << "the pulse's peak";
  narrative->ids = {};
  Frame();
  EXPECT_EQ(strip->resetButton->transform().localScale, glm::vec3(1.3f));
}

TEST_F(StripTest, SetUIScaleDuringASlideEndsAtTheNewScaledPlace) {
  Build();
  SendView(View::Game);
  Run(0.2);
  const float midway = strip->menuButton->anchoredPosition().x;
  // These two guards prove that the slide is still under way, without which the rest would test a
  // button at rest. They also show the direction: the show place has the smaller x.
  ASSERT_GT(midway, MouseControlsController::SHOW_POSITION_VERTICAL);
  ASSERT_LT(midway, MouseControlsController::HIDE_POSITION_VERTICAL);

  SetStoredInt(SettingsManager::KEY_UI_SIZE, 1);
  // The running slide was aimed at the unscaled show place. It must end at 1.3 times that place,
  // so a tween left on its old target fails the checks below.
  SendSetting(SettingType::UIScale);
  Run(0.5);
  const glm::vec2 expected{MouseControlsController::SHOW_POSITION_VERTICAL * 1.3f,
                           -MouseControlsController::SPACING * 1.3f};
  EXPECT_FLOAT_EQ(strip->menuButton->anchoredPosition().x, expected.x);
  EXPECT_FLOAT_EQ(strip->menuButton->anchoredPosition().y, expected.y);
  EXPECT_EQ(strip->menuButton->transform().localScale, glm::vec3(1.3f));
  // A button never shown stays hidden at the new hide place.
  EXPECT_FLOAT_EQ(strip->undoButton->anchoredPosition().x, MouseControlsController::HIDE_POSITION_VERTICAL * 1.3f);
}

// ---- Operations -------------------------------------------------------------------

TEST_F(StripTest, PlayStopUndoRedoAndMenuCommandTheGame) {
  Build();
  // Counts the requests to open the menu and keeps the flag sent with them, standing where the
  // real menus would listen.
  MenuRequests& menus = scene->CreateGameObject("Menus").AddComponent<MenuRequests>();
  SendView(View::Game);
  Frame();
  strip->Undo();
  strip->Redo();
  strip->PlaySimulation();
  strip->Undo();  // the factory runs: punched, nothing undone
  strip->StopSimulation();
  // Undo was called twice but is recorded once, since the second call came during the run. Each
  // sound follows its command in the log, so the order of the two is part of the check.
  EXPECT_EQ(Take(), (Strings{"Undo", "Redo", "StartSimulation", "sound PowerUp", "StopSimulation music",
                             "sound PowerDown"}));
  // With a run already on, gameplay still receives the request but turns it down. The sound
  // therefore has to depend on its answer and not on the press.
  gameplay->playing = true;
  strip->PlaySimulation();  // refused: no sound
  EXPECT_EQ(Take(), Strings{"StartSimulation"});

  strip->OpenMenu();
  EXPECT_EQ(menus.count, 1);
  EXPECT_FALSE(menus.ignoreIfOpen);
  // In world select the same operation leaves for the title and sends no menu request, which is
  // why the count stays at 1.
  SendView(View::WorldSelect);
  strip->OpenMenu();
  EXPECT_EQ(menus.count, 1);
  EXPECT_EQ(Take(), Strings{"ReturnToTitle"});
}

TEST_F(StripTest, ListenersHearPlayStopAndFastForwardAsTheirActions) {
  Build();
  Listener& tutorial = Make<Listener>("tutorial");
  manager().AddListener(tutorial);
  SendView(View::Game);
  Frame();
  // Drops what the set-up logged, so that only the operations below are looked at.
  Take();
  strip->PlaySimulation();
  strip->StopSimulation();
  strip->FastForward();
  strip->Undo();  // undo has no guidance waiting for it
  Strings heard;
  // Gameplay commands and sounds go to the same log. rfind from position 0 is a starts-with test
  // that keeps just the listener's lines.
  for (const std::string& line : Take()) {
    if (line.rfind("tutorial", 0) == 0) heard.push_back(line);
  }
  // Each operation sends a press and its release together. Play and stop both speak as action 7,
  // so they give two equal pairs; fast forward gives one pair for 8, and undo gives none.
  EXPECT_EQ(heard, (Strings{"tutorial +7", "tutorial -7", "tutorial +7", "tutorial -7", "tutorial +8", "tutorial -8"}));
  gameplay->paused = true;
  strip->PlaySimulation();  // ignored while paused: nothing to hear
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(StripTest, FastForwardHeldOverASecondEndsOnReleaseAQuickClickStaysFast) {
  Build();
  SendView(View::Game);
  strip->FastForward();
  // 1.5 seconds counts as a hold, so the release slows down again. The 0.2 seconds further down
  // counts as a click, whose release leaves the speed on until the next press.
  Run(1.5);
  strip->FastForwardUp();
  EXPECT_EQ(Take(), (Strings{"SpeedUp", "SlowDown"}));

  strip->FastForward();
  Run(0.2);
  strip->FastForwardUp();
  EXPECT_EQ(Take(), Strings{"SpeedUp"});
  EXPECT_TRUE(gameplay->fastForwarding);
  strip->FastForward();  // a second press slows down
  EXPECT_EQ(Take(), Strings{"SlowDown"});
}

TEST_F(StripTest, WhilePausedOnlyTheMenuWorks) {
  Build();
  MenuRequests& menus = scene->CreateGameObject("Menus").AddComponent<MenuRequests>();
  SendView(View::Game);
  Frame();
  gameplay->paused = true;
  // Fast forward is on, so the two fast-forward calls below have something they could end. The
  // empty log shows that they leave it alone while paused.
  gameplay->fastForwarding = true;
  strip->PlaySimulation();
  strip->StopSimulation();
  strip->Reset();
  strip->Undo();
  strip->Redo();
  strip->FastForward();
  strip->FastForwardUp();
  // Sounds share this log, so the refused operations must be silent as well as without effect.
  EXPECT_EQ(Take(), Strings{});
  EXPECT_FALSE(gameplay->playing);
  strip->OpenMenu();
  EXPECT_EQ(menus.count, 1);
}

TEST_F(StripTest, ResetDoesNothingWhileTheFactoryRuns) {
  Build();
  // Set on the gameplay controller and not through the stage's simulating flag, because this is
  // the state Reset has to respect.
  gameplay->playing = true;
  strip->Reset();
  EXPECT_EQ(Take(), Strings{});
}

// ---- Through the pointer, as a player plays ----------------------------------------

// The phone build's main road: a finger on the strip starts a run, stops it,
// undoes an edit and clears the board.
TEST_F(StripTest, TouchesOnTheStripRunStopUndoAndReset) {
  // The tests above call the strip's operations directly. This one builds an event system too, so
  // the wiring from a button to its operation is tested as well.
  BuildWithEventSystem();
  SendView(View::Game);
  stage().canUndo = true;
  // Half a second lets the buttons finish sliding in, so the click lands on them where they come
  // to rest.
  Run(0.5);
  ASSERT_EQ(Shown(), "Menu Play Reset Undo");

  Click(strip->playButton);
  EXPECT_EQ(Take(), (Strings{"StartSimulation", "sound PowerUp"}));
  // The fake stage does not follow the commands by itself. The test sets the flag by hand, and the
  // strip then swaps Play for Stop.
  stage().simulating = true;
  Run(0.5);
  ASSERT_EQ(Shown(), "Menu Stop Fast");

  Click(strip->stopButton);
  EXPECT_EQ(Take(), (Strings{"StopSimulation music", "sound PowerDown"}));
  stage().simulating = false;
  Run(0.5);
  Click(strip->undoButton);
  EXPECT_EQ(Take(), Strings{"Undo"});
  Click(strip->resetButton);
  EXPECT_EQ(Take(), Strings{"Reset manual"});
}

TEST_F(StripTest, HoldingTheFastForwardButtonEndsFastForwardOnRelease) {
  BuildWithEventSystem();
  SendView(View::Game);
  stage().simulating = true;
  Run(0.5);
  PressOn(strip->fastButton);
  // Longer than the one second that separates a hold from a click, so Lift ends the fast forward.
  // The plain click after it leaves it running.
  Run(1.2);
  Lift();
  EXPECT_EQ(Take(), (Strings{"SpeedUp", "SlowDown"}));
  Click(strip->fastButton);
  EXPECT_EQ(Take(), Strings{"SpeedUp"});
}

TEST_F(DesktopStripTest, HoverOverAButtonPlaysTheHoverSound) {
  // Moved before the build so that the mouse is the active controller; otherwise the desktop strip
  // might not be up to hover over.
  devices->MovePointer(20, 20);
  Frame();
  BuildWithEventSystem();
  SendView(View::Game);
  Run(0.5);
  Take();
  // Read after the slide has ended, as the button's window position changes until then.
  const glm::vec2 at = WindowPointOf(strip->menuButton);
  devices->MovePointer(at.x, at.y);
  Frame();
  EXPECT_EQ(Take(), Strings{"sound Hover"});
}

// ---- Developer unlock -----------------------------------------------------------------

class DeveloperUnlockStripTest : public StripTest {
 protected:
  // Points the content root, which is shared by the whole process, at a temporary folder that
  // holds one solution file named after the fixture's stage.
  DeveloperUnlockStripTest() {
    std::filesystem::create_directories(content.path() / "Data" / "StageSolutions");
    std::ofstream(content.path() / "Data" / "StageSolutions" / "_strip.txt") << "----\n-I--\n";
    previousRoot = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content.path());
  }
  // The destructor's body runs before the members are destroyed, so the root is back at its old
  // place before the temporary folder goes away.
  ~DeveloperUnlockStripTest() override { engine::Resources::SetContentRoot(previousRoot); }

  void SetLevels(int music, int sfx, int narration) {
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_MUSIC_VOLUME, music);
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_SFX_VOLUME, sfx);
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_SFX_NARRATION, narration);
    // Drops the manager after the writes, so that the next use starts from the new levels.
    SettingsManager::ResetForTests();
  }
  int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
  // Looks for the first line that laying a solution leaves in the log. It sees only what was
  // logged since the last Take().
  bool Laid() const {
    return std::find(log.begin(), log.end(), "SkipSnapping on") != log.end();
  }

  testing_support::TempDir content;
  std::filesystem::path previousRoot;
};

TEST_F(DeveloperUnlockStripTest, WithoutTheCombinationThreeResetsOnlyClearTheBoard) {
  ::unsetenv(DeveloperUnlock::ENVIRONMENT_VARIABLE);
  // Forgets what was learned from the environment earlier in the process, so the missing variable
  // is looked up anew.
  DeveloperUnlock::ResetForTests();
  engine::LogCapture capture;
  Build();
  // Six resets are two full rounds of three. The board is cleared each time, yet the line that
  // names the variable may appear only once.
  for (int i = 0; i < 6; ++i) strip->Reset();
  EXPECT_EQ(Count("Reset manual"), 6);
  EXPECT_FALSE(Laid());
  int offLines = 0;
  for (const auto& entry : capture.entries())
    if (entry.message.find(DeveloperUnlock::ENVIRONMENT_VARIABLE) != std::string::npos) ++offLines;
  EXPECT_EQ(offLines, 1);

  Take();
  DeveloperUnlock::SetCombinationForTests(AudioLevels{0, 11, 0});
  // Now a combination exists but the levels differ from it, so the count of three alone must not
  // be enough.
  SetLevels(7, 7, 7);
  for (int i = 0; i < 3; ++i) strip->Reset();
  EXPECT_EQ(Count("Reset manual"), 3);
  EXPECT_FALSE(Laid());
}

TEST_F(DeveloperUnlockStripTest, TheThirdResetWithTheCombinationLaysTheSolution) {
  DeveloperUnlock::SetCombinationForTests(AudioLevels{0, 11, 0});
  SetLevels(0, 11, 0);
  Build();
  strip->Reset();
  strip->Reset();
  EXPECT_FALSE(Laid());
  strip->Reset();
  ASSERT_TRUE(Laid());
  // Needs at least four entries, or the iterator would step in front of the log's start; the
  // ASSERT above stops the test before that. The four lines also fix the order: snapping is off
  // while the grid is emptied and filled, then on again.
  const Strings tail(log.end() - 4, log.end());
  EXPECT_EQ(tail[0], "SkipSnapping on");
  EXPECT_EQ(tail[1], "ResetGrid");
  EXPECT_EQ(tail[2].rfind("Add 1,", 0), 0u) << tail[2];
  EXPECT_EQ(tail[3], "SkipSnapping off");
  // Back to zero, so the next solution takes three more resets and not just one.
  EXPECT_EQ(strip->debugClearAllCounter, 0);
}

TEST_F(DeveloperUnlockStripTest, PlayUndoOrRedoBetweenResetsStartsTheCountAgain) {
  DeveloperUnlock::SetCombinationForTests(AudioLevels{0, 11, 0});
  SetLevels(0, 11, 0);
  Build();
  const std::function<void()> operations[] = {[this] { strip->PlaySimulation(); }, [this] { strip->Undo(); },
                                              [this] { strip->Redo(); }};
  for (const auto& between : operations) {
    gameplay->playing = false;
    strip->Reset();
    strip->Reset();
    between();
    // PlaySimulation leaves the factory running, and Reset does nothing during a run. Without this
    // line the last reset would not count at all.
    gameplay->playing = false;
    strip->Reset();
    EXPECT_FALSE(Laid());
    // The count goes 1, 2, back to 0 through the operation, then 1. Had the operation not cleared
    // it, the last reset would be the third and would lay the solution.
    EXPECT_EQ(strip->debugClearAllCounter, 1);
    strip->debugClearAllCounter = 0;
  }
}

}  // namespace
}  // namespace GameInput::input_test
