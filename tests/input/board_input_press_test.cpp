// Board input's presses: the press table over (action, run, result, build,
// style, pointer), the phone's touch sequence, loss of control, the developer
// keys, the menu requests on forced pause and controller loss, and enabling.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console_helper.h"
#include "tests/input/board_input_fixture.h"

namespace GameInput::input_test {
namespace {

using Calls = std::vector<std::string>;

// How Run feeds a row's press to the scripted devices. Key reads the row's key field; the pointer
// kinds ignore it, which is why their rows pass Key::Unknown.
enum class Press : std::uint8_t { Key, LeftButton, RightButton, Touch };

// One row of the table, filled by position. Phone, toggle, overCell and running are four bools
// side by side, so swapping two of them still compiles and silently tests something else.
struct PressCase {
  std::string name;
  Press press;
  Key key;
  bool phone = false;
  bool toggle = false;
  bool overCell = false;
  // Whether the run is on, kept apart from its outcome: a failed run is running = true together
  // with a result such as Jammed, and running = true with None is a run still going.
  bool running = false;
  SimulationResult result = SimulationResult::None;
  // The stage is dropped only after it was loaded and had a frame, so the press meets a game whose
  // stage has gone, not one that never had any.
  bool noStage = false;
  bool countdown = false;
  // Compared whole and in order, so an extra call or two calls swapped fail the row.
  Calls expected;
  std::string mode;  // "create", "delete" or ""
};

class PressTable : public BoardInputTest {
 protected:
  // Board input is enabled once for the whole table. The build and the style given here are only a
  // start, as Run sets both again for each row.
  PressTable() : BoardInputTest(false, false) { EnableBoardInput(); }

