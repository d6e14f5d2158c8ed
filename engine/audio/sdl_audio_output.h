#pragma once
// The sound card: an SDL audio device (float, stereo) whose callback renders
// the mixer on SDL's audio thread.

#include <memory>

namespace engine {

class MixerCore;

class SdlAudioOutput {
 public:
  // Null (and a logged warning) when no device opens.
  static std::unique_ptr<SdlAudioOutput> Open(MixerCore& core, int bufferFrames);
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  // Runs f while the callback cannot run.
  template <typename F>
  void Hold(F&& f) {
    Lock();
    f();
    Unlock();
  }

 private:
  SdlAudioOutput(MixerCore& core, unsigned device) : core_(core), device_(device) {}
  static void Callback(void* user, unsigned char* stream, int bytes);
  void Lock();
  void Unlock();

  MixerCore& core_;
  unsigned device_;
};

}  // namespace engine
