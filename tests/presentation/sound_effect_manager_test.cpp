/*
 * Runs a SoundEffectManager in a scene stepped at 1/60 s per frame and checks which sources sound,
 * how loud they are and what the mixer parameters become. Make builds the manager from a table of
 * entries; a test then either calls it directly or sends game events through EventManager, steps
 * the engine and looks at the result. Sounds without a source of their own show up in the
 * manager's pool, while the others must be looked up through the manager's table. The stinger
 * tests add a MusicManager, because queued stingers start on its beat clock.
 */
#include "presentation/sound_effect_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "settings/setting_display_hooks.h"
#include "tests/presentation/audio_fixture.h"

namespace {

using audio_test::AudioSceneTest;
using audio_test::Constant;
using Effect = SoundEffectManager::SoundEffect;
using EventBus::EventManager;

constexpr const char* kStation = SoundEffectManager::MIXER_PARAM_STATION_VOLUME;
constexpr const char* kNarrationBase = SoundEffectManager::MIXER_PARAM_BASE_NARRATION_VOLUME;

class SoundEffectManagerTest : public AudioSceneTest {
 protected:
  Effect Entry(SoundEffectType type, std::vector<std::shared_ptr<const engine::AudioClip>> clips) {
    Effect effect;
    effect.type = type;
    effect.clips = std::move(clips);
    return effect;
  }

  // An entry on its own source, made on a child of the manager's object.
  Effect OwnSource(SoundEffectType type, std::shared_ptr<const engine::AudioClip> clip) {
    // Only the flag is set here. The source itself does not exist until Make creates it, so an
    // entry from this helper has to go through Make before it can play.
    Effect effect = Entry(type, {std::move(clip)});
    effect.overrideAudioSource = true;
    return effect;
  }

  // The object is created inactive and switched on last, so that the mixer group and the table are
  // already filled when the manager comes to life.
  SoundEffectManager& Make(std::vector<Effect> table) {
    engine::GameObject& object = scene.CreateGameObject("Effects", nullptr, false);
    for (Effect& effect : table) {
      if (!effect.overrideAudioSource) continue;
      engine::GameObject& own = scene.CreateGameObject("own", &object.transform());
      // The pointer goes into the local table before the table is moved into the manager. Tests
      // therefore reach an own source through soundEffects, not through the entry they built.
      effect.audioSource = &own.AddComponent<engine::AudioSource>();
    }
    auto& manager = object.AddComponent<SoundEffectManager>();
    manager.soundEffectMixer = audio.mixer().FindGroup("SFX");
    manager.soundEffects = std::move(table);
    object.SetActive(true);
    return manager;
  }

  // Pooled sources playing the clip.
  static int Playing(const SoundEffectManager& manager, const std::shared_ptr<const engine::AudioClip>& clip) {
    // Clips are compared by pointer, so two clips of equal length still count apart. Own sources
    // are not in this list and would give 0.
    int count = 0;
    for (const auto& source : manager.audioSources())
      if (source && source->isPlaying() && source->clip() == clip) ++count;
    return count;
  }

