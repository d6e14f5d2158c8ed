// The music in the game scene, headless: the title track and the beat move
// every frame, and switching from the thinking to the party track is a 2 s
// cross-fade of the track levels while the beat keeps wrapping. What the
// virtual output rendered across the switch is kept as a WAV file to listen to
// ("music_switch.wav" in GLAZEWORKS_ARTEFACT_DIR, else the build's artefacts).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/decibels.h"
#include "engine/audio/wav_file.h"
#include "engine/core/files.h"
#include "engine/core/time.h"
#include "presentation/music_manager.h"
#include "scenes/game_scenes.h"
#include "tests/support/scene_harness.h"

namespace {

using MusicType = MusicManager::MusicType;

float Gain(engine::AudioSystem& audio, const char* parameter) {
  float decibels = 1000.0f;
  EXPECT_TRUE(audio.mixer().GetFloat(parameter, decibels)) << parameter;
  return engine::Decibels::ToGain(decibels);
}

std::filesystem::path ArtefactFolder() {
  if (const char* folder = std::getenv("GLAZEWORKS_ARTEFACT_DIR")) return folder;
  return GLAZE_TEST_ARTEFACT_DIR;
}

TEST(MusicSceneTest, TheTitlePlaysFromTheStartAndThinkToPartyIsATwoSecondCrossFadeOnTheBeat) {
  testing_support::SceneHarness game;
  game.WriteCatalogue({{{"A1", "WinOrder: 1; Plain\n'-\"\n"}}});
  game.LoadScene(GameScenes::BOOT_NO_VIDEO);
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); }));
  MusicManager* music = MusicManager::instance();
  ASSERT_NE(music, nullptr);
  engine::AudioSource& title = *music->titleAudioSource;

  // The title track from the first frames, and the beat with it.
  game.StepFrame();
  float lastTime = title.time(), lastBeat = MusicManager::beatTime();
  for (int frame = 0; frame < 40; ++frame) {
    game.StepFrame();
    EXPECT_GT(title.time(), lastTime) << frame;
    EXPECT_NE(MusicManager::beatTime(), lastBeat) << frame;
    lastTime = title.time();
    lastBeat = MusicManager::beatTime();
  }
  EXPECT_EQ(Gain(game.audio, MusicManager::MIXER_PARAM_TITLE_VOLUME), 1.0f);

  music->PlayWorldMusic(MusicType::Think, 1, 0);
  game.StepSeconds(2.5);
  ASSERT_EQ(Gain(game.audio, MusicManager::MIXER_PARAM_THINKING_VOLUME), 1.0f);

  game.audio.SetCapture(true);
  game.audio.ClearCapture();
  game.StepSeconds(1.0);
  music->PlayWorldMusic(MusicType::Party, 1, 0);
  struct Sample {
    double at;
    float party, thinking, title;
  };
  std::vector<Sample> levels;
  std::vector<double> wraps;
  const double start = engine::Time::unscaledTime();
  for (int frame = 0; frame < 60 * 3; ++frame) {
    game.StepFrame();
    levels.push_back({engine::Time::unscaledTime() - start, Gain(game.audio, MusicManager::MIXER_PARAM_PARTY_VOLUME),
                      Gain(game.audio, MusicManager::MIXER_PARAM_THINKING_VOLUME),
                      Gain(game.audio, MusicManager::MIXER_PARAM_TITLE_VOLUME)});
    if (MusicManager::beatTime() < MusicManager::prevBeatTime()) wraps.push_back(engine::Time::unscaledTime());
  }
  game.StepSeconds(1.0);
  game.audio.SetCapture(false);

  // Linear in gain: party rises and thinking falls by 1/120 a frame, for 2 s.
  const Sample& first = levels.front();
  EXPECT_NEAR(first.party, 0.0001f, 1e-4f);
  EXPECT_EQ(first.thinking, 1.0f);
  int fading = 0;
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const float rise = levels[i].party - levels[i - 1].party;
    if (levels[i].party >= 1.0f) continue;  // the exact end value
    ++fading;
    EXPECT_NEAR(rise, 1.0f / 120.0f, 1e-3f) << i;
    EXPECT_NEAR(levels[i].party + levels[i].thinking, 1.0001f, 2e-3f) << i;
    EXPECT_LE(levels[i].title, 1e-4f + 1e-6f) << i;
  }
  EXPECT_NEAR(fading, 120, 2);
  EXPECT_EQ(levels.back().party, 1.0f);
  EXPECT_NEAR(levels.back().thinking, 0.0001f, 1e-6f);

  // The beat keeps wrapping every 0.75 s across the switch (the two world
  // tracks started together, so the party track takes up the same beat).
  ASSERT_GE(wraps.size(), 3u);
  for (std::size_t i = 1; i < wraps.size(); ++i) EXPECT_NEAR(wraps[i] - wraps[i - 1], 0.75, 1.0 / 60.0 + 1e-6) << i;

  const std::vector<float>& mix = game.audio.captured();
  ASSERT_FALSE(mix.empty());
  float peak = 0.0f;
  for (float v : mix) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.05f);
  std::vector<std::uint8_t> wav = engine::WavFile::Encode16({2, game.audio.sampleRate(), mix});
  const std::filesystem::path file = ArtefactFolder() / "music_switch.wav";
  EXPECT_TRUE(engine::Files::WriteAllAtomic(
      file, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size())))
      << file;
}

}  // namespace
