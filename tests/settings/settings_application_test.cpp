// What the settings do to the engine: mixer levels, speaker mode, window,
// quality, the start-up application and a fast-mode change while paused.
#include <gtest/gtest.h>

#include "engine/audio/decibels.h"
#include "engine/core/log.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

using Prefs = KWB::PlayerPrefsWrapper;
using S = SettingsManager;
using T = SettingType;
using engine::QualitySettings;
using engine::Screen;

// A level is a share of the maximum of 11, turned into decibels as 20 * log10(level / 11): 7 gives
// 20 * log10(0.636) = -3.926. Zero has no logarithm and gets the floor of -60; 12 and -1 are
// clamped to 11 and 0.
TEST(LevelDecibels, LevelsMapWithTheFloorAndClamp) {
  struct Row {
    int level;
    float db;
  };
  for (Row r : {Row{0, -60.0f}, Row{1, -20.828f}, Row{7, -3.926f}, Row{11, 0.0f}, Row{12, 0.0f}, Row{-1, -60.0f},
                Row{9, -1.743f}}) {
    EXPECT_NEAR(engine::Decibels::FromLevel(r.level, S::MAX_VOLUME_LEVEL), r.db, 0.001f) << r.level;
  }
}

TEST_F(SettingsTest, LevelStepsReachTheMixerAndStoreTheRawValue) {
  S& settings = AddManager();
  // Far above the maximum: after the step the mixer must stand at full level, 0 dB, and not above
  // it.
  Prefs::SetInt(S::KEY_MUSIC_VOLUME, 40);
  settings.IncreaseMusicVolume();
  EXPECT_NEAR(MixerDb("musicVolume"), 0.0f, 1e-4f);
  settings.DecreaseSoundVolume();
  EXPECT_NEAR(MixerDb("sfxVolume"), engine::Decibels::FromLevel(6), 1e-4f);
  // Switching voice-over off puts the narration at the floor; switching it on again returns to
  // level 7.
  settings.ToggleVoiceOverEnabled();
  EXPECT_NEAR(MixerDb("narrationVolume"), -60.0f, 1e-4f);
  settings.ToggleVoiceOverEnabled();
  EXPECT_NEAR(MixerDb("narrationVolume"), engine::Decibels::FromLevel(7), 1e-4f);
}

TEST_F(SettingsTest, WithoutAudioTheLevelStepsStillStoreAndAnnounce) {
  S& settings = AddManager();
  // The audio goes away after the start-up, so the level step and the output toggle both run
  // without it.
  audio.reset();
  engine::LogCapture log;
  settings.IncreaseMusicVolume();
  settings.ToggleAudioOutput();
  EXPECT_EQ(S::GetMusicLevel(), 8);
  EXPECT_FALSE(S::ShouldAudioBeStereo());
  EXPECT_EQ(events.types, (std::vector<SettingType>{T::MusicVolume, T::AudioOutput}));
  // One line for the level and one for the output, each stored without being applied.
  EXPECT_EQ(log.Count(engine::LogType::Info), 2u);
  EXPECT_TRUE(log.Contains(engine::LogType::Info, "music level 8 is stored but not applied"));
}

