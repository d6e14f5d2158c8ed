/*
 * Checks the playback of a single voice: position, pitch, scheduling, pausing, looping, seeking,
 * fading and lifetime. The virtual output moves only when a test advances it, so positions and
 * start frames can be compared with exact figures. Most checks read the voice's time, which counts
 * seconds within the clip; those about the sound itself look at captured stereo samples.
 */
#include "engine/audio/audio_voice.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using audio_test::ConstantClip;

// At 48000 Hz this is 800 rendered frames.
constexpr double kFrame = 1.0 / 60.0;

class AudioVoiceTest : public ::testing::Test {
 protected:
  void Frames(int count) {
    for (int i = 0; i < count; ++i) system.Advance(kFrame);
  }
  // Index of the first rendered frame whose left sample is not silent.
  std::int64_t FirstSoundingFrame() const {
    // Checking the left sample is enough, as the clips used here are constant and mono. The result
    // counts from the last clearing of the capture, and is -1 if everything was silent.
    const auto& out = system.captured();
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
      if (out[2 * f] != 0.0f) return static_cast<std::int64_t>(f);
    }
    return -1;
  }

  AudioSystem system{AudioOutputKind::Virtual};
};

TEST_F(AudioVoiceTest, PlaybackTimeFollowsTheFrameClockExactly) {
  // The second rate differs from the output's 48000 Hz, so the clip is resampled; the time must
  // still follow the clock.
  for (int frequency : {48000, 22050}) {
    AudioVoice voice(&system);
    voice.SetClip(ConstantClip(3.0f, 0.1f, frequency));
    voice.Play();
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0f);
    Frames(1);
    EXPECT_NEAR(voice.time(), kFrame, 1e-6) << frequency;
    Frames(89);
    EXPECT_NEAR(voice.time(), 1.5, 1e-5) << frequency;
    EXPECT_TRUE(voice.isPlaying());
  }
}

TEST_F(AudioVoiceTest, PitchChangesTheRateOfPlayback) {
  struct Case {
    float pitch;
    double after;
    double time;
  };
  // The position is elapsed time multiplied by pitch: 0.5 s at pitch 2 reaches 1.0 s.
  for (Case c : {Case{2.0f, 0.5, 1.0}, Case{0.5f, 1.0, 0.5}, Case{1.05f, 1.0, 1.05}}) {
    AudioVoice voice(&system);
    voice.SetClip(ConstantClip(4.0f, 0.1f));
    voice.SetPitch(c.pitch);
    voice.Play();
    system.Advance(c.after);
    EXPECT_NEAR(voice.time(), c.time, 1e-5) << "pitch " << c.pitch;
  }
}

TEST_F(AudioVoiceTest, ScheduledPlayStartsOnTheExactSample) {
  // An odd offset, so the start time is not measured from a clock at zero.
  system.AdvanceFrames(333);
  system.SetCapture(true);
  AudioVoice scheduled(&system);
  scheduled.SetClip(ConstantClip(0.5f, 0.25f));
  // Capture begins at the current dspTime, so a start 1500 samples later has to show up at index
  // 1500. With steps of 800 frames that is 700 frames into the second step.
  scheduled.PlayScheduled(system.dspTime() + 1500.0 / 48000.0);
  // Frame-sized steps put the start inside the second buffer, not on an edge.
  Frames(3);
  EXPECT_EQ(FirstSoundingFrame(), 1500);

  system.ClearCapture();
  AudioVoice delayed(&system);
  delayed.SetClip(ConstantClip(0.5f, 0.25f));
  scheduled.Stop();
  // Renders one frame after the stop and throws it away, so that no remainder of the first voice
  // is taken for the start of the second.
  Frames(1);
  system.ClearCapture();
  delayed.PlayDelayed(0.25f);
  Frames(30);
  // 0.25 s is 12000 frames, well inside the 24000 rendered.
  EXPECT_EQ(FirstSoundingFrame(), 12000);
}

