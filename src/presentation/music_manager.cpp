/*
 * Steers which of three running tracks is heard and derives the beat from one of them. The two
 * Play calls set the music type at once and start a routine that waits out the delay, then passes
 * three mixer parameters to FadeLevels. Update reads the same type through BeatSource, so the beat
 * changes track at the call although the levels move only after the delay. Start and Update do
 * nothing unless Awake has claimed the instance.
 */
#include "presentation/music_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/decibels.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "gameplay/gameplay_manager.h"
#include "presentation/audio_instance.h"
#include "presentation/audio_look.h"

// A time of 1.0 s is 0.25 s into its beat and gives about 0.33. The time must not be negative, as
// fmod keeps the sign.
float MusicManager::GetBeatProgress(float time) { return std::fmod(time, TIME_PER_BEAT) / TIME_PER_BEAT; }

void MusicManager::Awake() {
  // Start and Update test this flag, so a manager without the claim neither resets the mixer nor
  // moves the static clock.
  _isInstance = ClaimInstance(_instance, *this);
  if (!_isInstance) return;
}

void MusicManager::Start() {
  if (!_isInstance) return;
  if (engine::AudioMixer* mixer = Mixer()) {
    // Levels are in decibels, where 0 is unity gain: the title starts at full level, matching the
    // initial type None.
    mixer->SetFloat(MIXER_PARAM_TITLE_VOLUME, 0.0f);
    mixer->SetFloat(MIXER_PARAM_PARTY_VOLUME, engine::Decibels::kSilence);
    mixer->SetFloat(MIXER_PARAM_THINKING_VOLUME, engine::Decibels::kSilence);
  }
  PlayAllTracks();
  if (engine::AudioSystem* audio = engine::AudioSystem::Current()) {
    // The handler holds a Ref and tests it, so a call after the manager is gone does nothing.
    // OnDestroy needs the id to remove it.
    _configurationHandler =
        audio->AddConfigurationChangedHandler([ref = engine::Ref<MusicManager>(this)](bool deviceWasChanged) {
          if (ref) ref->OnAudioConfigurationChanged(deviceWasChanged);
        });
  }
}

void MusicManager::OnDestroy() {
  if (_configurationHandler != 0) {
    if (engine::AudioSystem* audio = engine::AudioSystem::Current())
      audio->RemoveConfigurationChangedHandler(_configurationHandler);
    _configurationHandler = 0;
  }
}

void MusicManager::PlayAllTracks() {
  for (engine::AudioSource* source : {titleAudioSource.get(), partyAudioSource.get(), thinkingAudioSource.get()}) {
    // A world track has no clip until the first world is chosen.
    if (source && source->clip()) source->Play();
  }
}

// The mixer levels are left alone, so restarting the tracks does not change which one is heard.
void MusicManager::OnAudioConfigurationChanged(bool /*deviceWasChanged*/) { PlayAllTracks(); }

// On a null result Update keeps the old beat time; previous and current are then equal and no beat
// passes.
engine::AudioSource* MusicManager::BeatSource() const {
  switch (_currentMusicType) {
    case MusicType::Think: return thinkingAudioSource.get();
    case MusicType::Party: return partyAudioSource.get();
    case MusicType::None: return titleAudioSource.get();
  }
  return nullptr;
}

void MusicManager::Update() {
  if (!_isInstance) return;
  // Saved before the new reading, so consumers can compare two frames. A source time of 1.0 s at
  // speed 2 folds to 2.0 - 1.5 = 0.5 s.
  _prevBeatTime = _beatTime;
  // No smoothing: the beat follows the track, jumps included (a consumer
  // comparing the two times sees a jump as at most one wrap).
  if (engine::AudioSource* source = BeatSource())
    _beatTime = std::fmod(source->time() * GameplayManager::speedModifier, TIME_PER_BEAT);
}

void MusicManager::SetWorldMusic(int world) {
  WorldAudioClips clips = AudioLook::ForWorld(world);
  // Assigning the clip a source already has changes nothing, so a track
  // restarts only when the world's clip differs.
  if (thinkingAudioSource) thinkingAudioSource->SetClip(clips.thinkingMusic);
  if (partyAudioSource) partyAudioSource->SetClip(clips.partyMusic);
  // A source that had no clip in Start was skipped there and is started here.
  if (thinkingAudioSource && !thinkingAudioSource->isPlaying()) thinkingAudioSource->Play();
  if (partyAudioSource && !partyAudioSource->isPlaying()) partyAudioSource->Play();
}

