// Glyph, colour and count parameters, the glyph tables, re-localisation and
// the remap rows.
#include <set>

#include <gtest/gtest.h>

#include "engine/localization/localization.h"
#include "engine/text/icon_labels.h"
#include "engine/ui/canvas.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/glyph_manager.h"
#include "input/glyph_tables.h"
#include "input/remap_button.h"
#include "platform/phone_build.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {
namespace {

using engine::ControllerHardwareType;
using Family = PlatformControllerType;

// Resets the localisation and glyph state both before and after each test, because both live
// outside the fixture and would carry listeners, colours or the last pick into the next one.
class GlyphTest : public InputTest {
 protected:
  GlyphTest() {
    engine::Localization::Reset();
    GlyphManager::ResetForTests();
    KWB::SetPhoneBuildForTests(false);
  }
  ~GlyphTest() override {
    engine::Localization::Reset();
    GlyphManager::ResetForTests();
  }
  // Asks for the parameter directly, without going through a localised text.
  std::string Answer(const std::string& param) { return GlyphManager::GetParameterValue(param, *system); }
  // Makes a new pad the controller used last by pressing and releasing a button on it, a frame
  // each. The returned id lets a test disconnect it.
  int UsePad(ControllerHardwareType type, std::string name = "Pad") {
    int pad = devices->ConnectPad(std::move(name), type);
    devices->PressPad(pad, engine::PadButton::Back);
    Frame();
    devices->ReleasePad(pad, engine::PadButton::Back);
    Frame();
    return pad;
  }
};

// ---- Parameters -------------------------------------------------------------------

TEST_F(GlyphTest, ColoursAreTheWorldsAsHex) {
  EXPECT_EQ(Answer("Color-Cake"), "FFFFFF");  // nothing registered: white
  WorldTextColors colors;
  colors.colorCherryLight = {1.0f, 0.5f, 0.25f};  // halves round up: 127.5 -> 80
  // Values outside 0 to 1 are clamped: -1 becomes 00 and 2 becomes FF, which gives 00FF00.
  colors.fontBoldColor = {-1.0f, 2.0f, 0.0f};
  GlyphManager::SetWorldColorsQuery([&] { return colors; });
  // The parts are 1 to FF, 127.5 rounded to 128 or 80, and 0.25 times 255 = 63.75 rounded to 64 or
  // 40.
  EXPECT_EQ(Answer("Color-Cherry"), "FF8040");
  EXPECT_EQ(Answer("Color-Bold"), "00FF00");
  EXPECT_EQ(Answer("Color-Xyz"), "[Color-Xyz]");
}

TEST_F(GlyphTest, DonutCountWithNoProgressIsTheFirstMilestone) { EXPECT_EQ(Answer("DonutCount"), "1000"); }

TEST_F(GlyphTest, KeyboardPlayerSeesItsBindingsThenActionNamesThenAMiss) {
  // A tap makes the keyboard the controller used last, which decides the glyph table for the
  // answers below.
  Tap(Key::Z);
  EXPECT_EQ(Answer("Undo"), "\u0931");
  EXPECT_EQ(Answer("LeftClick"), "\u0396");
  EXPECT_EQ(Answer("RightClick"), "\u0397");
  EXPECT_EQ(Answer("Move"), "\u0916\u0923\u0924\u0925");
  EXPECT_EQ(Answer("MoveAlt"), "\u0960\u095E\u0950\u095F");

  // Unbound on the keyboard: the glyph of the action's own name.
  engine::ControllerMap* keyboard = system->GetMap(ControllerKind::Keyboard, "Default", "Default");
  // Removing the binding forces the fallback: no key is left to look up, so the table is asked for
  // the action's own name.
  keyboard->Remove(keyboard->GetFirstElementMapWithAction(InputActionId::PREVIOUSWORLD)->id);
  EXPECT_EQ(Answer("PreviousWorld"), "\u0965");

  engine::LogCapture logs;
  // This action exists but has neither a key nor a table entry, so the miss names the controller.
  // An unknown name gives a plain miss and a different warning.
  EXPECT_EQ(Answer("CreateConveyorAlt"), "[Keyboard-CreateConveyorAlt]");
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "No action mapped to Keyboard for action CreateConveyorAlt"));
  EXPECT_EQ(Answer("Nonsense"), "[Nonsense]");
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "No action found with name Nonsense"));
}

