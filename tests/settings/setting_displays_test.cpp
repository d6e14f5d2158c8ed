// The settings pages' value displays, on rows made by the row builder.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "settings/controller_vibration_display.h"
#include "settings/number_displays.h"
#include "settings/scale_all_child_text_with_setting.h"
#include "settings/setting_display_hooks.h"
#include "settings/setting_displays.h"
#include "settings/setting_rows.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

using engine::GameObject;
using engine::RichText;
using Prefs = KWB::PlayerPrefsWrapper;
using S = SettingsManager;

// Depth-first, a parent before its own children, so the first match in hierarchy order wins. The
// root itself is not tested, inactive objects are found too, and no match gives null.
engine::GameObject* FindBelow(GameObject& root, std::string_view name) {
  for (std::size_t i = 0; i < root.transform().childCount(); ++i) {
    GameObject& child = root.transform().GetChild(i)->gameObject();
    if (child.name() == name) return &child;
    if (GameObject* found = FindBelow(child, name)) return found;
  }
  return nullptr;
}

// Each test gets fresh recording hooks, the registered row templates and a canvas to hang rows on.
// The hooks count into rumbles and samples, so a test can tell what a display triggered from what
// it merely showed.
class SettingDisplaysTest : public SettingsTest {
 protected:
  SettingDisplaysTest() {
    SettingDisplayHooks::ResetForTests();
    SettingDisplayHooks::SetRumbleHook([this] { ++rumbles; });
    SettingDisplayHooks::SetNarrationSampleHook([this](int level) { samples.push_back(level); });
    SettingRows::RegisterTemplates();
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
  }
  // The hooks capture this, so they have to go before the fixture does.
  ~SettingDisplaysTest() override { SettingDisplayHooks::ResetForTests(); }

  // Makes a new row under the canvas. Its displays are enabled on the way, so the row already
  // shows the stored value when this returns; store the value first.
  GameObject& Row(std::string_view display) {
    const engine::Template* t = engine::Templates::Find(SettingRows::RowTemplate(display));
    EXPECT_NE(t, nullptr) << display;
    return engine::Instantiate(*t, &canvas.transform());
  }
  // The names of the row's active value children.
  static std::vector<std::string> Shown(GameObject& row) {
    std::vector<std::string> shown;
    // A row without a Value child gives an empty list.
    GameObject* value = FindBelow(row, "Value");
    for (std::size_t i = 0; value && i < value->transform().childCount(); ++i) {
      GameObject& child = value->transform().GetChild(i)->gameObject();
      // Looks at the child's own flag, so the answer does not depend on whether the row or its
      // page is active.
      if (child.activeSelf()) shown.push_back(child.name());
    }
    return shown;
  }
  static std::string Number(GameObject& row) { return FindBelow(row, "number")->GetComponent<RichText>()->text(); }

  engine::RenderSystem render{engine};
  // Initialised before the constructor body runs, which adds the canvas components to it.
  GameObject& canvas = scene().CreateGameObject("Canvas");
  int rumbles = 0;
  std::vector<int> samples;
};