// The start-up, observed from the engine: each step's effect is seen by the next.
TEST_F(SettingsTest, StartupAppliesEverySettingInOrder) {
  // 1280x720 is offered at two refresh rates, and the current size of 2400x1080 is not among the
  // modes.
  SetScreen(2400, 1080, {{1280, 720, 60}, {1280, 720, 50}, {1920, 1080, 60}});
  Prefs::SetInt(S::KEY_MUSIC_VOLUME, 9);
  Prefs::SetInt(S::KEY_SFX_VOLUME, 3);
  Prefs::SetInt(S::KEY_SFX_NARRATION, 0);
  Prefs::SetInt(S::KEY_AUDIO_OUTPUT, 0);
  Prefs::SetInt(S::KEY_VSYNC, 0);
  Prefs::SetInt(S::KEY_ANTIALIASING, 2);
  Prefs::SetString(S::KEY_LANGUAGE, "Italian");
  // The opposite of what the start-up should leave, so that the final Disable is a visible change.
  QualitySettings::SetShadows(engine::ShadowQuality::All);

  // Callbacks fired during the start-up note which neighbouring effects are already in place. The
  // stored values differ from the engine's starting values, so applied and not yet applied can be
  // told apart.
  std::vector<std::string> order;
  const auto languageListener = engine::Localization::AddLanguageChangedListener([&] {
    float db = 0;
    audio->mixer().GetFloat("musicVolume", db);
    // The mixer still at 0 dB means the levels have not been applied, as level 9 would read
    // -1.743.
    order.push_back(db == 0.0f ? "language before levels" : "language after levels");
  });
  const int audioHandler = audio->AddConfigurationChangedHandler([&](bool) {
    order.push_back(MixerDb("narrationVolume") == -60.0f ? "output after levels" : "output before levels");
    // The stored count is 0, so a 1 here means that vsync has not been applied yet.
    order.push_back(QualitySettings::vSyncCount() == 1 ? "output before vsync" : "output after vsync");
  });
  gameplay->onShadows = [&] {
    order.push_back(QualitySettings::antiAliasing() == 2 ? "shadows after antialiasing" : "shadows first");
  };
  AddManager();
  // Both callbacks capture locals of this test by reference, so they are removed before those go
  // out of scope.
  engine::Localization::RemoveLanguageChangedListener(languageListener);
  audio->RemoveConfigurationChangedHandler(audioHandler);

  EXPECT_EQ(order, (std::vector<std::string>{"language before levels", "output after levels", "output before vsync",
                                             "shadows after antialiasing"}));
  EXPECT_EQ(engine::Localization::CurrentLanguage(), "Italian");
  EXPECT_NEAR(MixerDb("musicVolume"), -1.743f, 0.001f);
  EXPECT_NEAR(MixerDb("sfxVolume"), engine::Decibels::FromLevel(3), 1e-4f);
  EXPECT_EQ(audio->speakerMode(), engine::AudioSpeakerMode::Mono);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(QualitySettings::antiAliasing(), 2);
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Disable);
  EXPECT_EQ(gameplay->calls, std::vector<std::string>{"shadows(false)"});
  // The two refresh rates collapse into one entry, and the current size joins the list at its end.
  EXPECT_EQ(S::gameResolutions(), (std::vector<S::GameResolution>{{1280, 720}, {1920, 1080}, {2400, 1080}}));
  EXPECT_TRUE(events.types.empty());  // applying announces nothing
}

// The stored default of 2 is read as off, so the start-up disables shadows. When the gameplay side
// answers that it has taken the change, the engine's own quality setting is left as it was.
TEST_F(SettingsTest, ShadowsAreOffAfterStartupWithTheDefaultUnlessTheTogglerTakesThem) {
  QualitySettings::SetShadows(engine::ShadowQuality::All);
  AddManager();
  EXPECT_EQ(Prefs::GetInt(S::KEY_SHADOWS, 2), 2);
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Disable);

  // Lets the next manager count as the first one in the process; otherwise it would apply nothing.
  S::ResetForTests();
  gameplay->answerShadows = true;
  QualitySettings::SetShadows(engine::ShadowQuality::All);
  AddManager("Second start-up");
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::All);
}

TEST_F(SettingsTest, AStoredAntialiasingOutsideTheCountsStartsAtFourWithALogLine) {
  Prefs::SetInt(S::KEY_ANTIALIASING, 5);
  // Starts at 8, so the 4 below must come from the start-up and not be left over.
  QualitySettings::SetAntiAliasing(8);
  engine::LogCapture log;
  AddManager();
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "antialiasing of 5"));
  // The fallback concerns the engine alone; the stored 5 is not rewritten.
  EXPECT_EQ(S::GetAntialiasing(), 5);
}

TEST_F(SettingsTest, OnlyTheFirstInstanceInTheProcessApplies) {
  AddManager();
  Prefs::SetInt(S::KEY_VSYNC, 0);
  Prefs::SetInt(S::KEY_MUSIC_VOLUME, 2);
  SetScreen(800, 600, {{640, 480, 60}});
  AddManager("Second");
  // Nothing from the second manager shows: vsync stays at 1 despite the stored 0, the music at
  // level 7 despite the stored 2, and the resolution list keeps the size from before the screen
  // changed.
  EXPECT_EQ(QualitySettings::vSyncCount(), 1);
  EXPECT_NEAR(MixerDb("musicVolume"), engine::Decibels::FromLevel(7), 1e-4f);
  EXPECT_EQ(S::gameResolutions(), (std::vector<S::GameResolution>{{540, 960}}));
}