TEST_F(AudioVoiceTest, IsPlayingWhileScheduledAndTimeStartsAfterTheDelay) {
  AudioVoice voice(&system);
  voice.SetClip(ConstantClip(2.0f, 0.1f));
  voice.PlayDelayed(0.5f);
  // 15 frames are 0.25 s, half of the delay. After 45 more the clock is at 1.0 s, of which 0.5 s
  // was delay and 0.5 s playback.
  Frames(15);
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_EQ(voice.time(), 0.0f);
  Frames(45);
  EXPECT_NEAR(voice.time(), 0.5, 1e-5);
}

TEST_F(AudioVoiceTest, PauseKeepsThePositionAndUnPauseGoesOnFromIt) {
  AudioVoice voice(&system);
  voice.SetClip(ConstantClip(2.0f, 0.1f));
  voice.Play();
  Frames(30);
  voice.Pause();
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_NEAR(voice.time(), 0.5, 1e-5);
  // A whole second passes while paused and must not count.
  Frames(60);
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_NEAR(voice.time(), 0.5, 1e-5);
  voice.UnPause();
  EXPECT_TRUE(voice.isPlaying());
  Frames(15);
  EXPECT_NEAR(voice.time(), 0.75, 1e-5);

  // A pause during the delay keeps the rest of the delay.
  AudioVoice later(&system);
  later.SetClip(ConstantClip(2.0f, 0.1f));
  later.PlayDelayed(0.5f);
  Frames(15);
  later.Pause();
  Frames(60);
  later.UnPause();
  // 0.25 s of the delay had passed before the pause. Of these 0.5 s the first half uses up the
  // rest of it, so 0.25 s of the clip has played.
  Frames(30);
  EXPECT_NEAR(later.time(), 0.25, 1e-5);
}

TEST_F(AudioVoiceTest, LoopingWrapsAndAOneShotEnds) {
  AudioVoice looping(&system);
  looping.SetClip(ConstantClip(1.0f, 0.1f));
  looping.SetLoop(true);
  AudioVoice once(&system);
  once.SetClip(ConstantClip(1.0f, 0.1f));
  looping.Play();
  once.Play();
  // 150 frames are 2.5 s: the loop is halfway through its third pass, while the one-shot has ended
  // and reports time 0 again.
  Frames(150);
  EXPECT_TRUE(looping.isPlaying());
  EXPECT_NEAR(looping.time(), 0.5, 1e-5);
  EXPECT_FALSE(once.isPlaying());
  EXPECT_EQ(once.time(), 0.0f);
}

TEST_F(AudioVoiceTest, AssigningTheClipItPlaysChangesNothingAndAnotherStopsIt) {
  auto clip = ConstantClip(2.0f, 0.1f);
  AudioVoice voice(&system);
  voice.SetClip(clip);
  voice.Play();
  Frames(30);
  voice.SetClip(clip);
  Frames(30);
  EXPECT_TRUE(voice.isPlaying());
  EXPECT_NEAR(voice.time(), 1.0, 1e-5);

  // This clip has the same content but is another object, and that alone stops the voice and
  // rewinds it.
  voice.SetClip(ConstantClip(2.0f, 0.1f));
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_EQ(voice.time(), 0.0f);
}

TEST_F(AudioVoiceTest, SetTimeSeeksAPlayingVoiceAndSetsWhereAStoppedOneStarts) {
  AudioVoice voice(&system);
  voice.SetClip(ConstantClip(4.0f, 0.1f));
  // Set before Play, so the start position survives the call to Play: 1.0 s plus 30 frames gives
  // 1.5 s.
  voice.SetTime(1.0f);
  voice.Play();
  Frames(30);
  EXPECT_NEAR(voice.time(), 1.5, 1e-5);
  voice.SetTime(3.0f);
  // The new position can be read at once, before the system advances.
  EXPECT_NEAR(voice.time(), 3.0, 1e-5);
  Frames(30);
  EXPECT_NEAR(voice.time(), 3.5, 1e-5);
}

