/*
 * Runs MusicManager headless, a frame at a time, and checks three things it keeps in step: the
 * clips that play, the mixer level of each track and the beat clock taken from the current track.
 * The fixture builds the audio objects and steps one frame; a test then calls PlayWorldMusic or
 * PlayMenuMusic and steps on. A call switches the beat source at once, while the levels wait out a
 * delay and then fade for two seconds. End levels are compared exactly in decibels, levels on the
 * way in linear gain with a tolerance.
 */
#include "presentation/music_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "presentation/audio_scene_objects.h"
#include "tests/presentation/audio_fixture.h"

namespace {

using audio_test::AudioSceneTest;
using MusicType = MusicManager::MusicType;

constexpr const char* kTitle = MusicManager::MIXER_PARAM_TITLE_VOLUME;
constexpr const char* kParty = MusicManager::MIXER_PARAM_PARTY_VOLUME;
constexpr const char* kThinking = MusicManager::MIXER_PARAM_THINKING_VOLUME;

class MusicManagerTest : public AudioSceneTest {
 protected:
  MusicManagerTest() {
    PresentationAudio::AddAudioObjects(scene);
    music = MusicManager::instance();
    engine.StepFrame();  // Start
  }

  struct Levels {
    float title, party, thinking;
  };
  Levels Gains() { return {Gain(kTitle), Gain(kParty), Gain(kThinking)}; }

  engine::AudioSource& title() { return *music->titleAudioSource; }
  engine::AudioSource& thinking() { return *music->thinkingAudioSource; }
  engine::AudioSource& party() { return *music->partyAudioSource; }