  // The calls and the edit mode after one press on a fresh stage. The cursor
  // waits on (2, 2) facing Up; a pointer over a cell is over that cell, so the
  // per-frame walk adds nothing of its own.
  std::pair<Calls, std::string> Run(const PressCase& k) {
    // Build and style change under board input that is already enabled, so the rows also rely on
    // both being looked up at the press and not kept from enabling.
    KWB::SetPhoneBuildForTests(k.phone);
    SetStoredInt(SettingsManager::KEY_BUILD_DELETE_BUTTON_STYLE, k.toggle ? 0 : 1);
    // The run of the row before is ended first, so that loading and the settling frame below
    // happen on a still factory.
    gameplay->playing = false;
    LoadStage();
    cursor->MoveAndFaceCursor({2, 2}, Orientation::Up);
    if (k.overCell) {
      PointAtCell(2, 2);
    } else {
      // Forty cells out is far beyond the one-cell grace at the board's edge, so the pointer picks
      // nothing.
      PointAt(-40.0f, -40.0f);
    }
    // Lets the pointer's move and the new stage take effect before the row's own state is set. The
    // result, run and countdown come after it, so the press's frame is the first to see them.
    Frame();
    gameplay->stage->result = k.result;
    gameplay->playing = k.running;
    gameplay->countdown = k.countdown;
    if (k.noStage) gameplay->stage.reset();
    TakeCalls();

    // Only a touch uses this point, because it brings its own position. The mouse buttons act
    // where the pointer already stands.
    const glm::vec2 at = k.overCell ? WindowPointAt(2.5f, 2.5f) : WindowPointAt(-40.0f, -40.0f);
    switch (k.press) {
      case Press::Key: devices->PressKey(k.key); break;
      case Press::LeftButton: devices->PressPointer(0); break;
      case Press::RightButton: devices->PressPointer(1); break;
      case Press::Touch: devices->Touch(at.x, at.y); break;
    }
    // Exactly one frame passes between the press and the reading, so whatever is recorded belongs
    // to the press and not to a repeat or a release.
    Frame();
    // The mode is read while the button is still down, since in hold style the release ends it.
    // Create is asked first, so a state with both modes on would read "create".
    std::pair<Calls, std::string> out{TakeCalls(), GameInputManager::createMode    ? "create"
                                                   : GameInputManager::destroyMode ? "delete"
                                                                                   : ""};
    // Everything pressed is let go and the release's calls are thrown away, or the next row would
    // start with a button held. A touch ends as pointer 0, like the left button.
    switch (k.press) {
      case Press::Key: devices->ReleaseKey(k.key); break;
      case Press::LeftButton:
      case Press::Touch: devices->ReleasePointer(0); break;
      case Press::RightButton: devices->ReleasePointer(1); break;
    }
    Frame();
    TakeCalls();
    // The next row runs its settling frame before it sets its own countdown, so a countdown left
    // on would reach into that frame.
    gameplay->countdown = false;
    return out;
  }
};

TEST_F(PressTable, EachActionGivesItsCommandsEditsAndEvents) {
  // Writes to the same list as the fakes, so a row can check events and commands in one order.
  BusLog bus(calls);
  using R = SimulationResult;
  // Rows differ from a neighbour in one condition where they can. Create on a running factory
  // gives nothing with None or Won, but with Jammed it gives ToggleSimulation and leaves the edit
  // mode off: the press is spent on ending the failed run and edits nothing.
  const PressCase cases[] = {
      {"menu", Press::Key, Key::Escape, false, false, false, false, R::None, false, false, {"Menu"}, ""},
      {"menu on a won stage", Press::Key, Key::Escape, false, false, false, true, R::Won, false, false, {}, ""},
      {"menu with no stage", Press::Key, Key::Escape, false, false, false, false, R::None, true, false, {"Menu"}, ""},
      {"menu on a jam", Press::Key, Key::Escape, false, false, false, true, R::Jammed, false, false, {"Menu"}, ""},
      {"create, hold", Press::Key, Key::Space, false, false, false, false, R::None, false, false, {}, "create"},
      {"create on a failed run", Press::Key, Key::Space, false, false, false, true, R::Jammed, false, false,
       {"ToggleSimulation"}, ""},
      {"create on a running run", Press::Key, Key::Space, false, false, false, true, R::None, false, false, {}, ""},
      {"create on a won run", Press::Key, Key::Space, false, false, false, true, R::Won, false, false, {}, ""},
      {"create, toggle, mouse off the board", Press::LeftButton, Key::Unknown, false, true, false, false, R::None,
       false, false, {}, ""},
      {"create, toggle, mouse on a cell", Press::LeftButton, Key::Unknown, false, true, true, false, R::None, false,
       false, {}, "create"},
      {"create, toggle, keyboard", Press::Key, Key::Space, false, true, false, false, R::None, false, false, {},
       "create"},
      {"delete, hold", Press::Key, Key::LeftShift, false, false, false, false, R::None, false, false,
       {"Destroy 2,2"}, "delete"},
      {"delete on a failed run", Press::Key, Key::LeftShift, false, false, false, true, R::WrongDonutExitPlain,
       false, false, {"ToggleSimulation"}, ""},
      {"delete, toggle, mouse on a cell", Press::RightButton, Key::Unknown, false, true, true, false, R::None, false,
       false, {"Destroy 2,2"}, "delete"},
      {"delete, toggle, mouse off the board", Press::RightButton, Key::Unknown, false, true, false, false, R::None,
       false, false, {}, ""},
      {"delete on a phone", Press::Key, Key::LeftShift, true, false, false, false, R::None, false, false, {}, ""},
      {"delete on a phone's failed run", Press::Key, Key::LeftShift, true, false, false, true, R::Jammed, false,
       false, {}, ""},
      {"toggle the run", Press::Key, Key::Return, false, false, false, false, R::None, false, false,
       {"ToggleSimulation"}, ""},
      {"reset", Press::Key, Key::R, false, false, false, false, R::None, false, false, {"Reset manual"}, ""},
      {"undo", Press::Key, Key::Z, false, false, false, false, R::None, false, false, {"Undo"}, ""},
      {"undo while running", Press::Key, Key::Z, false, false, false, true, R::None, false, false, {}, ""},
      {"redo", Press::Key, Key::X, false, false, false, false, R::None, false, false, {"Redo"}, ""},
      {"speed up", Press::Key, Key::F, false, false, false, true, R::None, false, false, {"SpeedUp"}, ""},
      {"kiosk countdown first", Press::Key, Key::Z, false, false, false, false, R::None, false, true,
       {"ResetDemoCountdown", "Undo"}, ""},
      {"touch on an empty cell", Press::Touch, Key::Unknown, true, false, true, false, R::None, false, false,
       {"Create 2,2 <- 2,2 Right"}, "create"},  // away from the oven on its left
      {"touch, toggle style", Press::Touch, Key::Unknown, true, true, true, false, R::None, false, false,
       {"Create 2,2 <- 2,2 Right"}, "create"},
      {"touch on a failed run", Press::Touch, Key::Unknown, true, false, true, true, R::Jammed, false, false,
       {"ToggleSimulation"}, ""},
  };
  for (const PressCase& k : cases) {
    const auto [got, mode] = Run(k);
    // Expectations, not assertions, so a failing row is named and the rest of the table still
    // runs.
    EXPECT_EQ(got, k.expected) << k.name;
    EXPECT_EQ(mode, k.mode) << k.name;
  }
}

// ---- The phone's touch sequence ----------------------------------------------------------

class PhoneTouch : public BoardInputTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The parameter is the button style: true is toggle. GetParam is static, so it can be read here
  // before the parameter base is constructed.
  PhoneTouch() : BoardInputTest(true, GetParam()) {}
  void SetUp() override {
    EnableBoardInput();
    LoadStage();
    Frame();
    TakeCalls();
  }
  // Moves the pointer without running a frame, so the caller must run one before the drag has an
  // effect. Lift runs its own.
  void DragTo(int x, int y) {
    const glm::vec2 p = WindowPointAt(x + 0.5f, y + 0.5f);
    devices->MovePointer(p.x, p.y);
  }
  void Lift() {
    devices->Lift();
    Frame();
  }
};

TEST_P(PhoneTouch, ATouchOnAnEmptyCellByTheOvenLaysABeltAwayFromItAndTheLiftKeepsIt) {
  TouchCell(2, 2);
  Frame();
  Lift();
  Frame();
  // An edit reads target cell, source cell, facing. The same cell on both sides means the belt was
  // not led there from a neighbour.
  EXPECT_EQ(TakeEdits(), Calls{"Create 2,2 <- 2,2 Right"});
  EXPECT_EQ(gameplay->stage->belts.size(), 1u);
}

TEST_P(PhoneTouch, ASecondTouchLaysAnotherBeltWithNoPathFromTheFirst) {
  TouchCell(2, 2);
  Frame();
  Lift();
  // Coming from (2, 2), a walk would have laid belts on the cells between. The source 4,4 in the
  // second edit shows that a new touch starts afresh.
  TouchCell(4, 4);
  Frame();
  Lift();
  // The new belt faces as the cursor last did.
  EXPECT_EQ(TakeEdits(), (Calls{"Create 2,2 <- 2,2 Right", "Create 4,4 <- 4,4 Right"}));
  EXPECT_EQ(gameplay->stage->belts.size(), 2u);
}

TEST_P(PhoneTouch, TouchAndDragLaysAPathAndErasesNothing) {
  TouchCell(0, 0);
  Frame();
  // The pointer jumps three cells in one frame, and the walk fills in (1, 0) and (2, 0). With the
  // two cells of the next drag and the first touch that makes 1 + 3 + 2 = 6 belts.
  DragTo(3, 0);
  Frame();
  DragTo(3, 2);
  Frame();
  Lift();
  EXPECT_EQ(TakeEdits(), (Calls{"Create 0,0 <- 0,0 Up", "Create 1,0 <- 0,0 Right", "Create 2,0 <- 1,0 Right",
                                "Create 3,0 <- 2,0 Right", "Create 3,1 <- 3,0 Up", "Create 3,2 <- 3,1 Up"}));
  EXPECT_EQ(gameplay->stage->belts.size(), 6u);
}

TEST_P(PhoneTouch, ATapOnABeltErasesItInHoldStyleAndTheCursorIsParked) {
  // Put straight into the fake's map, so the belt is there before the touch without a Create in
  // the calls.
  gameplay->stage->belts[{4, 4}] = Orientation::Left;
  TouchCell(4, 4);
  Frame();
  Lift();
  if (!GetParam()) {
    // The touch asks for a belt even where one lies, and only the lift decides that it was a tap
    // and destroys it. The order of the two edits is therefore part of the rule.
    EXPECT_EQ(TakeEdits(), (Calls{"Create 4,4 <- 4,4 Up", "Destroy 4,4"}));
    EXPECT_TRUE(gameplay->stage->belts.empty());
    EXPECT_EQ(cursor->currentCoordinates, GameInputManager::INVALID_TOUCH_POSITION);
    EXPECT_EQ(board->touchTargetPosition(), GameInputManager::INVALID_TOUCH_POSITION);
  } else {
    // Toggle style: the release does nothing more.
    EXPECT_EQ(TakeEdits(), Calls{"Create 4,4 <- 4,4 Up"});
    EXPECT_EQ(cursor->currentCoordinates, (GridCell{4, 4}));
  }
  EXPECT_TRUE(GameInputManager::createMode);  // phones keep create mode on
}

INSTANTIATE_TEST_SUITE_P(BothStyles, PhoneTouch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Toggle" : "Hold"; });

// ---- Loss of control ------------------------------------------------------------------------

class LossOfControl : public BoardInputTest {
 protected:
  LossOfControl() : BoardInputTest(false, false) {
    EnableBoardInput();
    LoadStage();
    cursor->MoveAndFaceCursor({2, 2}, Orientation::Up);
    PointAtCell(2, 2);
    // A long frame, to get past the debounce before a test presses anything.
    Frame(0.1);
    TakeCalls();
  }
  // A menu takes control and gives it back.
  void MenuOpensAndCloses(const std::function<void()>& whileOpen) {
    Recorder& menu = Make<Popup>("menu");
    manager().TakeControl(menu);
    Frame();
    whileOpen();
    // The input released in whileOpen is processed in this frame, while the menu still has
    // control. Without it the release would reach board input after the menu closes and end the
    // press in the ordinary way.
    Frame();
    manager().ReleaseControl(menu);
    Frame();
  }
};

TEST_F(LossOfControl, CreateHeldWithTheMouseEndsWhenAMenuTakesControl) {
  devices->PressPointer(0);
  Frame();
  ASSERT_TRUE(GameInputManager::createMode);
  MenuOpensAndCloses([&] { devices->ReleasePointer(0); });
  EXPECT_FALSE(GameInputManager::createMode);
  // Two cells from the cursor: if create were still on, the walk to (4, 2) would lay belts on its
  // way and show up as edits.
  PointAtCell(4, 2);
  Frame();
  Frame();
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{4, 2}));  // the pointer still moves it
  EXPECT_EQ(TakeEdits(), Calls{});
}

