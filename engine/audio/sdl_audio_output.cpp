/*
 * Connects the mixer core to an SDL playback device. Open starts SDL's audio subsystem, opens the
 * device and unpauses it; from then on SDL calls Callback on its own thread, and each call has the
 * core render straight into SDL's buffer. The core is held by reference, so it must outlive the
 * output.
 */
#include "engine/audio/sdl_audio_output.h"

#include <SDL.h>

#include <chrono>

#include "engine/audio/mixer_core.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(MixerCore& core, int bufferFrames) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("Audio", std::string("No audio driver: ") + SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = core.sampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = MixerCore::kChannels;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = &SdlAudioOutput::Callback;
  // Built before the device, with id 0 for now, because SDL wants the object's address as userdata
  // at opening time.
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(core, 0));
  want.userdata = output.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts, so the mixer's rate and layout hold.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    Log::Warning("Audio", std::string("No audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  output->device_ = device;
  // SDL opens devices paused, so no callback runs before device_ is set.
  SDL_PauseAudioDevice(device, 0);
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  // Closing comes first, since the callback uses this object.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* user, unsigned char* stream, int bytes) {
  auto* self = static_cast<SdlAudioOutput*>(user);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
  // A stereo float frame takes 8 bytes, so 8192 bytes are 1024 frames.
  int frames = bytes / static_cast<int>(sizeof(float) * MixerCore::kChannels);
  self->core_.Render(reinterpret_cast<float*>(stream), frames, nanos);
}

void SdlAudioOutput::Lock() { SDL_LockAudioDevice(device_); }
void SdlAudioOutput::Unlock() { SDL_UnlockAudioDevice(device_); }

}  // namespace engine