// With video settings (a desktop record) a stored size is applied only when the
// display offers it; where the platform hides them (this build's record) the
// window is left to the platform.
TEST_F(SettingsTest, TheStartupAppliesAStoredWindowOnlyWhereVideoSettingsAreShown) {
  struct Case {
    const char* name;
    bool videoSettings;
    int storedWidth, storedHeight;  // 0 x 0: nothing stored
    int width, height;
    bool fullScreen;
    bool logged;
  };
  // 1000x700 is not a listed mode but counts as offered because it is the current size. A zero in
  // the stored size means never chosen and passes quietly, while -5 and 99999 are refused with a
  // warning.
  const Case cases[] = {
      {"offered size", true, 1920, 1080, 1920, 1080, true, false},
      {"the size at start", true, 1000, 700, 1000, 700, true, false},
      {"never chosen", true, 0, 0, 1000, 700, true, false},
      {"zero width", true, 0, 1080, 1000, 700, true, false},
      {"negative width", true, -5, 10, 1000, 700, true, true},
      {"not offered", true, 99999, 99999, 1000, 700, true, true},
      {"no video settings", false, 1920, 1080, 1000, 700, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S::ResetForTests();
    Prefs::DeleteAll();
    KWB::PlatformSpecificProperties::SetActiveForTests(
        c.videoSettings ? KWB::PlatformSpecificProperties::linux : KWB::PlatformSpecificProperties::android);
    // Starts windowed, so full screen afterwards shows that the start-up applied it.
    display->state.fullScreen = false;
    SetScreen(1000, 700, {{1280, 720, 60}, {1920, 1080, 60}});
    if (c.storedWidth || c.storedHeight) {
      Prefs::SetInt(S::KEY_RESOLUTION_X, c.storedWidth);
      Prefs::SetInt(S::KEY_RESOLUTION_Y, c.storedHeight);
    }
    engine::LogCapture log;
    AddManager(c.name);
    // Window changes are requests; the refresh makes them visible without stepping a frame.
    Screen::Refresh();
    EXPECT_EQ(Screen::width(), c.width);
    EXPECT_EQ(Screen::height(), c.height);
    EXPECT_EQ(Screen::fullScreen(), c.fullScreen);
    EXPECT_EQ(log.Contains(engine::LogType::Warning, "is not one the display offers"), c.logged);
    EXPECT_EQ(Prefs::GetInt(S::KEY_RESOLUTION_X), c.storedWidth);  // the store keeps what it holds
    EXPECT_TRUE(S::GetFullScreen());
  }
  // Returns to the build's own record, so the override does not leak into later tests.
  KWB::PlatformSpecificProperties::SetActiveForTests(std::nullopt);
  ASSERT_FALSE(KWB::PlatformSpecificProperties::Active().SupportsAdjustingVideoSettings);
}

TEST_F(SettingsTest, ResolutionStepsWalkTheListAndAnnounceAtTheEnds) {
  SetScreen(2400, 1080, {{1280, 720, 60}, {1280, 720, 50}, {1920, 1080, 60}});
  S& settings = AddManager();
  struct Step {
    bool next;
    int width, height;
  };
  // The list is 1280x720, 1920x1080, 2400x1080 and the walk starts at its last entry. The first
  // step has nowhere to go and the fourth is stuck at the first entry, yet both store the size and
  // send one event like the others.
  for (Step s : {Step{true, 2400, 1080}, Step{false, 1920, 1080}, Step{false, 1280, 720}, Step{false, 1280, 720},
                 Step{true, 1920, 1080}}) {
    events.types.clear();
    s.next ? settings.NextResolution() : settings.PreviousResolution();
    Screen::Refresh();
    EXPECT_EQ(Screen::width(), s.width);
    EXPECT_EQ(Screen::height(), s.height);
    EXPECT_EQ(Prefs::GetInt(S::KEY_RESOLUTION_X), s.width);
    EXPECT_EQ(Prefs::GetInt(S::KEY_RESOLUTION_Y), s.height);
    EXPECT_EQ(events.types, std::vector<SettingType>{T::Resolution});
  }

  // Keeps the full-screen mode.
  settings.ToggleFullscreen();
  Screen::Refresh();
  EXPECT_EQ(Screen::fullScreen(), false);
  settings.ToggleFullscreen();
  Screen::Refresh();
  EXPECT_TRUE(Screen::fullScreen());
  settings.NextResolution();
  Screen::Refresh();
  EXPECT_TRUE(Screen::fullScreen());

  // A size not listed sends both steps to the first entry.
  for (bool next : {true, false}) {
    // Changes the current size alone; the list built at the start-up stays, and 1000x500 is not in
    // it.
    SetScreen(1000, 500, display->modes);
    next ? settings.NextResolution() : settings.PreviousResolution();
    Screen::Refresh();
    EXPECT_EQ(Screen::width(), 1280) << next;
  }
}

TEST_F(SettingsTest, ResolutionStepsBeforeTheStartupDoNothing) {
  // Added directly and with no frame stepped, so the start-up that fills the resolution list has
  // not run.
  S& settings = scene().CreateGameObject("Unstarted").AddComponent<SettingsManager>();
  engine::LogCapture log;
  settings.NextResolution();
  EXPECT_TRUE(events.types.empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "No resolutions"));
}

