// The input stack, the frame rule, listeners, locks and the cooldown.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {
namespace {

using Id = InputActionId;

// In the recorded lines "+" is a press and "-" a release. Owners log the action's name and
// listeners its number: 17 is Undo, 18 Redo and 13 Reset.
TEST_F(InputTest, AnOwnerTakingControlInsideAPressGetsNoPressOfThatFrameButLaterReleases) {
  Recorder& board = Make<Recorder>("board");
  Recorder& popup = Make<Recorder>("popup");
  Listener& tutorial = Make<Listener>("tutorial");
  manager().TakeControl(board);
  manager().AddListener(tutorial);
  board.onDown = [&](const InputButtonEvent& e) {
    if (e.actionId == Id::UNDO) manager().TakeControl(popup);
  };
  // Taking control also holds back the presses of its own frame, so the board needs one settled
  // frame before it can receive Undo. Take() then throws away the lines logged so far.
  Frame();
  Take();

  // Undo and Redo in one frame: the first opens the popup, which sees neither.
  devices->PressKey(Key::Z);
  devices->PressKey(Key::X);
  Frame();
  // The owner hears a button before the listeners do. Redo reaches the tutorial although no owner
  // received it, so holding a press back from a new owner does not silence listeners.
  EXPECT_EQ(Take(), (Strings{"board +Undo", "board lost", "popup gained", "tutorial +17", "tutorial +18"}));

  // Releases are not held back; presses reach the new owner from the next frame on.
  devices->ReleaseKey(Key::Z);
  devices->ReleaseKey(Key::X);
  devices->PressKey(Key::R);
  Frame();
  // The popup receives releases for Undo and Redo without having seen either press, so an owner
  // must cope with a release that has no matching press.
  EXPECT_EQ(Take(), (Strings{"popup -Undo", "tutorial -17", "popup -Redo", "tutorial -18", "popup +Reset",
                             "tutorial +13"}));
}

TEST_F(InputTest, AReleaseInTheFrameOfAChangeOfOwnerGoesToTheNewOwner) {
  Recorder& board = Make<Recorder>("board");
  Recorder& popup = Make<Recorder>("popup");
  manager().TakeControl(board);
  // Here the change of owner happens inside a release. The second release of the same frame goes
  // straight to the popup, unlike a press, which would wait for the next frame.
  board.onUp = [&](const InputButtonEvent& e) {
    if (e.actionId == Id::UNDO) manager().TakeControl(popup);
  };
  devices->PressKey(Key::Z);
  devices->PressKey(Key::X);
  Frame();
  Take();
  devices->ReleaseKey(Key::Z);
  devices->ReleaseKey(Key::X);
  Frame();
  EXPECT_EQ(Take(), (Strings{"board -Undo", "board lost", "popup gained", "popup -Redo"}));
}

// ---- Releasing control ------------------------------------------------------------

// The board below a popup, settled for a frame.
class StackTest : public InputTest {
 protected:
  // The two owners are set up by their member initialisers, which run before this body although
  // they are declared below it. The frame and Take() clear away the control changes, so each test
  // starts with the popup on top and an empty record.
  StackTest() {
    manager().TakeControl(board);
    manager().TakeControl(popup);
    Frame();
    Take();
  }
  Recorder& board = Make<Recorder>("board");
  // A type of its own, because the warnings name the owner's type: "Popup" and "Recorder" can then
  // be told apart.
  Popup& popup = Make<Popup>("popup");
};

TEST_F(StackTest, ReleasingTheTopHandsControlToTheOneBelowFromTheNextFrame) {
  popup.onDown = [&](const InputButtonEvent&) { manager().ReleaseControl(popup); };
  devices->PressKey(Key::Z);
  devices->PressKey(Key::X);
  Frame();
  // Redo was pressed in the same frame and reaches neither owner: the popup has let go and the
  // board has just gained control.
  EXPECT_EQ(Take(), (Strings{"popup +Undo", "popup lost", "board gained"}));
  EXPECT_TRUE(manager().HasControl(board));
  devices->ReleaseKey(Key::Z);
  devices->ReleaseKey(Key::X);
  devices->PressKey(Key::R);
  Frame();
  // The board still gets both releases, and Reset shows that presses flow to it again one frame
  // later.
  EXPECT_EQ(Take(), (Strings{"board -Undo", "board -Redo", "board +Reset"}));
}

TEST_F(StackTest, ReleasingAnOwnerBelowTheTopRemovesItWithTheWarningAndNoCalls) {
  engine::LogCapture logs;
  manager().ReleaseControl(board);
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning,
                            "Cannot release control from Recorder, it does not have control. Popup currently has "
                            "control."));
  // The board was not in control, so it is not told that it lost it, and the popup is not told
  // that it gained it again.
  EXPECT_EQ(Take(), Strings{});
  EXPECT_TRUE(manager().HasControl(popup));
  // Closing the popup now leaves nobody in control: the board is gone for good.
  manager().ReleaseControl(popup);
  EXPECT_EQ(manager().GetCurrentController(), nullptr);
  EXPECT_EQ(Take(), (Strings{"popup lost"}));
}

