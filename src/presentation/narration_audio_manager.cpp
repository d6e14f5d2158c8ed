/*
 * Plays voice lines through a queue that holds at most an interruption and the requested line.
 * Both Set calls meet in SetNarration, which refills the queue and stops the source but starts
 * nothing; Update takes the next entry once the source is idle. The requested line, not the
 * interruption, counts as current, and StopNarration compares against it.
 */
#include "presentation/narration_audio_manager.h"

#include <random>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "presentation/audio_instance.h"
#include "presentation/presentation_random.h"

void NarrationAudioManager::Awake() {
  _isInstance = ClaimInstance(_instance, *this);
  if (!_isInstance) return;
}

void NarrationAudioManager::SetNarrationNoInterrupt(std::shared_ptr<const engine::AudioClip> audioClip, float delay) {
  SetNarration(std::move(audioClip), delay, false);
}

NarrationAudioManager::InterruptResult NarrationAudioManager::SetNarrationAllowInterrupt(
    std::shared_ptr<const engine::AudioClip> audioClip, float delay) {
  return SetNarration(std::move(audioClip), delay, true);
}

NarrationAudioManager::InterruptResult NarrationAudioManager::SetNarration(
    std::shared_ptr<const engine::AudioClip> audioClip, float delay, bool allowInterrupt) {
  InterruptResult result;
  _narrationQueue.clear();
  _currentNarration = audioClip;
  if (allowInterrupt && !interrupts.empty()) {
    // A caller may stop the old line just before setting the new one. The source is silent by
    // then, so the frame number recorded by StopNarration shows the cut.
    const bool stoppedThisFrame = _lastStoppedFrame == engine::Time::frameCount();
    const bool speaking = audioSource && audioSource->clip() && audioSource->isPlaying();
    if (stoppedThisFrame || speaking) {
      // Both bounds are inclusive, hence the - 1; the check for an empty list above keeps it from
      // wrapping.
      std::uniform_int_distribution<std::size_t> pick(0, interrupts.size() - 1);
      const InterruptData& line = interrupts[pick(PresentationRandom::Generator())];
      _narrationQueue.push_back({line.audioClip, delay});
      result.doesInterrupt = true;
      result.interruptTerm = line.term;
      result.interruptLength = line.audioClip ? line.audioClip->length() : 0.0f;
      // The interruption has taken over the delay, so the line itself follows without a further
      // wait.
      delay = 0.0f;
    }
  }
  if (audioSource) audioSource->Stop();
  _narrationQueue.push_back({std::move(audioClip), delay});
  return result;
}

void NarrationAudioManager::StopNarration(const std::shared_ptr<const engine::AudioClip>& narrationClip) {
  // Compared by pointer: a caller whose line was already replaced cannot silence its successor.
  if (!narrationClip || narrationClip != _currentNarration) return;
  _narrationQueue.clear();
  if (audioSource) audioSource->Stop();
  _lastStoppedFrame = engine::Time::frameCount();
}

void NarrationAudioManager::Update() {
  if (!_isInstance || !audioSource) return;
  // This relies on a source counting as playing while PlayDelayed waits; otherwise the next entry
  // would displace it.
  if (!_narrationQueue.empty() && !audioSource->isPlaying()) {
    QueuedAudioClip next = std::move(_narrationQueue.front());
    _narrationQueue.pop_front();
    if (next.audioClip) {
      audioSource->SetClip(std::move(next.audioClip));
      audioSource->PlayDelayed(next.delay);
    }
  }
  // Waiting for an empty queue keeps the line current while its interruption plays.
  if (_narrationQueue.empty() && _currentNarration && !audioSource->isPlaying()) _currentNarration = nullptr;
}
