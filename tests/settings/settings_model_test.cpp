// The settings model: defaults, keys, steps, the cache and the controls marks.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

using Prefs = KWB::PlayerPrefsWrapper;
using S = SettingsManager;
using T = SettingType;

// Checks the settings model against the preference store: what an empty store answers, which key
// each operation writes, how steps treat limits and odd values, and what reaches the engine, the
// save file and the cache. Static readers and steps work on the store directly, while most
// operations need the component that AddManager starts. A step stores its value before it
// announces it, and the enabled component saves on that announcement. The cached values have to
// follow both the toggles and a later load of the store.
TEST_F(SettingsTest, AFreshStoreAnswersEveryDefault) {
  EXPECT_EQ(S::GetMusicLevel(), 7);
  EXPECT_EQ(S::GetSFXLevel(), 7);
  EXPECT_EQ(S::GetNarrationLevel(), 7);
  EXPECT_TRUE(S::GetVoiceOverEnabled());
  EXPECT_TRUE(S::ShouldAudioBeStereo());
  EXPECT_TRUE(S::GetUIStandardSize());
  EXPECT_TRUE(S::ShouldShowBackgroundEffects());
  EXPECT_TRUE(S::IsTextProgressionAutomatic());
  EXPECT_FALSE(S::ShouldVoiceOverMenus());
  EXPECT_TRUE(S::ShouldBuildAndDeleteButtonsBeHold());
  EXPECT_EQ(S::InputCooldownInSeconds(), 0.0f);
  EXPECT_TRUE(S::GetFullScreen());
  EXPECT_FALSE(S::GetHideUI());
  EXPECT_FALSE(S::GetFastMode());
  EXPECT_TRUE(S::IsControllerVibrationOn());
  EXPECT_EQ(S::GetDonutRotationMode(), DonutRotationMode::Random);
  EXPECT_TRUE(S::IsTextScrollEnabled());
  EXPECT_EQ(S::GetScrollTextSpeed(), 7);
  EXPECT_EQ(S::GetAntialiasing(), 4);
  EXPECT_TRUE(S::GetVsync());
  EXPECT_EQ(S::GetShadows(), 0);
  // No remap version is stored yet, which counts as outdated; SetRemapVersionToCurrent turns this
  // answer to false.
  EXPECT_TRUE(S::ShouldClearRemapping());

  // These accessors answer from the cache and must agree with the store readers above.
  // toggleModeOn has the opposite sense of ShouldBuildAndDeleteButtonsBeHold, so a default of hold
  // gives false here.
  EXPECT_TRUE(S::narrativeEnabled());
  EXPECT_TRUE(S::tutorialsEnabled());
  EXPECT_FALSE(S::controlsRemapped());
  EXPECT_FALSE(S::toggleModeOn());
  EXPECT_TRUE(S::uiStandardSize());
  EXPECT_EQ(S::inputCooldown(), 0.0f);
  EXPECT_TRUE(S::automaticTextProgression());
  EXPECT_TRUE(S::vibrationEnabled());
  EXPECT_FALSE(S::hideUI());

  EXPECT_TRUE(Prefs::AllInts().empty());  // reading writes nothing
  EXPECT_TRUE(Prefs::AllStrings().empty());
}