// Control is taken alternately, so both owners appear twice on the stack. Releasing the popup must
// remove both of its entries; if one stayed, the board's later release would hand control back to
// the popup.
TEST_F(InputTest, AReleaseRemovesEveryEntryOfTheOwner) {
  Recorder& board = Make<Recorder>("board");
  Recorder& popup = Make<Recorder>("popup");
  manager().TakeControl(board);
  manager().TakeControl(popup);
  manager().TakeControl(board);
  manager().TakeControl(popup);
  Take();
  manager().ReleaseControl(popup);
  EXPECT_EQ(Take(), (Strings{"popup lost", "board gained"}));
  EXPECT_TRUE(manager().HasControl(board));
  manager().ReleaseControl(board);
  EXPECT_EQ(manager().GetCurrentController(), nullptr);
  Frame();
  // With nobody in control a press is simply not delivered, and the record holds nothing but the
  // board's loss.
  Tap(Key::Z);
  EXPECT_EQ(Take(), (Strings{"board lost"}));
}

// An empty stack is a quiet case, unlike releasing an owner that is not on top, which warns.
TEST_F(InputTest, ReleasingWithAnEmptyStackDoesNothing) {
  Recorder& board = Make<Recorder>("board");
  engine::LogCapture logs;
  manager().ReleaseControl(board);
  EXPECT_EQ(logs.entries().size(), 0u);
  EXPECT_EQ(Take(), Strings{});
  EXPECT_FALSE(manager().HasControl(board));
}

TEST_F(StackTest, AnOwnerDestroyedOnTopIsDroppedAndTheOneBelowGainsControl) {
  engine::LogCapture logs;
  engine::DestroyImmediate(popup.gameObject());
  devices->PressKey(Key::Z);
  Frame();
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "Popup was destroyed while on the input stack"));
  // The change of owner holds this frame's presses back.
  EXPECT_EQ(Take(), (Strings{"board gained"}));
  EXPECT_EQ(manager().GetCurrentController(), &board);
  devices->ReleaseKey(Key::Z);
  Frame();
  Tap(Key::X);
  // Undo appears as a release alone, since its press fell in the frame of the change. The Redo tap
  // afterwards arrives complete.
  EXPECT_EQ(Take(), (Strings{"board -Undo", "board +Redo", "board -Redo"}));
}

TEST_F(StackTest, AnOwnerDestroyedBelowTheTopIsDroppedQuietlyForTheTop) {
  engine::LogCapture logs;
  engine::DestroyImmediate(board.gameObject());
  EXPECT_TRUE(manager().HasControl(popup));
  // The popup stays in control without any call, so the single warning in the log is the one sign
  // that an entry was dropped.
  EXPECT_EQ(logs.Count(engine::LogType::Warning), 1u);
  Tap(Key::Z);
  manager().ReleaseControl(popup);
  EXPECT_EQ(Take(), (Strings{"popup +Undo", "popup -Undo", "popup lost"}));
  // Nobody follows the popup, because the destroyed board's entry is already gone from the stack.
  EXPECT_EQ(manager().GetCurrentController(), nullptr);
}

// ---- Listeners --------------------------------------------------------------------

TEST_F(InputTest, ListenersAddedOrRemovedDuringADeliveryChangeFromTheNextButton) {
  Listener& first = Make<Listener>("first");
  Listener& second = Make<Listener>("second");
  Listener& late = Make<Listener>("late");
  manager().AddListener(first);
  manager().AddListener(second);
  // The list is changed while it is being walked: one listener is taken out and another added.
  first.onDown = [&](int) {
    manager().RemoveListener(second);
    manager().AddListener(late);
    first.onDown = nullptr;
  };
  devices->PressKey(Key::Z);
  Frame();
  // The delivery under way keeps the listeners it started with, so the second one still hears this
  // press and the late one does not.
  EXPECT_EQ(Take(), (Strings{"first +17", "second +17"}));
  devices->ReleaseKey(Key::Z);
  Frame();
  // The release is a new delivery and uses the changed list.
  EXPECT_EQ(Take(), (Strings{"first -17", "late -17"}));
}

