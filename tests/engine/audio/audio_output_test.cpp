/*
 * Checks which output an audio system picks and that playback works when a real audio thread pulls
 * the sound. The first test asks for the virtual output through the environment. The second runs
 * against the clock, so it checks only lower bounds and order, not exact positions.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

TEST(AudioOutputTest, HeadlessRunsTakeTheVirtualOutputWithoutTryingADevice) {
  // The variable has to be set before the system is built, since the output is chosen then.
  setenv("GLAZEWORKS_AUDIO_OUTPUT", "virtual", 1);
  EXPECT_TRUE(AudioSystem::HeadlessRequested());
  AudioSystem system(AudioOutputKind::Automatic);
  EXPECT_FALSE(system.usesDevice());
  unsetenv("GLAZEWORKS_AUDIO_OUTPUT");
}

// SDL's dummy driver runs a real audio thread: this drives the threaded path
// (commands in, positions out) without a sound card.
TEST(AudioOutputTest, TheDeviceThreadPlaysAndTimeMovesForward) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioSystem system(AudioOutputKind::Device);
  if (!system.usesDevice()) GTEST_SKIP() << "no SDL audio driver";
  AudioVoice voice(&system);
  voice.SetClip(audio_test::ConstantClip(5.0f, 0.1f));
  voice.SetLoop(true);
  voice.Play();
  EXPECT_TRUE(voice.isPlaying());
  float last = 0.0f;
  // The deadline ends the loop after five seconds if the position never moves, so a stuck thread
  // fails the test instead of hanging it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (voice.time() < 0.2f && std::chrono::steady_clock::now() < deadline) {
    float now = voice.time();
    // The position read here must not step back between two reads.
    EXPECT_GE(now, last);
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    system.Advance(0.002);
  }
  EXPECT_GE(voice.time(), 0.2f);
  EXPECT_GT(system.dspTime(), 0.2);
  voice.Pause();
  EXPECT_FALSE(voice.isPlaying());
}

}  // namespace
}  // namespace engine
