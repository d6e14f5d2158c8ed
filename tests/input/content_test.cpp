// The game's action table and shipped maps, the pointer in screen pixels, and
// a real SDL pad reaching an owner.
#include <set>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/sdl_input.h"
#include "engine/render/screen.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {
namespace {

using Id = InputActionId;

// The row ids are distinct, so equal sizes plus a successful lookup per row mean the table holds
// these actions and no others. Adding an action to the game needs a row here too.
TEST(ActionTableTest, IdsNamesAndCategoriesAsTheGameUsesThem) {
  struct Row {
    int id;
    const char* name;
    bool ui;
  };
  const Row rows[] = {
      {4, "Menu", true}, {5, "CreateConveyor", false}, {6, "DeleteConveyor", false}, {7, "ToggleMode", false},
      {8, "SpeedUp", false}, {9, "Up", false}, {10, "Down", false}, {11, "Left", false}, {12, "Right", false},
      {13, "Reset", false}, {17, "Undo", false}, {18, "Redo", false}, {19, "PreviousWorld", false},
      {20, "NextWorld", false}, {25, "DemoModeKey1", false}, {26, "DemoModeKey2", false},
      {27, "DemoModeKey3", false}, {32, "UIHorizontal", true}, {33, "UIVertical", true}, {34, "UIConfirm", true},
      {35, "UICancel", true}, {36, "DummyMouseMove", false}, {38, "UpAlt", false}, {39, "DownAlt", false},
      {40, "LeftAlt", false}, {41, "RightAlt", false}, {42, "UIUp", true}, {43, "UIDown", true},
      {44, "UILeft", true}, {45, "UIRight", true}, {47, "CreateConveyorAlt", false},
      {48, "DeleteConveyorAlt", false}, {49, "ToggleModeAlt", false}, {50, "SpeedUpAlt", false},
      {51, "ResetAlt", false}, {52, "Action0", false}, {53, "RedoAlt", false}};
  // Constructed before the table, so a message logged while the table is being built is caught as
  // well.
  engine::LogCapture logs;
  engine::InputActionTable table = GameActionTable();
  EXPECT_EQ(logs.entries().size(), 0u);
  ASSERT_EQ(table.actions().size(), std::size(rows));
  for (const Row& row : rows) {
    const engine::InputAction* action = table.Find(row.id);
    // Stops the test here, since the next lines read through the pointer. The streamed id tells
    // which row failed.
    ASSERT_NE(action, nullptr) << row.id;
    EXPECT_EQ(action->name, row.name);
    // The flag decides the category, not the name's prefix: Menu (4) has no UI in its name and
    // still belongs to EngineUI.
    EXPECT_EQ(action->categoryId, row.ui ? InputCategoryId::EngineUI : InputCategoryId::Default) << row.name;
  }
  EXPECT_EQ(table.FindCategory(2)->name, "EngineUI");
  EXPECT_EQ(table.FindCategory(0)->name, "Default");
  // The constant and the table name differ for this id: code says UNDOALT, the table says Action0.
  // A lookup by name has to use the latter.
  EXPECT_EQ(Id::UNDOALT, 52);
  EXPECT_EQ(table.Find(Id::UNDOALT)->name, "Action0");
}

class ShippedMapsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the capture is already listening when the system is
  // constructed.
  engine::LogCapture logs;
  engine::InputSystem system{GameActionTable()};
  // The result can be null. The two helpers below dereference it unchecked, so a test must first
  // assert that the map exists.
  const engine::ControllerMap* Map(ControllerKind kind) const { return system.GetMap(kind, "Default", "Default"); }
  // Gathers the actions that share one element. A set drops repeats and order, so two bindings of
  // one action count once, and an unbound element gives an empty set.
  std::set<int> ActionsOn(ControllerKind kind, engine::InputElement element) const {
    std::set<int> ids;
    for (const engine::ActionElementMap& b : Map(kind)->bindings())
      if (b.element == element) ids.insert(b.actionId);
    return ids;
  }
  bool Bound(ControllerKind kind, int id) const { return Map(kind)->GetFirstElementMapWithAction(id) != nullptr; }
};

