#pragma once
// The AudioSource component: an AudioVoice on a game object, played through
// the live AudioSystem. Disabling or destroying it stops its sound. With
// playOnAwake it starts each time it becomes enabled, if it has a clip; give
// the settings to AddComponent so they hold before that first enable.

#include <memory>

#include "engine/audio/audio_voice.h"
#include "engine/core/component.h"

namespace engine {

struct AudioSourceSettings {
  std::shared_ptr<const AudioClip> clip;
  AudioMixerGroup* outputAudioMixerGroup = nullptr;
  bool playOnAwake = false;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
};

class AudioSource : public Component {
 public:
  AudioSource() : AudioSource(AudioSourceSettings{}) {}
  explicit AudioSource(const AudioSourceSettings& settings);

  const std::shared_ptr<const AudioClip>& clip() const { return voice_.clip(); }
  void SetClip(std::shared_ptr<const AudioClip> clip) { voice_.SetClip(std::move(clip)); }

  // Ignored (with a warning) while the component is not active and enabled.
  void Play();
  void PlayDelayed(float delay);
  void PlayScheduled(double dspTime);
  void Stop() { voice_.Stop(); }
  void Pause() { voice_.Pause(); }
  void UnPause() { voice_.UnPause(); }

  bool isPlaying() const { return voice_.isPlaying(); }
  float time() const { return voice_.time(); }
  void SetTime(float seconds) { voice_.SetTime(seconds); }

  float pitch() const { return voice_.pitch(); }
  void SetPitch(float pitch) { voice_.SetPitch(pitch); }
  float volume() const { return voice_.volume(); }
  void SetVolume(float volume) { voice_.SetVolume(volume); }
  void FadeVolume(float target, float seconds) { voice_.FadeVolume(target, seconds); }
  bool loop() const { return voice_.loop(); }
  void SetLoop(bool loop) { voice_.SetLoop(loop); }
  AudioMixerGroup* outputAudioMixerGroup() const { return voice_.outputAudioMixerGroup(); }
  void SetOutputAudioMixerGroup(AudioMixerGroup* group) { voice_.SetOutputAudioMixerGroup(group); }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CanPlay() const;

  AudioVoice voice_;
  bool playOnAwake_;
};

}  // namespace engine
