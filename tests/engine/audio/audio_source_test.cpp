/*
 * Checks audio sources as components of game objects, driven by engine frames instead of direct
 * calls to the audio system. The system is attached to the engine, so each stepped frame also
 * moves playback on by 1/60 s. Activating, deactivating and destroying the object is what starts
 * and stops the sound in these tests.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using audio_test::ConstantClip;

class AudioSourceTest : public ::testing::Test {
 protected:
  // Attaching happens here, before a test adds a source, so that engine steps advance this system.
  AudioSourceTest() { audio.AttachTo(engine); }

  Engine engine;
  AudioSystem audio{AudioOutputKind::Virtual};
  Scene& scene = SceneManager::CreateScene("Audio");
};

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
  GameObject& go = scene.CreateGameObject("music");
  AudioSourceSettings settings;
  settings.clip = ConstantClip(2.0f, 0.1f);
  settings.playOnAwake = true;
  settings.loop = true;
  auto& source = go.AddComponent<AudioSource>(settings);
  EXPECT_TRUE(source.isPlaying());
  // 30 frames of 1/60 s are 0.5 s.
  engine.StepFrames(30);
  EXPECT_NEAR(source.time(), 0.5, 1e-5);

  go.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  LogCapture log;
  // Play on an inactive object only logs a warning.
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(log.Contains(LogType::Warning, "disabled audio source"));
  go.SetActive(true);
  EXPECT_TRUE(source.isPlaying());
  // Enabling again starts the clip from its beginning: one frame later the time is 1/60 s, not 0.5
  // s plus a frame.
  engine.StepFrame();
  EXPECT_NEAR(source.time(), 1.0 / 60.0, 1e-5);
}

TEST_F(AudioSourceTest, RunTimeSourcesAreSilentUntilPlayedAndStopWhenDestroyed) {
  GameObject& go = scene.CreateGameObject("effects");
  auto& first = go.AddComponent<AudioSource>();
  EXPECT_FALSE(first.isPlaying());
  first.SetClip(ConstantClip(0.5f, 0.1f));
  first.Play();
  engine.StepFrames(6);
  EXPECT_NEAR(first.time(), 0.1, 1e-5);

  audio.SetCapture(true);
  Destroy(go);
  engine.StepFrame();  // destroyed at the end of this frame
  // Drops what was rendered up to the frame of the destruction, so the peak covers only the frame
  // after it.
  audio.ClearCapture();
  engine.StepFrame();
  EXPECT_EQ(audio_test::Peak(audio.captured()), 0.0f);
}

// What the music's beat clock does: reading a looping track's time every
// frame gives a beat that moves every frame and wraps every 0.75 s.
TEST_F(AudioSourceTest, TheBeatReadFromTrackTimeAdvancesEveryFrame) {
  GameObject& go = scene.CreateGameObject("music");
  AudioSourceSettings settings;
  settings.clip = ConstantClip(6.0f, 0.1f, 22050);  // eight beats
  settings.playOnAwake = true;
  settings.loop = true;
  auto& track = go.AddComponent<AudioSource>(settings);
  float beat = 0.0f;
  int wraps = 0;
  // 420 frames are 7 s, so the 6 s track itself loops once on the way.
  for (int frame = 0; frame < 60 * 7; ++frame) {
    engine.StepFrame();
    float previous = beat;
    // The track length is a whole number of beats, so the jump from 6 s back to 0 falls on a beat
    // and adds no extra wrap. A wrapping frame is counted and left out of the step check.
    beat = std::fmod(track.time(), 0.75f);
    if (beat < previous) ++wraps;
    else EXPECT_NEAR(beat - previous, 1.0f / 60.0f, 1e-4f) << "frame " << frame;
  }
  EXPECT_EQ(wraps, 9);  // 7 s is 9.33 beats
}

}  // namespace
}  // namespace engine
