/*
 * Connects the main thread's voices to the mixer core and decides what drives rendering. With a
 * device, the device does the rendering; without one, Advance turns frame time into whole output
 * frames and renders them right here. Voices take slots and send commands through Send, whose
 * running count is compared with the core's applied count to tell when a replaced clip can be let
 * go. Teardown has a fixed order: frame hook, device, then the voices that may outlive the system.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/sdl_audio_output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

AudioSystem*& CurrentSystem() {
  static AudioSystem* current = nullptr;
  return current;
}

// An unset variable matches nothing; the null test must come before the comparison, which reads
// the string.
bool EnvironmentIs(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set && value == set;
}

}  // namespace

bool AudioSystem::HeadlessRequested() {
  return EnvironmentIs("SDL_AUDIODRIVER", "dummy") || EnvironmentIs("SDL_AUDIODRIVER", "disk") ||
         EnvironmentIs("GLAZEWORKS_AUDIO_OUTPUT", "virtual");
}

AudioSystem::AudioSystem(AudioOutputKind output) : core_(kSampleRate), mixer_(core_) {
  voices_.resize(MixerCore::kMaxVoices, nullptr);
  bool tryDevice = output == AudioOutputKind::Device || (output == AudioOutputKind::Automatic && !HeadlessRequested());
  // A null result selects the virtual output, because later code picks its path by testing
  // device_.
  if (tryDevice) device_ = SdlAudioOutput::Open(core_, kBufferFrames);
  Log::Info("Audio", device_ ? "Playing on the audio device" : "Playing on the virtual output");
  if (!CurrentSystem()) CurrentSystem() = this;
}

AudioSystem::~AudioSystem() {
  // The engine may already be gone, so engine_ is used only while it is still the current one.
  if (engine_ && Engine::Current() == engine_) engine_->RemoveFrameHook(hook_);
  device_.reset();  // the audio thread is gone before anything it reads
  // Voices can outlive the system. Detaching clears their pointer to it, so their destructors and
  // later calls do not reach freed memory.
  for (AudioVoice* voice : voices_) {
    if (voice) voice->Detach();
  }
  if (CurrentSystem() == this) CurrentSystem() = nullptr;
}

AudioSystem* AudioSystem::Current() { return CurrentSystem(); }

void AudioSystem::AttachTo(Engine& engine) {
  if (engine_ && Engine::Current() == engine_) engine_->RemoveFrameHook(hook_);
  engine_ = &engine;
  // The hook captures this, which is why the destructor has to remove it.
  hook_ = engine.AddFrameHook(FramePhase::Audio, [this] { Advance(Time::unscaledDeltaTime()); });
}

void AudioSystem::Advance(double seconds) {
  if (!device_ && seconds > 0.0) {
    // Rounded from the summed clock, so no fraction of a frame is ever lost.
    clock_ += seconds;
    // Two steps of 0.01001 s are 480.48 frames each: the first target is 480, the second 961 (from
    // 960.96), so the second call renders 481.
    auto target = static_cast<std::int64_t>(std::llround(clock_ * kSampleRate));
    std::int64_t frames = target - clockFrames_;
    clockFrames_ = target;
    AdvanceFrames(frames);
  }
  CollectRetired();
}

void AudioSystem::AdvanceFrames(std::int64_t frames) {
  if (device_ || frames <= 0) return;
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  while (frames > 0) {
    // Long stretches are cut into buffers: 2500 frames render as 1024, 1024 and 452.
    int n = static_cast<int>(std::min<std::int64_t>(frames, kBufferFrames));
    scratch_.resize(static_cast<std::size_t>(kBufferFrames) * MixerCore::kChannels);
    core_.Render(scratch_.data(), n, nanos);
    if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.begin() + n * MixerCore::kChannels);
    frames -= n;
  }
  CollectRetired();
}

double AudioSystem::PlaybackFrame() const {
  if (!device_) return static_cast<double>(core_.mixHead());
  // The device renders a buffer ahead; between callbacks, move through the
  // last buffer with the wall clock so readers see smooth time.
  MixClock clock = core_.ReadClock();
  auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
  double elapsed = static_cast<double>(now - clock.steadyNanos) * kSampleRate / 1e9;
  // With a buffer starting at frame 4096, 10 ms later gives 4576. After 30 ms the clamp holds the
  // answer at 5120, the end of what has been rendered, until the next callback.
  return static_cast<double>(clock.bufferStart) + std::clamp(elapsed, 0.0, static_cast<double>(clock.bufferFrames));
}

bool AudioSystem::Reset(const AudioConfiguration& configuration) {
  if (configuration.speakerMode == configuration_.speakerMode) return true;
  if (configuration.speakerMode != AudioSpeakerMode::Mono && configuration.speakerMode != AudioSpeakerMode::Stereo) {
    Log::Warning("Audio", "Unsupported speaker mode; the output stays as it is");
    return false;
  }
  configuration_.speakerMode = configuration.speakerMode;
  core_.SetMono(configuration.speakerMode == AudioSpeakerMode::Mono);
  for (AudioVoice* voice : voices_) {
    if (voice) voice->Stop();
  }
  // Copied: a handler may add or remove handlers.
  auto handlers = handlers_;
  for (auto& [id, handler] : handlers) handler(false);
  return true;
}

int AudioSystem::AddConfigurationChangedHandler(ConfigurationChangedHandler handler) {
  int id = nextHandlerId_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void AudioSystem::RemoveConfigurationChangedHandler(int id) {
  std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

// Takes the lowest free slot. The -1 result makes the voice drop its system pointer and stay
// silent.
int AudioSystem::AcquireSlot(AudioVoice* voice) {
  auto free = std::find(voices_.begin(), voices_.end(), nullptr);
  if (free == voices_.end()) {
    Log::Warning("Audio", "All " + std::to_string(MixerCore::kMaxVoices) + " voices are taken; a source stays silent");
    return -1;
  }
  *free = voice;
  return static_cast<int>(free - voices_.begin());
}

void AudioSystem::ReleaseSlot(int slot) { voices_[slot] = nullptr; }

void AudioSystem::Send(const VoiceCommand& command) {
  if (!core_.TryPush(command)) {
    // The queue is full only when nothing has rendered for a long while:
    // apply what is queued here, with the audio thread held off.
    if (device_) device_->Hold([this] { core_.ApplyCommands(); });
    else core_.ApplyCommands();
    core_.TryPush(command);
  }
  // Counted once per command, as the core counts each one it applies, so the two totals can be
  // compared directly.
  ++commandsSent_;
}

// Call this after sending the command that makes the core drop the clip. The stamp is the number
// sent so far, so a clip stamped 12 stays alive until the core has applied 12 commands.
void AudioSystem::Retire(std::shared_ptr<const AudioClip> clip) {
  if (clip) retired_.emplace_back(commandsSent_, std::move(clip));
  CollectRetired();
}

// Stamps never decrease along the queue, so the loop can stop at the first clip that is still
// waiting.
void AudioSystem::CollectRetired() {
  std::uint64_t applied = core_.commandsApplied();
  while (!retired_.empty() && retired_.front().first <= applied) retired_.pop_front();
}

}  // namespace engine
