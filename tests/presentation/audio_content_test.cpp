// The shipped audio content as the game scene builder places it: the effect
// table, the routing of every source and the interruption lines.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/localization/localization.h"
#include "presentation/audio_content.h"
#include "presentation/audio_scene_objects.h"
#include "presentation/narration_audio_manager.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/world_view_data_manager.h"
#include "tests/presentation/audio_fixture.h"

namespace {

using audio_test::AudioSceneTest;

class AudioContentTest : public AudioSceneTest {
 protected:
  AudioContentTest() { PresentationAudio::AddAudioObjects(scene); }
  // A missing source or a source without a group gives "-", so a broken route fails the comparison
  // by name instead of crashing.
  static std::string GroupOf(const engine::AudioSource* source) {
    return source && source->outputAudioMixerGroup() ? source->outputAudioMixerGroup()->name() : "-";
  }
};

TEST_F(AudioContentTest, EveryPlayedTypeHasAnEntryWithItsClips) {
  SoundEffectManager* effects = SoundEffectManager::instance();
  ASSERT_NE(effects, nullptr);
  std::set<SoundEffectType> types;
  for (auto& entry : effects->soundEffects) {
    types.insert(entry.type);
    SCOPED_TRACE(SoundEffectTypeName(entry.type));
    // A LevelData entry takes its clip from a world's look, so it has to be asked for one; other
    // entries must bring their own list.
    if (entry.clipSource == SoundClipSource::LevelData) {
      EXPECT_NE(entry.GetAudioClip(-1), nullptr);
    } else {
      EXPECT_FALSE(entry.clips.empty());
    }
    if (entry.overrideAudioSource) {
      EXPECT_NE(entry.audioSource, nullptr);
    }
  }
  // Value 0 is left out and NarrationVolume is taken as the last type, so a type added after it is
  // not covered here.
  for (int t = 1; t <= static_cast<int>(SoundEffectType::NarrationVolume); ++t)
    EXPECT_TRUE(types.contains(static_cast<SoundEffectType>(t))) << SoundEffectTypeName(static_cast<SoundEffectType>(t));

  auto find = [&](SoundEffectType type) {
    return *std::find_if(effects->soundEffects.begin(), effects->soundEffects.end(),
                         [&](const auto& e) { return e.type == type; });
  };
  EXPECT_TRUE(find(SoundEffectType::FinalWinStinger).overrideAudioSource);
  EXPECT_EQ(find(SoundEffectType::NarrationVolume).clips.size(), 11u);
  for (SoundEffectType type : {SoundEffectType::WinStinger, SoundEffectType::FinalWinStinger,
                               SoundEffectType::UIConfirm, SoundEffectType::UICancel})
    EXPECT_EQ(find(type).clipSource, SoundClipSource::LevelData) << SoundEffectTypeName(type);
}

TEST_F(AudioContentTest, EverySourceIsRoutedToItsGroup) {
  MusicManager* music = MusicManager::instance();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(GroupOf(music->titleAudioSource.get()), "Title");
  EXPECT_EQ(GroupOf(music->partyAudioSource.get()), "Party");
  EXPECT_EQ(GroupOf(music->thinkingAudioSource.get()), "Thinking");

  SoundEffectManager* effects = SoundEffectManager::instance();
  ASSERT_NE(effects, nullptr);
  // Checked before anything is played, since playing a station effect changes the group of the
  // source it uses.
  for (const auto& source : effects->audioSources()) EXPECT_EQ(GroupOf(source.get()), "SFX");
  for (SoundEffectType type : {SoundEffectType::StationPress, SoundEffectType::StationPush,
                               SoundEffectType::StationToggle, SoundEffectType::StationTurntable,
                               SoundEffectType::StationTeleportAway, SoundEffectType::StationTeleportReturn}) {
    // No frame passes between the calls, so the six sounds play at once and each needs a source of
    // its own. A source taken over by a later call would leave fewer than the six counted below.
    effects->PlaySoundEffect(type);
  }
  int station = 0;
  for (const auto& source : effects->audioSources())
    if (source->isPlaying() && GroupOf(source.get()) == "Station") ++station;
  EXPECT_EQ(station, 6);

  NarrationAudioManager* narration = NarrationAudioManager::instance();
  ASSERT_NE(narration, nullptr);
  EXPECT_EQ(GroupOf(narration->audioSource.get()), "NarrationBase");
}

TEST_F(AudioContentTest, InterruptionLinesHaveClipsAndTermsInBothLanguages) {
  NarrationAudioManager* narration = NarrationAudioManager::instance();
  ASSERT_NE(narration, nullptr);
  // Without a lower bound an empty list would pass the loop below unchecked.
  ASSERT_GE(narration->interrupts.size(), 3u);
  engine::Localization::Reset();
  ASSERT_TRUE(engine::Localization::LoadTerms());
  for (const auto& line : narration->interrupts) {
    SCOPED_TRACE(line.term);
    ASSERT_NE(line.audioClip, nullptr);
    EXPECT_LT(line.audioClip->length(), 2.0f);
    for (const char* language : {"English", "French"}) {
      engine::Localization::SetCurrentLanguage(language);
      std::string text = engine::Localization::GetTranslation(line.term);
      EXPECT_FALSE(text.empty()) << language;
      // Getting the term itself back would mean that the language has no text for it.
      EXPECT_NE(text, line.term) << language;
    }
  }
  engine::Localization::Reset();
}

TEST_F(AudioContentTest, EveryShippedLookNamesItsOwnTracksStingersAndMenuClips) {
  // Replaces the fixture's own loader, whose looks stop at world 3, while this test reads worlds 0
  // to 12.
  WorldViewDataManager::ResetForTests();  // the shipped looks
  std::set<const engine::AudioClip*> thinking;
  for (int world = 0; world <= 12; ++world) {
    SCOPED_TRACE(world);
    const WorldViewData* look = WorldViewDataManager::GetWorldViewData(world);
    ASSERT_NE(look, nullptr);
    for (const ClipRef* clip : {&look->thinkingMusic, &look->partyMusic, &look->winStinger, &look->finalWinStinger,
                                &look->uiConfirm, &look->uiCancel}) {
      EXPECT_NE(clip->Load(), nullptr) << clip->path();
    }
    // World 0 must name the generic clips. Its thinking track stays out of the set, which counts
    // only the tracks of worlds 1 to 12.
    if (world == 0) {
      EXPECT_EQ(look->uiConfirm.path(), "Audio/Effects/UIConfirm");
      EXPECT_EQ(look->uiCancel.path(), "Audio/Effects/UICancel");
      EXPECT_EQ(look->winStinger.path(), "Audio/Effects/WinStinger");
      EXPECT_EQ(look->finalWinStinger.path(), "Audio/Effects/FinalWinStinger");
    } else {
      // Clips are compared by address, so two worlds that load the same clip object leave fewer
      // than twelve entries.
      thinking.insert(look->thinkingMusic.Load().get());
    }
  }
  EXPECT_EQ(thinking.size(), 12u);  // a track of its own for every world
}

TEST(AudioContentParseTest, AMalformedEntryIsSkippedWithAnErrorNamingIt) {
  engine::LogCapture log;
  // Five entries, of which those at 1, 2 and 3 are faulty: an unknown type, an unknown clip source
  // and a string where a boolean belongs. Entries 0 and 4 survive and close up, so UIConfirm is
  // found at table[1].
  auto table = AudioContent::ParseSoundEffects(nlohmann::json::parse(R"({"effects": [
      {"type": "Hover", "clips": ["Audio/Effects/Hover"], "shouldVaryPitch": true},
      {"type": "Humming"},
      {"type": "Jammed", "clipSource": "Elsewhere"},
      {"type": "Reset", "overrideAudioSource": "yes"},
      {"type": "UIConfirm", "clipSource": "LevelData", "mixerGroup": "SFX"}
  ]})"), "test table");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].type, SoundEffectType::Hover);
  EXPECT_TRUE(table[0].shouldVaryPitch);
  EXPECT_EQ(table[1].clipSource, SoundClipSource::LevelData);
  // Errors carry the caller's label and the entry's place counted from 0 in the input, not in the
  // resulting table.
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "test table, effect 1: \"type\" names no sound effect: Humming"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "effect 2: \"clipSource\""));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "effect 3: \"overrideAudioSource\""));

  // A top-level list has no "effects" member, so the result is empty and an error is logged;
  // nothing is thrown.
  EXPECT_TRUE(AudioContent::ParseSoundEffects(nlohmann::json::parse("[1, 2]"), "a list").empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "a list: \"effects\" is not a list"));
  // The second line has a term but no clip, so only the first is kept and the error names index 1.
  auto lines = AudioContent::ParseInterrupts(
      nlohmann::json::parse(R"({"interrupts": [{"term": "T", "clip": "C"}, {"term": "only"}]})"), "lines");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "lines, line 1: \"clip\" is missing"));
}

}  // namespace