// (display, stored key and value) -> the one active child, or none.
TEST_F(SettingDisplaysTest, EachChoiceDisplayShowsExactlyTheMatchingChild) {
  struct Case {
    const char* display;
    const char* key;
    int stored;
    const char* shown;  // null: none
  };
  // Values outside a display's known ones differ by display: antialiasing 5 and donut rotation 7
  // show nothing, input cooldown 7 falls back to noneDisplay, while vsync 5 and narration level 3
  // count as on because they are not zero.
  const Case cases[] = {
      {"AntialiasingDisplay", S::KEY_ANTIALIASING, 0, "displayNah"},
      {"AntialiasingDisplay", S::KEY_ANTIALIASING, 2, "display2x"},
      {"AntialiasingDisplay", S::KEY_ANTIALIASING, 8, "display8x"},
      {"AntialiasingDisplay", S::KEY_ANTIALIASING, 5, nullptr},
      {"AudioOutputDisplay", S::KEY_AUDIO_OUTPUT, 1, "stereoDisplay"},
      {"AudioOutputDisplay", S::KEY_AUDIO_OUTPUT, 0, "monoDisplay"},
      {"BackgroundEffectsDisplay", S::KEY_BACKGROUND_EFFECTS, 0, "nahDisplay"},
      {"BackgroundEffectsDisplay", S::KEY_BACKGROUND_EFFECTS, 1, "yeahDisplay"},
      {"BuildDeleteButtonStyleDisplay", S::KEY_BUILD_DELETE_BUTTON_STYLE, 0, "toggleDisplay"},
      {"BuildDeleteButtonStyleDisplay", S::KEY_BUILD_DELETE_BUTTON_STYLE, 1, "holdDisplay"},
      {"DonutRotationModeDisplay", S::KEY_DONUT_ROTATION, 1, "fixedDisplay"},
      {"DonutRotationModeDisplay", S::KEY_DONUT_ROTATION, 2, "noneDisplay"},
      {"DonutRotationModeDisplay", S::KEY_DONUT_ROTATION, 7, nullptr},
      {"FastModeDisplay", S::KEY_FAST_MODE, 1, "yesDisplay"},
      {"FullScreenDisplay", S::KEY_FULLSCREEN, 0, "noDisplay"},
      {"HideUIDisplay", S::KEY_HIDE_UI, 1, "yesDisplay"},
      {"HideUIDisplay", S::KEY_HIDE_UI, 0, "noDisplay"},
      {"InputCooldownDisplay", S::KEY_INPUT_COOLDOWN, 0, "noneDisplay"},
      {"InputCooldownDisplay", S::KEY_INPUT_COOLDOWN, 1, "shortDisplay"},
      {"InputCooldownDisplay", S::KEY_INPUT_COOLDOWN, 2, "mediumDisplay"},
      {"InputCooldownDisplay", S::KEY_INPUT_COOLDOWN, 3, "longDisplay"},
      {"InputCooldownDisplay", S::KEY_INPUT_COOLDOWN, 7, "noneDisplay"},
      {"NarrativeEnabledDisplay", S::KEY_NARRATIVE_ENABLED, 0, "nahDisplay"},
      {"ShadowDisplay", S::KEY_SHADOWS, 2, "displayNah"},  // GetShadows answers 0
      {"TextProgressionDisplay", S::KEY_TEXT_PROGRESSION, 0, "manualDisplay"},
      {"TextProgressionDisplay", S::KEY_TEXT_PROGRESSION, 1, "automaticDisplay"},
      {"TutorialsEnabledDisplay", S::KEY_TUTORIALS_ENABLED, 0, "nahDisplay"},
      {"TutorialsEnabledDisplay", S::KEY_TUTORIALS_ENABLED, 1, "yeahDisplay"},
      {"UISizeDisplay", S::KEY_UI_SIZE, 0, "standardDisplay"},
      {"UISizeDisplay", S::KEY_UI_SIZE, 1, "largeDisplay"},
      {"VoiceOverEnabledDisplay", S::KEY_SFX_NARRATION, 0, "noDisplay"},
      {"VoiceOverEnabledDisplay", S::KEY_SFX_NARRATION, 3, "yesDisplay"},
      {"VoiceOverMenusDisplay", S::KEY_VOICE_OVER_MENUS, 1, "yeahDisplay"},
      {"VsyncDisplay", S::KEY_VSYNC, 0, "noDisplay"},
      {"VsyncDisplay", S::KEY_VSYNC, 5, "yesDisplay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.display) + " at " + std::to_string(c.stored));
    Prefs::DeleteAll();  // also refills the cache at its next read
    // Stored before the row exists: there is no manager here to send an event, so the display has
    // to pick the value up when it is enabled.
    Prefs::SetInt(c.key, c.stored);
    GameObject& row = Row(c.display);
    // The whole list is compared, so a second active child fails the case as well as a wrong one.
    EXPECT_EQ(Shown(row), c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    // No frame is stepped in this loop, so the row is destroyed at once instead of piling up under
    // the canvas.
    engine::DestroyImmediate(row);
  }
}

// A display reads the store at two moments, when it is enabled and when its own setting's event
// arrives. Between them it keeps what it showed, even if the stored value has moved on.
TEST_F(SettingDisplaysTest, DisplaysFollowTheirOwnEventsAndCatchUpWhenEnabled) {
  S& settings = AddManager();
  GameObject& fast = Row("FastModeDisplay");
  GameObject& hide = Row("HideUIDisplay");
  EXPECT_EQ(Shown(fast), std::vector<std::string>{"noDisplay"});

  // Changed elsewhere: shown at the display's next own event, not at another's.
  Prefs::SetInt(S::KEY_FAST_MODE, 1);
  // Sends the HideUI event while fast mode is already stored as 1; the fast-mode row must ignore
  // it and stay at noDisplay.
  settings.ToggleHideUI();
  EXPECT_EQ(Shown(fast), std::vector<std::string>{"noDisplay"});
  EXPECT_EQ(Shown(hide), std::vector<std::string>{"yesDisplay"});
  EventBus::EventManager::SendEvent(EvSettingsUpdated(SettingType::FastMode));
  EXPECT_EQ(Shown(fast), std::vector<std::string>{"yesDisplay"});

  // Disabled: no longer listening; the next enable shows the value.
  fast.SetActive(false);
  // Turns the stored 1 back to 0 while the row is off, so the noDisplay below can come only from
  // enabling it again.
  settings.ToggleFastMode();
  fast.SetActive(true);
  EXPECT_EQ(Shown(fast), std::vector<std::string>{"noDisplay"});

  // A display disabled on its own (not its object) stops listening too.
  auto& display = *fast.GetComponent<FastModeDisplay>();
  display.SetEnabled(false);
  // The store goes from 0 to 1, yet the row still shows noDisplay until the component is enabled.
  settings.ToggleFastMode();
  EXPECT_EQ(Shown(fast), std::vector<std::string>{"noDisplay"});
  display.SetEnabled(true);
  EXPECT_EQ(Shown(fast), std::vector<std::string>{"yesDisplay"});
}

TEST_F(SettingDisplaysTest, LevelDisplaysWriteTheLevelOnEnableAndOnTheirEvent) {
  S& settings = AddManager();
  Prefs::SetInt(S::KEY_MUSIC_VOLUME, 10);
  GameObject& music = Row("MusicLevelDisplay");
  GameObject& sound = Row("SoundLevelDisplay");
  EXPECT_EQ(Number(music), "10");
  // With nothing stored the sound level is 7.
  EXPECT_EQ(Number(sound), "7");
  settings.IncreaseMusicVolume();
  EXPECT_EQ(Number(music), "11");
  // The level cannot rise above 11, so without this marker a display that skips unchanged values
  // would pass too.
  FindBelow(music, "number")->GetComponent<RichText>()->SetText("stale");
  settings.IncreaseMusicVolume();  // at 11: the event still refreshes it
  EXPECT_EQ(Number(music), "11");
  settings.DecreaseSoundVolume();
  EXPECT_EQ(Number(sound), "6");
}

// The sample belongs to the event, not to the number on show: it plays even when a step is clamped
// and the level stays the same, and stays silent when a row appears.
TEST_F(SettingDisplaysTest, TheNarrationSamplePlaysOnEveryLevelEventNeverOnEnable) {
  S& settings = AddManager();
  Prefs::SetInt(S::KEY_SFX_NARRATION, 10);
  GameObject& narration = Row("NarrationLevelDisplay");
  EXPECT_EQ(Number(narration), "10");
  EXPECT_TRUE(samples.empty());
  settings.IncreaseNarrationVolume();
  settings.IncreaseNarrationVolume();  // clamped at 11
  settings.ToggleVoiceOverEnabled();
  settings.DecreaseNarrationVolume();  // clamped at 0
  settings.ToggleVoiceOverEnabled();
  settings.IncreaseMusicVolume();  // another setting
  // From 10: up to 11, clamped at 11, voice-over off gives 0, clamped at 0, voice-over on gives 7
  // rather than the earlier 11. The music step adds nothing.
  EXPECT_EQ(samples, (std::vector<int>{11, 11, 0, 0, 7}));
  EXPECT_EQ(Number(narration), "7");
  narration.SetActive(false);
  narration.SetActive(true);
  // Enabling the row again writes the number without adding a sixth sample.
  EXPECT_EQ(samples.size(), 5u);

  // Two enabled displays play it twice.
  GameObject& second = Row("NarrationLevelDisplay");
  settings.DecreaseNarrationVolume();
  // One step from 7 to 6 adds two entries because each enabled display answers the event itself.
  EXPECT_EQ(samples, (std::vector<int>{11, 11, 0, 0, 7, 6, 6}));
  EXPECT_EQ(Number(second), "6");
}

// The rumble answers one thing, an event that leaves vibration switched on. Showing the row,
// switching off, other settings and language changes must all leave the count alone.
TEST_F(SettingDisplaysTest, VibrationRumblesOnceWhenSwitchedOnAndFollowsTheLanguage) {
  S& settings = AddManager();
  GameObject& row = Row("ControllerVibrationDisplay");
  RichText& word = *FindBelow(row, "Label")->GetComponent<RichText>();
  EXPECT_EQ(word.text(), "Vibration");
  EXPECT_EQ(Shown(row), std::vector<std::string>{"yeahDisplay"});
  EXPECT_EQ(rumbles, 0);  // showing it does not rumble

  settings.ToggleControllerVibration();
  EXPECT_EQ(Shown(row), std::vector<std::string>{"nahDisplay"});
  EXPECT_EQ(rumbles, 0);
  settings.ToggleControllerVibration();
  EXPECT_EQ(Shown(row), std::vector<std::string>{"yeahDisplay"});
  EXPECT_EQ(rumbles, 1);
  settings.IncreaseMusicVolume();
  EXPECT_EQ(rumbles, 1);

  // A language change rewrites the word without a rumble.
  ASSERT_TRUE(engine::Localization::SetCurrentLanguage("Italian"));
  EXPECT_EQ(word.text(), "Vibrazione");
  // A forced pass over all localized texts must not rumble either, although vibration is on at
  // this point.
  engine::Localization::LocalizeAll(true);
  EXPECT_EQ(rumbles, 1);

  // Disabled: neither the event nor the language reaches it.
  row.SetActive(false);
  engine::Localization::SetCurrentLanguage("English");
  // Off and on again: an enabled row would rumble at the second toggle, so the unchanged count
  // shows that it has stopped listening.
  settings.ToggleControllerVibration();
  settings.ToggleControllerVibration();
  EXPECT_EQ(word.text(), "Vibrazione");
  EXPECT_EQ(rumbles, 1);
  // Enabling catches up with the language missed meanwhile, again without a rumble.
  row.SetActive(true);
  EXPECT_EQ(word.text(), "Vibration");
  EXPECT_EQ(rumbles, 1);
}

TEST_F(SettingDisplaysTest, TheVibrationWordPerLanguageNeverFails) {
  engine::Localization::Reset();
  // Replaces the loaded terms with a table that has a Klingon column, so that the switch to that
  // language succeeds and the display has to cope with a name it does not know.
  ASSERT_TRUE(engine::Localization::LoadTermsFromText("Key,English,Italian,Arabic,Klingon\nUI/Ok,a,b,c,d\n"));
  GameObject& row = Row("ControllerVibrationDisplay");
  RichText& word = *FindBelow(row, "Label")->GetComponent<RichText>();
  struct Case {
    const char* language;
    const char* word;
    bool warned;
  };
  // Arabic and Klingon both fall back to the English word, but Arabic is a known language and
  // passes quietly, while Klingon logs a warning.
  for (Case c : {Case{"English", "Vibration", false}, Case{"Italian", "Vibrazione", false},
                 Case{"Arabic", "Vibration", false}, Case{"Klingon", "Vibration", true}}) {
    SCOPED_TRACE(c.language);
    // A new capture for each language, so a warning is counted for the switch that caused it.
    engine::LogCapture log;
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage(c.language));
    EXPECT_EQ(word.text(), c.word);
    EXPECT_EQ(log.Contains(engine::LogType::Warning, "Unknown language name"), c.warned);
  }
  EXPECT_EQ(rumbles, 0);
}

TEST_F(SettingDisplaysTest, TheScalerEnlargesEveryTextBelowItInLargeMode) {
  S& settings = AddManager();
  GameObject& page = engine::CreateUiObject("Page", *canvas.GetComponent<engine::RectTransform>());
  // The page stays off while it is built, so the scaler's override is set and all the texts are in
  // place before it is first enabled.
  page.SetActive(false);
  GameObject& row = Row("UISizeDisplay");
  row.transform().SetParent(&page.transform());
  GameObject& hidden = engine::CreateUiObject("Hidden", *page.GetComponent<engine::RectTransform>());
  RichText& hiddenText = hidden.AddComponent<RichText>();
  hiddenText.SetFontSize(30);
  // An inactive text has to be scaled as well, or it would appear at the wrong size when shown
  // later.
  hidden.SetActive(false);
  auto& scaler = page.AddComponent<ScaleAllChildTextWithSetting>();
  scaler.overrideScale = true;
  scaler.scaleOverride = 1.2f;
  page.SetActive(true);

  // The argument includes inactive objects, which brings in the hidden text and the value child
  // that is not on show.
  std::vector<RichText*> texts = page.GetComponentsInChildren<RichText>(true);
  ASSERT_EQ(texts.size(), 4u);  // label, standard, large, hidden
  const auto sizes = [&] {
    std::vector<float> out;
    for (RichText* t : texts) out.push_back(t->fontSize());
    return out;
  };
  const float row22 = SettingRows::kFontSize;
  EXPECT_EQ(sizes(), (std::vector<float>{row22, row22, row22, 30}));
  settings.ToggleUIScale();
  // Compared exactly, with the same products the scaler is expected to form; the hidden text goes
  // from 30 to 36.
  EXPECT_EQ(sizes(), (std::vector<float>{1.2f * row22, 1.2f * row22, 1.2f * row22, 1.2f * 30}));
  EXPECT_EQ(Shown(row), std::vector<std::string>{"largeDisplay"});
  settings.ToggleUIScale();
  // Back to exactly the first sizes: switching to and fro must not let them drift.
  EXPECT_EQ(sizes(), (std::vector<float>{row22, row22, row22, 30}));

  // Without an override the large factor is the game's, and a text added later is not scaled.
  GameObject& other = engine::CreateUiObject("Other", *canvas.GetComponent<engine::RectTransform>());
  other.AddComponent<RichText>().SetFontSize(20);
  other.AddComponent<ScaleAllChildTextWithSetting>();
  RichText& late = engine::CreateUiObject("Late", *other.GetComponent<engine::RectTransform>()).AddComponent<RichText>();
  late.SetFontSize(10);
  settings.ToggleUIScale();
  // 20 becomes 30, a factor of 1.5 where the page above used its override of 1.2.
  EXPECT_EQ(other.GetComponent<RichText>()->fontSize(), 30.0f);
  EXPECT_EQ(late.fontSize(), 10.0f);
}

// This display watches the screen size frame by frame instead of waiting for an event, so each
// expected change needs a frame step first.
TEST_F(SettingDisplaysTest, TheResolutionDisplayFollowsTheScreenInTheNextFrame) {
  SetScreen(1280, 720, {{1280, 720, 60}, {1920, 1080, 60}});
  S& settings = AddManager();
  GameObject& row = Row("ResolutionDisplay");
  engine.StepFrame();
  EXPECT_EQ(Number(row), "1280x720");
  settings.NextResolution();
  EXPECT_EQ(Number(row), "1280x720");  // the screen changes at the next frame's start
  engine.StepFrame();
  EXPECT_EQ(Number(row), "1920x1080");

  // No event is involved: a size the window manager chose shows as well.
  events.types.clear();
  // Goes straight to the display, past the settings manager, with a size that is not among the
  // listed modes.
  display->RequestResolution(1000, 700, false);
  engine.StepFrame();
  EXPECT_EQ(Number(row), "1000x700");
  EXPECT_TRUE(events.types.empty());
}

}  // namespace
}  // namespace settings_test
