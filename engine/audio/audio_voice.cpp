/*
 * Turns calls into commands for the mixer core and answers questions by weighing its own record of
 * what was asked against the core's snapshot. Each state change takes a new serial; a snapshot
 * with that serial already reflects the change and is used, otherwise the asked state and position
 * answer. Pitch, volume, loop and group commands reuse the current serial, so they do not disturb
 * position tracking. A voice without a slot still stores its clip, pitch, volume, loop and group,
 * but sends nothing.
 */
#include "engine/audio/audio_voice.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {

AudioVoice::AudioVoice(AudioSystem* system) : system_(system) {
  if (!system_) {
    Log::Warning("Audio", "An audio source was made without an audio system; it stays silent");
    return;
  }
  slot_ = system_->AcquireSlot(this);
  if (slot_ < 0) {
    system_ = nullptr;
    return;
  }
  // Serials come from one counter shared by the system's voices, so a snapshot left by the slot's
  // former owner cannot match this one.
  serial_ = system_->NextSerial();
  // The slot may have had an owner before: start from a clean voice.
  system_->Send(Command(VoiceCommandType::Release));
}

// The release goes out before the clip is retired, so the retirement stamp covers it. A later
// owner of the slot queues its commands behind this release.
AudioVoice::~AudioVoice() {
  if (!live()) return;
  system_->Send(Command(VoiceCommandType::Release));
  system_->Retire(std::move(clip_));
  system_->ReleaseSlot(slot_);
}

// Called from the system's destructor. The voice keeps its clip and settings but is no longer
// live, so nothing is sent afterwards.
void AudioVoice::Detach() {
  system_ = nullptr;
  slot_ = -1;
  askedState_ = VoiceState::Stopped;
}

VoiceCommand AudioVoice::Command(VoiceCommandType type) const {
  VoiceCommand command;
  command.type = type;
  command.slot = static_cast<std::uint16_t>(slot_);
  command.serial = serial_;
  return command;
}

// The command arrives stamped with the previous serial and must be restamped. From here until the
// core applies it, queries answer with the state and position stored here.
void AudioVoice::ChangeState(VoiceCommand command, VoiceState state, double position) {
  serial_ = system_->NextSerial();
  command.serial = serial_;
  askedState_ = state;
  askedPosition_ = position;
  system_->Send(command);
}

void AudioVoice::SetClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_) return;
  if (!live()) {
    clip_ = std::move(clip);
    return;
  }
  // The core holds only a raw pointer to the samples, so the old clip must stay owned until the
  // replacing command is sent and can be counted by Retire.
  std::shared_ptr<const AudioClip> old = std::move(clip_);
  clip_ = std::move(clip);
  VoiceCommand command = Command(VoiceCommandType::SetClip);
  if (clip_) {
    command.clip = ClipView{clip_->data().data(), clip_->samples(), clip_->channels(), clip_->frequency()};
  }
  // A saved start position belonged to the previous clip.
  playFrom_ = 0.0;
  ChangeState(command, VoiceState::Stopped, 0.0);
  system_->Retire(std::move(old));
}

void AudioVoice::Play() {
  if (live()) ScheduleAt(system_->dspFrame());
}

void AudioVoice::PlayDelayed(float delay) {
  if (!live()) return;
  // A delay of 0.25 s becomes 12000 frames; a negative or non-finite one starts at once.
  double frames = std::isfinite(delay) ? std::max(0.0, static_cast<double>(delay) * system_->sampleRate()) : 0.0;
  ScheduleAt(system_->dspFrame() + std::llround(frames));
}

void AudioVoice::PlayScheduled(double dspTime) {
  if (!live()) return;
  double frame = std::isfinite(dspTime) ? std::round(dspTime * system_->sampleRate()) : 0.0;
  // Kept in frames throughout: a float of seconds would miss the sample.
  ScheduleAt(std::max(system_->dspFrame(), static_cast<std::int64_t>(frame)));
}

// The saved start position is used for one start only; the next Play begins at 0 unless SetTime is
// called again while stopped.
void AudioVoice::ScheduleAt(std::int64_t frame) {
  if (!clip_) {
    Log::Warning("Audio", "Play without a clip");
    return;
  }
  VoiceCommand command = Command(VoiceCommandType::Play);
  command.frame = frame;
  command.value = playFrom_;
  ChangeState(command, VoiceState::Scheduled, playFrom_);
  playFrom_ = 0.0;
}

void AudioVoice::Stop() {
  if (!live()) return;
  playFrom_ = 0.0;
  ChangeState(Command(VoiceCommandType::Stop), VoiceState::Stopped, 0.0);
}

void AudioVoice::Pause() {
  if (!live() || !isPlaying()) return;
  // PositionFrames is evaluated before ChangeState replaces the serial, so it can still read the
  // core's live position.
  ChangeState(Command(VoiceCommandType::Pause), VoiceState::Paused, PositionFrames());
}

void AudioVoice::UnPause() {
  if (!live()) return;
  VoiceSnapshot s = system_->core().ReadVoice(slot_);
  VoiceState state = s.serial == serial_ ? s.state : askedState_;
  if (state != VoiceState::Paused) return;
  // A voice paused before its start goes back to Scheduled in the core, not Playing, but isPlaying
  // is true for both.
  ChangeState(Command(VoiceCommandType::UnPause), VoiceState::Playing, PositionFrames());
}

