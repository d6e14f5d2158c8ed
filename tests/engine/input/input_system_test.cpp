/*
 * Tests InputSystem with fake devices and a small action table. Device changes are queued by the
 * test and take effect on the next devices.Step, after which the test polls the system or reads
 * the logged action events. In the log "+" marks a press and "-" a release, and Take is used to
 * fetch the entries gathered since the last call. The tests cover actions with several bindings,
 * analog thresholds, the last active controller, connection changes, rumble and the rules of the
 * action table.
 */
#include "engine/input/input_system.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

using InputSystemTest = InputFixture;

TEST_F(InputSystemTest, OneActionOverSeveralBindingsPressesOnceAndReleasesWithTheLast) {
  devices.PressKey(Key::W);
  devices.Step();
  EXPECT_EQ(Take(), Strings{"+Up"});
  EXPECT_TRUE(system.GetButtonDown(kUp));
  EXPECT_TRUE(system.GetButton(kUp));

  devices.PressKey(Key::UpArrow);
  devices.Step();
  // The action is already held through W, so a second binding going down is no new press.
  EXPECT_EQ(Take(), Strings{});
  EXPECT_FALSE(system.GetButtonDown(kUp));

  int pad = devices.ConnectPad("Pad");
  // The pad button goes down in the same step in which W comes up. The hold passes from one
  // binding to the next without a release in between, even across two controllers.
  devices.PressPad(pad, PadButton::DPadUp);
  devices.ReleaseKey(Key::W);
  devices.Step();
  devices.ReleaseKey(Key::UpArrow);
  devices.Step();
  EXPECT_EQ(Take(), Strings{});
  EXPECT_TRUE(system.GetButton(kUp));

  devices.ReleasePad(pad, PadButton::DPadUp);
  devices.Step();
  EXPECT_EQ(Take(), Strings{"-Up"});
  EXPECT_TRUE(system.GetButtonUp(kUp));
  EXPECT_FALSE(system.GetButton(kUp));
  // The up state lasts for one step only.
  devices.Step();
  EXPECT_FALSE(system.GetButtonUp(kUp));
}

TEST_F(InputSystemTest, OneElementOnTwoActionsPressesBoth) {
  int pad = devices.ConnectPad("Pad");
  devices.PressPad(pad, PadButton::A);
  devices.Step();
  // The button is bound in both the game and the interface category, and neither binding hides the
  // other.
  EXPECT_EQ(Take(), (Strings{"+CreateConveyor", "+UIConfirm"}));
  EXPECT_EQ(system.HeldActions(), (std::vector<int>{kCreate, kConfirm}));
}

TEST_F(InputSystemTest, ATapInsideOneFrameStillPressesAndReleasesNextFrame) {
  devices.PressKey(Key::Z);
  devices.ReleaseKey(Key::Z);
  // Press and release arrive together. The press is reported now and the release is put off to the
  // next step, so that a poll once per frame cannot miss the tap.
  devices.Step();
  EXPECT_EQ(Take(), Strings{"+Undo"});
  EXPECT_TRUE(system.GetKeyDown(Key::Z));
  devices.Step();
  EXPECT_EQ(Take(), Strings{"-Undo"});
}

TEST_F(InputSystemTest, SystemKeyRepeatIsNoNewPress) {
  devices.PressKey(Key::Z);
  devices.Step();
  devices.PressKey(Key::Z);
  devices.Step();
  devices.PressKey(Key::Z);
  devices.Step();
  EXPECT_EQ(Take(), Strings{"+Undo"});
  // The key has been down since the first step, so the repeated press events leave only the held
  // state true.
  EXPECT_FALSE(system.GetKeyDown(Key::Z));
  EXPECT_TRUE(system.GetKey(Key::Z));
}

TEST_F(InputSystemTest, ReleasesComeBeforePressesInOneStep) {
  devices.PressKey(Key::W);
  devices.Step();
  // Discards "+Up", so that the comparison below covers only the step with both changes.
  Take();
  devices.ReleaseKey(Key::W);
  devices.PressKey(Key::S);
  devices.Step();
  EXPECT_EQ(Take(), (Strings{"-Up", "+Down"}));
}

struct AxisCase {
  PadAxis axis;
  float value;
  int action;  // the action expected held, or 0 for none
};
// Makes a failing case readable by axis and value. It has to stay in the namespace of AxisCase for
// GoogleTest to find it.
void PrintTo(const AxisCase& c, std::ostream* os) {
  *os << "axis " << static_cast<int>(c.axis) << " at " << c.value;
}