  MusicManager* music = nullptr;
};

TEST_F(MusicManagerTest, StartsWithTheTitleAudibleAndAllThreeTracksPlayingAndTheBeatFollowingIt) {
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(Param(kTitle), 0.0f);
  EXPECT_EQ(Param(kParty), -80.0f);
  EXPECT_EQ(Param(kThinking), -80.0f);
  EXPECT_TRUE(title().isPlaying());
  EXPECT_EQ(music->currentMusicType(), MusicType::None);
  ASSERT_NE(title().clip(), nullptr);
  EXPECT_TRUE(title().loop());

  float lastTime = title().time();
  float lastBeat = MusicManager::beatTime();
  // Thirty frames are half a second, less than one 0.75 s beat, so the beat time can be expected
  // to rise on each frame without meeting a wrap.
  for (int frame = 0; frame < 30; ++frame) {
    engine.StepFrame();
    EXPECT_GT(title().time(), lastTime) << frame;
    EXPECT_GT(MusicManager::beatTime(), lastBeat) << frame;
    // The beat was read before the output moved on in this frame, so it trails the track by up to
    // a frame, 0.0167 s, which the 0.02 allows.
    EXPECT_NEAR(MusicManager::beatTime(), std::fmod(title().time(), 0.75f), 0.02f);
    lastTime = title().time();
    lastBeat = MusicManager::beatTime();
  }
}

TEST_F(MusicManagerTest, EachFadeEndsOnExactLevels) {
  struct Case {
    const char* name;
    std::function<void(MusicManager&)> call;
    Levels end;
  };
  const std::vector<Case> cases = {
      {"think", [](MusicManager& m) { m.PlayWorldMusic(MusicType::Think, 1, 0); }, {-80, -80, 0}},
      {"party", [](MusicManager& m) { m.PlayWorldMusic(MusicType::Party, 1, 0); }, {-80, 0, -80}},
      {"menu", [](MusicManager& m) { m.PlayMenuMusic(0); }, {0, -80, -80}},
      {"think again", [](MusicManager& m) { m.PlayWorldMusic(MusicType::Think, 3, 0); }, {-80, -80, 0}},
  };
  for (const Case& c : cases) {
    c.call(*music);
    StepSeconds(2.1);
    EXPECT_EQ(Param(kTitle), c.end.title) << c.name;
    EXPECT_EQ(Param(kParty), c.end.party) << c.name;
    EXPECT_EQ(Param(kThinking), c.end.thinking) << c.name;
  }
}

TEST_F(MusicManagerTest, TheCrossFadeIsLinearInGainOverTwoSeconds) {
  music->PlayWorldMusic(MusicType::Think, 1, 0);
  engine.StepFrame();  // the zero wait ends and the first levels are written
  // Frame 120 would land on the end value, so the loop stops at 119. The start of 0.0001 is the
  // gain of -80 dB; at frame 60, f is 0.5 and thinking is expected at 0.50005, the title at 0.5.
  for (int frame = 1; frame < 120; ++frame) {
    engine.StepFrame();
    const float f = frame / 120.0f;
    EXPECT_NEAR(Gain(kThinking), 0.0001f + f * (1 - 0.0001f), 1e-3f) << frame;
    EXPECT_NEAR(Gain(kTitle), 1 - f, 1e-3f) << frame;
    EXPECT_LE(Param(kParty), -79.99f) << frame;
  }
}

// A new fade starts from wherever the interrupted one left the levels.
TEST_F(MusicManagerTest, ATypeChangeDuringAFadeContinuesFromTheCurrentLevelsWithoutAJump) {
  for (double interruptAt : {0.25, 1.0, 1.75}) {
    SCOPED_TRACE(interruptAt);
    music->PlayWorldMusic(MusicType::Think, 1, 0);
    StepSeconds(interruptAt);
    Levels before = Gains();
    music->PlayWorldMusic(MusicType::Party, 1, 0);
    Levels previous = before;
    // One frame's step of a 2 s fade at 60 frames per second is 1/120 of the range.
    const float step = 1.0f / 120.0f + 1e-4f;
    // Interrupted at 1.0 s, the title and thinking both stand near 0.5; starting over from fixed
    // levels would move one of them by about 0.5 in a frame, against an allowed 0.0084. The 130
    // frames cover the full 120 of the fade, so the exact ends hold afterwards.
    for (int frame = 0; frame < 130; ++frame) {
      engine.StepFrame();
      Levels now = Gains();
      EXPECT_LE(std::fabs(now.title - previous.title), step) << frame;
      EXPECT_LE(std::fabs(now.party - previous.party), step) << frame;
      EXPECT_LE(std::fabs(now.thinking - previous.thinking), step) << frame;
      previous = now;
    }
    EXPECT_EQ(Param(kParty), 0.0f);
    EXPECT_EQ(Param(kThinking), -80.0f);
    EXPECT_EQ(Param(kTitle), -80.0f);
    // Back to the title at full level and the others silent, so that each interruption point
    // starts from the same state.
    music->PlayMenuMusic(0);
    StepSeconds(2.1);
  }
}

TEST_F(MusicManagerTest, TheWaitIsScaledAndTheFadeIsNot) {
  engine::Time::SetTimeScale(0.5f);
  music->PlayWorldMusic(MusicType::Think, 1, 1.0f);  // 1 s of scaled time: 2 s of frames
  StepSeconds(1.9);
  EXPECT_EQ(Param(kThinking), -80.0f);
  EXPECT_EQ(Param(kTitle), 0.0f);
  // 1.9 + 0.15 s is just past the 2 s wait, so the fade is about 1.05 s old at the check and the
  // gain near 0.52. A fade on scaled time would have reached about half of that.
  StepSeconds(0.15 + 1.0);  // the wait ends, then half the 2 s fade in unscaled time
  EXPECT_NEAR(Gain(kThinking), 0.5f, 0.03f);
  StepSeconds(1.05);
  EXPECT_EQ(Param(kThinking), 0.0f);
  EXPECT_EQ(Param(kTitle), -80.0f);
}

TEST_F(MusicManagerTest, TheBeatFollowsTheNewTrackFromTheCallBeforeAnyLevelChanges) {
  StepSeconds(1.3);  // the title track is well ahead of the world tracks
  music->PlayWorldMusic(MusicType::Think, 1, 1.0f);
  ASSERT_NE(thinking().clip(), nullptr);
  // The frame's update reads the time the output has reached before it.
  const float thinkingAt = thinking().time(), titleAt = title().time();
  engine.StepFrame();
  EXPECT_EQ(MusicManager::beatTime(), std::fmod(thinkingAt, 0.75f));
  // After 1.3 s the title is about 0.55 s into its beat and the thinking track is near its start,
  // so the two sources cannot be confused.
  EXPECT_GT(std::fabs(MusicManager::beatTime() - std::fmod(titleAt, 0.75f)), 0.1f);
  EXPECT_EQ(Param(kThinking), -80.0f);
  EXPECT_EQ(Param(kTitle), 0.0f);
}

TEST_F(MusicManagerTest, TheCurrentTypeReassignsClipsAndStartsAStoppedTrackButLeavesTheFadeRunning) {
  music->PlayWorldMusic(MusicType::Think, 1, 0);
  StepSeconds(1.0);
  const float halfway = Gain(kThinking);
  auto world1 = thinking().clip();
  thinking().Stop();

  music->PlayWorldMusic(MusicType::Think, 2, 0);
  EXPECT_NE(thinking().clip(), world1);
  EXPECT_TRUE(thinking().isPlaying());
  EXPECT_TRUE(party().isPlaying());
  engine.StepFrame();
  EXPECT_GT(Gain(kThinking), halfway);  // no restart from the start levels
  // Counted from the first call this is about 2.07 s, past the end of that fade; one restarted by
  // the second call would be about half done.
  StepSeconds(1.05);                    // the first fade's 2 s are up
  EXPECT_EQ(Param(kThinking), 0.0f);

  // The same world again leaves a playing track where it is.
  const float at = thinking().time();
  music->PlayWorldMusic(MusicType::Think, 2, 0);
  engine.StepFrame();
  EXPECT_GT(thinking().time(), at);
}

TEST_F(MusicManagerTest, AWorldWithoutALookPlaysWorldZerosTracks) {
  engine::LogCapture log;
  music->PlayWorldMusic(MusicType::Think, 9, 0);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "WORLD DEFINITION NOT FOUND FOR WORLD 9 "));
  ASSERT_NE(thinking().clip(), nullptr);
  EXPECT_EQ(thinking().clip(), WorldViewDataManager::GetWorldViewData(0)->thinkingMusic.Load());
  EXPECT_TRUE(thinking().isPlaying());
}