TEST_F(ShippedMapsTest, LoadWithoutWarningsAndBindWhatTheGameActsOn) {
  system.LoadDefaultMapsFromContent();
  EXPECT_EQ(logs.entries().size(), 0u) << (logs.entries().empty() ? "" : logs.entries()[0].message);
  using K = ControllerKind;
  // ASSERT rather than EXPECT: ActionsOn and Bound would crash on a missing map.
  for (K kind : {K::Keyboard, K::Mouse, K::Joystick}) ASSERT_NE(Map(kind), nullptr);

  // Actions a player needs on both keyboard and pad. One that is bound in just one of the two maps
  // fails with its id printed.
  for (int id : {Id::MENU, Id::CREATECONVEYOR, Id::DELETECONVEYOR, Id::TOGGLEMODE, Id::SPEEDUP, Id::UP, Id::DOWN,
                 Id::LEFT, Id::RIGHT, Id::RESET, Id::UNDO, Id::REDO, Id::PREVIOUSWORLD, Id::NEXTWORLD, Id::UICONFIRM,
                 Id::UICANCEL, Id::UPALT, Id::DOWNALT, Id::LEFTALT, Id::RIGHTALT, Id::UIUP, Id::UIDOWN, Id::UILEFT,
                 Id::UIRIGHT, Id::SPEEDUPALT}) {
    EXPECT_TRUE(Bound(K::Keyboard, id)) << id;
    EXPECT_TRUE(Bound(K::Joystick, id)) << id;
  }
  // The kiosk chord is the keyboard's alone.
  for (int id : {Id::DEMOMODEKEY1, Id::DEMOMODEKEY2, Id::DEMOMODEKEY3}) {
    EXPECT_TRUE(Bound(K::Keyboard, id)) << id;
    EXPECT_FALSE(Bound(K::Joystick, id)) << id;
    EXPECT_FALSE(Bound(K::Mouse, id)) << id;
  }
  using engine::InputElement;
  using engine::Key;
  using engine::PadButton;
  // The first and third keys of the chord are pinned to F6 and F8; for the second, the loop above
  // asks just that some key is bound.
  EXPECT_EQ(Map(K::Keyboard)->GetFirstElementMapWithAction(Id::DEMOMODEKEY1)->element, InputElement::FromKey(Key::F6));
  EXPECT_EQ(Map(K::Keyboard)->GetFirstElementMapWithAction(Id::DEMOMODEKEY3)->element, InputElement::FromKey(Key::F8));

  // Pointer: primary creates (a touch is that button too), secondary deletes, motion is the move action.
  EXPECT_EQ(ActionsOn(K::Mouse, InputElement::FromPointerButton(0)), std::set<int>{Id::CREATECONVEYOR});
  // Whole sets are compared, so an extra action on the button fails the test just as a missing one
  // does.
  EXPECT_EQ(ActionsOn(K::Mouse, InputElement::FromPointerButton(1)), std::set<int>{Id::DELETECONVEYOR});
  EXPECT_EQ(ActionsOn(K::Mouse, InputElement::PointerMotion()), std::set<int>{Id::DUMMYMOUSEMOVE});

  // Shared pad elements follow the glyph groups.
  EXPECT_EQ(ActionsOn(K::Joystick, InputElement::FromPadButton(PadButton::A)),
            (std::set<int>{Id::CREATECONVEYOR, Id::UICONFIRM}));
  // One press of B raises both actions. Which one takes effect is up to whoever has control at
  // that moment.
  EXPECT_EQ(ActionsOn(K::Joystick, InputElement::FromPadButton(PadButton::B)),
            (std::set<int>{Id::DELETECONVEYOR, Id::UICANCEL}));
  EXPECT_EQ(ActionsOn(K::Joystick, InputElement::FromPadButton(PadButton::LeftShoulder)),
            (std::set<int>{Id::UNDO, Id::PREVIOUSWORLD}));
  EXPECT_EQ(ActionsOn(K::Joystick, InputElement::FromPadButton(PadButton::RightShoulder)),
            (std::set<int>{Id::REDO, Id::NEXTWORLD}));
  EXPECT_EQ(Map(K::Joystick)->GetFirstElementMapWithAction(Id::UIUP)->element,
            InputElement::FromPadButton(PadButton::DPadUp));

  // World select acts on Menu and UICancel apart, so no element carries both.
  for (K kind : {K::Keyboard, K::Mouse, K::Joystick}) {
    // Starts from the elements that carry Menu and looks at all their actions. A map without a
    // Menu binding passes with nothing to compare.
    for (const engine::ActionElementMap& b : Map(kind)->bindings()) {
      if (b.actionId != Id::MENU) continue;
      EXPECT_EQ(ActionsOn(kind, b.element).count(Id::UICANCEL), 0u);
    }
  }

  // Board input reads K and J raw.
  EXPECT_TRUE(ActionsOn(K::Keyboard, InputElement::FromKey(Key::K)).empty());
  // An action bound to this key would fire alongside the raw read, so one press would do two
  // things.
  EXPECT_TRUE(ActionsOn(K::Keyboard, InputElement::FromKey(Key::J)).empty());
}

