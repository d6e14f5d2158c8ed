/*
 * Tests the remapping of actions to new elements with InputMapper. A test starts a remap for one
 * action, feeds device events, and steps the input system, which lets the mapper pick up a new
 * press. Two records are kept apart: events holds what the mapper reports, while the fixture's
 * log, read with Take, holds the action presses the game would see. The bindings are read back
 * from the maps to check what was really changed.
 */
#include "engine/input/input_mapper.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

class InputMapperTest : public InputFixture {
 protected:
  // Options is static because it is called while the members are still being initialised. The
  // callbacks capture this and push into events, so they may only fire once construction is
  // complete.
  InputMapperTest() : mapper(system, Options()) {
    mapper.AddInputMappedCallback([this](const InputMappedInfo& info) {
      events.push_back("mapped " + ElementIdentifier(info.binding.element) +
                       (info.previous ? " over " + ElementIdentifier(*info.previous) : ""));
    });
    mapper.AddStoppedCallback([this](MapperStopReason reason) {
      // The reason appears as its number. In these tests 0 follows a finished mapping, 1 a
      // cancelled conflict, 2 the timeout and 3 a call to Stop.
      events.push_back("stopped " + std::to_string(static_cast<int>(reason)));
    });
  }
  static InputMapperOptions Options() {
    InputMapperOptions options;
    options.excludedCategoryId = kEngineUI;
    options.timeout = 1.0f;
    return options;
  }

  ControllerMap& KeyboardMap() { return *system.GetMap(ControllerKind::Keyboard, "Default", "Default"); }
  // Starts a remap that replaces the action's first keyboard binding, as the controls screen does.
  bool StartKeyboardRemap(int actionId) {
    InputMapperContext context;
    context.actionId = actionId;
    context.controllerKind = ControllerKind::Keyboard;
    // An action without a keyboard binding leaves the id to replace unset, and the remap then adds
    // a binding.
    if (const ActionElementMap* b = KeyboardMap().GetFirstElementMapWithAction(actionId))
      context.actionElementMapToReplace = b->id;
    return mapper.Start(context);
  }
  // Keeps the order of the map, so the tests can tell a binding replaced in place from one
  // appended at the end.
  std::vector<std::string> KeysOf(int actionId) {
    std::vector<std::string> keys;
    for (const ActionElementMap& b : KeyboardMap().bindings())
      if (b.actionId == actionId) keys.push_back(ElementIdentifier(b.element));
    return keys;
  }

  InputMapper mapper;
  std::vector<std::string> events;
};

TEST_F(InputMapperTest, MapsTheNextKeyInPlaceWithoutFiringTheNewBindingOnThatPress) {
  ASSERT_TRUE(StartKeyboardRemap(kUp));
  devices.Step();
  devices.PressPointer(0);  // another controller kind: not listened to
  devices.Step();
  EXPECT_TRUE(mapper.isRunning());
  devices.PressKey(Key::I);
  devices.Step();
  EXPECT_EQ(events, (Strings{"mapped I over W", "stopped 0"}));
  // The new key takes the first slot that W had, ahead of the untouched Up Arrow.
  EXPECT_EQ(KeysOf(kUp), (Strings{"I", "Up Arrow"}));
  EXPECT_FALSE(system.GetButton(kUp));  // held back until released

  devices.Step();
  devices.ReleaseKey(Key::I);
  devices.Step();
  devices.PressKey(Key::W);  // the old key is free now
  devices.PressKey(Key::I);
  devices.Step();
  EXPECT_EQ(Take(), (Strings{"+CreateConveyor", "+Up"}));
}

TEST_F(InputMapperTest, AConflictAsksTheHandlerAndReplaceTakesTheKeyFromTheOtherAction) {
  std::vector<int> conflicting;
  mapper.SetConflictHandler([&](const ConflictInfo& info) {
    for (const ActionElementMap& b : info.conflicts) conflicting.push_back(b.actionId);
    return ConflictResponse::Replace;
  });
  // Undo has Z and Redo has X at this point. The handler's answer moves X to Undo, and Redo ends
  // up with no key at all.
  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  devices.PressKey(Key::X);  // Redo's key
  devices.Step();
  EXPECT_EQ(conflicting, std::vector<int>{kRedo});
  EXPECT_EQ(KeysOf(kUndo), Strings{"X"});
  EXPECT_EQ(KeysOf(kRedo), Strings{});
  EXPECT_EQ(events.back(), "stopped 0");
}

TEST_F(InputMapperTest, ConflictAnswersCancelIgnoreAndAdd) {
  mapper.SetConflictHandler([](const ConflictInfo&) { return ConflictResponse::Cancel; });
  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  devices.PressKey(Key::X);
  devices.Step();
  EXPECT_EQ(events, Strings{"stopped 1"});
  EXPECT_EQ(KeysOf(kUndo), Strings{"Z"});
  EXPECT_EQ(KeysOf(kRedo), Strings{"X"});
  // X must be let go before the next part, because a key already held when a remap starts is not
  // taken.
  devices.ReleaseKey(Key::X);
  devices.Step();

  events.clear();
  mapper.SetConflictHandler([](const ConflictInfo&) { return ConflictResponse::Ignore; });
  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  devices.PressKey(Key::X);
  devices.Step();
  // Ignore drops only the conflicting press. The mapper keeps listening, and the free key U then
  // completes the same remap even though X is still down.
  EXPECT_TRUE(mapper.isRunning());
  devices.PressKey(Key::U);
  devices.Step();
  EXPECT_EQ(events, (Strings{"mapped U over Z", "stopped 0"}));
  devices.ReleaseKey(Key::X);
  devices.ReleaseKey(Key::U);
  devices.Step();

  // Add tolerates the duplicate on the other action but still replaces the binding named in the
  // context: Undo goes from U to X, and Redo keeps its own X.
  mapper.SetConflictHandler([](const ConflictInfo&) { return ConflictResponse::Add; });
  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  devices.PressKey(Key::X);
  devices.Step();
  EXPECT_EQ(KeysOf(kUndo), Strings{"X"});
  EXPECT_EQ(KeysOf(kRedo), Strings{"X"});
}

