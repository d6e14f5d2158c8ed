/*
 * Checks the tree of mixer groups by rendering voices through the virtual output and measuring the
 * captured samples. A voice is routed to a group, the system is advanced by hand, and the result
 * shows the gains of that group and its ancestors in effect. Captured sound is interleaved stereo
 * at 48000 frames a second, so the last element is a right sample. Further tests cover layouts
 * that are refused and the layout the game loads.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/decibels.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_support.h"

namespace engine {
namespace {

using audio_test::ConstantClip;

// The shape of the game's tree, trimmed.
std::vector<AudioMixerGroupLayout> SmallTree() {
  // Each row is a name, a parent, an exposed parameter and a level in decibels. A parent has to
  // come before its children, and the root has an empty parent.
  return {
      {"Master", "", "", 0.0f},
      {"Music", "Master", "musicVolume", 0.0f},
      {"Title", "Music", "titleVolume", 0.0f},
      {"SFX", "Master", "sfxVolume", 0.0f},
  };
}

class AudioMixerTest : public ::testing::Test {
 protected:
  // The layout must be in place before a test can look up a group or set a parameter.
  void SetUp() override {
    ASSERT_TRUE(system.mixer().Configure(SmallTree()));
    system.SetCapture(true);
  }
  AudioMixer& mixer() { return system.mixer(); }
  // Plays a constant clip on a group for 0.1 s and returns the last sample.
  float RenderOn(AudioMixerGroup* group, float value, std::shared_ptr<const AudioClip> clip = nullptr) {
    // The voice lives only for this call, so one render does not sound in the next.
    AudioVoice voice(&system);
    voice.SetClip(clip ? clip : ConstantClip(1.0f, value));
    voice.SetOutputAudioMixerGroup(group);
    voice.Play();
    // Clearing after Play leaves only this render in the capture; 0.1 s is 4800 frames.
    system.ClearCapture();
    system.Advance(0.1);
    return system.captured().back();
  }

  AudioSystem system{AudioOutputKind::Virtual};
};

TEST_F(AudioMixerTest, GroupGainsMultiplyAlongTheTree) {
  // -6.0206 dB is a gain of 0.5. Music and Title each halve the signal, so Title ends at 0.25 and
  // a sample of 0.8 comes out as 0.2. SFX lies on another branch and stays at 0.8.
  EXPECT_TRUE(mixer().SetFloat("musicVolume", -6.0206f));
  EXPECT_TRUE(mixer().SetFloat("titleVolume", -6.0206f));
  AudioMixerGroup* title = mixer().FindGroup("Title");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(mixer().GetEffectiveGain(*title), 0.25f, 1e-4f);
  EXPECT_NEAR(RenderOn(title, 0.8f), 0.2f, 1e-4f);
  EXPECT_NEAR(RenderOn(mixer().FindGroup("SFX"), 0.8f), 0.8f, 1e-6f);

  float value = 0.0f;
  ASSERT_TRUE(mixer().GetFloat("titleVolume", value));
  EXPECT_FLOAT_EQ(value, -6.0206f);
}

TEST_F(AudioMixerTest, TheFloorIsSilenceAndBoostsAreLimited) {
  // Only the parent is lowered, yet its child Title has to be exactly zero, not merely very quiet.
  mixer().SetFloat("musicVolume", -80.0f);
  EXPECT_EQ(RenderOn(mixer().FindGroup("Title"), 0.8f), 0.0f);
  // A value below the floor is stored as the floor, so reading it back gives -80.
  mixer().SetFloat("musicVolume", -200.0f);
  float value = 0.0f;
  mixer().GetFloat("musicVolume", value);
  EXPECT_EQ(value, -80.0f);

  // Two loud sources boosted by 12 dB would reach 6.4; the limiter holds the ceiling.
  mixer().SetFloat("sfxVolume", 12.0f);
  AudioVoice a(&system), b(&system);
  for (AudioVoice* v : {&a, &b}) {
    v->SetClip(ConstantClip(1.0f, 0.8f));
    v->SetOutputAudioMixerGroup(mixer().FindGroup("SFX"));
    v->Play();
  }
  // Both voices start together. The peak covers the whole 0.2 s, onset included, while the last
  // sample shows that the limiter settles close to the ceiling and does not turn the sound down
  // further than needed.
  system.ClearCapture();
  system.Advance(0.2);
  EXPECT_LE(audio_test::Peak(system.captured()), 1.0f);
  EXPECT_GT(system.captured().back(), 0.99f);
}

TEST_F(AudioMixerTest, ASineRendersAtItsLevel) {
  AudioVoice voice(&system);
  voice.SetClip(audio_test::SineClip(0.5f, 440.0f, 0.5f));
  voice.SetOutputAudioMixerGroup(mixer().FindGroup("SFX"));
  voice.Play();
  system.Advance(0.25);
  const auto& out = system.captured();
  // 0.25 s is 12000 frames of two samples. That holds 110 whole cycles of 440 Hz, so the measured
  // level is the amplitude divided by the square root of two, about 0.354.
  ASSERT_EQ(out.size(), 2u * 12000u);
  EXPECT_NEAR(audio_test::Rms(out, 0, 0, 12000), 0.5 / std::sqrt(2.0), 1e-3);
  EXPECT_NEAR(audio_test::Rms(out, 1, 0, 12000), 0.5 / std::sqrt(2.0), 1e-3);
  // Lowering the group by 6 dB halves the level.
  mixer().SetFloat("sfxVolume", -6.0206f);
  system.ClearCapture();
  system.Advance(0.2);
  // The first 2048 frames after the change are left out, so the check does not depend on how the
  // gain gets to its new value. The clip lasts 0.5 s and only 0.45 s has been used, so it is still
  // sounding.
  EXPECT_NEAR(audio_test::Rms(system.captured(), 0, 2048, 9600), 0.25 / std::sqrt(2.0), 1e-3);
}

TEST_F(AudioMixerTest, MonoModeDownMixesBothChannels) {
  auto clip = audio_test::StereoClip(1.0f, 0.6f, 0.0f);
  AudioVoice voice(&system);
  voice.SetClip(clip);
  voice.Play();
  system.Advance(0.05);
  auto& out = system.captured();
  // The second to last element is the left sample of the final frame, the last one the right.
  EXPECT_NEAR(out[out.size() - 2], 0.6f, 1e-6f);
  EXPECT_EQ(out.back(), 0.0f);

  AudioConfiguration mono = system.GetConfiguration();
  mono.speakerMode = AudioSpeakerMode::Mono;
  // Changing the speaker mode stops voices, so the voice has to be played again. Both outputs then
  // carry the average, (0.6 + 0.0) / 2 = 0.3.
  system.Reset(mono);
  voice.Play();
  system.Advance(0.05);
  EXPECT_NEAR(out[out.size() - 2], 0.3f, 1e-6f);
  EXPECT_NEAR(out.back(), 0.3f, 1e-6f);
}

TEST(AudioMixerLayoutTest, BadLayoutsAreRefusedWithAReason) {
  struct Case {
    const char* why;
    std::vector<AudioMixerGroupLayout> layout;
  };
  // In order: an empty layout, a repeated group name, one parameter exposed by two groups, a child
  // listed before its parent, and a first group that names a parent.
  std::vector<Case> cases = {
      {"no groups", {}},
      {"appears twice", {{"Master", "", "", 0}, {"Music", "Master", "v", 0}, {"Music", "Master", "w", 0}}},
      {"appears twice", {{"Master", "", "", 0}, {"A", "Master", "v", 0}, {"B", "Master", "v", 0}}},
      {"needs a parent", {{"Master", "", "", 0}, {"Title", "Music", "t", 0}, {"Music", "Master", "m", 0}}},
      {"root", {{"Master", "Other", "", 0}}},
  };
  for (const Case& c : cases) {
    // A new system for each case, because a mixer takes only one layout.
    AudioSystem system(AudioOutputKind::Virtual);
    LogCapture log;
    EXPECT_FALSE(system.mixer().Configure(c.layout));
    EXPECT_TRUE(log.Contains(LogType::Error, c.why)) << c.why;
    EXPECT_FALSE(system.mixer().configured());
  }
}

TEST(AudioMixerLayoutTest, OnlyTheFirstLayoutIsTakenAndUnknownParametersWarn) {
  AudioSystem system(AudioOutputKind::Virtual);
  ASSERT_TRUE(system.mixer().Configure(SmallTree()));
  AudioMixerGroup* music = system.mixer().FindGroup("Music");
  LogCapture log;
  EXPECT_FALSE(system.mixer().Configure({{"Other", "", "", 0}}));
  // The same pointer shows that the refused layout did not rebuild the groups, so pointers held by
  // callers stay good.
  EXPECT_EQ(system.mixer().FindGroup("Music"), music);
  EXPECT_FALSE(system.mixer().SetFloat("volume", 0.0f));
  float value = 1.0f;
  EXPECT_FALSE(system.mixer().GetFloat("volume", value));
  EXPECT_TRUE(log.Contains(LogType::Warning, "Unknown mixer parameter volume"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(GameMixerTest, TheGamesLayoutExposesEveryParameter) {
  AudioSystem system(AudioOutputKind::Virtual);
  ASSERT_TRUE(system.mixer().LoadLayout("Audio/GameMixer"));
  for (const char* name : {"musicVolume", "sfxVolume", "narrationVolume", "titleVolume", "partyVolume",
                           "thinkingVolume", "stationVolume", "narrationBaseVolume"}) {
    float value = 1.0f;
    EXPECT_TRUE(system.mixer().GetFloat(name, value)) << name;
  }
  // The narration base level may lift the voice above the player's level.
  system.mixer().SetFloat("narrationVolume", -3.0f);
  system.mixer().SetFloat("narrationBaseVolume", 4.0824f);
  // 4.0824 dB is a gain of 1.6 and -3 dB about 0.708, so the product is about 1.13. A group's gain
  // may thus exceed 1.
  EXPECT_NEAR(system.mixer().GetEffectiveGain(*system.mixer().FindGroup("NarrationBase")),
              1.6f * Decibels::ToGain(-3.0f), 1e-4f);
  EXPECT_EQ(system.mixer().FindGroup("Station")->parent(), system.mixer().FindGroup("SFX"));
}

}  // namespace
}  // namespace engine