TEST_F(InputTest, ThePointerInScreenPixelsCountsFromTheBottomLeft) {
  // The device reports y from the top edge, while the system's screen position counts it from the
  // bottom.
  devices->MovePointer(120.0f, 200.0f);
  Frame();
  EXPECT_EQ(system->pointerScreenPosition(),
            glm::vec2(120.0f, static_cast<float>(engine::Screen::height()) - 200.0f));
  // A high-density window: twice the pixels of its points.
  system->SetSurfaceSize({540, 960}, {1080, 1920});
  // The scale is 1080 / 540 = 2, so x is 120 * 2 = 240. For y, 200 * 2 = 400 from the top gives
  // 1920 - 400 = 1520. No frame runs in between: the new size applies to the pointer already
  // stored.
  EXPECT_EQ(system->pointerScreenPosition(), glm::vec2(240.0f, 1520.0f));
  EXPECT_EQ(engine::InputSystem::Current(), system.get());
}

TEST_F(InputTest, AnSdlPadPressOfAReachesTheOwnerAsCreateAndConfirm) {
  engine::SdlInput sdl(*system);
  SDL_VirtualJoystickDesc desc{};
  // SDL checks this field and refuses a description with another version. The fields not set here
  // stay zero from the braces above.
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  // With the counts taken from SDL's controller enums, SDL_CONTROLLER_BUTTON_A is also a valid
  // button index on this pad.
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual Pad";
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) GTEST_SKIP() << "No virtual joystick: " << SDL_GetError();
  // The device index is a position in SDL's list and can shift as pads come and go; the instance
  // id stays with the pad while it is attached.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  // One frame as the game sees it. SDL refreshes its joysticks, the queued events are drained, the
  // device layer polls, and then the input frame runs on the result.
  auto pump = [&] {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) sdl.HandleEvent(e);
    sdl.Poll();
    Frame();
  };
  // Lets the pad's arrival be handled first. SDL_JoystickFromInstanceID below finds just joysticks
  // that have been opened.
  pump();
  Recorder& owner = Make<Recorder>("owner");
  manager().TakeControl(owner);
  // Gives the owner control a frame before the press, so the press is a fresh one for it.
  pump();
  SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(id), SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  // A single button yields two actions, in this order, after the gain of control from the earlier
  // frame.
  EXPECT_EQ(Take(), (Strings{"owner gained", "owner +CreateConveyor", "owner +UIConfirm"}));
  EXPECT_EQ(InputManager::currentControllerType(), ControllerKind::Joystick);
  ASSERT_NE(system->GetLastActiveController(), nullptr);
  EXPECT_EQ(system->GetLastActiveController()->kind, ControllerKind::Joystick);
  SDL_JoystickDetachVirtual(index);
  // Handles the removal while sdl still exists, so the event is not left in SDL's queue for a
  // later test.
  pump();
}

}  // namespace
}  // namespace GameInput::input_test