TEST_F(LossOfControl, AHeldDirectionStopsRepeatingWhenAMenuTakesControl) {
  // Off the board, so that only the key can move the cursor.
  PointAt(-40.0f, -40.0f);
  devices->PressKey(Key::D);
  Frame();
  ASSERT_EQ(cursor->currentCoordinates, (GridCell{3, 2}));
  MenuOpensAndCloses([&] { devices->ReleaseKey(Key::D); });
  // About 1.5 seconds, well past the first repeat at 0.6, so a repeat still alive would have
  // carried the cursor on to column 4.
  for (int i = 0; i < 90; ++i) Frame();
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{3, 2}));
  EXPECT_EQ(board->moveRepeatPhase(), MoveRepeatingPhase::None);
}

// ---- Developer keys ---------------------------------------------------------------------------

class DeveloperKeys : public BoardInputTest {
 protected:
  DeveloperKeys() : BoardInputTest(false, false) {
    EnableBoardInput();
    Frame();
  }
};

TEST_F(DeveloperKeys, KLaysTheSolutionOnlyWhileTheFactoryIsStill) {
  // The stage's name chooses the solution that K lays, so it has to be one that has a solution.
  LoadStage("-----\n-'---\n-----\n", "Demo_1_1");
  Frame();
  TakeCalls();
  gameplay->playing = true;
  Tap(Key::K);
  EXPECT_EQ(TakeCalls(), Calls{});
  gameplay->playing = false;
  Tap(Key::K);
  const Calls laid = TakeCalls();
  // Guards the indexing below. The number of belts in between is left open because it depends on
  // the solution's content.
  ASSERT_GE(laid.size(), 3u);
  EXPECT_EQ(laid.front(), "SkipSnapping on");
  EXPECT_EQ(laid[1], "ResetGrid");
  EXPECT_EQ(laid.back(), "SkipSnapping off");
}

