/*
 * Builds the scene's audio objects and wires their sources, clips and mixer groups into the
 * managers. Music and narration are set up on active objects, while the sound effect object stays
 * inactive until its table is full. The effect and interruption records come from AudioContent by
 * name, and the helpers here resolve those names to clips and groups. A name that can't be
 * resolved is logged and the building goes on.
 */
#include "presentation/audio_scene_objects.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "presentation/audio_content.h"
#include "presentation/music_manager.h"
#include "presentation/narration_audio_manager.h"
#include "presentation/sound_effect_manager.h"

namespace PresentationAudio {
namespace {

constexpr const char* kTag = "AudioScene";

// Null comes back both without an audio system and for an unknown group, but only the unknown
// group is warned about. Callers store the result unchecked.
engine::AudioMixerGroup* Group(const std::string& name) {
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  engine::AudioMixerGroup* group = audio ? audio->mixer().FindGroup(name) : nullptr;
  if (!group && audio) engine::Log::Warning(kTag, "The mixer has no group \"" + name + "\"");
  return group;
}

// A clip named by content; a missing one is an error naming what it was for,
// and that sound stays silent.
std::shared_ptr<const engine::AudioClip> LoadNamedClip(const std::string& path, const std::string& what) {
  std::shared_ptr<const engine::AudioClip> clip = engine::AudioClip::Load(path);
  if (!clip) engine::Log::Error(kTag, what + " names the clip \"" + path + "\", which is missing: it stays silent");
  return clip;
}

// Each track is a child object with one looping source, so music tracks can be routed to different
// groups. The clip may be null, to be supplied later. Callers keep the address of the returned
// component.
engine::AudioSource& AddTrack(engine::GameObject& parent, const char* name, const char* group,
                              std::shared_ptr<const engine::AudioClip> clip) {
  engine::GameObject& track = parent.scene().CreateGameObject(name, &parent.transform());
  engine::AudioSourceSettings settings;
  settings.clip = std::move(clip);
  settings.outputAudioMixerGroup = Group(group);
  settings.loop = true;
  return track.AddComponent<engine::AudioSource>(settings);
}

void AddMusic(engine::Scene& scene) {
  engine::GameObject& music = scene.CreateGameObject("Music");
  auto& manager = music.AddComponent<MusicManager>();
  manager.titleAudioSource = &AddTrack(music, "Title", GROUP_TITLE, LoadNamedClip(TITLE_CLIP, "The title music"));
  // The world clips come with the first PlayWorldMusic.
  manager.thinkingAudioSource = &AddTrack(music, "Thinking", GROUP_THINKING, nullptr);
  manager.partyAudioSource = &AddTrack(music, "Party", GROUP_PARTY, nullptr);
}

void AddSoundEffects(engine::Scene& scene) {
  // Inactive until the table is set: the manager builds its lookup when it wakes.
  engine::GameObject& object = scene.CreateGameObject("SoundEffects", nullptr, false);
  auto& manager = object.AddComponent<SoundEffectManager>();
  // Must be set before the loop, which uses it for records that name no group.
  manager.soundEffectMixer = Group(GROUP_SFX);
  for (const SoundEffectRecord& record : AudioContent::LoadSoundEffects()) {
    SoundEffectManager::SoundEffect entry;
    entry.type = record.type;
    entry.mixerGroup = record.mixerGroup.empty() ? manager.soundEffectMixer : Group(record.mixerGroup);
    entry.muteOtherEffect = record.muteOtherEffect;
    entry.effectToMute = record.effectToMute;
    entry.clipSource = record.clipSource;
    entry.shouldVaryPitch = record.shouldVaryPitch;
    for (const std::string& path : record.clips) {
      const std::string what = "The sound effect " + std::string(SoundEffectTypeName(record.type));
      // A clip that fails to load is left out, so the list holds no null; the effect itself is
      // still added, even if no clip remains.
      if (auto clip = LoadNamedClip(path, what)) entry.clips.push_back(std::move(clip));
    }
    // An effect with its own source gets a child object named after its type, routed to the group
    // chosen above. No clip is set on the source here; the clips stay in the entry.
    if (record.overrideAudioSource) {
      engine::GameObject& own =
          scene.CreateGameObject(std::string(SoundEffectTypeName(record.type)), &object.transform());
      engine::AudioSourceSettings settings;
      settings.outputAudioMixerGroup = entry.mixerGroup;
      entry.overrideAudioSource = true;
      entry.audioSource = &own.AddComponent<engine::AudioSource>(settings);
    }
    manager.soundEffects.push_back(std::move(entry));
  }
  // Has to come after the last entry is added: waking the manager sooner would build its lookup
  // from an incomplete table.
  object.SetActive(true);
}

void AddNarration(engine::Scene& scene) {
  engine::GameObject& object = scene.CreateGameObject("Narration");
  auto& manager = object.AddComponent<NarrationAudioManager>();
  engine::AudioSourceSettings settings;
  settings.outputAudioMixerGroup = Group(GROUP_NARRATION_BASE);
  manager.audioSource = &object.AddComponent<engine::AudioSource>(settings);
  for (const InterruptRecord& record : AudioContent::LoadInterrupts()) {
    // Unlike a sound effect, which stays in its table without clips, an interruption line whose
    // clip is missing is dropped altogether.
    if (auto clip = LoadNamedClip(record.clip, "The interruption line " + record.term)) {
      manager.interrupts.push_back({record.term, std::move(clip)});
    }
  }
}

}  // namespace

// Creates a new set of objects on every call without looking for existing ones, so call it once
// per scene.
void AddAudioObjects(engine::Scene& scene) {
  AddMusic(scene);
  AddSoundEffects(scene);
  AddNarration(scene);
}

}  // namespace PresentationAudio
