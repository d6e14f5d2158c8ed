#pragma once
// SoundEffectManager: every sound effect of the game, from one table keyed
// by SoundEffectType. It keeps a pool of sources that grows on demand, drops
// a repeat of an effect within 0.01 s, varies the pitch of some effects,
// takes some clips from the current world's look, holds the win stingers for
// the next wrap of the beat, and drives two mixer levels: the station sounds
// (lower while fast-forwarding and under the final stinger) and the
// narration base (raised while the factory runs when the player's levels
// would drown the voice).
//
// A component of the game scene; its table, sources and groups are content
// the scene builder sets before the object wakes. It keeps its own static
// instance; a second one destroys itself. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "presentation/sound_effect_type.h"

namespace engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
}  // namespace engine

struct EvSettingsUpdated;
struct EvSimulationStarted;
struct EvSimulationStopped;
struct EvStageCompleted;
struct EvStageFailed;
struct EvStageLoaded;
struct EvStageSelected;

class SoundEffectManager : public engine::Component {
 public:
  static constexpr float FADE_OUT_DURATION = 0.3f;
  static constexpr float DEBOUNCE_TIME = 0.01f;
  static constexpr float PITCH_VARIANCE_MIN = 0.95f;
  static constexpr float PITCH_VARIANCE_MAX = 1.05f;
  static constexpr const char* MIXER_PARAM_STATION_VOLUME = "stationVolume";
  static constexpr const char* MIXER_PARAM_BASE_NARRATION_VOLUME = "narrationBaseVolume";
  static constexpr float DEFAULT_NARRATION_VOLUME = 0.0f;
  static constexpr float LOUDER_NARRATION_VOLUME = 4.0824f;  // a gain of 1.6
  static constexpr float FAST_FORWARD_STATION_VOLUME_MULTIPLIER = 0.5f;
  // The station level stays lowered for this much of the final stinger.
  static constexpr float FINAL_STINGER_DUCK_TIME = 6.5f;
  static constexpr float FINAL_STINGER_STATION_VOLUME_MULTIPLIER = 0.25f;

  // One entry of the effect table.
  struct SoundEffect {
    SoundEffectType type = SoundEffectType::None;
    // Plays on its own `audioSource` instead of a pooled one.
    bool overrideAudioSource = false;
    engine::Ref<engine::AudioSource> audioSource;
    // Output of the pooled source that plays it; null is the manager's group.
    engine::AudioMixerGroup* mixerGroup = nullptr;
    // When it plays, the other effect's own source fades out.
    bool muteOtherEffect = false;
    SoundEffectType effectToMute = SoundEffectType::None;
    SoundClipSource clipSource = SoundClipSource::Default;
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    bool shouldVaryPitch = false;
    // Position of the clip last chosen in turn.
    int seed = 0;

    // LevelData: the current look's clip of this type. Default: clips[clipIndex],
    // or with -1 the next clip in turn; an index outside the clips warns and
    // takes the next in turn. Null when there is none.
    std::shared_ptr<const engine::AudioClip> GetAudioClip(int clipIndex);
  };

  // Scene content, set before the object wakes.
  engine::AudioMixerGroup* soundEffectMixer = nullptr;
  std::vector<SoundEffect> soundEffects;

  static SoundEffectManager* instance() { return _instance.get(); }

  // Plays after `delay` seconds; clipIndex -1 lets the entry choose.
  void PlaySoundEffect(SoundEffectType soundEffect, float delay = 0.0f, int clipIndex = -1);
  // The station sound level, 0 to 1; called every frame by the stage on screen.
  void UpdateStationVolume(float volume);
  // The sample of a narration level 0 to 11 (level 0 takes the next clip in turn).
  void PlayNarrationVolumeSoundEffect(int volumeLevel);

  bool shouldIncreaseNarrationVolumeDuringPlay() const { return _shouldIncreaseNarrationVolumeDuringPlay; }
  const std::vector<engine::Ref<engine::AudioSource>>& audioSources() const { return _audioSources; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  SoundEffect* Find(SoundEffectType type);
  engine::AudioSource& AddAudioSource();
  engine::AudioSource& GetAudioSource();
  bool IsDebounced(SoundEffectType type) const;
  void CheckShouldIncreaseNarrationDuringPlay();
  void SetNarrationBaseVolume(float decibels);

  void OnSimulationStarted(const EvSimulationStarted& ev);
  void OnSimulationStopped(const EvSimulationStopped& ev);
  void OnStageFailed(const EvStageFailed& ev);
  void OnStageSelected(const EvStageSelected& ev);
  void OnStageCompleted(const EvStageCompleted& ev);
  void OnSettingsUpdated(const EvSettingsUpdated& ev);
  void OnStageLoaded(const EvStageLoaded& ev);

  // Indexed by type: the first table entry of each type, or -1.
  std::vector<int> _soundEffectDict;
  std::vector<engine::Ref<engine::AudioSource>> _audioSources;
  // Parallel lists: effects played recently and the unscaled seconds since.
  std::vector<SoundEffectType> _debounceKeys;
  std::vector<float> _debounceValues;
  engine::Ref<engine::AudioSource> _finalWinStingerAudioSource;
  bool _winSingerQueued = false;
  bool _finalWinSingerQueued = false;
  bool _shouldIncreaseNarrationVolumeDuringPlay = false;
  bool _isInstance = false;

  static inline engine::Ref<SoundEffectManager> _instance;
};