TEST_F(InputTest, AListenerDestroyedDuringADeliveryIsSkippedAndDropped) {
  Listener& first = Make<Listener>("first");
  Listener& second = Make<Listener>("second");
  manager().AddListener(first);
  manager().AddListener(second);
  // The order is now first, second, first, so the destroyed listener sits between two live entries
  // and the walk must carry on past it.
  manager().AddListener(first);  // no duplicate check: it hears everything twice
  first.onDown = [&](int) {
    first.onDown = nullptr;
    engine::DestroyImmediate(second.gameObject());
  };
  engine::LogCapture logs;
  Tap(Key::Z);
  EXPECT_EQ(Take(), (Strings{"first +17", "first +17", "first -17", "first -17"}));
  // Two deliveries follow the destruction but there is one warning, so the dead entry is dropped
  // and not reported again.
  EXPECT_EQ(logs.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "Listener was destroyed while listening for input"));
  // Removal takes the first occurrence only.
  manager().RemoveListener(first);
  Tap(Key::Z);
  // One of the two registrations is left, so each event is now heard once.
  EXPECT_EQ(Take(), (Strings{"first +17", "first -17"}));
}

// ---- Locks ------------------------------------------------------------------------

struct LockCase {
  // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores.
  const char* name;
  bool cameraBlocks;
  View view;
  bool credits;
  // How many control locks are added before the press; the case with 2 shows that locks are
  // counted.
  int locks;
  // Both the expected delivery and the opposite of what ControlLocked() must answer.
  bool delivered;
};

// The fixture comes from InputTest, so the parameter is mixed in through WithParamInterface
// instead of TestWithParam, which would bring a second test base.
class LockTest : public InputTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockTest, LocksDropPressesReleasesAndListenerCalls) {
  const LockCase& c = GetParam();
  Recorder& board = Make<Recorder>("board");
  Listener& tutorial = Make<Listener>("tutorial");
  manager().TakeControl(board);
  manager().AddListener(tutorial);
  InputManager::SetCameraBlocksInputQuery([&] { return c.cameraBlocks; });
  InputManager::SetCurrentViewQuery([&] { return c.view; });
  InputManager::SetCreditsPlayingQuery([&] { return c.credits; });
  for (int i = 0; i < c.locks; ++i) manager().AddControlLock();
  EXPECT_EQ(manager().ControlLocked(), !c.delivered);
  // One frame lets the board's own taking of control settle; otherwise its press would be held
  // back even in the free case.
  Frame();
  Take();
  Tap(Key::Z);
  Strings expected;
  if (c.delivered) expected = {"board +Undo", "tutorial +17", "board -Undo", "tutorial -17"};
  EXPECT_EQ(Take(), expected);
}

// A camera move locks input unless the credits play on the start screen. Both conditions are
// needed: the title without credits stays locked, and so does the world select with them. A held
// lock counts even under the credits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockTest,
    ::testing::Values(LockCase{"Free", false, View::Game, false, 0, true},
                      LockCase{"HeldLock", false, View::Game, false, 1, false},
                      LockCase{"CameraMove", true, View::Game, false, 0, false},
                      LockCase{"CameraMoveOnTitle", true, View::StartScreen, false, 0, false},
                      LockCase{"CameraMoveInWorldSelectWithCredits", true, View::WorldSelect, true, 0, false},
                      LockCase{"CameraMoveUnderCredits", true, View::StartScreen, true, 0, true},
                      LockCase{"HeldLockUnderCredits", true, View::StartScreen, true, 2, false}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

TEST_F(InputTest, RemovingALockThatIsNotHeldWarnsAndKeepsTheCountAtZero) {
  engine::LogCapture logs;
  manager().RemoveControlLock();
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "RemoveControlLock"));
  EXPECT_FALSE(manager().ControlLocked());
  // If the stray removal had taken the count to -1, this lock would bring it to 0 and leave input
  // open. Staying at zero makes it 1, which locks.
  manager().AddControlLock();
  EXPECT_TRUE(manager().ControlLocked());
  manager().RemoveControlLock();
  EXPECT_FALSE(manager().ControlLocked());
}

