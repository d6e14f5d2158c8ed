// Controller kind and family, and rumble.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "platform/phone_build.h"
#include "platform/platform_capabilities.h"
#include "settings/setting_display_hooks.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {
namespace {

using engine::ControllerHardwareType;
using KWB::PlatformSpecificProperties;
using Family = PlatformControllerType;

// Helpers that make one device the last active one by really using it, then run frames so the
// manager can notice. Tests combine them with Wait to place a device switch at a known time.
class ControllerTest : public InputTest {
 protected:
  void UseKeyboard() { Tap(Key::Z); }
  void UseMouse() {
    // The counter gives a new x on each call (1, 2, 3...). Repeating a position would be no
    // motion, and the mouse would not count as used.
    devices->MovePointer(static_cast<float>(++moves), 5.0f);
    Frame();
    Frame();
  }
  // Leaves the pad connected with its button released, and returns its id so that a test can
  // disconnect it later.
  int UsePad(ControllerHardwareType type) {
    int pad = devices->ConnectPad("Pad", type);
    devices->PressPad(pad, engine::PadButton::A);
    Frame();
    devices->ReleasePad(pad, engine::PadButton::A);
    Frame();
    return pad;
  }
  // Cuts the time into frames of at most 0.25 s: 0.6 becomes 0.25, 0.25 and about 0.1. Zero runs
  // no frame at all.
  void Wait(double seconds) {
    for (; seconds > 0; seconds -= 0.25) Frame(std::min(seconds, 0.25));
  }
  int moves = 0;
};

// ---- Family -----------------------------------------------------------------------

enum class Last : std::uint8_t { Keyboard, Mouse, Pad, NoneButAPad, None };

struct FamilyCase {
  const char* name;
  bool phone;
  // Held by value, so a row can carry an altered record without touching the shared one.
  PlatformSpecificProperties record;
  Last last;
  double secondsAfterLastUse;
  // Read for Pad and NoneButAPad; the other kinds of last use ignore it.
  ControllerHardwareType pad;
  Family expected;
};

PlatformSpecificProperties IgnoringKeyboard() {
  // A copy is changed, so the rows that use the plain windows record keep their keyboard.
  PlatformSpecificProperties record = PlatformSpecificProperties::windows;
  record.IgnoreKeyboardInput = true;
  return record;
}

class FamilyTest : public ControllerTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(FamilyTest, FamilyFollowsBuildRecordAndController) {
  const FamilyCase& c = GetParam();
  // The build flag and the record are in place before manager() first runs, because creation
  // already reads the platform.
  KWB::SetPhoneBuildForTests(c.phone);
  PlatformSpecificProperties::SetActiveForTests(c.record);
  manager();
  switch (c.last) {
    case Last::Keyboard: UseKeyboard(); break;
    case Last::Mouse:
      // The switch from the keyboard starts the inactivity count.
      UseKeyboard();
      UseMouse();
      break;
    case Last::Pad: UsePad(c.pad); break;
    case Last::NoneButAPad: {
      // The used pad is a PS4 one and the idle pad comes from the row. Once the first is gone, a
      // Playstation answer would mean the removed pad still counts, while Switch shows that the
      // connected one was asked.
      int first = UsePad(ControllerHardwareType::PS4);
      devices->ConnectPad("Second", c.pad);
      Frame();
      devices->DisconnectPad(first);
      Frame();
      ASSERT_EQ(system->GetLastActiveController(), nullptr);
      break;
    }
    case Last::None: {
      // Using a pad and removing it leaves neither a last active controller nor a connected pad,
      // which is how the fallback to KBM is reached.
      int pad = UsePad(ControllerHardwareType::PS4);
      devices->DisconnectPad(pad);
      Frame();
      ASSERT_EQ(system->GetLastActiveController(), nullptr);
      break;
    }
  }
  // Runs after the last device use, so for the mouse rows the time adds to the few frames since
  // the switch from the keyboard.
  Wait(c.secondsAfterLastUse);
  EXPECT_EQ(manager().GetCurrentPlatformControllerType(), c.expected);
}

const PlatformSpecificProperties& kWindows = PlatformSpecificProperties::windows;
// Fills the pad column in rows whose last use never reads it.
constexpr auto kNoPad = ControllerHardwareType::Unknown;

// The rows show what outranks what. A phone build gives Mobile even with an Xbox pad in use, and
// the ps5 record gives Playstation with that same pad. On windows the controller decides. The two
// mouse rows bracket the inactivity limit: 19.5 s is still KBM, 20.5 s is MouseOnly. The last
// argument turns the row names into test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FamilyTest,
    ::testing::Values(
        FamilyCase{"PhoneWithAPad", true, kWindows, Last::Pad, 0, ControllerHardwareType::XboxOne, Family::Mobile},
        FamilyCase{"PhoneWithTheKeyboard", true, kWindows, Last::Keyboard, 0, kNoPad, Family::Mobile},
        FamilyCase{"PhoneWithTheMouse", true, PlatformSpecificProperties::android, Last::Mouse, 30, kNoPad,
                   Family::Mobile},
        FamilyCase{"SeriesXRecord", false, PlatformSpecificProperties::xboxSeriesX, Last::Keyboard, 0, kNoPad,
                   Family::XBox},
        FamilyCase{"Ps5Record", false, PlatformSpecificProperties::ps5, Last::Pad, 0, ControllerHardwareType::XboxOne,
                   Family::Playstation},
        FamilyCase{"SwitchRecord", false, PlatformSpecificProperties::nxSwitch, Last::Keyboard, 0, kNoPad,
                   Family::Switch},
        FamilyCase{"MouseSoonAfterTheKeyboard", false, kWindows, Last::Mouse, 19.5, kNoPad, Family::KBM},
        FamilyCase{"MouseLongAfterTheKeyboard", false, kWindows, Last::Mouse, 20.5, kNoPad, Family::MouseOnly},
        FamilyCase{"Keyboard", false, kWindows, Last::Keyboard, 60, kNoPad, Family::KBM},
        FamilyCase{"IgnoredKeyboard", false, IgnoringKeyboard(), Last::Keyboard, 0, kNoPad, Family::Unknown},
        FamilyCase{"Xbox360", false, kWindows, Last::Pad, 0, ControllerHardwareType::Xbox360, Family::XBox},
        FamilyCase{"Ps5Pad", false, kWindows, Last::Pad, 0, ControllerHardwareType::PS5, Family::Playstation},
        FamilyCase{"SwitchPro", false, kWindows, Last::Pad, 0, ControllerHardwareType::SwitchPro, Family::Switch},
        FamilyCase{"SwitchPair", false, kWindows, Last::Pad, 0, ControllerHardwareType::SwitchPair, Family::Switch},
        FamilyCase{"VirtualPad", false, kWindows, Last::Pad, 0, ControllerHardwareType::Virtual, Family::Unknown},
        FamilyCase{"OtherPad", false, kWindows, Last::Pad, 0, ControllerHardwareType::Other, Family::Unknown},
        FamilyCase{"NoLastButAPad", false, kWindows, Last::NoneButAPad, 0, ControllerHardwareType::SwitchLeft,
                   Family::Switch},
        FamilyCase{"NoLastAndNoPad", false, kWindows, Last::None, 0, kNoPad, Family::KBM}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) { return std::string(info.param.name); });