TEST_F(GlyphTest, AMousePlayerSeesTheKeyboardsGlyphs) {
  devices->MovePointer(3, 4);
  Frame();
  // Confirms that the mouse really was used last; without this the keyboard's glyph would prove
  // nothing.
  ASSERT_EQ(system->GetLastActiveController()->kind, ControllerKind::Mouse);
  EXPECT_EQ(Answer("Undo"), "\u0931");
}

TEST_F(GlyphTest, MoveAfterARemapJoinsTheFourDirections) {
  UsePad(ControllerHardwareType::XboxOne);
  EXPECT_EQ(Answer("Move"), "\u03B9");
  SetStoredInt(SettingsManager::KEY_REMAP_MOVE_REMAPPED, 1);
  // Before the remap one glyph stands for the whole movement. Once the stored flag is set, the
  // four directions are looked up one by one and joined, and other actions such as Undo are
  // unaffected.
  EXPECT_EQ(Answer("Move"), "\u03A6\u03A9\u03A8\u03A7");  // up, left, down, right
  EXPECT_EQ(Answer("Undo"), "\u03B6");
}

TEST_F(GlyphTest, ThePhoneBuildAnswersOnlyTheConfirmAction) {
  KWB::SetPhoneBuildForTests(true);
  // A key has just been used, yet the warning below speaks of no active controller: on a phone
  // build the keyboard does not count for the glyphs.
  Tap(Key::Z);
  engine::LogCapture logs;
  EXPECT_EQ(Answer("UIConfirm"), "");
  EXPECT_EQ(Answer("CreateConveyor"), "[CreateConveyor]");
  EXPECT_TRUE(logs.Contains(engine::LogType::Warning, "No active controller! No action mapped for action CreateConveyor"));
}

TEST_F(GlyphTest, AConsoleIgnoringTheKeyboardKeepsThePreviousPick) {
  KWB::PlatformSpecificProperties::SetActiveForTests(KWB::PlatformSpecificProperties::xboxSeriesX);
  int pad = UsePad(ControllerHardwareType::XboxOne);
  EXPECT_EQ(Answer("Undo"), "\u03B6");
  devices->DisconnectPad(pad);
  Frame();
  // Nothing is active any more, so the answer that follows can only come from the earlier pick.
  ASSERT_EQ(system->GetLastActiveController(), nullptr);
  // The pad is gone, yet no keyboard glyphs appear on a console.
  EXPECT_EQ(Answer("Undo"), "\u03B6");
}

// ---- Tables -----------------------------------------------------------------------

struct GlyphCase {
  const char* name;
  Family family;
  // Either an element's name, such as "Left Bumper", or an action's name, such as "MoveAlt"; the
  // tables hold both kinds.
  const char* key;
  ControllerHardwareType hardware;
  // Matters for the Switch family, where the name can decide the table, and for an unknown family,
  // where it appears in the miss.
  const char* controllerName;
  const char* glyph;
};

// Needs no input fixture, since GetGlyph receives the key, the controller and the family as
// arguments.
class GlyphTableTest : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(GlyphTableTest, KeyToGlyph) {
  const GlyphCase& c = GetParam();
  engine::Controller pad{ControllerKind::Joystick, 1, c.controllerName, c.hardware, true, 2};
  EXPECT_EQ(GlyphManager::GetGlyph(c.key, &pad, c.family), c.glyph);
}

constexpr auto kNone = ControllerHardwareType::Unknown;

