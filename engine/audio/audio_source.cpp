/*
 * Wraps one voice in a component: the play calls pass through a shared enabled check, enabling may
 * start the clip, and disabling stops it.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

AudioSource::AudioSource(const AudioSourceSettings& settings)
    : voice_(AudioSystem::Current()), playOnAwake_(settings.playOnAwake) {
  voice_.SetClip(settings.clip);
  voice_.SetOutputAudioMixerGroup(settings.outputAudioMixerGroup);
  voice_.SetLoop(settings.loop);
  voice_.SetVolume(settings.volume);
  voice_.SetPitch(settings.pitch);
}

bool AudioSource::CanPlay() const {
  if (isActiveAndEnabled()) return true;
  Log::Warning("Audio", "Can not play a disabled audio source on " + gameObject().name());
  return false;
}

void AudioSource::Play() {
  if (CanPlay()) voice_.Play();
}

void AudioSource::PlayDelayed(float delay) {
  if (CanPlay()) voice_.PlayDelayed(delay);
}

void AudioSource::PlayScheduled(double dspTime) {
  if (CanPlay()) voice_.PlayScheduled(dspTime);
}

// The clip test avoids the warning that the voice logs when told to play without one.
void AudioSource::OnEnable() {
  if (playOnAwake_ && voice_.clip()) voice_.Play();
}

// Stopping also drops a position set while stopped, so the next enable starts from the clip's
// beginning.
void AudioSource::OnDisable() { voice_.Stop(); }

}  // namespace engine
