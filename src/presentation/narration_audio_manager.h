#pragma once
// NarrationAudioManager: the voice-over of tutorials and stories, on one
// source through a small queue. A line that cuts another short can be
// answered first by a short interruption line ("Oh!"), whose term the caller
// shows as text.
//
// A component of the game scene; its source and interruption lines are
// content the scene builder sets. It keeps its own static instance; a second
// one destroys itself. Main thread only.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class NarrationAudioManager : public engine::Component {
 public:
  struct InterruptData {
    std::string term;  // localisation term of the line's text
    std::shared_ptr<const engine::AudioClip> audioClip;
  };
  struct QueuedAudioClip {
    std::shared_ptr<const engine::AudioClip> audioClip;
    float delay = 0.0f;  // seconds
  };
  // What SetNarrationAllowInterrupt reports.
  struct InterruptResult {
    bool doesInterrupt = false;
    std::string interruptTerm;
    float interruptLength = 0.0f;  // seconds
  };

  // Scene content.
  engine::Ref<engine::AudioSource> audioSource;
  std::vector<InterruptData> interrupts;

  static NarrationAudioManager* instance() { return _instance.get(); }

  // The line plays after `delay`, replacing whatever was queued or playing.
  void SetNarrationNoInterrupt(std::shared_ptr<const engine::AudioClip> audioClip, float delay = 0.0f);
  // As above; when it cuts a line short (one playing, or stopped in this very
  // frame) an interruption line plays first, after `delay`, and is reported.
  InterruptResult SetNarrationAllowInterrupt(std::shared_ptr<const engine::AudioClip> audioClip, float delay = 0.0f);
  // Stops the voice only when `narrationClip` is the current line.
  void StopNarration(const std::shared_ptr<const engine::AudioClip>& narrationClip);

  const std::shared_ptr<const engine::AudioClip>& currentNarration() const { return _currentNarration; }
  std::size_t queuedCount() const { return _narrationQueue.size(); }

  void Awake() override;
  void Update() override;

 private:
  InterruptResult SetNarration(std::shared_ptr<const engine::AudioClip> audioClip, float delay, bool allowInterrupt);

  std::deque<QueuedAudioClip> _narrationQueue;
  std::shared_ptr<const engine::AudioClip> _currentNarration;
  int _lastStoppedFrame = -1;
  bool _isInstance = false;

  static inline engine::Ref<NarrationAudioManager> _instance;
};
