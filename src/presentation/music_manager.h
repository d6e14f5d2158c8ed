#pragma once
// MusicManager: the game's music and the beat clock the factory steps on.
// Three tracks play for the life of the scene (title, the world's thinking
// track, its party track); only the mixer's track levels decide which one is
// heard, so switching is a 2 s cross-fade, never a stop and start. Each frame
// the beat follows the playback time of the track meant to be heard, times
// the speed multiplier, folded into one 0.75 s beat.
//
// A component of the game scene, made before anything that reads the beat.
// It keeps its own static instance; a second one destroys itself. The fades
// wait in scaled time and run in unscaled time. Main thread only.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioMixer;
class AudioSource;
}  // namespace engine

class MusicManager : public engine::Component {
 public:
  enum class MusicType : std::int32_t {
    None = 0,  // title track (title screen, world select)
    Party = 1,
    Think = 2,
  };

  static constexpr float TIME_PER_BEAT = 0.75f;
  static constexpr float CROSS_FADE_TIME = 2.0f;
  static constexpr const char* MIXER_PARAM_TITLE_VOLUME = "titleVolume";
  static constexpr const char* MIXER_PARAM_PARTY_VOLUME = "partyVolume";
  static constexpr const char* MIXER_PARAM_THINKING_VOLUME = "thinkingVolume";

  // Scene content, set by the scene builder before the first frame.
  engine::Ref<engine::AudioSource> titleAudioSource;
  engine::Ref<engine::AudioSource> thinkingAudioSource;
  engine::Ref<engine::AudioSource> partyAudioSource;

  // The live manager; null when there is none (or it was destroyed).
  static MusicManager* instance() { return _instance.get(); }

  // The beat clock: seconds into the current beat, in [0, 0.75). Both are 0
  // until the first update and keep their values while no manager exists.
  static float beatTime() { return _beatTime; }
  static float prevBeatTime() { return _prevBeatTime; }
  static float GetCurrentBeatProgress() { return GetBeatProgress(_beatTime); }
  static float GetPreviousBeatProgress() { return GetBeatProgress(_prevBeatTime); }
  // The fraction of a beat that `time` is into, in [0, 1).
  static float GetBeatProgress(float time);

  // Makes the world's music current and, when the type changes, cross-fades
  // to it after `delay` seconds (any fade still running is dropped).
  void PlayWorldMusic(MusicType musicType, int world, float delay);
  // The beat follows the title track at once; its level rises after `delay`.
  void PlayMenuMusic(float delay);

  MusicType currentMusicType() const { return _currentMusicType; }

  // Tests: the clock back to its start.
  static void ResetClockForTests() { _beatTime = _prevBeatTime = 0.0f; }
  // Tests and benchmarks: the clock at `seconds` into the beat, as if no manager ran.
  static void SetBeatTimeForTests(float seconds) { _prevBeatTime = _beatTime = seconds; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetWorldMusic(int world);
  engine::Routine FadeInTitleMusic(float delay);
  engine::Routine CrossFadeWorldMusic(float delay);
  // Linear in gain over CROSS_FADE_TIME of unscaled time, from wherever the
  // levels stand when it begins; exact end values.
  engine::Routine FadeLevels(const char* rising, const char* falling, const char* fallingToo);
  engine::AudioSource* BeatSource() const;
  void PlayAllTracks();
  void OnAudioConfigurationChanged(bool deviceWasChanged);

  // dB = 20 log10(clamp(gain, 0.0001, 1)).
  static float GetVolume(float gain);
  // gain = 10^(dB / 20).
  static float GetVolumeDelta(float decibels);
  static engine::AudioMixer* Mixer();
  static float ReadGain(const char* parameter);

  MusicType _currentMusicType = MusicType::None;
  bool _isInstance = false;
  int _configurationHandler = 0;

  static inline engine::Ref<MusicManager> _instance;
  static inline float _beatTime = 0.0f;
  static inline float _prevBeatTime = 0.0f;
};