  // Half a second each: long enough to overlap over a few frames, short enough to end within a
  // longer step.
  std::shared_ptr<const engine::AudioClip> a = Constant(0.5f), b = Constant(0.5f), c = Constant(0.5f);
};

TEST_F(SoundEffectManagerTest, RepeatsWithinTheDebounceTimeAreDropped) {
  auto& effects = Make({Entry(SoundEffectType::PlacePiece, {a}), Entry(SoundEffectType::RemovePiece, {b})});
  effects.PlaySoundEffect(SoundEffectType::PlacePiece);
  effects.PlaySoundEffect(SoundEffectType::PlacePiece);
  // The block is kept per type, so another type passes in the same frame.
  effects.PlaySoundEffect(SoundEffectType::RemovePiece);
  EXPECT_EQ(Playing(effects, a), 1);
  EXPECT_EQ(Playing(effects, b), 1);

  engine.StepFrame();  // 0 s counted: still blocked
  effects.PlaySoundEffect(SoundEffectType::PlacePiece);
  EXPECT_EQ(Playing(effects, a), 1);
  engine.StepFrame();  // 1/60 s counted is over 0.01 s: the walk lets it go
  effects.PlaySoundEffect(SoundEffectType::PlacePiece);
  // The first play of the 0.5 s clip still sounds after two frames, so a play that got through
  // raises the count to 2.
  EXPECT_EQ(Playing(effects, a), 2);
}

TEST_F(SoundEffectManagerTest, ThePoolGrowsForOverlapsAndReusesAFinishedSourceFirst) {
  auto shortClip = Constant(0.1f);
  auto& effects = Make({Entry(SoundEffectType::PlacePiece, {shortClip}), Entry(SoundEffectType::Hover, {a}),
                        Entry(SoundEffectType::Jammed, {b})});
  // The pool starts with one source and grows only when no source is free.
  ASSERT_EQ(effects.audioSources().size(), 1u);
  effects.PlaySoundEffect(SoundEffectType::PlacePiece);
  effects.PlaySoundEffect(SoundEffectType::Hover, 1.0f);  // scheduled counts as playing
  effects.PlaySoundEffect(SoundEffectType::Jammed);
  EXPECT_EQ(effects.audioSources().size(), 3u);
  EXPECT_TRUE(effects.audioSources()[1]->isPlaying());

  // At 0.3 s the 0.1 s clip has ended, the 0.5 s clip still sounds and the Hover clip still waits
  // for its 1 s delay, so only source 0 is free.
  StepSeconds(0.3);  // the short clip is done; the others still sound
  ASSERT_FALSE(effects.audioSources()[0]->isPlaying());
  effects.PlaySoundEffect(SoundEffectType::PlacePiece);
  EXPECT_EQ(effects.audioSources().size(), 3u);
  EXPECT_TRUE(effects.audioSources()[0]->isPlaying());
}

TEST_F(SoundEffectManagerTest, ClipsInTurnStartAtTheSecondAndWrap) {
  Effect entry = Entry(SoundEffectType::Hover, {a, b, c});
  // An index of -1 moves the turn on before it reads the clip. From the starting turn 0 this gives
  // 1, 2, then 0 after the wrap, then 1.
  std::vector<std::shared_ptr<const engine::AudioClip>> expected = {b, c, a, b};
  for (const auto& clip : expected) EXPECT_EQ(entry.GetAudioClip(-1), clip);
  EXPECT_EQ(entry.GetAudioClip(0), a);  // by index, the turn unchanged
  // The turn still stands at 1 after the lookup by index, so the next one is 2, which is c.
  EXPECT_EQ(entry.GetAudioClip(-1), c);

  // With one clip the turn wraps from 0 straight back to 0.
  Effect single = Entry(SoundEffectType::Hover, {a});
  EXPECT_EQ(single.GetAudioClip(-1), a);
  EXPECT_EQ(single.GetAudioClip(-1), a);
}

TEST_F(SoundEffectManagerTest, AnIndexBeyondTheClipsOrATypeWithoutAnEntryWarnsAndPlaysSafely) {
  auto& effects = Make({Entry(SoundEffectType::Hover, {a, b})});
  engine::LogCapture log;
  // Index 5 is outside the two clips. The call warns and falls back to the turn, which moves from
  // 0 to 1 and gives b.
  effects.PlaySoundEffect(SoundEffectType::Hover, 0, 5);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Clip 5 of Hover"));
  EXPECT_EQ(Playing(effects, b), 1);  // the next in turn

  effects.PlaySoundEffect(SoundEffectType::Reset);
  // The debounce applies even to a type that has no entry, so the second call is dropped before it
  // can warn again.
  effects.PlaySoundEffect(SoundEffectType::Reset);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Clip missing for Reset"));
  EXPECT_EQ(std::count_if(log.entries().begin(), log.entries().end(),
                          [](const engine::LogEntry& e) { return e.message.find("Clip missing") != std::string::npos; }),
            1);  // still debounced
  // Nothing is expected of these two calls except that they, and the frames that count down the
  // debounce afterwards, finish without a crash.
  effects.PlaySoundEffect(static_cast<SoundEffectType>(99));
  effects.PlaySoundEffect(SoundEffectType::None);
  engine.StepFrames(3);
}

TEST_F(SoundEffectManagerTest, AnOwnSourceFadedOutByAnotherPlaysAtFullVolumeAgain) {
  Effect powerDown = OwnSource(SoundEffectType::PowerDown, Constant(2.0f));
  // Playing PowerDown starts a fade of the PowerUp source.
  powerDown.muteOtherEffect = true;
  powerDown.effectToMute = SoundEffectType::PowerUp;
  auto& effects = Make({OwnSource(SoundEffectType::PowerUp, Constant(2.0f)), powerDown});
  effects.PlaySoundEffect(SoundEffectType::PowerUp);
  StepSeconds(0.2);
  engine::AudioSource& up = *effects.soundEffects[0].audioSource;
  effects.PlaySoundEffect(SoundEffectType::PowerDown);
  StepSeconds(0.15);
  // After 0.15 s the fade has to be under way but not finished; both bounds matter, because the
  // replay below must interrupt a running fade.
  EXPECT_LT(up.volume(), 0.75f);
  EXPECT_GT(up.volume(), 0.0f);

  effects.PlaySoundEffect(SoundEffectType::PowerUp);  // while its fade still runs
  EXPECT_EQ(up.volume(), 1.0f);
  // A fade left running would pull the volume down again or stop the source during this half
  // second. The 2 s clip is far from its end, so silence could only come from the fade.
  StepSeconds(0.5);
  EXPECT_EQ(up.volume(), 1.0f);
  EXPECT_TRUE(up.isPlaying());
}

TEST_F(SoundEffectManagerTest, PitchVariesWithinItsRangeOnlyWhereAsked) {
  Effect varied = Entry(SoundEffectType::Hover, {a});
  varied.shouldVaryPitch = true;
  auto& effects = Make({varied, Entry(SoundEffectType::Jammed, {b})});
  std::vector<float> pitches;
  // Eight rounds of two frames last about 0.27 s, less than the clips, so no source is freed and
  // each round's sounds land on new ones.
  for (int i = 0; i < 8; ++i) {
    effects.PlaySoundEffect(SoundEffectType::Hover);
    effects.PlaySoundEffect(SoundEffectType::Jammed);
    for (const auto& source : effects.audioSources()) {
      if (!source->isPlaying()) continue;
      if (source->clip() == b) {
        EXPECT_EQ(source->pitch(), 1.0f);
      }
    }
    // Two frames let the debounce of both types run out before the next round.
    engine.StepFrames(2);
    // The 0 is a marker: if no source plays clip a, it stays and fails the lower bound below.
    // Otherwise the last match in the pool, the newest source, sets the value.
    pitches.push_back(0);
    for (const auto& source : effects.audioSources())
      if (source->clip() == a && source->isPlaying()) pitches.back() = source->pitch();
  }
  for (float pitch : pitches) {
    EXPECT_GE(pitch, 0.95f);
    EXPECT_LE(pitch, 1.05f);
  }
  // A pitch that is never varied would pass the range check, so at least two of the eight must
  // differ.
  EXPECT_GT(*std::max_element(pitches.begin(), pitches.end()) - *std::min_element(pitches.begin(), pitches.end()),
            0.0f);
}

// Stingers wait for the next wrap of the beat clock.
class StingerTest : public SoundEffectManagerTest {
 protected:
  // The title track loops over 12 s, so it does not run out during these tests, which take less
  // than 3 s each.
  StingerTest() {
    engine::GameObject& musicObject = scene.CreateGameObject("Music");
    auto& music = musicObject.AddComponent<MusicManager>();
    engine::AudioSourceSettings settings;
    settings.clip = Constant(12.0f);
    settings.loop = true;
    music.titleAudioSource = &musicObject.AddComponent<engine::AudioSource>(settings);
  }
};

TEST_F(StingerTest, AWinMidBeatPlaysOnceAtTheNextWrapEvenAfterTheFactoryStopped) {
  auto win = Constant(2.0f);
  auto& effects = Make({Entry(SoundEffectType::WinStinger, {win})});
  StepSeconds(0.3);  // mid-beat
  EventManager::SendEvent(EvStageCompleted(false));
  // The second event must not queue a second stinger, and the stop event after it must not cancel
  // the first.
  EventManager::SendEvent(EvStageCompleted(false));
  EventManager::SendEvent(EvSimulationStopped(false));
  int playedAtFrame = -1;
  for (int frame = 0; frame < 60 && playedAtFrame < 0; ++frame) {
    engine.StepFrame();
    if (Playing(effects, win) > 0) {
      playedAtFrame = frame;
      // A beat time below the previous one means the clock has just wrapped.
      EXPECT_LT(MusicManager::beatTime(), MusicManager::prevBeatTime());
    }
  }
  ASSERT_GE(playedAtFrame, 0);
  // The stinger starts in the frame of the wrap, so the beat time is at most one frame past zero.
  EXPECT_NEAR(MusicManager::beatTime(), 0.0f, 1.0f / 60.0f + 1e-4f);
  StepSeconds(1.0);  // past the next wrap too
  // The clip lasts 2 s and still sounds here, so a second play at a later wrap would make the
  // count 2.
  EXPECT_EQ(Playing(effects, win), 1);
}

TEST_F(StingerTest, TheFinalStingerIsQueuedByTheFinalStageFlag) {
  auto final = Constant(8.0f);
  auto& effects = Make({Entry(SoundEffectType::WinStinger, {a}), OwnSource(SoundEffectType::FinalWinStinger, final)});
  EventManager::SendEvent(EvStageCompleted(true));
  // Long enough for the next wrap to come, as the stinger does not start when the event is sent.
  StepSeconds(0.8);
  EXPECT_TRUE(effects.soundEffects[1].audioSource->isPlaying());
  EXPECT_EQ(Playing(effects, a), 0);
}

TEST_F(SoundEffectManagerTest, StationLevelTable) {
  struct Case {
    const char* name;
    float volume;
    bool fastForward;
    bool finalStinger;
    int musicLevel;
    float decibels;
  };
  // The level is 20 * log10 of the volume times its factors: 0.5 for fast-forward and 0.25 under
  // the final stinger. Both together give 0.125, or -18.0618 dB, the same as volume 0.5 under the
  // stinger. With the music level at 0 the stinger lowers nothing. Volumes above 1 count as 1, and
  // 0 ends at the floor of -60 dB.
  const std::vector<Case> cases = {
      {"full", 1, false, false, 7, 0.0f},
      {"fast-forward", 1, true, false, 7, -6.0206f},
      {"fast-forward under the final stinger", 1, true, true, 7, -18.0618f},
      {"final stinger with the music off", 1, false, true, 0, 0.0f},
      {"half", 0.5f, false, true, 7, -18.0618f},
      {"silent", 0, false, false, 7, -60.0f},
      {"above one", 2, false, false, 7, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto final = Constant(8.0f);
    auto& effects = Make({OwnSource(SoundEffectType::FinalWinStinger, final)});
    SetLevels(c.musicLevel, 7, 7);
    // Set in each case, so that the value from the case before does not carry over.
    GameplayManager::_ff = c.fastForward;
    if (c.finalStinger) {
      effects.PlaySoundEffect(SoundEffectType::FinalWinStinger);
      engine.StepFrame();
    }
    effects.UpdateStationVolume(c.volume);
    EXPECT_NEAR(Param(kStation), c.decibels, 1e-3f);
    // The manager has to be gone before the next case calls Make, or the new one would count as a
    // duplicate and destroy itself.
    engine::DestroyImmediate(effects.gameObject());
  }
}

TEST_F(SoundEffectManagerTest, TheStationLevelRisesAgainAfterTheFinalStingersFirstSixAndAHalfSeconds) {
  auto& effects = Make({OwnSource(SoundEffectType::FinalWinStinger, Constant(8.0f))});
  effects.PlaySoundEffect(SoundEffectType::FinalWinStinger);
  StepSeconds(6.4);
  effects.UpdateStationVolume(1);
  // 20 * log10(0.25) is -12.04 dB: at 6.4 s the stinger still lowers the station.
  EXPECT_NEAR(Param(kStation), -12.04f, 0.01f);
  StepSeconds(0.2);
  effects.UpdateStationVolume(1);
  // At 6.6 s the level is back to full although the 8 s clip is still playing, so the limit is a
  // time and not the end of the clip.
  EXPECT_EQ(Param(kStation), 0.0f);
}

TEST_F(SoundEffectManagerTest, WithoutAFinalStingerEntryTheStationLevelStillWorks) {
  // With an empty table there is no stinger to look up, and only the fast-forward half applies.
  auto& effects = Make({});
  GameplayManager::_ff = true;
  effects.UpdateStationVolume(1);
  EXPECT_NEAR(Param(kStation), -6.0206f, 1e-3f);
}

TEST_F(SoundEffectManagerTest, LouderNarrationTruthTableIsReevaluatedOnEachLevel) {
  struct Case {
    int music, sound, narration;
    bool louder;
  };
  // The flag is false only when the music is off, the sound is at most 2 and the narration is at
  // least two above the sound: 0, 2, 4 passes all three, while 0, 2, 3 fails the last.
  const std::vector<Case> cases = {
      {0, 0, 0, true},    // narration not two above music
      {0, 2, 4, false},   // music off, sound low, narration two above both
      {0, 2, 11, false},  //
      {1, 0, 11, true},   // music on
      {0, 3, 11, true},   // sound above 2
      {0, 2, 3, true},    // narration one above sound
      {0, 1, 1, true},    // narration one above music
      {7, 7, 7, true},    // the defaults
  };
  auto& effects = Make({});
  // Each of the three volume settings must trigger the evaluation by itself. A type that did not
  // would keep the true left by the round before and fail on the second row.
  for (SettingType type : {SettingType::MusicVolume, SettingType::SoundVolume, SettingType::NarrationVolume}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(type) << ": " << c.music << " " << c.sound << " "
                                      << c.narration);
      SetLevels(c.music, c.sound, c.narration);
      EventManager::SendEvent(EvSettingsUpdated(type));
      EXPECT_EQ(effects.shouldIncreaseNarrationVolumeDuringPlay(), c.louder);
      EventManager::SendEvent(EvSimulationStarted(false));
      // The base is raised only while a simulation runs, and only if the flag is set. 4.0824 dB is
      // a factor of 1.6.
      EXPECT_NEAR(Param(kNarrationBase), c.louder ? 4.0824f : 0.0f, 1e-4f);
      EventManager::SendEvent(EvSimulationStopped(false));
      EXPECT_EQ(Param(kNarrationBase), 0.0f);
    }
  }
  // Other settings leave the flag as it was.
  SetLevels(0, 2, 11);
  EventManager::SendEvent(EvSettingsUpdated(SettingType::MusicVolume));
  SetLevels(7, 7, 7);
  EventManager::SendEvent(EvSettingsUpdated(SettingType::FastMode));
  // Levels of 7, 7, 7 would give true, so a false here shows that the FastMode event evaluated
  // nothing.
  EXPECT_FALSE(effects.shouldIncreaseNarrationVolumeDuringPlay());
}