// One operation on a fresh store writes exactly one key (two for a resolution step).
TEST_F(SettingsTest, EachOperationWritesItsOwnKey) {
  // The display starts on the first of two modes, so a single resolution step has to reach 1920 by
  // 1080.
  SetScreen(1280, 720, {{1280, 720, 60}, {1920, 1080, 60}});
  S& settings = AddManager();
  Prefs::DeleteAll();
  // The integers are compared as an ordered list, so a row with two keys must name them in the
  // order AllInts yields them.
  struct Row {
    const char* name;
    std::function<void()> op;
    std::vector<std::pair<const char*, int>> ints;
    const char* text;  // the one text key, if any
  };
  // Keys are spelled out instead of taken from the S constants, so renaming a constant's text
  // fails here before it orphans values in existing saves. Some keys read against their names:
  // hiding the UI stores 1 under SHOWUI, and leaving the standard UI size stores 1 under UISIZE.
  // The voice-over toggle has no key of its own and writes the narration level. For shadows an
  // absent key differs from a stored 0: stepping down from an absent key writes 1, from a stored 0
  // nothing changes.
  const Row rows[] = {
      {"IncreaseMusicVolume", [&] { settings.IncreaseMusicVolume(); }, {{"SETTINGS_KEY_MUSIC_VOLUME", 8}}, nullptr},
      {"DecreaseMusicVolume", [&] { settings.DecreaseMusicVolume(); }, {{"SETTINGS_KEY_MUSIC_VOLUME", 6}}, nullptr},
      {"IncreaseSoundVolume", [&] { settings.IncreaseSoundVolume(); }, {{"SETTINGS_KEY_SFX_VOLUME", 8}}, nullptr},
      {"DecreaseSoundVolume", [&] { settings.DecreaseSoundVolume(); }, {{"SETTINGS_KEY_SFX_VOLUME", 6}}, nullptr},
      {"IncreaseNarrationVolume", [&] { settings.IncreaseNarrationVolume(); }, {{"SETTINGS_KEY_SFX_NARRATION", 8}}, nullptr},
      {"DecreaseNarrationVolume", [&] { settings.DecreaseNarrationVolume(); }, {{"SETTINGS_KEY_SFX_NARRATION", 6}}, nullptr},
      {"ToggleVoiceOverEnabled", [&] { settings.ToggleVoiceOverEnabled(); }, {{"SETTINGS_KEY_SFX_NARRATION", 0}}, nullptr},
      {"ToggleAudioOutput", [&] { settings.ToggleAudioOutput(); }, {{"SETTINGS_KEY_AUDIO_OUTPUT", 0}}, nullptr},
      {"ToggleUIScale", [&] { settings.ToggleUIScale(); }, {{"SETTINGS_KEY_UISIZE", 1}}, nullptr},
      {"ToggleBackgroundEffects", [&] { settings.ToggleBackgroundEffects(); }, {{"SETTINGS_KEY_BACKGROUND_EFFECTS", 0}}, nullptr},
      {"ToggleTextProgression", [&] { settings.ToggleTextProgression(); }, {{"SETTINGS_KEY_TEXT_PROGRESSION", 0}}, nullptr},
      {"ToggleVoiceOverMenus", [&] { settings.ToggleVoiceOverMenus(); }, {{"SETTINGS_KEY_VOICE_OVER_MENUS", 1}}, nullptr},
      {"ToggleBuildDeleteButtonStyle", [&] { settings.ToggleBuildDeleteButtonStyle(); },
       {{"SETTINGS_KEY_BUILD_DELETE_BUTTON_STYLE", 0}}, nullptr},
      {"IncreaseInputCooldown", [&] { settings.IncreaseInputCooldown(); }, {{"SETTINGS_KEY_INPUT_COOLDOWN", 1}}, nullptr},
      {"ToggleFullscreen", [&] { settings.ToggleFullscreen(); }, {{"SETTINGS_KEY_FULLSCREEN", 0}}, nullptr},
      {"NextResolution", [&] { settings.NextResolution(); },
       {{"SETTINGS_KEY_RESOLUTION_X", 1920}, {"SETTINGS_KEY_RESOLUTION_Y", 1080}}, nullptr},
      {"ToggleHideUI", [&] { settings.ToggleHideUI(); }, {{"SETTINGS_KEY_SHOWUI", 1}}, nullptr},
      {"ToggleFastMode", [&] { settings.ToggleFastMode(); }, {{"SETTINGS_KEY_FASTMODE", 1}}, nullptr},
      {"ToggleControllerVibration", [&] { settings.ToggleControllerVibration(); },
       {{"SETTINGS_KEY_USE_CONTROLLER_VIBRATION", 0}}, nullptr},
      {"NextDonutRotationMode", [&] { settings.NextDonutRotationMode(); }, {{"SETTINGS_KEY_DONUT_ROTATION", 1}}, nullptr},
      {"PreviousDonutRotationMode", [&] { settings.PreviousDonutRotationMode(); },
       {{"SETTINGS_KEY_DONUT_ROTATION", 2}}, nullptr},
      {"ToggleNarrativeEnabled", [&] { settings.ToggleNarrativeEnabled(); }, {{"SETTINGS_KEY_USE_NARRATION", 0}}, nullptr},
      {"ToggleTutorialsEnabled", [&] { settings.ToggleTutorialsEnabled(); },
       {{"SETTINGS_KEY_TUTORIALS_ENABLED", 0}}, nullptr},
      {"ToggleTextScrollEnabled", [&] { settings.ToggleTextScrollEnabled(); }, {{"SETTINGS_KEY_TEXT_SCROLL", 0}}, nullptr},
      {"IncreaseScrollSpeed", [&] { settings.IncreaseScrollSpeed(); }, {{"SETTINGS_KEY_TEXT_SCROLL_SPEED", 8}}, nullptr},
      {"DecreaseScrollSpeed", [&] { settings.DecreaseScrollSpeed(); }, {{"SETTINGS_KEY_TEXT_SCROLL_SPEED", 6}}, nullptr},
      {"NextLanguage", [&] { settings.NextLanguage(); }, {}, "SETTINGS_KEY_LANGUAGE"},
      {"NextAntialiasing", [] { S::NextAntialiasing(); }, {{"SETTINGS_ANTIALIASING", 8}}, nullptr},
      {"PreviousAntialiasing", [] { S::PreviousAntialiasing(); }, {{"SETTINGS_ANTIALIASING", 2}}, nullptr},
      {"ToggleVsync", [] { S::ToggleVsync(); }, {{"SETTINGS_VSYNC", 0}}, nullptr},
      {"PreviousShadows", [] { S::PreviousShadows(); }, {{"SETTINGS_SHADOWS", 1}}, nullptr},
      {"SetControlsHaveBeenRemapped", [] { S::SetControlsHaveBeenRemapped(true); },
       {{"SETTINGS_REMAP_MOVE_REMAPPED", 1}}, nullptr},
      {"SetRemapVersionToCurrent", [] { S::SetRemapVersionToCurrent(); }, {{"SETTINGS_REMAP_VERSION", 1}}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from the defaults. Without the clearing, the music step down would start
    // from the 8 left by the step up and store 7, not 6, and earlier keys would pile up in the
    // comparison.
    Prefs::DeleteAll();
    row.op();
    std::vector<std::pair<std::string, int>> ints;
    for (const auto& [key, value] : Prefs::AllInts()) ints.emplace_back(key, value);
    // Copying into pairs of std::string makes the comparison go by the text of the keys, not by
    // the addresses of the literals.
    std::vector<std::pair<std::string, int>> expected(row.ints.begin(), row.ints.end());
    EXPECT_EQ(ints, expected);
    std::vector<std::string> texts;
    for (const auto& [key, value] : Prefs::AllStrings()) texts.push_back(key);
    // Only the key of a text is checked here; the language values have their own table of cases.
    EXPECT_EQ(texts, row.text ? std::vector<std::string>{row.text} : std::vector<std::string>{});
    // Even the cooldown, which is read in seconds, is stored as a whole number of steps.
    EXPECT_TRUE(Prefs::AllFloats().empty());
  }
}

// (operation, stored before, stored after, event sent).
TEST_F(SettingsTest, StepsClampWrapAndReadOddValuesAsTheRulesSay) {
  S& settings = AddManager();
  // The event flag is separate from the stored result because the two do not always go together:
  // music up at 11 stays at 11 and still sends an event, while cooldown up at 3 stays at 3 and
  // sends none.
  struct Row {
    const char* name;
    const char* key;
    int before;
    std::function<void()> op;
    int after;
    bool event;
  };
  // Levels are moved and then clamped, so 40 becomes 41 and ends at 11, and -3 becomes -4 and ends
  // at 0. Rotation wraps over 0 to 2 and treats an unknown 7 as 0, which gives 1 forwards and 2
  // backwards. A 5 counts as off for background effects, so toggling stores 1, but as on for
  // vsync, so toggling stores 0. Muting the voice-over forgets the level: 3 goes to 0, and 0 comes
  // back as 7. Antialiasing and shadows keep an unknown value and still send the event.
  const Row rows[] = {
      {"music up at 11", S::KEY_MUSIC_VOLUME, 11, [&] { settings.IncreaseMusicVolume(); }, 11, true},
      {"music down at 0", S::KEY_MUSIC_VOLUME, 0, [&] { settings.DecreaseMusicVolume(); }, 0, true},
      {"sound up from 40", S::KEY_SFX_VOLUME, 40, [&] { settings.IncreaseSoundVolume(); }, 11, true},
      {"narration down from -3", S::KEY_SFX_NARRATION, -3, [&] { settings.DecreaseNarrationVolume(); }, 0, true},
      {"scroll speed down at 1", S::KEY_TEXT_SCROLL_SPEED, 1, [&] { settings.DecreaseScrollSpeed(); }, 1, true},
      {"scroll speed up at 10", S::KEY_TEXT_SCROLL_SPEED, 10, [&] { settings.IncreaseScrollSpeed(); }, 10, true},
      {"cooldown up at 3", S::KEY_INPUT_COOLDOWN, 3, [&] { settings.IncreaseInputCooldown(); }, 3, false},
      {"cooldown down at 0", S::KEY_INPUT_COOLDOWN, 0, [&] { settings.DecreaseInputCooldown(); }, 0, false},
      {"cooldown down at 2", S::KEY_INPUT_COOLDOWN, 2, [&] { settings.DecreaseInputCooldown(); }, 1, true},
      {"voice-over at 3", S::KEY_SFX_NARRATION, 3, [&] { settings.ToggleVoiceOverEnabled(); }, 0, true},
      {"voice-over at 0", S::KEY_SFX_NARRATION, 0, [&] { settings.ToggleVoiceOverEnabled(); }, 7, true},
      {"boolean holding 5", S::KEY_BACKGROUND_EFFECTS, 5, [&] { settings.ToggleBackgroundEffects(); }, 1, true},
      {"vsync holding 5", S::KEY_VSYNC, 5, [] { S::ToggleVsync(); }, 0, true},
      {"vsync holding 0", S::KEY_VSYNC, 0, [] { S::ToggleVsync(); }, 1, true},
      {"rotation next at 2", S::KEY_DONUT_ROTATION, 2, [&] { settings.NextDonutRotationMode(); }, 0, true},
      {"rotation previous at 0", S::KEY_DONUT_ROTATION, 0, [&] { settings.PreviousDonutRotationMode(); }, 2, true},
      {"rotation next at 7", S::KEY_DONUT_ROTATION, 7, [&] { settings.NextDonutRotationMode(); }, 1, true},
      {"rotation previous at 7", S::KEY_DONUT_ROTATION, 7, [&] { settings.PreviousDonutRotationMode(); }, 2, true},
      {"antialiasing next at 8", S::KEY_ANTIALIASING, 8, [] { S::NextAntialiasing(); }, 8, false},
      {"antialiasing previous at 0", S::KEY_ANTIALIASING, 0, [] { S::PreviousAntialiasing(); }, 0, false},
      {"antialiasing next at 5", S::KEY_ANTIALIASING, 5, [] { S::NextAntialiasing(); }, 5, true},
      {"antialiasing previous at 5", S::KEY_ANTIALIASING, 5, [] { S::PreviousAntialiasing(); }, 5, true},
      {"shadows next at 2", S::KEY_SHADOWS, 2, [] { S::NextShadows(); }, 2, false},
      {"shadows previous at 0", S::KEY_SHADOWS, 0, [] { S::PreviousShadows(); }, 0, false},
      {"shadows next at 0", S::KEY_SHADOWS, 0, [] { S::NextShadows(); }, 1, true},
      {"shadows next at 5", S::KEY_SHADOWS, 5, [] { S::NextShadows(); }, 5, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Prefs::SetInt(row.key, row.before);
    // Events from earlier rows must go before the operation runs, since the check below counts
    // everything recorded.
    events.types.clear();
    engine::LogCapture log;
    row.op();
    // The fallback of -999 is no valid result, so a missing key cannot be mistaken for a stored 0.
    EXPECT_EQ(Prefs::GetInt(row.key, -999), row.after);
    EXPECT_EQ(events.types.size(), row.event ? 1u : 0u);
  }
}

// Reads odd values without a component. Each reader has its own rule: fast mode takes 5 as off,
// vsync takes it as on, and UI size takes it as not standard. The rotation mode comes back as an
// unchecked cast, so callers can receive 7, which matches none of the three modes the steps use. A
// cooldown of 7 reads as no cooldown and is not pulled back to the highest step.
TEST_F(SettingsTest, OddStoredValuesReadAsTheRulesSay) {
  Prefs::SetInt(S::KEY_FAST_MODE, 5);
  Prefs::SetInt(S::KEY_VSYNC, 5);
  Prefs::SetInt(S::KEY_DONUT_ROTATION, 7);
  Prefs::SetInt(S::KEY_INPUT_COOLDOWN, 7);
  Prefs::SetInt(S::KEY_UI_SIZE, 5);
  EXPECT_FALSE(S::GetFastMode());
  EXPECT_TRUE(S::GetVsync());
  EXPECT_EQ(static_cast<int>(S::GetDonutRotationMode()), 7);
  EXPECT_EQ(S::InputCooldownInSeconds(), 0.0f);
  EXPECT_FALSE(S::GetUIStandardSize());
}

TEST_F(SettingsTest, AntialiasingAndShadowsOutsideTheirTablesAreStoredButNotApplied) {
  engine::QualitySettings::SetShadows(engine::ShadowQuality::HardOnly);
  // Starting at 2 makes the later 4 meaningful: the step did change the engine's setting, though
  // not to the stored 5. HardOnly serves the opposite purpose below, where an unknown shadow value
  // has to leave it alone.
  engine::QualitySettings::SetAntiAliasing(2);
  Prefs::SetInt(S::KEY_ANTIALIASING, 5);
  engine::LogCapture log;
  S::NextAntialiasing();
  EXPECT_EQ(Prefs::GetInt(S::KEY_ANTIALIASING), 5);
  EXPECT_EQ(engine::QualitySettings::antiAliasing(), 4);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "antialiasing of 5"));
  // The event is sent although the stored value stayed at 5, so listeners cannot take an event as
  // proof of a changed value.
  EXPECT_EQ(events.types, std::vector<SettingType>{T::Antialiasing});

  Prefs::SetInt(S::KEY_SHADOWS, 5);
  // Stepping down from 5 does not store 4: a value outside the table has no neighbour, so it
  // stays, and the engine keeps the shadows set at the start.
  S::PreviousShadows();
  EXPECT_EQ(Prefs::GetInt(S::KEY_SHADOWS), 5);
  EXPECT_EQ(engine::QualitySettings::shadows(), engine::ShadowQuality::HardOnly);
  EXPECT_EQ(events.types, (std::vector<SettingType>{T::Antialiasing, T::Shadows}));

  // Back inside the table each step reaches the engine: 1 goes up to 2, which is All, and two
  // steps down end at 0, which is Disable.
  Prefs::SetInt(S::KEY_SHADOWS, 1);
  S::NextShadows();
  EXPECT_EQ(engine::QualitySettings::shadows(), engine::ShadowQuality::All);
  S::PreviousShadows();
  S::PreviousShadows();
  EXPECT_EQ(engine::QualitySettings::shadows(), engine::ShadowQuality::Disable);
  // With no vsync stored the default is on, so this one toggle has to bring the engine's count to
  // 0.
  S::ToggleVsync();
  EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
}