// ---- Controller changes -----------------------------------------------------------

TEST_F(ControllerTest, OnlyASwitchToOrFromTheKeyboardRestartsTheInactivityCount) {
  KWB::SetPhoneBuildForTests(false);
  PlatformSpecificProperties::SetActiveForTests(PlatformSpecificProperties::windows);
  manager();
  UseMouse();
  Wait(25);
  // No key was ever pressed: 25 s from the manager's creation are enough for the mouse alone.
  EXPECT_EQ(manager().GetCurrentPlatformControllerType(), Family::MouseOnly);
  // Pad and back: no keyboard involved.
  UsePad(ControllerHardwareType::XboxOne);
  UseMouse();
  // Checked without another wait. Had the trip to the pad restarted the count, the answer would be
  // KBM here.
  EXPECT_EQ(manager().GetCurrentPlatformControllerType(), Family::MouseOnly);

  UseKeyboard();
  Wait(25);  // the count runs from the switch, not from the last key
  UseMouse();
  Wait(10);
  // 35 s have passed since the switch to the keyboard but just 10 since leaving it, so KBM shows
  // that leaving restarts the count too.
  EXPECT_EQ(manager().GetCurrentPlatformControllerType(), Family::KBM);
  // Brings the time since leaving the keyboard to 10 + 11 = 21 s, past the limit.
  Wait(11);
  EXPECT_EQ(manager().GetCurrentPlatformControllerType(), Family::MouseOnly);
}

TEST_F(ControllerTest, TheKindFollowsTheLastActiveControllerAndIgnoresAMissingOne) {
  manager();
  // The starting kind when no device has been used yet.
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Mouse);
  UseKeyboard();
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Keyboard);
  int pad = UsePad(ControllerHardwareType::PS4);
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Joystick);
  devices->DisconnectPad(pad);
  Frame();
  // Confirms the situation under test: the system reports no controller, yet the kind below keeps
  // its last value instead of falling back to a default.
  ASSERT_EQ(system->GetLastActiveController(), nullptr);
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Joystick);
  UseMouse();
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Mouse);
}

TEST_F(ControllerTest, CreationTakesTheLastActiveKind) {
  // The key comes before the manager exists, so the manager cannot have seen the change and must
  // ask the system when it is created.
  UseKeyboard();
  manager();
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Keyboard);
}

TEST_F(ControllerTest, APlatformWithoutAMouseKeepsTheJoystickKind) {
  PlatformSpecificProperties::SetActiveForTests(PlatformSpecificProperties::ps5);
  manager();
  // Joystick from the start, though no pad is connected: the record decides, not the devices
  // present.
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Joystick);
  UseKeyboard();
  UseMouse();
  // Real keyboard and mouse use does not move the kind on this record.
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Joystick);
}

// ---- Rumble -----------------------------------------------------------------------