// KBM and MouseOnly both read the keyboard table. The Switch table depends on the hardware or the
// name: a SwitchPair pad called "Pro Controller" gets the Pro glyph for MoveAlt, while one called
// "Joy-Con Pair" gets the other. Some Switch rows, such as ZR, are alike in both.
INSTANTIATE_TEST_SUITE_P(
    SpotChecks, GlyphTableTest,
    ::testing::Values(
        GlyphCase{"Space", Family::KBM, "Space", kNone, "Keyboard", "\u095B"},
        GlyphCase{"EnterSharesKeypadEnter", Family::MouseOnly, "Keypad Enter", kNone, "Keyboard", "\u03E0"},
        GlyphCase{"PageDownSharesUpArrow", Family::KBM, "Page Down", kNone, "Keyboard", "\u0960"},
        GlyphCase{"MisspeltWorldKey", Family::KBM, "PrevsiousWorld", kNone, "Keyboard", "\u0965"},
        GlyphCase{"Backslash", Family::KBM, "\\", kNone, "Keyboard", "\u0921"},
        GlyphCase{"XboxBumper", Family::XBox, "Left Bumper", ControllerHardwareType::XboxOne, "Pad", "\u03B6"},
        GlyphCase{"PsCross", Family::Playstation, "Cross", ControllerHardwareType::PS5, "Pad", "\u03C0"},
        GlyphCase{"PsOptions", Family::Playstation, "OPTIONS button", ControllerHardwareType::PS4, "Pad", "\u03C2"},
        GlyphCase{"SwitchProPad", Family::Switch, "+Control Pad Up", ControllerHardwareType::SwitchPro,
                  "Nintendo Switch Pro Controller", "\u0386"},
        GlyphCase{"SwitchSplitPad", Family::Switch, "+Control Pad Up", ControllerHardwareType::SwitchLeft, "Joy-Con",
                  "\u037B"},
        GlyphCase{"PadNamedProController", Family::Switch, "MoveAlt", ControllerHardwareType::SwitchPair,
                  "Pro Controller", "\u03C3"},
        GlyphCase{"SwitchPairMoveAlt", Family::Switch, "MoveAlt", ControllerHardwareType::SwitchPair, "Joy-Con Pair",
                  "\u03D2"},
        GlyphCase{"SwitchSharedRow", Family::Switch, "ZR", ControllerHardwareType::SwitchRight, "Pad", "\u0392"},
        GlyphCase{"MobileConfirm", Family::Mobile, "UIConfirm", kNone, "Pad", ""},
        GlyphCase{"Miss", Family::XBox, "Cross", ControllerHardwareType::XboxOne, "Pad", "[Cross]"},
        GlyphCase{"UnknownFamily", Family::Unknown, "A", ControllerHardwareType::Virtual, "Odd Pad", "[Odd Pad-A]"}),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

// The glyph count is lower than the key count wherever several keys share a glyph; on XBox 64 keys
// lead to 24 glyphs. Adding or removing a row means changing these numbers too.
TEST(GlyphTablesTest, SizesAsShipped) {
  struct Size {
    GlyphTableId table;
    std::size_t keys;
    std::size_t glyphs;
  };
  for (Size s : {Size{GlyphTableId::Keyboard, 115, 109}, Size{GlyphTableId::XBox, 64, 24},
                 Size{GlyphTableId::Playstation, 79, 24}, Size{GlyphTableId::SwitchPro, 80, 24},
                 Size{GlyphTableId::SwitchOther, 80, 24}, Size{GlyphTableId::Mobile, 1, 1}}) {
    const GlyphTable& table = GetGlyphTable(s.table);
    std::set<std::string> glyphs;
    for (const auto& [key, glyph] : table) glyphs.insert(glyph);
    EXPECT_EQ(table.size(), s.keys) << static_cast<int>(s.table);
    EXPECT_EQ(glyphs.size(), s.glyphs) << static_cast<int>(s.table);
  }
  // Exactly five entries tell the Switch Pro pad from the others.
  int differing = 0;
  // at() throws if the other table lacks the key. As both hold 80 keys, passing this loop also
  // means that their key sets are equal.
  for (const auto& [key, glyph] : GetGlyphTable(GlyphTableId::SwitchPro))
    differing += GetGlyphTable(GlyphTableId::SwitchOther).at(key) != glyph;
  // Counted by key, that makes 25 of the 80 entries.
  EXPECT_EQ(differing, 4 * 6 + 1);  // four d-pad rows of six keys, and MoveAlt
}

TEST(GlyphTablesTest, EveryGlyphDrawsALabelledCap) {
  // A codepoint without a label would have nothing to draw on its cap, so adding a glyph to a
  // table also calls for a label.
  for (char32_t c : AllGlyphCodepoints()) EXPECT_FALSE(engine::IconLabel(c).empty()) << std::hex << static_cast<int>(c);
}

TEST_F(GlyphTest, EveryShippedDefaultBindingHasAGlyph) {
  auto check = [&](ControllerKind kind, const engine::Controller& controller, GlyphTableId table) {
    const GlyphTable& glyphs = GetGlyphTable(table);
    for (const engine::ActionElementMap& b : system->GetMap(kind, "Default", "Default")->bindings()) {
      // The binding stores an element, and its name depends on the controller. The same joystick
      // map therefore gives different names for each hardware type and is checked against each
      // matching table.
      std::string name = system->ElementNameOf(controller, b.element);
      EXPECT_TRUE(glyphs.contains(name)) << controller.name << ": " << name;
    }
  };
  check(ControllerKind::Keyboard, system->keyboard(), GlyphTableId::Keyboard);
  using HW = ControllerHardwareType;
  const std::pair<HW, GlyphTableId> pads[] = {{HW::XboxOne, GlyphTableId::XBox},
                                              {HW::PS5, GlyphTableId::Playstation},
                                              {HW::SwitchPro, GlyphTableId::SwitchPro},
                                              {HW::SwitchPair, GlyphTableId::SwitchOther}};
  for (auto [hardware, table] : pads) {
    engine::Controller pad{ControllerKind::Joystick, 1, "Pad", hardware, true, 2};
    check(ControllerKind::Joystick, pad, table);
  }
}

// ---- Re-localisation --------------------------------------------------------------

TEST_F(GlyphTest, AControllerOrWorldColourChangeReLocalisesOnce) {
  int localised = 0;
  engine::Localization::AddLocalizeListener([&] { ++localised; });
  GlyphManager& glyphs = scene->CreateGameObject("Glyphs").AddComponent<GlyphManager>();
  // Adding the component localises once by itself, so the later counts start from 1.
  EXPECT_EQ(localised, 1);
  EXPECT_TRUE(engine::Localization::IsParameterProviderRegistered(glyphs));
  EXPECT_EQ(engine::Localization::ApplyParameters("Press {Undo} to undo"), "Press \u0931 to undo");

  UsePad(ControllerHardwareType::XboxOne);
  // The pad was connected, pressed and released over two frames, yet the change of controller
  // counts once.
  EXPECT_EQ(localised, 2);
  EXPECT_EQ(engine::Localization::ApplyParameters("Press {Undo} to undo"), "Press \u03B6 to undo");
  EventBus::EventManager::SendEvent(EvWorldColorsSet(2));
  EXPECT_EQ(localised, 3);

  engine::DestroyImmediate(glyphs.gameObject());
  EXPECT_FALSE(engine::Localization::IsParameterProviderRegistered(glyphs));
  // Both triggers are used again after the component is gone; the unchanged count shows that it no
  // longer listens to either.
  Tap(Key::Z);
  EventBus::EventManager::SendEvent(EvWorldColorsSet(3));
  EXPECT_EQ(localised, 3);
}

// ---- Remap rows -------------------------------------------------------------------

class FakeRemapScreen : public engine::Component, public IRemapScreen {
 public:
  // Starts at once and calls back before returning, so the row's prompt can be checked straight
  // after StartRemap().
  void TryStartRemap(int actionId, std::function<void()> onStart) override {
    started.push_back(actionId);
    if (onStart) onStart();
  }
  engine::CallbackId AddRemapStoppedCallback(std::function<void()> callback) override { return stopped.Add(callback); }
  void RemoveRemapStoppedCallback(engine::CallbackId id) override { stopped.Remove(id); }
  std::vector<int> started;
  // Holds the callbacks the rows register, so a test can play the end of a remap by invoking it.
  engine::CallbackList<> stopped;
};

// Gives the rows a few short terms and two text objects, one for the label and one for its shadow.
class RemapButtonTest : public GlyphTest {
 protected:
  RemapButtonTest() {
    engine::Localization::LoadTermsFromText(
        "Key,English\n"
        "UI/Controls/Undo,Undo the last edit\n"
        "UI/Controls/RemapTextJoy,Press a button...\n"
        "UI/Controls/RemapTextKBM,Press a key...\n");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    auto& root = *canvas.GetComponent<engine::RectTransform>();
    display = &engine::CreateUiObject("display", root).AddComponent<engine::RichText>();
    shadow = &engine::CreateUiObject("shadow", root).AddComponent<engine::RichText>();
  }
  // A row, enabled once its fields are set.
  RemapButton& Row(bool kbmNote) {
    engine::GameObject& go = scene->CreateGameObject("Row");
    // Adding a component to an active object would enable it with empty fields. The object is
    // switched off first and on again when the term, the texts and the screen are set.
    go.SetActive(false);
    RemapButton& row = go.AddComponent<RemapButton>();
    row.actionId = InputActionId::UNDO;
    row.keyTerm = "UI/Controls/Undo";
    row.addTextIfKbm = kbmNote;
    row.kbmText = "(keyboard)";
    row.displayText = engine::Ref<engine::RichText>(display);
    row.shadowText = engine::Ref<engine::RichText>(shadow);
    row.SetController(screen);
    go.SetActive(true);
    return row;
  }
  std::string Shown() const {
    // Label and shadow must hold the same text, so each check through this helper covers both.
    EXPECT_EQ(display->text(), shadow->text());
    return display->text();
  }

  engine::GameObject& canvas = scene->CreateGameObject("Canvas");
  engine::RichText* display = nullptr;
  engine::RichText* shadow = nullptr;
  FakeRemapScreen& screen = scene->CreateGameObject("Screen").AddComponent<FakeRemapScreen>();
};

TEST_F(RemapButtonTest, TheKeyboardNoteShowsForKeyboardAndMouseOnly) {
  manager();
  Row(true);
  EXPECT_EQ(Shown(), "Undo the last edit (keyboard)");  // the mouse, as the game starts
  // The row is not told to update; it has to follow the change of controller on its own, here and
  // after the key below.
  UsePad(ControllerHardwareType::XboxOne);
  EXPECT_EQ(Shown(), "Undo the last edit");
  Tap(Key::Z);
  EXPECT_EQ(Shown(), "Undo the last edit (keyboard)");
}

TEST_F(RemapButtonTest, ThePromptFollowsTheKindAndTheLabelReturnsWhenTheRemapperStops) {
  RemapButton& row = Row(false);
  // The row passes its action to the screen, whose start callback then puts the prompt in place of
  // the label.
  row.StartRemap();
  EXPECT_EQ(screen.started, std::vector<int>{InputActionId::UNDO});
  EXPECT_EQ(Shown(), "Press a key...");
  screen.stopped.Invoke();
  EXPECT_EQ(Shown(), "Undo the last edit");

  int pad = UsePad(ControllerHardwareType::PS5);
  row.StartRemap();
  EXPECT_EQ(Shown(), "Press a button...");
  devices->DisconnectPad(pad);
  Frame();
  // Called directly, as the screen would do it, now that the disconnected pad leaves no active
  // controller.
  row.OnStartRemap();  // no controller counts as the keyboard
  EXPECT_EQ(Shown(), "Press a key...");

  row.gameObject().SetActive(false);
  // A row that is switched off has let go of the screen's callback, so the stop leaves its text as
  // it was.
  screen.stopped.Invoke();
  EXPECT_EQ(Shown(), "Press a key...");
}

TEST_F(RemapButtonTest, TheToggleStyleShowsTheToggleGlyph) {
  SetStoredInt(SettingsManager::KEY_BUILD_DELETE_BUTTON_STYLE, 0);  // toggle, not hold
  Tap(Key::Z);
  RemapButton& row = Row(false);
  // The toggle style alone is not enough: until the row asks for a different text, the ordinary
  // label stays.
  EXPECT_EQ(Shown(), "Undo the last edit");
  row.differentToggleText = true;
  row.toggleText = "Undo";
  // The fields were changed after the row was enabled, so the text must be rebuilt by hand. The
  // toggle text is a parameter name, and "Undo" gives the keyboard's glyph for it.
  row.UpdateText();
  EXPECT_EQ(Shown(), "\u0931");
}

}  // namespace
}  // namespace GameInput::input_test