double AudioVoice::PositionFrames() const {
  if (!live() || !clip_) return 0.0;
  VoiceSnapshot s = system_->core().ReadVoice(slot_);
  if (s.serial != serial_) return askedPosition_;
  switch (s.state) {
    case VoiceState::Stopped:
      return 0.0;
    case VoiceState::Scheduled:
    case VoiceState::Paused:
      return s.position;
    case VoiceState::Playing: {
      // The snapshot describes one rendered segment. With segmentStart 48000, advanced 256 and
      // playback at 48100, k is 100; from position 1000 with step 0.5 that gives 1050. The clamp
      // keeps the estimate inside the segment.
      double k = std::clamp(system_->PlaybackFrame() - static_cast<double>(s.segmentStart), 0.0,
                            static_cast<double>(s.advanced));
      double position = s.position + s.step * k;
      double length = static_cast<double>(clip_->samples());
      if (position >= length) position = loop_ ? std::fmod(position, length) : length;
      return position;
    }
  }
  return 0.0;
}

bool AudioVoice::isPlaying() const {
  if (!live()) return false;
  VoiceSnapshot s = system_->core().ReadVoice(slot_);
  VoiceState state = s.serial == serial_ ? s.state : askedState_;
  return state == VoiceState::Scheduled || state == VoiceState::Playing;
}

float AudioVoice::time() const {
  if (!clip_) return 0.0f;
  // Positions count clip frames, so they are divided by the clip's own rate, not the output's.
  return static_cast<float>(PositionFrames() / clip_->frequency());
}

std::int64_t AudioVoice::timeSamples() const { return static_cast<std::int64_t>(PositionFrames()); }

void AudioVoice::SetTime(float seconds) {
  if (!live() || !clip_ || !std::isfinite(seconds)) return;
  double frames = std::clamp(static_cast<double>(seconds) * clip_->frequency(), 0.0,
                             static_cast<double>(clip_->samples()));
  VoiceSnapshot s = system_->core().ReadVoice(slot_);
  VoiceState state = s.serial == serial_ ? s.state : askedState_;
  // Play overwrites the core's position, so a seek made while stopped is also remembered here for
  // the next start. The asked position stays 0, since a stopped voice reports time 0.
  if (state == VoiceState::Stopped) playFrom_ = frames;
  VoiceCommand command = Command(VoiceCommandType::Seek);
  command.value = frames;
  ChangeState(command, state, state == VoiceState::Stopped ? 0.0 : frames);
}

void AudioVoice::SetPitch(float pitch) {
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 1.0f;
  if (!live()) return;
  // Not a state change: time keeps following the last render until the next.
  VoiceCommand command = Command(VoiceCommandType::SetPitch);
  command.value = pitch_;
  system_->Send(command);
}

float AudioVoice::volume() const {
  if (fadeFrames_ <= 0 || !live()) return volume_;
  // The core's fade is not read back but recomputed: 12000 frames into a 48000-frame fade from 1
  // to 0.5 gives 0.875.
  double t = std::clamp(static_cast<double>(system_->dspFrame() - fadeStart_) / static_cast<double>(fadeFrames_), 0.0, 1.0);
  return static_cast<float>(fadeFrom_ + (volume_ - fadeFrom_) * t);
}

void AudioVoice::SetVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  fadeFrames_ = 0;
  if (!live()) return;
  VoiceCommand command = Command(VoiceCommandType::SetVolume);
  command.value = volume_;
  system_->Send(command);
}

void AudioVoice::FadeVolume(float target, float seconds) {
  if (!live() || !std::isfinite(seconds) || seconds <= 0.0f) {
    SetVolume(target);
    return;
  }
  // Read before the fields below change, so a fade begun during another one continues from the
  // volume reached so far.
  fadeFrom_ = volume();
  volume_ = std::isfinite(target) ? std::clamp(target, 0.0f, 1.0f) : 0.0f;
  fadeStart_ = system_->dspFrame();
  fadeFrames_ = std::llround(static_cast<double>(seconds) * system_->sampleRate());
  VoiceCommand command = Command(VoiceCommandType::FadeVolume);
  command.value = volume_;
  command.length = fadeFrames_;
  system_->Send(command);
}

void AudioVoice::SetLoop(bool loop) {
  loop_ = loop;
  if (!live()) return;
  VoiceCommand command = Command(VoiceCommandType::SetLoop);
  command.flag = loop;
  system_->Send(command);
}

void AudioVoice::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
  if (!live()) {
    group_ = group;
    return;
  }
  // The command carries only an index into the tree, and another mixer's index would select an
  // unrelated gain here.
  if (group && group->mixer() != &system_->mixer()) {
    Log::Warning("Audio", "Output group " + group->name() + " belongs to another mixer");
    return;
  }
  group_ = group;
  VoiceCommand command = Command(VoiceCommandType::SetGroup);
  command.group = group ? group->index() : -1;
  system_->Send(command);
}

}  // namespace engine