void MusicManager::PlayWorldMusic(MusicType musicType, int world, float delay) {
  // Done before the type check, so another world's clips come in even when the type stays the same
  // and no fade runs.
  SetWorldMusic(world);
  if (musicType == _currentMusicType) return;
  // Two fades at once would write the same mixer parameters every frame.
  StopAllRoutines();
  _currentMusicType = musicType;
  StartRoutine(CrossFadeWorldMusic(delay));
}

void MusicManager::PlayMenuMusic(float delay) {
  // With the type back at None, a later PlayWorldMusic sees a change and fades even to the type
  // played last.
  _currentMusicType = MusicType::None;
  StartRoutine(FadeInTitleMusic(delay));
}

engine::Routine MusicManager::CrossFadeWorldMusic(float delay) {
  co_await engine::WaitForSeconds(delay);
  // The type when the wait ends decides, not the one at the call.
  const bool party = _currentMusicType == MusicType::Party;
  const char* rising = party ? MIXER_PARAM_PARTY_VOLUME : MIXER_PARAM_THINKING_VOLUME;
  const char* falling = party ? MIXER_PARAM_THINKING_VOLUME : MIXER_PARAM_PARTY_VOLUME;
  // The title falls together with the other world track, so one fade serves both the way out of
  // the menu and a change between world tracks.
  co_await FadeLevels(rising, falling, MIXER_PARAM_TITLE_VOLUME);
}

engine::Routine MusicManager::FadeInTitleMusic(float delay) {
  co_await engine::WaitForSeconds(delay);
  co_await FadeLevels(MIXER_PARAM_TITLE_VOLUME, MIXER_PARAM_THINKING_VOLUME, MIXER_PARAM_PARTY_VOLUME);
}

engine::Routine MusicManager::FadeLevels(const char* rising, const char* falling, const char* fallingToo) {
  const float upStart = ReadGain(rising);
  const float downStart = ReadGain(falling);
  const float downTooStart = ReadGain(fallingToo);
  float t = 0.0f;
  while (t < CROSS_FADE_TIME) {
    const float f = std::clamp(t / CROSS_FADE_TIME, 0.0f, 1.0f);
    if (engine::AudioMixer* mixer = Mixer()) {
      // Halfway, at 1 s, f is 0.5: a level that rose from gain 0.4 stands at 0.4 + 0.5 * 0.6 =
      // 0.7, about -3.1 dB, and one falling from 1 stands at 0.5, about -6 dB.
      mixer->SetFloat(rising, GetVolume(upStart + f * (1.0f - upStart)));
      mixer->SetFloat(falling, GetVolume(downStart + f * (0.0f - downStart)));
      mixer->SetFloat(fallingToo, GetVolume(downTooStart + f * (0.0f - downTooStart)));
    }
    t += engine::Time::unscaledDeltaTime();
    co_await engine::NextFrame();
  }
  // The loop ends without writing f = 1, and GetVolume's floor holds falling levels at a finite
  // value, so the end levels are set outright.
  if (engine::AudioMixer* mixer = Mixer()) {
    mixer->SetFloat(rising, 0.0f);
    mixer->SetFloat(falling, engine::Decibels::kSilence);
    mixer->SetFloat(fallingToo, engine::Decibels::kSilence);
  }
}

// The floor keeps a gain of 0 away from the logarithm; it comes out as 20 log10(0.0001) = -80 dB.
float MusicManager::GetVolume(float gain) { return engine::Decibels::FromGain(gain, engine::Decibels::kFadeFloorGain); }

float MusicManager::GetVolumeDelta(float decibels) { return engine::Decibels::ToGain(decibels); }

engine::AudioMixer* MusicManager::Mixer() {
  engine::AudioSystem* audio = engine::AudioSystem::Current();
  return audio ? &audio->mixer() : nullptr;
}

float MusicManager::ReadGain(const char* parameter) {
  // Without a mixer the level reads as silence.
  float decibels = engine::Decibels::kSilence;
  if (engine::AudioMixer* mixer = Mixer()) mixer->GetFloat(parameter, decibels);
  return GetVolumeDelta(decibels);
}