TEST_F(MusicManagerTest, PlayMenuMusicMovesTheBeatToTheTitleAtOnce) {
  music->PlayWorldMusic(MusicType::Party, 1, 0);
  StepSeconds(2.5);
  // The 2.5 s before this let the party fade finish, so its level is exactly 0 dB while the one
  // second delay runs. Delay and fade take 3 s together, which the 3.1 s below cover.
  music->PlayMenuMusic(1.0f);
  EXPECT_EQ(music->currentMusicType(), MusicType::None);
  const float titleAt = title().time();
  engine.StepFrame();
  EXPECT_EQ(MusicManager::beatTime(), std::fmod(titleAt, 0.75f));
  EXPECT_EQ(Param(kParty), 0.0f);  // the level waits for the delay
  StepSeconds(3.1);
  EXPECT_EQ(Param(kTitle), 0.0f);
  EXPECT_EQ(Param(kParty), -80.0f);
}

struct WrapStats {
  int wraps = 0;
  std::vector<int> wrapFrames;
};

TEST_F(MusicManagerTest, TheBeatWrapsOncePerBeatAtEachSpeed) {
  struct Case {
    float speed;
    double beatSeconds;
  };
  // A beat lasts 0.75 s divided by the speed: 0.1875 s at 4 and 0.015625 s at 48, the last being
  // shorter than a frame of 0.0167 s.
  for (const Case c : {Case{1, 0.75}, Case{4, 0.1875}, Case{48, 0.015625}}) {
    SCOPED_TRACE(c.speed);
    GameplayManager::speedModifier = c.speed;
    std::vector<float> wrapTimes;
    const float startTime = title().time();
    for (int frame = 0; frame < 240; ++frame) {
      engine.StepFrame();
      const float beat = MusicManager::beatTime();
      EXPECT_GE(beat, 0.0f);
      EXPECT_LT(beat, 0.75f);
      EXPECT_GE(MusicManager::GetCurrentBeatProgress(), 0.0f);
      EXPECT_LT(MusicManager::GetCurrentBeatProgress(), 1.0f);
      if (beat < MusicManager::prevBeatTime()) wrapTimes.push_back(title().time());
    }
    const double elapsed = title().time() - startTime;
    // Over 240 frames, 4 s, speed 1 gives 4 / 0.75 = 5.3 beats and so five or six wraps, depending
    // on where in a beat the count began.
    if (c.beatSeconds > 1.0 / 60.0) {
      // One wrap per beat, each a beat after the last (to a frame).
      EXPECT_NEAR(static_cast<double>(wrapTimes.size()), elapsed / c.beatSeconds, 1.0);
      for (std::size_t i = 1; i < wrapTimes.size(); ++i)
        EXPECT_NEAR(wrapTimes[i] - wrapTimes[i - 1], c.beatSeconds, 1.0 / 60.0 + 1e-4);
    } else {
      // Beats shorter than a frame: a wrap is seen at most once a frame.
      EXPECT_LE(wrapTimes.size(), 240u);
      // At speed 48 a frame spans 1.067 beats, so the sampled position creeps forward by a
      // fifteenth of a beat and drops back about once in fifteen frames.
      EXPECT_GT(wrapTimes.size(), 0u);
    }
  }
}