TEST_F(AudioVoiceTest, FadeMovesTheVolumeOverTheGivenTime) {
  system.SetCapture(true);
  AudioVoice voice(&system);
  voice.SetClip(ConstantClip(2.0f, 0.5f));
  voice.Play();
  Frames(1);
  voice.FadeVolume(0.0f, 0.3f);
  system.ClearCapture();
  system.Advance(0.15);
  EXPECT_NEAR(voice.volume(), 0.5f, 1e-3f);
  // 0.15 s is 7200 frames, so this is the left sample of the last one. Halfway through the fade
  // the volume is 0.5, and 0.5 * 0.5 gives 0.25.
  EXPECT_NEAR(system.captured()[2 * 7199], 0.25f, 2e-3f);
  // Goes to 0.35 s, past the end of the 0.3 s fade, where the volume has to be exactly zero.
  system.Advance(0.2);
  EXPECT_EQ(voice.volume(), 0.0f);
  EXPECT_EQ(system.captured().back(), 0.0f);
  // Playing again at volume 1 brings a faded voice back.
  voice.SetVolume(1.0f);
  voice.Play();
  system.Advance(0.05);
  EXPECT_NEAR(system.captured().back(), 0.5f, 1e-6f);
}

TEST_F(AudioVoiceTest, PlayWithoutAClipWarnsAndStaysQuiet) {
  LogCapture log;
  AudioVoice voice(&system);
  voice.Play();
  EXPECT_FALSE(voice.isPlaying());
  EXPECT_TRUE(log.Contains(LogType::Warning, "without a clip"));
}

TEST(AudioVoiceLifetimeTest, VoicesOutliveTheirClipsAndTheSystem) {
  // Held by pointers so that the test decides the order of destruction.
  auto system = std::make_unique<AudioSystem>(AudioOutputKind::Virtual);
  auto voice = std::make_unique<AudioVoice>(system.get());
  {
    // The local pointer to the clip is gone before any sound is rendered, so the voice has to play
    // on without the caller's help.
    auto clip = ConstantClip(1.0f, 0.1f);
    voice->SetClip(clip);
    voice->Play();
  }
  system->Advance(0.1);
  EXPECT_NEAR(voice->time(), 0.1, 1e-5);
  auto other = std::make_unique<AudioVoice>(system.get());
  other->SetClip(ConstantClip(1.0f, 0.1f));
  other->Play();
  other.reset();  // released while playing
  system->Advance(0.1);
  // The system goes first while the voice still points to it from its construction; the voice must
  // be detached by then.
  system.reset();
  EXPECT_FALSE(voice->isPlaying());
  voice->Play();  // a detached voice ignores everything
  EXPECT_FALSE(voice->isPlaying());
}

TEST(AudioVoiceLifetimeTest, SpeakerModeResetStopsEverythingAndNotifiesOnce) {
  AudioSystem system(AudioOutputKind::Virtual);
  AudioVoice voice(&system);
  voice.SetClip(ConstantClip(1.0f, 0.1f));
  voice.Play();
  system.Advance(0.1);
  int notified = 0;
  int id = system.AddConfigurationChangedHandler([&](bool) { ++notified; });

  AudioConfiguration same = system.GetConfiguration();
  // An unchanged configuration succeeds without doing anything: no handler runs and the voice
  // plays on.
  EXPECT_TRUE(system.Reset(same));
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(voice.isPlaying());

  AudioConfiguration mono = same;
  mono.speakerMode = AudioSpeakerMode::Mono;
  EXPECT_TRUE(system.Reset(mono));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(system.speakerMode(), AudioSpeakerMode::Mono);
  EXPECT_FALSE(voice.isPlaying());

  system.RemoveConfigurationChangedHandler(id);
  // This changes the mode back, which would notify again if the handler were still registered.
  system.Reset(same);
  EXPECT_EQ(notified, 1);
}

}  // namespace
}  // namespace engine