TEST_F(SoundEffectManagerTest, TheFlagIsEvaluatedOnCreationAndAStageLoadResetsTheBase) {
  // The levels are set before Make, and no settings event is sent before the first check.
  SetLevels(0, 2, 11);
  auto& effects = Make({});
  EXPECT_FALSE(effects.shouldIncreaseNarrationVolumeDuringPlay());
  SetLevels(7, 7, 7);
  EventManager::SendEvent(EvSettingsUpdated(SettingType::SoundVolume));
  EventManager::SendEvent(EvSimulationStarted(true));
  EXPECT_NEAR(Param(kNarrationBase), 4.0824f, 1e-4f);
  // No stop event comes first: loading a stage has to lower the base on its own.
  EventManager::SendEvent(EvStageLoaded());
  EXPECT_EQ(Param(kNarrationBase), 0.0f);
}

TEST_F(SoundEffectManagerTest, FailureJamsAndSelectionHoversOnlyOffPhones) {
  KWB::SetPhoneBuildForTests(true);
  auto& effects = Make({Entry(SoundEffectType::Jammed, {a}), Entry(SoundEffectType::Hover, {b})});
  EventManager::SendEvent(EvStageFailed(SimulationResult::Jammed));
  EXPECT_EQ(Playing(effects, a), 1);
  EventManager::SendEvent(EvStageSelected());
  EXPECT_EQ(Playing(effects, b), 0);
  // Turning the phone build off lets the same event play the hover sound, and it also leaves the
  // flag off for the tests that follow.
  KWB::SetPhoneBuildForTests(false);
  EventManager::SendEvent(EvStageSelected());
  EXPECT_EQ(Playing(effects, b), 1);
}