struct RumbleCase {
  VibrationLevel level;
  float strength;
  float seconds;
};

// Each row gives a level with the strength and duration expected at the device, and runs against
// the same two pads.
class RumbleTest : public ControllerTest, public ::testing::WithParamInterface<RumbleCase> {};

TEST_P(RumbleTest, EveryPadWithMotorsRumblesAtTheLevel) {
  const RumbleCase& c = GetParam();
  int two = devices->ConnectPad("Two motors", ControllerHardwareType::XboxOne, 2);
  int one = devices->ConnectPad("One motor", ControllerHardwareType::PS4, 1);
  Frame();
  // Drops whatever connecting the pads may have sent, so the indices below count from the
  // vibration call.
  devices->rumble.clear();
  manager().TryVibrateCurrentController(c.level);
  // Motors are set one at a time: two requests for the first pad and one for the second make 3.
  // The assertion also guards the indexing below.
  ASSERT_EQ(devices->rumble.size(), 3u);
  // The device layer gets both motors of a pad in one request.
  const engine::ScriptedInput::RumbleRequest& a = devices->rumble[1];
  const engine::ScriptedInput::RumbleRequest& b = devices->rumble[2];
  EXPECT_EQ(a.joystickId, two);
  EXPECT_FLOAT_EQ(a.lowFrequency, c.strength);
  EXPECT_FLOAT_EQ(a.highFrequency, c.strength);
  EXPECT_FLOAT_EQ(a.seconds, c.seconds);
  EXPECT_EQ(b.joystickId, one);
  EXPECT_FLOAT_EQ(b.lowFrequency, c.strength);
  // A lone motor is driven as the low-frequency one, and the high side stays at zero.
  EXPECT_FLOAT_EQ(b.highFrequency, 0.0f);
  EXPECT_FLOAT_EQ(b.seconds, c.seconds);
}

// The last row casts a number outside the three levels. It still sends its requests, but with zero
// strength and zero duration.
INSTANTIATE_TEST_SUITE_P(Levels, RumbleTest,
                         ::testing::Values(RumbleCase{VibrationLevel::Small, 0.4f, 0.2f},
                                           RumbleCase{VibrationLevel::Medium, 0.6f, 0.4f},
                                           RumbleCase{VibrationLevel::Large, 0.8f, 0.6f},
                                           RumbleCase{static_cast<VibrationLevel>(7), 0.0f, 0.0f}));

TEST_F(ControllerTest, TheVibrationRowRumblesSmallThroughItsHook) {
  int pad = devices->ConnectPad("Pad", ControllerHardwareType::XboxOne, 2);
  Frame();
  // Creating the manager is what installs the rumble hook, so this call is needed even though its
  // result is unused.
  manager();
  SettingDisplayHooks::Rumble();
  // back() on an empty vector is undefined, so the test must stop here if nothing was sent.
  ASSERT_FALSE(devices->rumble.empty());
  EXPECT_EQ(devices->rumble.back().joystickId, pad);
  EXPECT_FLOAT_EQ(devices->rumble.back().lowFrequency, 0.4f);
  EXPECT_FLOAT_EQ(devices->rumble.back().seconds, 0.2f);
  InputManager::ResetForTests();
  // Cleared after the reset, so requests made before or during it cannot be mistaken for one from
  // the hook call below.
  devices->rumble.clear();
  SettingDisplayHooks::Rumble();  // the dispatcher is gone: no hook, nothing happens
  EXPECT_TRUE(devices->rumble.empty());
}

TEST_F(ControllerTest, NoRumbleWithVibrationOffOrWithoutMotors) {
  devices->ConnectPad("Plain", ControllerHardwareType::XboxOne, 0);
  // Says it can vibrate but has no motor: skipped, so the engine has nothing to warn about.
  system->OnJoystickConnected({ControllerKind::Joystick, 7, "Odd", ControllerHardwareType::Other, true, 0});
  Frame();
  // Starts after the pads are connected, so just warnings from the vibration call are counted.
  engine::LogCapture logs;
  manager().TryVibrateCurrentController(VibrationLevel::Large);
  EXPECT_TRUE(devices->rumble.empty());
  EXPECT_EQ(logs.Count(engine::LogType::Warning), 0u);

  // With a pad that does have motors present, the stored setting is the one thing left that can
  // hold the rumble back.
  devices->ConnectPad("Rumbler", ControllerHardwareType::XboxOne, 2);
  Frame();
  SetStoredInt(SettingsManager::KEY_USE_CONTROLLER_VIBRATION, 0);
  manager().TryVibrateCurrentController(VibrationLevel::Large);
  EXPECT_TRUE(devices->rumble.empty());
  // The counter-check: the same pad and level do rumble once the setting is on. The manager is not
  // recreated, so the change takes effect on the next call.
  SetStoredInt(SettingsManager::KEY_USE_CONTROLLER_VIBRATION, 1);
  manager().TryVibrateCurrentController(VibrationLevel::Large);
  EXPECT_FALSE(devices->rumble.empty());
}

}  // namespace
}  // namespace GameInput::input_test