TEST(MusicBeatProgressTest, IsAlwaysInTheUnitInterval) {
  // Whole multiples of a beat must give 0 and not 1, a value just under a beat must not round up
  // to 1, and the large values test floats whose spacing is coarse, 2 s at 3.0e7.
  for (float time : {0.0f, 0.75f, 1.5f, 3.0f, 750.0f, 0.7499999f, 12345.678f, 1.0e6f, 3.0e7f}) {
    const float progress = MusicManager::GetBeatProgress(time);
    EXPECT_GE(progress, 0.0f) << time;
    EXPECT_LT(progress, 1.0f) << time;
  }
  EXPECT_EQ(MusicManager::GetBeatProgress(0.375f), 0.5f);
}

TEST_F(MusicManagerTest, TheAudioOutputChangeRestartsAllThreeTracksAndTheClock) {
  music->PlayWorldMusic(MusicType::Think, 1, 0);
  StepSeconds(3.2);
  // Well past 3 s, and about 0.2 s into a beat, so the limits of 0.05 s below tell a restart from
  // tracks that played on.
  ASSERT_GT(thinking().time(), 3.0f);
  ASSERT_TRUE(audio.Reset({engine::AudioSpeakerMode::Mono}));
  EXPECT_TRUE(title().isPlaying());
  EXPECT_TRUE(thinking().isPlaying());
  EXPECT_TRUE(party().isPlaying());
  engine.StepFrame();
  EXPECT_LT(title().time(), 0.05f);
  EXPECT_LT(thinking().time(), 0.05f);
  EXPECT_LT(party().time(), 0.05f);
  EXPECT_LT(MusicManager::beatTime(), 0.05f);
}

TEST_F(MusicManagerTest, ASecondManagerDestroysItselfAndADestroyedOneMakesRoom) {
  engine::GameObject& second = scene.CreateGameObject("Music 2");
  auto& duplicate = second.AddComponent<MusicManager>();
  // The duplicate is removed during the next frame, so a Ref is kept: it compares equal to null
  // once its object is gone, which a plain reference could not show.
  engine::Ref<engine::GameObject> secondRef(&second);
  EXPECT_EQ(MusicManager::instance(), music);
  EXPECT_NE(MusicManager::instance(), &duplicate);
  engine.StepFrame();
  EXPECT_EQ(secondRef, nullptr);

  engine::Destroy(music->gameObject());
  engine.StepFrame();
  EXPECT_EQ(MusicManager::instance(), nullptr);
  const float beat = MusicManager::beatTime();
  engine.StepFrame();
  EXPECT_EQ(MusicManager::beatTime(), beat);  // kept while no manager exists
  auto& third = scene.CreateGameObject("Music 3").AddComponent<MusicManager>();
  EXPECT_EQ(MusicManager::instance(), &third);
}

// An hour of frames on the looping thinking track: every beat is seen once,
// none lost at the loop point and no drift. Only that track plays, to keep
// the run short.
class MusicLongRunTest : public AudioSceneTest {};

TEST_F(MusicLongRunTest, AnHourOfFramesSeesEveryBeatOnce) {
  engine::GameObject& object = scene.CreateGameObject("Music");
  auto& music = object.AddComponent<MusicManager>();
  engine::AudioSourceSettings settings;
  settings.loop = true;
  music.thinkingAudioSource = &object.AddComponent<engine::AudioSource>(settings);
  engine.StepFrame();
  music.PlayWorldMusic(MusicType::Think, 1, 0);
  ASSERT_NE(music.thinkingAudioSource->clip(), nullptr);
  const int frames = 60 * 60 * 60 + 20;  // an hour and a third of a beat
  long wraps = 0;
  for (int frame = 0; frame < frames; ++frame) {
    engine.StepFrame();
    if (MusicManager::beatTime() < MusicManager::prevBeatTime()) ++wraps;
  }
  // The first update reads the track at its start.
  const double trackSeconds = (frames - 1) / 60.0;
  // 216019 frames after the first are 3600.32 s, and divided by 0.75 that is 4800.4, so 4800
  // wraps. The 20 extra frames keep the end away from a beat boundary, where one frame would
  // change the count.
  EXPECT_EQ(wraps, static_cast<long>(trackSeconds / 0.75));
  // A 12 s loop holds exactly 16 beats, so the loop point falls on a beat and adds no wrap of its
  // own.
  EXPECT_GT(trackSeconds, 12.0 * 300);  // three hundred times round the loop
}

}  // namespace
