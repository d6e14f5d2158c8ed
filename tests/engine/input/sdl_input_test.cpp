/*
 * Feeds the SDL backend hand-built events and a virtual joystick, then checks what the input
 * system makes of them. Key, mouse and touch events go straight to HandleEvent, while the pad's
 * pass through SDL's own queue. In both cases an Update follows, and the tests then read button
 * states, the pointer position and the callback log.
 */
#include "engine/input/sdl_input.h"

#include <gtest/gtest.h>

#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

// Real SDL devices: synthetic SDL events for keyboard, mouse and touch, and
// SDL's virtual joystick for a pad, so no hardware is needed.
class SdlInputTest : public InputFixture {
 protected:
  // The backend is built on the fixture's system, so it is released while that system still
  // exists.
  void SetUp() override { sdl = std::make_unique<SdlInput>(system); }
  void TearDown() override { sdl.reset(); }

  static SDL_Event KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    // Only the scancode is filled in; the keycode stays zero, so these keys can be told apart by
    // scancode alone.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
  }
  // Hands SDL's queued events to the backend, then runs the input step.
  void PumpAndStep() {
    // Values set on a virtual joystick take effect at the next joystick update, so this comes
    // before the queue is emptied.
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl->HandleEvent(e);
    sdl->Poll();
    system.Update(1.0f / 60.0f);
  }

  std::unique_ptr<SdlInput> sdl;
};

TEST_F(SdlInputTest, KeysIgnoreTheSystemRepeat) {
  sdl->HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z));
  system.Update(0.016f);
  sdl->HandleEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_Z));
  sdl->HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Z, 1));  // a late repeat after the release
  system.Update(0.016f);
  // Had the repeat counted as a press, a second "+Undo" would follow.
  EXPECT_EQ(Take(), (Strings{"+Undo", "-Undo"}));
}

TEST_F(SdlInputTest, TouchIsPointerButtonZeroAndItsMouseCopiesAreDropped) {
  // Finger positions are fractions of the window, so its size is needed first: 0.5 of 800 is 400
  // and 0.25 of 600 is 150.
  sdl->SetWindowSize(800, 600);
  SDL_Event down{};
  down.type = SDL_FINGERDOWN;
  down.tfinger.fingerId = 7;
  down.tfinger.x = 0.5f;
  down.tfinger.y = 0.25f;
  SDL_Event copy{};
  copy.type = SDL_MOUSEBUTTONDOWN;
  copy.button.which = SDL_TOUCH_MOUSEID;
  // The right button makes a leak visible: if this copy got through, pointer button 1 would be
  // down.
  copy.button.button = SDL_BUTTON_RIGHT;
  SDL_Event second = down;
  second.tfinger.fingerId = 8;
  // If the second finger took over the pointer, x would be 720 instead of 400.
  second.tfinger.x = 0.9f;
  sdl->HandleEvent(down);
  sdl->HandleEvent(copy);
  sdl->HandleEvent(second);
  system.Update(0.016f);
  EXPECT_TRUE(system.GetPointerButton(0));
  EXPECT_FALSE(system.GetPointerButton(1));
  EXPECT_EQ(system.pointerPosition(), glm::vec2(400, 150));
  EXPECT_EQ(system.GetLastActiveController()->kind, ControllerKind::Mouse);

  // This keeps finger id 7, so lifting the first finger ends the press although finger 8 is still
  // down.
  SDL_Event up = down;
  up.type = SDL_FINGERUP;
  sdl->HandleEvent(up);
  system.Update(0.016f);
  EXPECT_FALSE(system.GetPointerButton(0));
  EXPECT_EQ(Take(), (Strings{"+CreateConveyor", "-CreateConveyor"}));
}

TEST_F(SdlInputTest, MouseButtonsAndMotion) {
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 30;
  click.button.y = 40;
  sdl->HandleEvent(click);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 31;
  move.motion.y = 41;
  sdl->HandleEvent(move);
  system.Update(0.016f);
  EXPECT_EQ(system.pointerPosition(), glm::vec2(31, 41));
  // Both events fall in one update and no button-up is sent, so there is no "-CreateConveyor".
  EXPECT_EQ(Take(), (Strings{"+CreateConveyor", "+DummyMouseMove"}));
}

struct VirtualPad {
  // SDL takes the rumble handler as a plain function pointer, so the calls go into a static list,
  // which the test must clear before it counts.
  static inline std::vector<std::pair<Uint16, Uint16>> rumble;
  static int Rumble(void*, Uint16 low, Uint16 high) {
    rumble.emplace_back(low, high);
    return 0;
  }
};

TEST_F(SdlInputTest, VirtualPadConnectsPressesRumblesAndDisconnects) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // With an axis and a button for each controller constant, the constants can serve as raw indices
  // below.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test Pad";
  desc.Rumble = &VirtualPad::Rumble;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // A device index can shift as devices come and go; the instance id stays with the pad, and the
  // system finds it by that.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  PumpAndStep();
  const Controller* pad = system.FindJoystick(id);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->name, "Test Pad");
  EXPECT_EQ(pad->hardwareType, ControllerHardwareType::Virtual);
  EXPECT_TRUE(pad->supportsVibration);
  EXPECT_EQ(pad->vibrationMotorCount, 2);

  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
  // Up is negative on SDL's Y axis, and -30000 is about 0.92 of the full range.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  PumpAndStep();
  EXPECT_TRUE(system.GetButton(kMenu));
  EXPECT_TRUE(system.GetButton(kUp));
  EXPECT_EQ(system.GetLastActiveController()->id, id);

  VirtualPad::rumble.clear();
  system.SetVibration(*pad, 0, 0.4f, 0.2f);
  system.SetVibration(*pad, 1, 0.4f, 0.2f);
  ASSERT_EQ(VirtualPad::rumble.size(), 2u);
  // Each call sets one motor but sends both levels. The second still carries motor 0's 0.4, and
  // 0.4 of 65535 is 26214.
  EXPECT_EQ(VirtualPad::rumble[1], (std::pair<Uint16, Uint16>{26214, 26214}));

  SDL_JoystickDetachVirtual(index);
  PumpAndStep();
  EXPECT_EQ(system.FindJoystick(id), nullptr);
  EXPECT_EQ(system.GetLastActiveController(), nullptr);
  // Start was never let go, so Menu is released by the pad's removal alone.
  EXPECT_FALSE(system.GetButton(kMenu));
}

}  // namespace
}  // namespace engine::input_test
