/*
 * Plays sound effects by type and sets the mixer levels for stations and narration. Game events
 * and direct calls lead to PlaySoundEffect, which drops quick repeats, picks a clip and plays it
 * on an idle shared source or on the effect's own. Win stingers are only queued by their event,
 * and Update starts them when the music's beat time starts over. Only the component that claimed
 * the instance in Awake subscribes and plays; any other stays inert.
 */
#include "presentation/sound_effect_manager.h"

#include <random>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/decibels.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "presentation/audio_instance.h"
#include "presentation/audio_look.h"
#include "presentation/presentation_random.h"
#include "presentation/music_manager.h"
#include "settings/setting_display_hooks.h"
#include "settings/settings_manager.h"

namespace {

constexpr const char* kTag = "SoundEffects";
// Relies on NarrationVolume being the highest value of the enum; Find returns null for a type
// beyond it.
constexpr std::size_t kTypeCount = static_cast<std::size_t>(SoundEffectType::NarrationVolume) + 1;

engine::AudioMixer* Mixer() {
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  return audio ? &audio->mixer() : nullptr;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> SoundEffectManager::SoundEffect::GetAudioClip(int clipIndex) {
  if (clipSource == SoundClipSource::LevelData) {
    // Clips from the level data follow the current look, and clipIndex plays no part in them.
    WorldAudioClips look = AudioLook::Current();
    switch (type) {
      case SoundEffectType::WinStinger: return look.winStinger;
      case SoundEffectType::FinalWinStinger: return look.finalWinStinger;
      case SoundEffectType::UIConfirm: return look.uiConfirm;
      case SoundEffectType::UICancel: return look.uiCancel;
      default: return nullptr;
    }
  }
  if (clips.empty()) return nullptr;
  const int count = static_cast<int>(clips.size());
  if (clipIndex != -1) {
    if (clipIndex >= 0 && clipIndex < count) return clips[clipIndex];
    // The narration preview passes level - 1, and a stored level may lie outside 1 to 11.
    engine::Log::Warning(kTag, "Clip " + std::to_string(clipIndex) + " of " +
                                   std::string(SoundEffectTypeName(type)) + " does not exist; the next in turn plays");
  }
  // Steps before reading, so clips take turns: with 3 clips a seed of 0 plays 1, then 2, then 0. A
  // negative seed can leave a negative remainder, (-5 + 1) % 3 being -1, which is set to 0 to stay
  // inside the list.
  seed = (seed + 1) % count;
  if (seed < 0) seed = 0;
  return clips[seed];
}

void SoundEffectManager::Awake() {
  _isInstance = ClaimInstance(_instance, *this);
  if (!_isInstance) return;

  _soundEffectDict.assign(kTypeCount, -1);
  for (std::size_t i = 0; i < soundEffects.size(); ++i) {
    const auto index = static_cast<std::size_t>(soundEffects[i].type);
    // When two entries share a type, the first one wins; -1 marks a type without an entry.
    if (index < kTypeCount && _soundEffectDict[index] < 0) _soundEffectDict[index] = static_cast<int>(i);
  }
  // A type is listed at most once at a time, so this room is enough for all the types and playing
  // a sound does not regrow the lists.
  _debounceKeys.reserve(kTypeCount);
  _debounceValues.reserve(kTypeCount);
  AddAudioSource();
  CheckShouldIncreaseNarrationDuringPlay();

  using EventBus::EventManager;
  EventManager::Subscribe<&SoundEffectManager::OnSimulationStarted>(this);
  EventManager::Subscribe<&SoundEffectManager::OnSimulationStopped>(this);
  EventManager::Subscribe<&SoundEffectManager::OnStageFailed>(this);
  EventManager::Subscribe<&SoundEffectManager::OnStageSelected>(this);
  EventManager::Subscribe<&SoundEffectManager::OnStageCompleted>(this);
  EventManager::Subscribe<&SoundEffectManager::OnSettingsUpdated>(this);
  EventManager::Subscribe<&SoundEffectManager::OnStageLoaded>(this);

  // The hook captures nothing and looks the instance up when it runs, so it holds no pointer to a
  // manager that may be gone.
  SettingDisplayHooks::SetNarrationSampleHook([](int level) {
    if (SoundEffectManager* manager = instance()) manager->PlayNarrationVolumeSoundEffect(level);
  });

  // Without the entry the station level simply never ducks under it.
  if (SoundEffect* final = Find(SoundEffectType::FinalWinStinger)) _finalWinStingerAudioSource = final->audioSource;
}

void SoundEffectManager::OnDestroy() {
  // A component that lost the claim never subscribed, and must not clear the hook set by the one
  // that won.
  if (!_isInstance) return;
  SettingDisplayHooks::SetNarrationSampleHook({});
  using EventBus::EventManager;
  EventManager::Unsubscribe<&SoundEffectManager::OnSimulationStarted>(this);
  EventManager::Unsubscribe<&SoundEffectManager::OnSimulationStopped>(this);
  EventManager::Unsubscribe<&SoundEffectManager::OnStageFailed>(this);
  EventManager::Unsubscribe<&SoundEffectManager::OnStageSelected>(this);
  EventManager::Unsubscribe<&SoundEffectManager::OnStageCompleted>(this);
  EventManager::Unsubscribe<&SoundEffectManager::OnSettingsUpdated>(this);
  EventManager::Unsubscribe<&SoundEffectManager::OnStageLoaded>(this);
}

// The result points into soundEffects, so it must not be kept across a change to that list.
SoundEffectManager::SoundEffect* SoundEffectManager::Find(SoundEffectType type) {
  const auto index = static_cast<std::size_t>(type);
  if (index >= _soundEffectDict.size() || _soundEffectDict[index] < 0) return nullptr;
  return &soundEffects[static_cast<std::size_t>(_soundEffectDict[index])];
}

engine::AudioSource& SoundEffectManager::AddAudioSource() {
  engine::AudioSourceSettings settings;
  settings.outputAudioMixerGroup = soundEffectMixer;
  auto& source = gameObject().AddComponent<engine::AudioSource>(settings);
  _audioSources.emplace_back(&source);
  return source;
}

// The first idle source is reused and a new one is added only when all are busy, so the list grows
// with the number of sounds playing at once and is not cut back.
engine::AudioSource& SoundEffectManager::GetAudioSource() {
  for (const engine::Ref<engine::AudioSource>& source : _audioSources) {
    if (source && !source->isPlaying()) return *source;
  }
  return AddAudioSource();
}

bool SoundEffectManager::IsDebounced(SoundEffectType type) const {
  for (SoundEffectType key : _debounceKeys) {
    if (key == type) return true;
  }
  return false;
}

void SoundEffectManager::PlaySoundEffect(SoundEffectType soundEffect, float delay, int clipIndex) {
  if (!_isInstance) return;
  if (soundEffect == SoundEffectType::None || IsDebounced(soundEffect)) return;
  // Noted before the clip is looked up, so an effect without a clip is also held back and does not
  // log its warning on every call.
  _debounceKeys.push_back(soundEffect);
  _debounceValues.push_back(0.0f);

  SoundEffect* entry = Find(soundEffect);
  std::shared_ptr<const engine::AudioClip> clip = entry ? entry->GetAudioClip(clipIndex) : nullptr;
  if (!clip) {
    engine::Log::Warning(kTag, "Clip missing for " + std::string(SoundEffectTypeName(soundEffect)));
    return;
  }

  engine::AudioSource* source = nullptr;
  if (entry->overrideAudioSource) {
    source = entry->audioSource.get();
    if (!source) {
      engine::Log::Warning(kTag, "The own source of " + std::string(SoundEffectTypeName(soundEffect)) + " is gone");
      return;
    }
  } else {
    source = &GetAudioSource();
    // A shared source may have last played another effect, so its group is set on each use, with
    // the manager's own group as the fallback.
    source->SetOutputAudioMixerGroup(entry->mixerGroup ? entry->mixerGroup : soundEffectMixer);
  }

  // Only an effect with its own source can be muted, because a shared source may by now be playing
  // something else. Comparing the sources keeps an effect from fading the very source it is about
  // to use.
  if (entry->muteOtherEffect) {
    SoundEffect* other = Find(entry->effectToMute);
    if (other && other->overrideAudioSource && other->audioSource && other->audioSource.get() != source &&
        other->audioSource->isPlaying())
      other->audioSource->FadeVolume(0.0f, FADE_OUT_DURATION);
  }

  source->SetClip(std::move(clip));
  // SetVolume also ends a fade still running on this source.
  source->SetVolume(1.0f);
  // Set on every play, as a reused source would otherwise keep the varied pitch of the effect
  // before it.
  float pitch = 1.0f;
  if (entry->shouldVaryPitch)
    pitch = std::uniform_real_distribution<float>(PITCH_VARIANCE_MIN, PITCH_VARIANCE_MAX)(PresentationRandom::Generator());
  source->SetPitch(pitch);
  source->PlayDelayed(delay);
}

void SoundEffectManager::Update() {
  if (!_isInstance) return;
  // A beat time below the previous one means that it has started over, so a queued stinger waits
  // for that point in the music. Each flag is cleared once its stinger has been requested.
  if ((_winSingerQueued || _finalWinSingerQueued) && MusicManager::beatTime() < MusicManager::prevBeatTime()) {
    if (_winSingerQueued) {
      PlaySoundEffect(SoundEffectType::WinStinger);
      _winSingerQueued = false;
    }
    if (_finalWinSingerQueued) {
      PlaySoundEffect(SoundEffectType::FinalWinStinger);
      _finalWinSingerQueued = false;
    }
  }
  const float delta = engine::Time::unscaledDeltaTime();
  // Goes backwards so that erasing an entry does not shift one still to be visited. Both lists
  // lose the same index, which keeps each type paired with its time.
  for (std::size_t i = _debounceKeys.size(); i-- > 0;) {
    // The time is tested before this frame's share is added, so an entry that passes the limit now
    // is removed in the next Update. Until then the type stays silent.
    if (_debounceValues[i] > DEBOUNCE_TIME) {
      _debounceKeys.erase(_debounceKeys.begin() + static_cast<std::ptrdiff_t>(i));
      _debounceValues.erase(_debounceValues.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      _debounceValues[i] += delta;
    }
  }
}

// The two reductions multiply, so fast-forwarding during the opening of the final stinger applies
// both. The stinger's part is skipped when the music level is 0. The gain is converted to decibels
// with a floor, since a gain of 0 has no finite value there.
void SoundEffectManager::UpdateStationVolume(float volume) {
  if (GameplayManager::isFastForwarding()) volume *= FAST_FORWARD_STATION_VOLUME_MULTIPLIER;
  if (_finalWinStingerAudioSource && _finalWinStingerAudioSource->isPlaying() &&
      _finalWinStingerAudioSource->time() < FINAL_STINGER_DUCK_TIME && SettingsManager::GetMusicLevel() > 0)
    volume *= FINAL_STINGER_STATION_VOLUME_MULTIPLIER;
  if (engine::AudioMixer* mixer = Mixer())
    mixer->SetFloat(MIXER_PARAM_STATION_VOLUME, engine::Decibels::FromGain(volume, engine::Decibels::kLevelFloorGain));
}

void SoundEffectManager::PlayNarrationVolumeSoundEffect(int volumeLevel) {
  // Level 1 plays clip 0. Level 0 gives -1, which GetAudioClip reads as no choice, so the next
  // clip in turn plays.
  PlaySoundEffect(SoundEffectType::NarrationVolume, 0.0f, volumeLevel - 1);
}

void SoundEffectManager::CheckShouldIncreaseNarrationDuringPlay() {
  const int music = SettingsManager::GetMusicLevel();
  const int sound = SettingsManager::GetSFXLevel();
  const int narration = SettingsManager::GetNarrationLevel();
  // False only when music is off, sound is at most 2 and narration leads both by at least 2. Music
  // 0, sound 2 and narration 4 give false; narration 3 leads sound by just 1 and gives true.
  _shouldIncreaseNarrationVolumeDuringPlay = music > 0 || sound > 2 || narration - music < 2 || narration - sound < 2;
}

void SoundEffectManager::SetNarrationBaseVolume(float decibels) {
  if (engine::AudioMixer* mixer = Mixer()) mixer->SetFloat(MIXER_PARAM_BASE_NARRATION_VOLUME, decibels);
}

void SoundEffectManager::OnSimulationStarted(const EvSimulationStarted& /*ev*/) {
  // Uses the stored flag, so a level changed while the simulation runs takes effect here at the
  // next start.
  SetNarrationBaseVolume(_shouldIncreaseNarrationVolumeDuringPlay ? LOUDER_NARRATION_VOLUME
                                                                  : DEFAULT_NARRATION_VOLUME);
}

void SoundEffectManager::OnSimulationStopped(const EvSimulationStopped& /*ev*/) {
  SetNarrationBaseVolume(DEFAULT_NARRATION_VOLUME);
}

void SoundEffectManager::OnStageLoaded(const EvStageLoaded& /*ev*/) { SetNarrationBaseVolume(DEFAULT_NARRATION_VOLUME); }

void SoundEffectManager::OnStageFailed(const EvStageFailed& /*ev*/) { PlaySoundEffect(SoundEffectType::Jammed); }

void SoundEffectManager::OnStageSelected(const EvStageSelected& /*ev*/) {
  if (!GameplayManager::isMobile()) PlaySoundEffect(SoundEffectType::Hover);
}

// Only sets a flag, so completing a stage twice before the music starts over still plays one
// stinger.
void SoundEffectManager::OnStageCompleted(const EvStageCompleted& ev) {
  if (ev.finalCompletedStage)
    _finalWinSingerQueued = true;
  else
    _winSingerQueued = true;
}

// Only the three levels that the check reads can change its result, so other settings are passed
// over.
void SoundEffectManager::OnSettingsUpdated(const EvSettingsUpdated& ev) {
  if (ev.settingType == SettingType::MusicVolume || ev.settingType == SettingType::SoundVolume ||
      ev.settingType == SettingType::NarrationVolume)
    CheckShouldIncreaseNarrationDuringPlay();
}
