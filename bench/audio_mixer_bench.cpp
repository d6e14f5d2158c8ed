// Cost of mixing one 1024-frame buffer (21.3 ms of sound at 48 kHz) with many
// playing sources, through groups, pitch resampling, the limiter and mono.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"

namespace {

// Makes four seconds of interleaved sine. 220 Hz and 330 Hz both fit a whole number of cycles into
// that (880 and 1,320), so the looped clips join without a jump.
std::shared_ptr<const engine::AudioClip> Tone(int channels, int frequency, float hertz) {
  std::vector<float> data(static_cast<std::size_t>(frequency) * 4 * channels);
  // The integer division i / channels gives both samples of a stereo frame the same time: samples
  // 6 and 7 both belong to frame 3.
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = 0.2f * std::sin(6.2831853f * hertz * static_cast<float>(i / channels) / frequency);
  return engine::AudioClip::Create("tone", channels, frequency, std::move(data));
}

void BM_MixBuffer(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  engine::AudioSystem system(engine::AudioOutputKind::Virtual);
  system.mixer().Configure({{"Master", "", "", 0.0f},
                            {"Music", "Master", "musicVolume", -3.0f},
                            {"SFX", "Master", "sfxVolume", -6.0f}});
  std::vector<std::shared_ptr<const engine::AudioClip>> clips = {Tone(1, 22050, 220.0f), Tone(2, 48000, 330.0f)};
  // Declared after the system, so the voices are destroyed before the system they point to.
  std::vector<std::unique_ptr<engine::AudioVoice>> voices;
  for (int i = 0; i < sources; ++i) {
    auto voice = std::make_unique<engine::AudioVoice>(&system);
    // Even voices play the mono 22,050 Hz clip through Music, odd ones the stereo 48,000 Hz clip
    // through SFX, so both formats and both groups carry load.
    voice->SetClip(clips[i % 2]);
    voice->SetLoop(true);
    // Spreads the pitches from 0.95 to just under 1.05: with 32 sources, voice 16 gets 1.0 and
    // voice 31 about 1.047.
    voice->SetPitch(0.95f + 0.1f * static_cast<float>(i) / sources);
    voice->SetOutputAudioMixerGroup(system.mixer().FindGroup(i % 2 ? "SFX" : "Music"));
    voice->Play();
    voices.push_back(std::move(voice));
  }
  // One untimed buffer first, so the work of the first mix stays out of the loop.
  system.AdvanceFrames(engine::AudioSystem::kBufferFrames);
  for (auto _ : state) system.AdvanceFrames(engine::AudioSystem::kBufferFrames);
  state.counters["buffer_ms"] = 1000.0 * engine::AudioSystem::kBufferFrames / engine::AudioSystem::kSampleRate;
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
