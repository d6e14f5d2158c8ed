#pragma once
// One playing voice of the AudioSystem, as the main thread sees it: clip,
// play now, after a delay or on an exact output sample, pause, stop, time,
// pitch (by resampling), volume and fades, loop and output group. Commands
// reach the audio thread through a queue; until it has applied them, the
// voice answers from what was asked, so isPlaying is true right after Play.

#include <cstdint>
#include <memory>

#include "engine/audio/mixer_core.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioSystem;

class AudioVoice {
 public:
  static constexpr float kMaxPitch = 3.0f;

  // Without a live system the voice stays silent (and says so once).
  explicit AudioVoice(AudioSystem* system);
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // A different clip stops the voice; the clip it already has changes nothing.
  void SetClip(std::shared_ptr<const AudioClip> clip);

  void Play();
  void PlayDelayed(float delay);
  // Starts on the output sample at dspTime (AudioSystem::dspTime); a time
  // already past starts at once.
  void PlayScheduled(double dspTime);
  void Stop();
  void Pause();
  void UnPause();

  // True while scheduled and while playing; false when paused or stopped.
  bool isPlaying() const;
  // Playback position in seconds of the clip; 0 when stopped.
  float time() const;
  void SetTime(float seconds);
  std::int64_t timeSamples() const;

  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  float volume() const;
  void SetVolume(float volume);
  // Moves the volume linearly to target over seconds of output time.
  void FadeVolume(float target, float seconds);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  AudioMixerGroup* outputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(AudioMixerGroup* group);

 private:
  friend class AudioSystem;
  void Detach();
  bool live() const { return system_ && slot_ >= 0; }
  VoiceCommand Command(VoiceCommandType type) const;
  // Sends a command that changes the state, remembering what it asks.
  void ChangeState(VoiceCommand command, VoiceState state, double position);
  double PositionFrames() const;
  void ScheduleAt(std::int64_t frame);

  AudioSystem* system_;
  int slot_ = -1;
  std::shared_ptr<const AudioClip> clip_;
  std::uint64_t serial_ = 0;
  // What was last asked, for answers before the audio thread has caught up.
  VoiceState askedState_ = VoiceState::Stopped;
  double askedPosition_ = 0.0;
  double playFrom_ = 0.0;
  float pitch_ = 1.0f;
  float volume_ = 1.0f;
  float fadeFrom_ = 1.0f;
  std::int64_t fadeStart_ = 0;
  std::int64_t fadeFrames_ = 0;
  bool loop_ = false;
  AudioMixerGroup* group_ = nullptr;
};

}  // namespace engine