// Store first, announce last: a listener sees the new value, and the save
// that the enabled component makes on the event writes it to the file.
TEST_F(SettingsTest, TheEventFollowsTheStoreAndItsSaveWritesTheFile) {
  BootAndLoad();
  S& settings = AddManager();
  // Set only after the component has started, so the recorder reads this key for the events of the
  // step below and for nothing earlier.
  events.watchedKey = S::KEY_MUSIC_VOLUME;
  settings.IncreaseMusicVolume();
  // The recorder reads the store inside the event handler. Had the event gone out before the
  // write, it would have seen the default 7 or the missing-key value, not 8.
  EXPECT_EQ(events.seen, std::vector<int>{8});
  EXPECT_EQ(DumpSaveFile()["preferences"]["ints"]["SETTINGS_KEY_MUSIC_VOLUME"], 8);

  // Whoever sends it; and a disabled component saves nothing.
  Prefs::SetInt(S::KEY_SFX_VOLUME, 2);
  // The event names shadows while the changed key is the sound level, which shows that the save
  // writes the stored preferences as a whole and does not pick a key by event type.
  EventBus::EventManager::SendEvent(EvSettingsUpdated(T::Shadows));
  EXPECT_EQ(DumpSaveFile()["preferences"]["ints"]["SETTINGS_KEY_SFX_VOLUME"], 2);
  // Saving hangs on the component being enabled. A step down from 2 would put 1 in the file if a
  // save ran, so finding 2 there shows that none did.
  settings.SetEnabled(false);
  settings.DecreaseSoundVolume();
  EXPECT_EQ(DumpSaveFile()["preferences"]["ints"]["SETTINGS_KEY_SFX_VOLUME"], 2);
}