TEST_F(SoundEffectManagerTest, NarrationPreviewTakesTheLevelsClip) {
  std::vector<std::shared_ptr<const engine::AudioClip>> levels;
  for (int i = 0; i < 11; ++i) levels.push_back(Constant(0.2f));
  auto& effects = Make({Entry(SoundEffectType::NarrationVolume, levels)});
  struct Case {
    int level;
    std::size_t clip;
  };
  // Level 0 passes -1: the next in turn from the entry's start.
  for (const Case c : {Case{1, 0}, Case{11, 10}, Case{0, 1}, Case{12, 2}}) {
    SCOPED_TRACE(c.level);
    effects.PlayNarrationVolumeSoundEffect(c.level);
    EXPECT_EQ(Playing(effects, levels[c.clip]), 1);
    // Outlasts the 0.2 s clip, so the previous preview is over before the next one starts.
    StepSeconds(0.3);
  }
}

TEST_F(SoundEffectManagerTest, TheNarrationLevelDisplaySampleReachesTheManagerWhileItLives) {
  std::vector<std::shared_ptr<const engine::AudioClip>> levels;
  for (int i = 0; i < 11; ++i) levels.push_back(Constant(0.2f));
  auto& effects = Make({Entry(SoundEffectType::NarrationVolume, levels)});
  SettingDisplayHooks::PlayNarrationSample(4);
  // The hook takes the same level as the manager's own method: level 4 plays clip 3.
  EXPECT_EQ(Playing(effects, levels[3]), 1);
  engine::DestroyImmediate(effects.gameObject());
  SettingDisplayHooks::PlayNarrationSample(5);  // unregistered: nothing, no crash
}

