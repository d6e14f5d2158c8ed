/*
 * Gives each audio test the same starting point and clears up for the next one. Construction
 * resets the static managers, swaps in a small set of looks and loads the mixer layout before the
 * audio system is attached to the engine; destruction resets the managers again and drops the
 * looks. Between the two, tests set levels, step frames and read mixer parameters back as decibels
 * or gain.
 */
#pragma once
// A headless audio scene: an engine on its manual clock, the virtual output
// with the game's mixer layout, a clean preference store (the player's
// levels) and the play state the audio managers read, seeded randomness.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/decibels.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "platform/phone_build.h"
#include "presentation/presentation_random.h"
#include "presentation/music_manager.h"
#include "presentation/world_view_data_manager.h"
#include "save/player_prefs_wrapper.h"
#include "settings/setting_display_hooks.h"
#include "settings/settings_manager.h"

namespace audio_test {

// A mono clip of one unchanging sample value; 0.5 s at 22050 Hz gives 11025 samples.
inline std::shared_ptr<const engine::AudioClip> Constant(float seconds, float value = 0.1f, int frequency = 22050) {
  auto frames = static_cast<std::size_t>(std::llround(seconds * frequency));
  return engine::AudioClip::Create("constant", 1, frequency, std::vector<float>(frames, value));
}

class AudioSceneTest : public ::testing::Test {
 protected:
  AudioSceneTest() {
    ResetState();
    WorldViewDataManager::SetLoaderForTests(&Looks);
    audio.mixer().LoadLayout("Audio/GameMixer");
    audio.AttachTo(engine);
  }
  ~AudioSceneTest() override {
    ResetState();
    WorldViewDataManager::ResetForTests();
  }

  // Looks for worlds 0 to 3 with only their clips: world 0 the generic ones.
  static std::vector<std::pair<std::string, nlohmann::json>> Looks() {
    std::vector<std::pair<std::string, nlohmann::json>> looks;
    // World 0 borrows the music of world 1 but has generic stingers and menu sounds.
    looks.emplace_back("World0", nlohmann::json{{"worldNumber", 0},
                                                {"thinkingMusic", "Audio/Music/World1Thinking"},
                                                {"partyMusic", "Audio/Music/World1Party"},
                                                {"winStinger", "Audio/Effects/WinStinger"},
                                                {"finalWinStinger", "Audio/Effects/FinalWinStinger"},
                                                {"uiConfirm", "Audio/Effects/UIConfirm"},
                                                {"uiCancel", "Audio/Effects/UICancel"}});
    // The paths follow from the name, so world 2 gets "Audio/Stingers/World2Win" as its
    // winStinger.
    for (int world = 1; world <= 3; ++world) {
      const std::string name = "World" + std::to_string(world);
      looks.emplace_back(name, nlohmann::json{{"worldNumber", world},
                                              {"thinkingMusic", "Audio/Music/" + name + "Thinking"},
                                              {"partyMusic", "Audio/Music/" + name + "Party"},
                                              {"winStinger", "Audio/Stingers/" + name + "Win"},
                                              {"finalWinStinger", "Audio/Stingers/" + name + "FinalWin"},
                                              {"uiConfirm", "Audio/Effects/" + name + "UIConfirm"},
                                              {"uiCancel", "Audio/Effects/" + name + "UICancel"}});
    }
    return looks;
  }

  // Runs both before and after each test, because this state is static and survives the fixture.
  static void ResetState() {
    KWB::PlayerPrefsWrapper::ResetForTests();
    MusicManager::ResetClockForTests();
    GameplayManager::ResetForTests();
    ViewManager::ResetForTests();
    KWB::SetPhoneBuildForTests(std::nullopt);
    SettingDisplayHooks::ResetForTests();
    // A fixed seed makes random choices repeat from run to run.
    PresentationRandom::Seed(20261228u);
    engine::Time::SetTimeScale(1.0f);
  }

  // Writes the preferences only and sends no event about the change.
  static void SetLevels(int music, int sound, int narration) {
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_MUSIC_VOLUME, music);
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_SFX_VOLUME, sound);
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_SFX_NARRATION, narration);
  }

  float Param(const char* name) {
    // An absurd level, so that a parameter the mixer lacks cannot pass for a real one.
    float decibels = 1000.0f;
    EXPECT_TRUE(audio.mixer().GetFloat(name, decibels)) << name;
    return decibels;
  }
  float Gain(const char* name) { return engine::Decibels::ToGain(Param(name)); }

  void StepSeconds(double seconds) {
    // Counts 60 frames to a second, rounded to the nearest frame: 0.25 s is 15 frames.
    const int frames = static_cast<int>(std::llround(seconds * 60.0));
    engine.StepFrames(frames);
  }

  // The order matters: the audio system is attached to the engine, so it is declared after it and
  // destroyed first.
  engine::Engine engine;
  engine::AudioSystem audio{engine::AudioOutputKind::Virtual};
  engine::Scene& scene = engine::SceneManager::CreateScene("Audio");
};

}  // namespace audio_test