// The toggles write store and cache alike; the controls marks send nothing.
TEST_F(SettingsTest, TheCacheFollowsTheTogglesAndTheMarksSendNoEvent) {
  S& settings = AddManager();
  settings.ToggleNarrativeEnabled();
  settings.ToggleTutorialsEnabled();
  settings.ToggleBuildDeleteButtonStyle();
  settings.ToggleUIScale();
  // Each cooldown step is worth a quarter of a second, so two steps up from 0 give 0.5 and the
  // later step down gives 0.25.
  settings.IncreaseInputCooldown();
  settings.IncreaseInputCooldown();
  settings.ToggleTextProgression();
  settings.ToggleControllerVibration();
  settings.ToggleHideUI();
  EXPECT_FALSE(S::narrativeEnabled());
  EXPECT_FALSE(S::tutorialsEnabled());
  // The build and delete toggle stored 0, meaning no longer hold, and this accessor turns that
  // into true.
  EXPECT_TRUE(S::toggleModeOn());
  EXPECT_FALSE(S::uiStandardSize());
  EXPECT_EQ(S::inputCooldown(), 0.5f);
  EXPECT_FALSE(S::automaticTextProgression());
  EXPECT_FALSE(S::vibrationEnabled());
  EXPECT_TRUE(S::hideUI());
  settings.DecreaseInputCooldown();
  EXPECT_EQ(S::inputCooldown(), 0.25f);

  // The toggles above have sent events of their own; clearing them leaves only what the controls
  // marks might send.
  events.types.clear();
  EXPECT_TRUE(S::ShouldClearRemapping());
  S::SetRemapVersionToCurrent();
  EXPECT_FALSE(S::ShouldClearRemapping());
  S::SetControlsHaveBeenRemapped(true);
  EXPECT_TRUE(S::controlsRemapped());
  EXPECT_EQ(Prefs::GetInt(S::KEY_REMAP_MOVE_REMAPPED), 1);
  // Clearing the mark must update the cache as well as setting it does, and it too stays silent.
  S::SetControlsHaveBeenRemapped(false);
  EXPECT_FALSE(S::controlsRemapped());
  EXPECT_TRUE(events.types.empty());
}

