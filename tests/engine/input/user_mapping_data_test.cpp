/*
 * Checks that key remaps are saved as differences from the default maps and laid over those
 * defaults again on load. The store is one optional string behind a pair of callbacks, so a test
 * can read what was saved, plant damaged text or empty it. Remaps go through the real InputMapper,
 * driven by scripted key presses. Damaged data is judged by the bindings that remain and the
 * warnings logged.
 */
#include "engine/input/user_mapping_data.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input_mapper.h"
#include "tests/engine/input/input_test_support.h"

namespace engine::input_test {
namespace {

class UserMappingDataTest : public InputFixture {
 protected:
  UserMappingDataTest() {
    system.SetMappingDataStore({[this] { return stored; }, [this](const std::string& text) { stored = text; }});
  }
  // Looked up afresh on each use, so no reference is kept across a reload of the maps.
  ControllerMap& KeyboardMap() { return *system.GetMap(ControllerKind::Keyboard, "Default", "Default"); }
  // Gives the bindings in map order as "Up=W", so comparing two lists checks their positions as
  // well as their keys.
  Strings Bindings() {
    Strings out;
    for (const ActionElementMap& b : KeyboardMap().bindings())
      out.push_back(system.actions().Find(b.actionId)->name + "=" + ElementIdentifier(b.element));
    return out;
  }
  void Remap(int actionId, Key key) {
    InputMapper mapper(system);
    InputMapperContext context;
    context.actionId = actionId;
    // Only the action's first binding is replaced: for Up, W changes and Up Arrow stays. The
    // action must have a keyboard binding, since the result is dereferenced.
    context.actionElementMapToReplace = KeyboardMap().GetFirstElementMapWithAction(actionId)->id;
    // In a helper, a failed ASSERT leaves only the helper; the calling test goes on.
    ASSERT_TRUE(mapper.Start(context));
    devices.PressKey(key);
    devices.Step();
    // The release gets a step of its own, so the key is not still held when the test continues.
    devices.ReleaseKey(key);
    devices.Step();
  }