TEST_F(DeveloperKeys, KWithoutASolutionOrAStageDoesNothingAndJAsksForAHint) {
  Tap(Key::K);  // no stage
  LoadStage("-----\n-'---\n-----\n", "NoSolutionHere");
  Frame();
  Tap(Key::K);
  Tap(Key::J);
  // The calls are not emptied anywhere in this test, so the single entry also proves that both
  // taps of K recorded nothing.
  EXPECT_EQ(TakeCalls(), Calls{"ShowHint manual"});
}

// ---- Menu requests, enabling --------------------------------------------------------------------

TEST_F(DeveloperKeys, AForcedPauseOrTheLastControllerLeavingAsksForTheMenuUnlessWon) {
  BusLog bus(calls);
  FakeStage& stage = LoadStage();
  Frame();
  TakeCalls();
  // The handler runs inside Invoke, so the request can be read without a frame.
  KWB::ConsoleHelper::OnForcePause.Invoke(KWB::ConsolePauseReason::LostFocus);
  EXPECT_EQ(TakeCalls(), Calls{"Menu ignoreIfOpen"});
  stage.result = SimulationResult::Won;
  KWB::ConsoleHelper::OnForcePause.Invoke(KWB::ConsolePauseReason::LostFocus);
  EXPECT_EQ(TakeCalls(), Calls{});
  // A won stage would also silence the request that the controller's leaving is about to make.
  stage.result = SimulationResult::None;

  const int pad = devices->ConnectPad("Pad");
  devices->PressPad(pad, engine::PadButton::A);
  Frame();
  devices->ReleasePad(pad, engine::PadButton::A);
  Frame();
  // Drops whatever the A button did on the board, so that only the disconnection is judged.
  TakeCalls();
  devices->DisconnectPad(pad);
  Frame();
  EXPECT_EQ(TakeCalls(), Calls{"Menu ignoreIfOpen"});

  // Not the owner on top: nothing.
  Recorder& menu = Make<Popup>("menu");
  manager().TakeControl(menu);
  KWB::ConsoleHelper::OnForcePause.Invoke(KWB::ConsolePauseReason::LostFocus);
  EXPECT_EQ(TakeCalls(), Calls{});
}