// Uses WithParamInterface and not TestWithParam, because the fixture already derives from
// testing::Test and a second copy of that base would be ambiguous.
class StickDirectionTest : public InputFixture, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(StickDirectionTest, DirectionPressesFromTheThresholdOn) {
  const AxisCase& c = GetParam();
  int pad = devices.ConnectPad("Pad");
  devices.MoveAxis(pad, c.axis, c.value);
  devices.Step();
  // The full list of held actions is compared, so a case with action 0 also proves that nothing
  // else was pressed.
  std::vector<int> expected;
  if (c.action) expected.push_back(c.action);
  EXPECT_EQ(system.HeldActions(), expected);
}

// The threshold of 0.5 is inclusive: LeftY at -0.5 presses Up, while the trigger at 0.49 does
// nothing. Negative Y is up. LeftX at -0.9 is well past the threshold but has no action here, and
// a trigger at -1.0 must not count as pulled.
INSTANTIATE_TEST_SUITE_P(Axes, StickDirectionTest,
                         ::testing::Values(AxisCase{PadAxis::LeftY, -0.3f, 0}, AxisCase{PadAxis::LeftY, -0.5f, kUp},
                                           AxisCase{PadAxis::LeftY, -1.0f, kUp},
                                           AxisCase{PadAxis::LeftY, 0.7f, kDown},
                                           AxisCase{PadAxis::LeftX, -0.9f, 0},
                                           AxisCase{PadAxis::RightTrigger, 0.49f, 0},
                                           AxisCase{PadAxis::RightTrigger, 0.8f, kSpeedUp},
                                           AxisCase{PadAxis::RightTrigger, -1.0f, 0}));

TEST_F(InputSystemTest, StickCrossingBackBelowTheThresholdReleases) {
  int pad = devices.ConnectPad("Pad");
  // Goes past the threshold and back. -0.6 presses, -0.9 and -0.55 keep the hold without a new
  // event, and the way back below 0.5 releases once.
  for (float y : {-0.2f, -0.6f, -0.9f, -0.55f, -0.4f, 0.0f}) {
    devices.MoveAxis(pad, PadAxis::LeftY, y);
    devices.Step();
  }
  EXPECT_EQ(Take(), (Strings{"+Up", "-Up"}));
}

TEST_F(InputSystemTest, PointerMotionIsHeldWhileMovingAndReleasedWhenItStops) {
  devices.MovePointer(10, 20);
  devices.Step();
  devices.MovePointer(12, 20);
  devices.Step();
  EXPECT_TRUE(system.GetButton(kMouseMove));
  // No motion was queued for this step, and that alone releases the action. The two moving steps
  // before it gave a single press.
  devices.Step();
  EXPECT_EQ(Take(), (Strings{"+DummyMouseMove", "-DummyMouseMove"}));
  EXPECT_EQ(system.pointerPosition(), glm::vec2(12, 20));
}

TEST_F(InputSystemTest, TouchIsThePrimaryPointerButtonAndCountsAsTheMouse) {
  devices.PressKey(Key::W);
  devices.Step();
  devices.Touch(5, 6);
  devices.Step();
  EXPECT_TRUE(system.GetPointerButtonDown(0));
  EXPECT_EQ(system.pointerPosition(), glm::vec2(5, 6));
  EXPECT_EQ(system.GetLastActiveController()->kind, ControllerKind::Mouse);
  devices.Lift();
  devices.Step();
  EXPECT_TRUE(system.GetPointerButtonUp(0));
  // W stays down throughout, so Up never gets a release. A held key also does not keep the
  // keyboard the last active controller once a touch arrives.
  EXPECT_EQ(Take(), (Strings{"+Up", "+CreateConveyor", "-CreateConveyor"}));
}

TEST_F(InputSystemTest, LastActiveControllerFollowsThePlayerAndIgnoresStickNoise) {
  std::vector<std::string> changes;
  // The callback receives null when no controller is active, so the name is read only after a
  // check.
  system.AddLastActiveControllerChangedCallback(
      [&](const Controller* c) { changes.push_back(c ? c->name : "none"); });
  ASSERT_NE(system.GetLastActiveController(), nullptr);
  EXPECT_EQ(system.GetLastActiveController()->kind, ControllerKind::Mouse);  // seeded at start

  int pad = devices.ConnectPad("Pad One", ControllerHardwareType::PS5);
  devices.PressKey(Key::Z);
  devices.Step();
  devices.ReleaseKey(Key::Z);
  EXPECT_EQ(system.GetLastActiveController()->kind, ControllerKind::Keyboard);

  // A resting stick drifts under the dead zone: still the keyboard.
  for (float noise : {0.05f, -0.12f, 0.2f, -0.24f}) {
    devices.MoveAxis(pad, PadAxis::LeftX, noise);
    devices.MoveAxis(pad, PadAxis::RightY, noise);
    devices.Step();
  }
  EXPECT_EQ(system.GetLastActiveController()->kind, ControllerKind::Keyboard);

  // A push past the dead zone, still short of a press, is the pad.
  devices.MoveAxis(pad, PadAxis::LeftX, 0.3f);
  devices.Step();
  const Controller* last = system.GetLastActiveController();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->kind, ControllerKind::Joystick);
  EXPECT_EQ(last->hardwareType, ControllerHardwareType::PS5);
  // Activity and presses use different limits: 0.3 makes the pad the active controller but holds
  // no action.
  EXPECT_EQ(system.HeldActions(), std::vector<int>{});

  devices.PressKey(Key::W);  // the keyboard again
  devices.Step();
  devices.PressPad(pad, PadButton::A);
  devices.Step();
  // Only changes are listed. The noise steps add nothing, and neither does the mouse that was set
  // at the start.
  EXPECT_EQ(changes, (Strings{"Keyboard", "Pad One", "Keyboard", "Pad One"}));
  // The query by kind still remembers the keyboard although the pad is now the last active
  // controller overall.
  EXPECT_EQ(system.GetLastActiveController(ControllerKind::Keyboard)->kind, ControllerKind::Keyboard);
}