// A cached read before the boot's load of the store must not keep the defaults.
TEST_F(SettingsTest, ACachedReadBeforeTheLoadIsRefreshedByIt) {
  // These reads fill the cache with defaults while the store is still empty. They are what makes
  // the test work: without them the first cached read would come after the load and find the right
  // values anyway.
  EXPECT_TRUE(S::vibrationEnabled());
  EXPECT_EQ(S::inputCooldown(), 0.0f);
  KWB::PreferenceBlob stored;
  // All three values differ from their defaults of 1, 0 and 0, so a cache left over from before
  // the load cannot pass. Each key also gets an entry in the times below.
  stored.ints = {{S::KEY_USE_CONTROLLER_VIBRATION, 0}, {S::KEY_INPUT_COOLDOWN, 2}, {S::KEY_REMAP_MOVE_REMAPPED, 1}};
  stored.times = {{S::KEY_USE_CONTROLLER_VIBRATION, 1}, {S::KEY_INPUT_COOLDOWN, 1}, {S::KEY_REMAP_MOVE_REMAPPED, 1}};
  // The file has to exist before BootAndLoad, whose stage query is what reads the container and
  // fills the store.
  WriteSaveFile(ContainerOf(KWB::WritePreferenceBlob(stored)));
  BootAndLoad();
  EXPECT_FALSE(S::vibrationEnabled());
  EXPECT_EQ(S::inputCooldown(), 0.5f);
  // This one was not read before the load, so the refresh is checked both for values already
  // handed out and for one asked for the first time.
  EXPECT_TRUE(S::controlsRemapped());
}

}  // namespace
}  // namespace settings_test