TEST_F(InputTest, ButtonDownIsTheHeldStateWhateverTheLocks) {
  manager().AddControlLock();
  devices->PressKey(Key::F6);
  Frame();
  // The second frame moves past the one in which the key went down, so the answer must come from
  // the held state and not from the press event.
  Frame();
  EXPECT_TRUE(manager().ButtonDown(Id::DEMOMODEKEY1));
  EXPECT_FALSE(manager().ButtonDown(Id::DEMOMODEKEY2));
}

// ---- Cooldown ---------------------------------------------------------------------

class CooldownTest : public InputTest {
 protected:
  CooldownTest() {
    // The tests below rely on the 0.25 s this setting stands for, and their offsets are chosen
    // around it.
    SetStoredInt(SettingsManager::KEY_INPUT_COOLDOWN, 1);  // 0.25 s
    manager().TakeControl(owner);
    engine.StepFrames(30);
    // The base lies 0.1 s ahead of the current time, so that FrameAt(0.0) still has a positive
    // step to run.
    base = engine::Time::time() + 0.1;
    Take();
  }
  // Runs the frame that ends at base + offset.
  void FrameAt(double offset) {
    double dt = base + offset - engine::Time::time();
    // Offsets must grow within a test, as time cannot run backwards. A failed assertion here
    // leaves this helper, not the calling test.
    ASSERT_GT(dt, 0.0);
    Frame(dt);
  }
  // Uses two frames: the press at the offset and the release 5 ms later. The next offset must
  // therefore be more than 0.005 after this one.
  void PressAt(double offset, Key key) {
    devices->PressKey(key);
    FrameAt(offset);
    devices->ReleaseKey(key);
    FrameAt(offset + 0.005);
  }

  Recorder& owner = Make<Recorder>("owner");
  double base = 0.0;
};

TEST_F(CooldownTest, PressesInsideThePeriodAreDroppedWithoutExtendingIt) {
  PressAt(0.0, Key::Z);
  PressAt(0.1, Key::X);
  PressAt(0.2, Key::R);
  PressAt(0.26, Key::F);
  PressAt(0.46, Key::Q);  // 0.2 s into the period that began at 0.26
  PressAt(0.52, Key::E);
  EXPECT_EQ(Take(), (Strings{"owner +Undo", "owner -Undo", "owner -Redo", "owner -Reset", "owner +SpeedUp",
                             "owner -SpeedUp", "owner -PreviousWorld", "owner +NextWorld", "owner -NextWorld"}));
}

TEST_F(CooldownTest, PressesOfOneFrameAllPass) {
  devices->PressKey(Key::Z);
  devices->PressKey(Key::X);
  devices->PressKey(Key::R);
  FrameAt(0.0);
  // All three pass because they share one moment. They arrive in the order of the action numbers,
  // 13, 17 and 18, and not in the order the keys were pressed.
  EXPECT_EQ(Take(), (Strings{"owner +Reset", "owner +Undo", "owner +Redo"}));
}

TEST_F(CooldownTest, PointerMotionIsNeverDroppedAndStartsNoPeriod) {
  PressAt(0.0, Key::Z);
  devices->MovePointer(10, 10);
  FrameAt(0.1);
  // A frame without motion ends the movement, which is what produces the release of the motion
  // action.
  FrameAt(0.15);
  // A period started by the motion at 0.1 would last until 0.35 and catch this press at 0.3.
  PressAt(0.3, Key::X);  // 0.3 s after the Undo: a period started by the motion would drop it
  EXPECT_EQ(Take(), (Strings{"owner +Undo", "owner -Undo", "owner +DummyMouseMove", "owner -DummyMouseMove",
                             "owner +Redo", "owner -Redo"}));
}

TEST_F(CooldownTest, APressDroppedByALockStartsNoPeriod) {
  manager().AddControlLock();
  PressAt(0.0, Key::Z);
  manager().RemoveControlLock();
  // Only 0.1 s after the locked press, so it would be dropped if that press had opened a period.
  // The lock therefore has to be checked before the cooldown starts.
  PressAt(0.1, Key::X);
  EXPECT_EQ(Take(), (Strings{"owner +Redo", "owner -Redo"}));
}

TEST_F(CooldownTest, NoCooldownLetsEveryPressThrough) {
  SetStoredInt(SettingsManager::KEY_INPUT_COOLDOWN, 0);
  PressAt(0.0, Key::Z);
  // Ten milliseconds after the last press and 5 ms after its release, which is well inside the
  // period used by the other tests.
  PressAt(0.01, Key::X);
  EXPECT_EQ(Take(), (Strings{"owner +Undo", "owner -Undo", "owner +Redo", "owner -Redo"}));
}

}  // namespace
}  // namespace GameInput::input_test