TEST_F(InputSystemTest, ControllerChangeIsReportedBeforeThePressItCaused) {
  // Writes into the same log as the action events, so their relative order can be compared. A
  // prompt shown on the press can then already use the right glyphs.
  system.AddLastActiveControllerChangedCallback([&](const Controller* c) { log.push_back(c->name); });
  int pad = devices.ConnectPad("Pad");
  devices.PressPad(pad, PadButton::Start);
  devices.Step();
  EXPECT_EQ(Take(), (Strings{"Pad", "+Menu"}));
}

TEST_F(InputSystemTest, DisconnectReleasesItsButtonsAndClearsTheLastActiveController) {
  std::vector<std::string> events;
  system.AddControllerConnectedCallback([&](const Controller& c) { events.push_back("connected " + c.name); });
  // By the time this callback runs, the pad must already be gone from both the last active slot
  // and the joystick list, so a listener sees the new state. The "last none" event comes before it
  // for the same reason.
  system.AddControllerDisconnectedCallback([&](const Controller& c) {
    events.push_back("disconnected " + c.name);
    EXPECT_EQ(system.GetLastActiveController(), nullptr);
    EXPECT_TRUE(system.joysticks().empty());
  });
  system.AddLastActiveControllerChangedCallback([&](const Controller* c) {
    events.push_back(c ? "last " + c->name : "last none");
  });
  int pad = devices.ConnectPad("Pad");
  devices.PressPad(pad, PadButton::LeftShoulder);
  devices.Step();
  devices.DisconnectPad(pad);
  devices.Step();
  EXPECT_EQ(events, (Strings{"connected Pad", "last Pad", "last none", "disconnected Pad"}));
  // The shoulder button was never let go. The release comes from the disconnect, without which
  // Undo would stay held for good.
  EXPECT_EQ(Take(), (Strings{"+Undo", "-Undo"}));
  EXPECT_EQ(system.GetLastActiveController(ControllerKind::Joystick), nullptr);
  devices.PressPad(pad, PadButton::A);  // gone: ignored
  devices.Step();
  EXPECT_EQ(Take(), Strings{});
}

TEST_F(InputSystemTest, CallbacksMayRemoveThemselvesDuringDelivery) {
  int calls = 0;
  CallbackId id = 0;
  // The callback captures id by reference, because its value is known only after the registration
  // returns.
  id = system.AddButtonPressedCallback([&](const InputActionEvent&) {
    ++calls;
    system.RemoveCallback(id);
  });
  devices.PressKey(Key::W);
  devices.PressKey(Key::S);
  devices.Step();
  // Both presses arrive in one step. The removal takes effect before the second is delivered, yet
  // the fixture's own listener must not lose either of them.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Take(), (Strings{"+Up", "+Down"}));
}

TEST_F(InputSystemTest, AnyButtonCountsUnboundElementsButNotMotion) {
  devices.MovePointer(1, 1);
  devices.Step();
  // Pointer motion can hold an action but is not a button.
  EXPECT_FALSE(system.GetAnyButton());
  devices.PressKey(Key::K);  // bound to nothing
  devices.Step();
  EXPECT_TRUE(system.GetAnyButton());
  EXPECT_TRUE(system.HeldActions().empty());
}

