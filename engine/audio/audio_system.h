#pragma once
// engine/audio: the game's sound. AudioSystem owns the mixer, its group tree
// and the output; AudioVoice (and the AudioSource component over it) plays
// clips through it. Everything here is called on the main thread; only the
// mixer core runs on the audio thread.
//
// Two outputs:
// - the sound card (SDL, float, 48 kHz, stereo), rendering on its own thread;
// - the virtual output, used in tests, in headless runs and when no device
//   opens: nothing renders until the frame clock calls Advance, which renders
//   exactly the frames of the elapsed time, so playback time (and the beat
//   the factory steps on) moves as it would with sound.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/mixer_core.h"

namespace engine {

class AudioClip;
class AudioVoice;
class Engine;
class SdlAudioOutput;

enum class AudioSpeakerMode : std::uint8_t { Mono = 1, Stereo = 2 };

struct AudioConfiguration {
  AudioSpeakerMode speakerMode = AudioSpeakerMode::Stereo;
  int sampleRate = 48000;
  int dspBufferSize = 1024;
};

enum class AudioOutputKind : std::uint8_t {
  Automatic,  // the virtual output when headless, else the device if one opens
  Device,     // the device if one opens, else the virtual output
  Virtual,
};

class AudioSystem {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kBufferFrames = 1024;

  explicit AudioSystem(AudioOutputKind output = AudioOutputKind::Automatic);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The live system (the first one made and not yet destroyed), or null.
  static AudioSystem* Current();
  // SDL_AUDIODRIVER=dummy or disk, or GLAZEWORKS_AUDIO_OUTPUT=virtual: no
  // device is tried. SDL's dummy device runs off the wall clock slightly fast,
  // so it must never become the game's clock.
  static bool HeadlessRequested();

  AudioMixer& mixer() { return mixer_; }
  bool usesDevice() const { return device_ != nullptr; }
  int sampleRate() const { return kSampleRate; }

  // Seconds of output rendered (the next sample to be mixed); schedules are set on it.
  double dspTime() const { return static_cast<double>(core_.mixHead()) / kSampleRate; }
  std::int64_t dspFrame() const { return core_.mixHead(); }

  // Called once per frame with the unscaled frame time. With the virtual
  // output it renders that time's frames (carrying fractions over); with
  // either output it frees clips the audio thread has let go of.
  void Advance(double seconds);
  void AdvanceFrames(std::int64_t frames);
  // Advances with the engine's unscaled frame time in its audio phase, after
  // LateUpdate, until this system or the engine goes.
  void AttachTo(Engine& engine);

  // Tests: keep everything the virtual output renders (interleaved stereo).
  void SetCapture(bool capture) { capture_ = capture; }
  const std::vector<float>& captured() const { return captured_; }
  void ClearCapture() { captured_.clear(); }

  AudioConfiguration GetConfiguration() const { return configuration_; }
  AudioSpeakerMode speakerMode() const { return configuration_.speakerMode; }
  // A change of speaker mode restarts the output: every source stops and the
  // configuration-changed handlers run once. Asking for the current mode does
  // nothing. Rate and buffer size are fixed and ignored.
  bool Reset(const AudioConfiguration& configuration);

  using ConfigurationChangedHandler = std::function<void(bool deviceWasChanged)>;
  int AddConfigurationChangedHandler(ConfigurationChangedHandler handler);
  void RemoveConfigurationChangedHandler(int id);

 private:
  friend class AudioVoice;

  int AcquireSlot(AudioVoice* voice);
  void ReleaseSlot(int slot);
  void Send(const VoiceCommand& command);
  std::uint64_t NextSerial() { return ++serial_; }
  // Keeps a clip alive until the audio thread has applied every command sent so far.
  void Retire(std::shared_ptr<const AudioClip> clip);
  void CollectRetired();
  // Output frame being heard now, between the last rendered buffer's ends.
  double PlaybackFrame() const;
  const MixerCore& core() const { return core_; }

  MixerCore core_;
  AudioMixer mixer_;
  std::unique_ptr<SdlAudioOutput> device_;
  AudioConfiguration configuration_;

  std::vector<AudioVoice*> voices_;  // by slot; null when free
  std::uint64_t serial_ = 0;
  std::uint64_t commandsSent_ = 0;
  std::deque<std::pair<std::uint64_t, std::shared_ptr<const AudioClip>>> retired_;

  double clock_ = 0.0;
  std::int64_t clockFrames_ = 0;
  std::vector<float> scratch_;
  bool capture_ = false;
  std::vector<float> captured_;

  Engine* engine_ = nullptr;
  std::uint64_t hook_ = 0;

  int nextHandlerId_ = 1;
  std::vector<std::pair<int, ConfigurationChangedHandler>> handlers_;
};

}  // namespace engine