TEST_F(SoundEffectManagerTest, ADuplicateDestroysItselfAndNeverAnswersAnEvent) {
  auto& first = Make({Entry(SoundEffectType::Jammed, {a})});
  auto& second = Make({Entry(SoundEffectType::Jammed, {b})});
  // The reference turns null once the object is destroyed, which makes it possible to check for
  // that without touching a dead object.
  engine::Ref<engine::GameObject> secondObject(&second.gameObject());
  EXPECT_EQ(SoundEffectManager::instance(), &first);
  // Sent before the duplicate is removed in the next frame, so it must already be deaf to events
  // while it still exists.
  EventManager::SendEvent(EvStageFailed(SimulationResult::Jammed));
  EXPECT_EQ(Playing(first, a), 1);
  EXPECT_EQ(Playing(second, b), 0);
  engine.StepFrame();
  EXPECT_EQ(secondObject, nullptr);

  engine::DestroyImmediate(first.gameObject());
  EXPECT_EQ(SoundEffectManager::instance(), nullptr);
  auto& third = Make({Entry(SoundEffectType::Jammed, {c})});
  EXPECT_EQ(SoundEffectManager::instance(), &third);
  // Two frames give a manager wrongly taken for a duplicate time to disappear.
  engine.StepFrames(2);
  EventManager::SendEvent(EvStageFailed(SimulationResult::Jammed));
  EXPECT_EQ(Playing(third, c), 1);
}

}  // namespace