TEST_F(InputSystemTest, FirstBindingOfAnActionOnAController) {
  int pad = devices.ConnectPad("Pad", ControllerHardwareType::SwitchPro);
  devices.Step();
  auto keyBinding = system.GetFirstElementMapWithAction(system.keyboard(), kUp);
  ASSERT_TRUE(keyBinding);
  EXPECT_EQ(system.ElementNameOf(system.keyboard(), keyBinding->element), "W");
  const Controller* switchPad = system.FindJoystick(pad);
  auto padBinding = system.GetFirstElementMapWithAction(*switchPad, kUp);
  ASSERT_TRUE(padBinding);
  // The first binding in map order wins, which for Up is the stick on the pad and W on the
  // keyboard, although both controllers have a second one. The name follows the hardware type,
  // hence "ZR" for the right trigger of this pad.
  EXPECT_EQ(system.ElementNameOf(*switchPad, padBinding->element), "Left Stick Up");
  EXPECT_EQ(system.ElementNameOf(*switchPad, InputElement::FromPadDirection(PadDirection::RightTrigger)), "ZR");
  EXPECT_FALSE(system.GetFirstElementMapWithAction(system.mouse(), kUp));

  system.GetMap(ControllerKind::Keyboard, "Default", "Default")->SetEnabled(false);
  // Disabling a map affects both the lookup and the presses.
  EXPECT_FALSE(system.GetFirstElementMapWithAction(system.keyboard(), kUp));
  devices.PressKey(Key::W);  // a disabled map binds nothing
  devices.Step();
  EXPECT_FALSE(system.GetButton(kUp));
}

TEST_F(InputSystemTest, RumbleRequestsReachTheBackend) {
  int pad = devices.ConnectPad("Pad");
  // The last argument is the number of motors, so this pad accepts no rumble request.
  int still = devices.ConnectPad("No motors", ControllerHardwareType::Unknown, 0);
  devices.Step();
  LogCapture logs;
  for (const Controller& c : system.joysticks()) {
    system.SetVibration(c, 0, 0.6f, 0.4f);
    system.SetVibration(c, 1, 0.6f, 0.4f);
  }
  system.SetVibration(system.keyboard(), 0, 1.0f, 1.0f);
  // Only the two requests for the first pad get through. The backend takes both motors in one
  // command, so the second request repeats the 0.6 already set on the low motor and adds the high
  // one.
  ASSERT_EQ(devices.rumble.size(), 2u);
  EXPECT_EQ(devices.rumble[0].joystickId, pad);
  EXPECT_FLOAT_EQ(devices.rumble[0].lowFrequency, 0.6f);
  EXPECT_FLOAT_EQ(devices.rumble[0].highFrequency, 0.0f);
  EXPECT_FLOAT_EQ(devices.rumble[1].lowFrequency, 0.6f);
  EXPECT_FLOAT_EQ(devices.rumble[1].highFrequency, 0.6f);
  EXPECT_FLOAT_EQ(devices.rumble[1].seconds, 0.4f);
  EXPECT_EQ(logs.Count(LogType::Warning), 3u);  // two motors of the still pad, the keyboard
  (void)still;
}

TEST_F(InputSystemTest, RumbleOfTwoLengthsKeepsTheLongerMotorAlone) {
  int pad = devices.ConnectPad("Pad");
  devices.Step();
  const Controller& c = *system.FindJoystick(pad);
  system.SetVibration(c, 0, 0.8f, 0.6f);
  system.SetVibration(c, 1, 0.4f, 0.2f);
  // Drops the commands from the two calls above, so that only what the steps send is counted.
  devices.rumble.clear();
  // A command carries one duration for both motors. When the 0.2 s of motor 1 are over, a new
  // command has to be sent that silences it and gives motor 0 its remaining time: 0.6 - 0.2 = 0.4
  // s. The tolerance of 0.03 s allows for the step length of 0.02 s.
  for (int i = 0; i < 15; ++i) devices.Step(0.02f);  // 0.3 s
  ASSERT_EQ(devices.rumble.size(), 1u);
  EXPECT_FLOAT_EQ(devices.rumble[0].lowFrequency, 0.8f);
  EXPECT_FLOAT_EQ(devices.rumble[0].highFrequency, 0.0f);
  EXPECT_NEAR(devices.rumble[0].seconds, 0.4f, 0.03f);
  system.StopVibration(c);
  EXPECT_FLOAT_EQ(devices.rumble.back().lowFrequency, 0.0f);
}

TEST(InputActionTableTest, RepeatedOrUncategorisedActionsAreRefused) {
  LogCapture logs;
  InputActionTable table = SmallTable();
  // The four refusals in order: an id already used, a name already used, a category that does not
  // exist, and a category id added twice. Each logs one warning, and the number of actions stays
  // that of a fresh table.
  table.AddAction(kUp, "Again", kDefault);
  table.AddAction(99, "Up", kDefault);
  table.AddAction(98, "Stray", 7);
  table.AddCategory(kDefault, "Twice");
  EXPECT_EQ(table.actions().size(), SmallTable().actions().size());
  EXPECT_EQ(logs.Count(LogType::Warning), 4u);
}

}  // namespace
}  // namespace engine::input_test