  std::optional<std::string> stored;
};

TEST_F(UserMappingDataTest, DefaultsStoreNoDifferences) {
  system.SaveUserMappingData();
  // A map equal to its defaults is left out altogether, not stored as an entry without changes.
  EXPECT_EQ(stored, R"({"version":1,"maps":[]})");
}

TEST_F(UserMappingDataTest, RemapsSurviveASaveAndALoadInTheirPlace) {
  Strings defaults = Bindings();
  Remap(kUp, Key::I);  // Up's first binding, W
  Remap(kRedo, Key::Y);
  system.SaveUserMappingData();
  Strings remapped = Bindings();
  ASSERT_NE(remapped, defaults);
  EXPECT_EQ(remapped[0], "Up=I");

  // Only the differences are stored.
  nlohmann::json data = nlohmann::json::parse(*stored);
  ASSERT_EQ(data["maps"].size(), 1u);
  EXPECT_EQ(data["maps"][0]["removed"].size(), 2u);
  EXPECT_EQ(data["maps"][0]["added"].size(), 2u);

  // Going back to the defaults first shows that the remaps return from the stored text and were
  // not merely left in place.
  system.LoadDefaultMaps(ControllerKind::Keyboard);
  EXPECT_EQ(Bindings(), defaults);
  system.LoadUserMappingData();
  EXPECT_EQ(Bindings(), remapped);

  // The loaded binding must also answer to real input, not just appear in the list.
  devices.PressKey(Key::I);
  devices.Step();
  EXPECT_TRUE(system.GetButton(kUp));
}

TEST_F(UserMappingDataTest, RestoringDefaultsAndSavingDiscardsTheUserMaps) {
  Remap(kUndo, Key::U);
  system.SaveUserMappingData();
  system.LoadDefaultMaps(ControllerKind::Keyboard);
  // This save has to overwrite the earlier differences, or the load below would bring U back.
  system.SaveUserMappingData();
  system.LoadUserMappingData();
  EXPECT_EQ(KeyboardMap().GetFirstElementMapWithAction(kUndo)->element, InputElement::FromKey(Key::Z));
}

TEST_F(UserMappingDataTest, NothingStoredMeansTheDefaults) {
  Remap(kUndo, Key::U);
  stored.reset();
  // With nothing stored, loading does not leave the live map alone: the remap to U gives way to Z.
  system.LoadUserMappingData();
  EXPECT_EQ(KeyboardMap().GetFirstElementMapWithAction(kUndo)->element, InputElement::FromKey(Key::Z));
}

struct BadData {
  // Also the test's name suffix, so it must be unique and made of letters, digits or underscores.
  const char* name;
  const char* text;
  const char* undoKey;  // Undo's key after loading
  std::size_t warnings;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in BadData's namespace.
void PrintTo(const BadData& c, std::ostream* os) { *os << c.name; }

class BadMappingDataTest : public UserMappingDataTest, public ::testing::WithParamInterface<BadData> {};

TEST_P(BadMappingDataTest, BadPartsAreDroppedWithAWarningAndTheRestKept) {
  const BadData& c = GetParam();
  stored = c.text;
  LogCapture logs;
  system.LoadUserMappingData();
  EXPECT_EQ(ElementIdentifier(KeyboardMap().GetFirstElementMapWithAction(kUndo)->element), c.undoKey);
  EXPECT_EQ(logs.Count(LogType::Warning), c.warnings);
  // Seven is the default count, so bad data neither added nor removed a binding.
  EXPECT_EQ(KeyboardMap().bindings().size(), 7u);
}

// A valid entry that moves Undo from Z to U. Placed beside bad entries, it shows how far a refusal
// reaches: U means the rest was applied, Z that the whole text was turned down.
constexpr const char* kGoodUndo =
    R"({"controller":"Keyboard","category":"Default","layout":"Default",)"
    R"("removed":[{"action":"Undo","element":"Z"}],"added":[{"action":"Undo","element":"U"}]})";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadMappingDataTest,
    ::testing::Values(
        BadData{"NotJson", "{\"version\":1,", "Z", 1}, BadData{"NotAnObject", "[1,2]", "Z", 1},
        BadData{"OtherVersion", R"({"version":7,"maps":[]})", "Z", 1},
        BadData{"MapsNotAList", R"({"version":1,"maps":{}})", "Z", 1},
        BadData{"UnknownController",
                R"({"version":1,"maps":[{"controller":"Wheel","category":"Default","layout":"Default"}]})", "Z", 1},
        BadData{"UnknownMap", R"({"version":1,"maps":[{"controller":"Keyboard","category":"X","layout":"Y"}]})", "Z",
                1},
        BadData{"WrongFieldTypes", R"({"version":"1","maps":[]})", "Z", 1}),
    [](const ::testing::TestParamInfo<BadData>& info) { return std::string(info.param.name); });

TEST_F(UserMappingDataTest, UnknownActionsAndElementsAreDroppedButTheValidDifferencesApply) {
  stored = std::string(R"({"version":1,"maps":[)") + kGoodUndo +
           R"(,{"controller":"Keyboard","category":"Default","layout":"Default",)"
           R"("added":[{"action":"Fly","element":"F"},{"action":"Redo","element":"No Such Key"},)"
           R"({"action":"Redo","element":5}],"removed":[{"action":"Menu","element":"Q"}]}]})";
  LogCapture logs;
  system.LoadUserMappingData();
  EXPECT_EQ(KeyboardMap().GetFirstElementMapWithAction(kUndo)->element, InputElement::FromKey(Key::U));
  // Undo swapped one key for another and the bad entries changed nothing, so the count stays at
  // seven.
  EXPECT_EQ(KeyboardMap().bindings().size(), 7u);
  EXPECT_EQ(logs.Count(LogType::Warning), 4u);  // Fly, the unknown key, the number, the binding not in defaults
}

TEST_F(UserMappingDataTest, DeeplyNestedDataNeitherCrashesNorIsPrinted) {
  // A hundred thousand levels in one binding: refused before parsing.
  stored = std::string(R"({"version":1,"maps":[)") + kGoodUndo + R"(,{"controller":"Keyboard","added":)" +
           std::string(100'000, '[') + std::string(100'000, ']') + "}]}";
  LogCapture logs;
  system.LoadUserMappingData();
  // The good entry is not applied either, because the nesting limit refuses the text as a whole.
  EXPECT_EQ(KeyboardMap().GetFirstElementMapWithAction(kUndo)->element, InputElement::FromKey(Key::Z));
  EXPECT_TRUE(logs.Contains(LogType::Warning, "nests deeper than 16 levels"));

  // Within the limit, a malformed binding is named by its kind.
  stored = std::string(R"({"version":1,"maps":[)") + kGoodUndo +
           R"(,{"controller":"Keyboard","category":"Default","layout":"Default","added":[[[["Redo"]]]]}]})";
  // The second text is seven levels deep: the root, maps, the entry and four nested lists.
  // Clearing the log keeps the first warning out of the next check.
  logs.Clear();
  system.LoadUserMappingData();
  EXPECT_EQ(KeyboardMap().GetFirstElementMapWithAction(kUndo)->element, InputElement::FromKey(Key::U));
  EXPECT_TRUE(logs.Contains(LogType::Warning, "malformed binding a list of 1 item"));
}

}  // namespace
}  // namespace engine::input_test