TEST_F(SettingsTest, AudioOutputResetsOnlyWhenTheModeChanges) {
  S& settings = AddManager();
  int notifications = 0;
  const int handler = audio->AddConfigurationChangedHandler([&](bool) { ++notifications; });
  settings.SetAudioOutput(true);  // already stereo
  EXPECT_EQ(notifications, 0);
  settings.ToggleAudioOutput();
  EXPECT_EQ(audio->speakerMode(), engine::AudioSpeakerMode::Mono);
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(Prefs::GetInt(S::KEY_AUDIO_OUTPUT), 0);

  // Already in the target mode: no reset, but stored and announced.
  audio->Reset({engine::AudioSpeakerMode::Stereo});
  // Begins a new count, so the direct reset above is not taken for one made by the toggle.
  notifications = 0;
  events.types.clear();
  Prefs::SetInt(S::KEY_AUDIO_OUTPUT, 0);
  settings.ToggleAudioOutput();
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(Prefs::GetInt(S::KEY_AUDIO_OUTPUT), 1);
  EXPECT_EQ(events.types, std::vector<SettingType>{T::AudioOutput});
  audio->RemoveConfigurationChangedHandler(handler);
}

TEST_F(SettingsTest, FastModeRestartsAPausedRunInTheGameView) {
  S& settings = AddManager();
  struct Case {
    View view;
    bool paused;
    std::vector<std::string> calls;
  };
  // A paused run in the game view is resumed and stopped before the event goes out, then started
  // and paused again, so it restarts under the new mode and ends paused as before. Otherwise the
  // event is all that happens.
  const Case cases[] = {
      {View::Game, true, {"resume", "stop(true)", "event 1", "start", "pause"}},
      {View::Game, false, {"event 1"}},
      {View::WorldSelect, true, {"event 1"}},
  };
  for (const Case& c : cases) {
    // View and pause flag in one number: the last digit is 1 when paused.
    SCOPED_TRACE(static_cast<int>(c.view) * 10 + c.paused);
    Prefs::DeleteAll();
    gameplay->calls.clear();
    gameplay->view = c.view;
    gameplay->paused = c.paused;
    SettingsEvents probe;
    // The event is recorded among the gameplay calls, with the stored value it sees.
    struct Probe {
      RecordingGameplay* gameplay;
      void OnSettingsUpdated(const EvSettingsUpdated&) {
        // Reads the store at the moment of the event: "event 1" proves that the new value is
        // stored before it is announced.
        gameplay->calls.push_back("event " + std::to_string(Prefs::GetInt(S::KEY_FAST_MODE)));
      }
    } recorder{gameplay.get()};
    EventBus::EventManager::Subscribe<&Probe::OnSettingsUpdated>(&recorder);
    settings.ToggleFastMode();
    // The bus holds the address of a local, so it must be unsubscribed within this pass of the
    // loop.
    EventBus::EventManager::Unsubscribe<&Probe::OnSettingsUpdated>(&recorder);
    EXPECT_EQ(gameplay->calls, c.calls);
    EXPECT_TRUE(S::GetFastMode());
  }
}

// Music level 9 survives a restart: in the file, and in the mixer after a new start-up.
TEST_F(SettingsTest, AChangedLevelSurvivesARestart) {
  // Begins from a booted and loaded save, so the two steps from 7 to 9 reach the file read below.
  BootAndLoad();
  S& settings = AddManager();
  settings.IncreaseMusicVolume();
  settings.IncreaseMusicVolume();
  EXPECT_EQ(DumpSaveFile()["preferences"]["ints"]["SETTINGS_KEY_MUSIC_VOLUME"], 9);

  engine::Destroy(settings.gameObject());
  // The destroyed manager is gone once this frame has run, before the new start-up begins.
  engine.StepFrame();
  S::ResetForTests();
  // Moves the mixer away from level 9, so the -1.743 at the end has to come from the new start-up.
  audio->mixer().SetFloat("musicVolume", 0.0f);
  Restart();
  SaveManager::GetStageVisited("A1");
  AddManager("After restart");
  EXPECT_NEAR(MixerDb("musicVolume"), -1.743f, 0.001f);
  EXPECT_EQ(S::GetMusicLevel(), 9);
}

}  // namespace
}  // namespace settings_test