TEST_F(InputMapperTest, TheExcludedCategoryCannotBeRemappedAndNeverConflicts) {
  LogCapture logs;
  bool asked = false;
  mapper.SetConflictHandler([&](const ConflictInfo&) {
    asked = true;
    return ConflictResponse::Replace;
  });
  // The refusal comes from Start itself, so no remap is running when the next one begins.
  EXPECT_FALSE(StartKeyboardRemap(kConfirm));
  EXPECT_TRUE(logs.Contains(LogType::Warning, "cannot be remapped"));

  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  devices.PressKey(Key::Return);  // UIConfirm's key
  devices.Step();
  // Return stays bound to both actions without the handler being asked, because bindings of the
  // excluded category are left out of the conflict search.
  EXPECT_FALSE(asked);
  EXPECT_EQ(KeysOf(kUndo), Strings{"Return"});
  EXPECT_EQ(KeysOf(kConfirm), Strings{"Return"});
}

TEST_F(InputMapperTest, ListensOnlyUntilTheTimeoutOrAStop) {
  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  // Seventy default steps have to exceed the timeout of 1 s set in Options.
  for (int i = 0; i < 70; ++i) devices.Step();
  EXPECT_FALSE(mapper.isRunning());
  EXPECT_EQ(events, Strings{"stopped 2"});

  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  mapper.Stop();
  // Stopping a mapper that is not running must do nothing, so "stopped 3" appears only once.
  mapper.Stop();
  EXPECT_EQ(events, (Strings{"stopped 2", "stopped 3"}));
  devices.PressKey(Key::U);
  devices.Step();
  EXPECT_EQ(KeysOf(kUndo), Strings{"Z"});
}

TEST_F(InputMapperTest, KeysHeldBeforeTheStartAreNotTaken) {
  devices.PressKey(Key::Return);
  devices.Step();
  ASSERT_TRUE(StartKeyboardRemap(kUndo));
  // Neither the key still being held nor its later release may count as the choice. Otherwise the
  // key that opened the remap in a menu would be bound at once.
  devices.Step();
  devices.ReleaseKey(Key::Return);
  devices.Step();
  EXPECT_TRUE(mapper.isRunning());
}

TEST_F(InputMapperTest, PadRemapTakesStickDirectionsAndAddsWhenNothingIsReplaced) {
  int pad = devices.ConnectPad("Pad");
  devices.Step();
  InputMapperContext context;
  context.actionId = kRedo;  // no pad binding
  context.controllerKind = ControllerKind::Joystick;
  ASSERT_TRUE(mapper.Start(context));
  // A direction is accepted only once it counts as pressed, so 0.3 leaves the mapper listening and
  // 0.9 ends the remap.
  devices.MoveAxis(pad, PadAxis::RightX, 0.3f);  // past the dead zone, short of a press
  devices.Step();
  EXPECT_TRUE(mapper.isRunning());
  devices.MoveAxis(pad, PadAxis::RightX, 0.9f);
  devices.Step();
  const ControllerMap* map = system.GetMap(ControllerKind::Joystick, "Default", "Default");
  ASSERT_NE(map->GetFirstElementMapWithAction(kRedo), nullptr);
  EXPECT_EQ(ElementIdentifier(map->GetFirstElementMapWithAction(kRedo)->element), "Right Stick Right");
}

// Each start breaks one condition: an action the table lacks, a layout without a map, a binding
// that belongs to Redo and not Undo, and a negative range for Undo. Each is expected to log one
// warning, hence the count of 4, and to leave the mapper idle.
TEST_F(InputMapperTest, BadStartsAreRefused) {
  LogCapture logs;
  InputMapperContext unknown;
  unknown.actionId = 77;
  EXPECT_FALSE(mapper.Start(unknown));
  InputMapperContext noMap;
  noMap.actionId = kUndo;
  noMap.layoutName = "Other";
  EXPECT_FALSE(mapper.Start(noMap));
  InputMapperContext wrongBinding;
  wrongBinding.actionId = kUndo;
  wrongBinding.actionElementMapToReplace = KeyboardMap().GetFirstElementMapWithAction(kRedo)->id;
  EXPECT_FALSE(mapper.Start(wrongBinding));
  InputMapperContext negative;
  negative.actionId = kUndo;
  negative.actionRange = AxisRange::Negative;
  EXPECT_FALSE(mapper.Start(negative));
  EXPECT_EQ(logs.Count(LogType::Warning), 4u);
  EXPECT_FALSE(mapper.isRunning());
}

}  // namespace
}  // namespace engine::input_test