class Enabling : public BoardInputTest {
 protected:
  // Leaves enabling to the tests, since they count what each call of it does.
  Enabling() : BoardInputTest(false, false) {}
};

TEST_F(Enabling, EnableTwiceSubscribesOnceAndDisableDropsEverything) {
  BusLog bus(calls);
  board->Enable();
  board->Enable();
  Frame();
  EXPECT_TRUE(manager().HasControl(*board));
  KWB::ConsoleHelper::OnForcePause.Invoke(KWB::ConsolePauseReason::LostFocus);
  // A second subscription would have put the request in the list twice.
  EXPECT_EQ(TakeCalls(), Calls{"Menu ignoreIfOpen"});
  board->Disable();
  board->Disable();
  EXPECT_FALSE(manager().HasControl(*board));
  KWB::ConsoleHelper::OnForcePause.Invoke(KWB::ConsolePauseReason::LostFocus);
  // Empty calls alone could also mean that the handler ran and declined for want of control. This
  // shows that it is really gone.
  EXPECT_FALSE(KWB::ConsoleHelper::OnForcePause.HasSubscribers());
  EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(Enabling, DuringTheIntroControlWaitsAndADisableCancelsTheWait) {
  cinematics->intro = true;
  board->Enable();
  Frame();
  EXPECT_FALSE(manager().HasControl(*board));
  cinematics->intro = false;
  Frame();
  Frame();
  EXPECT_TRUE(manager().HasControl(*board));

  board->Disable();
  cinematics->intro = true;
  board->Enable();
  Frame();
  // Disabled while the wait for the intro is still pending. When the intro ends, the old wait must
  // not take control for board input that is off.
  board->Disable();
  cinematics->intro = false;
  Frame();
  Frame();
  EXPECT_FALSE(manager().HasControl(*board));
}

}  // namespace
}  // namespace GameInput::input_test
