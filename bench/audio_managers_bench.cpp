// Per-frame cost of the music manager, the sound effect manager and the
// narration voice with 32 effect sources playing, and the allocations of a
// steady-state frame. The mixer's own cost is audio_mixer_bench's. Report
// medians (--benchmark_repetitions=N --benchmark_report_aggregates_only=true).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "bench/counting_allocator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "presentation/music_manager.h"
#include "presentation/narration_audio_manager.h"
#include "presentation/sound_effect_manager.h"

namespace {

// One channel means one sample per frame, so the vector's length is the frame count: 12 s gives
// 264,600 samples. The constant 0.05 keeps the clip from being silence.
std::shared_ptr<const engine::AudioClip> Clip(float seconds) {
  auto frames = static_cast<std::size_t>(seconds * 22050);
  return engine::AudioClip::Create("bench", 1, 22050, std::vector<float>(frames, 0.05f));
}

// Everything before the timed loop is setup, run anew each time the library calls this function.
// The loop then calls the managers' update methods itself instead of stepping the engine, so the
// engine's walk over its components stays out of the figure.
void BM_AudioManagersFrame(benchmark::State& state) {
  engine::Resources::SetContentRoot(GLAZEWORKS_CONTENT_DIR);
  engine::Engine engine;
  engine::AudioSystem audio{engine::AudioOutputKind::Virtual};
  audio.mixer().LoadLayout("Audio/GameMixer");
  audio.AttachTo(engine);
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");

  engine::GameObject& musicObject = scene.CreateGameObject("Music");
  auto& music = musicObject.AddComponent<MusicManager>();
  engine::AudioSourceSettings track;
  // The three music sources share this one clip, and looping keeps the 12 seconds from running
  // out.
  track.clip = Clip(12.0f);
  track.loop = true;
  music.titleAudioSource = &musicObject.AddComponent<engine::AudioSource>(track);
  music.thinkingAudioSource = &musicObject.AddComponent<engine::AudioSource>(track);
  music.partyAudioSource = &musicObject.AddComponent<engine::AudioSource>(track);

  // The object stays inactive until SetActive(true) below, so the mixer group and all 20 entries
  // are in place before the manager goes live.
  engine::GameObject& effectsObject = scene.CreateGameObject("Effects", nullptr, false);
  auto& effects = effectsObject.AddComponent<SoundEffectManager>();
  effects.soundEffectMixer = audio.mixer().FindGroup("SFX");
  // Ten minutes of sound outlast the setup frames. Every effect entry and the narration share this
  // one buffer of 13,230,000 samples, about 53 MB, instead of holding one each.
  auto longClip = Clip(600.0f);
  for (int type = 1; type <= 20; ++type) {
    SoundEffectManager::SoundEffect entry;
    entry.type = static_cast<SoundEffectType>(type);
    entry.clips = {longClip};
    entry.shouldVaryPitch = true;
    effects.soundEffects.push_back(entry);
  }
  effectsObject.SetActive(true);

  engine::GameObject& narrationObject = scene.CreateGameObject("Narration");
  auto& narration = narrationObject.AddComponent<NarrationAudioManager>();
  narration.audioSource = &narrationObject.AddComponent<engine::AudioSource>();
  engine.StepFrame();
  narration.SetNarrationNoInterrupt(longClip);

  // 32 pooled sources playing: every type once, then twelve again.
  for (int round = 0; effects.audioSources().size() < 32; ++round) {
    // The pool size is checked again before each play, so the second round stops at type 12 with
    // 32 sources instead of running on to 40.
    for (int type = 1; type <= 20 && effects.audioSources().size() < 32; ++type)
      effects.PlaySoundEffect(static_cast<SoundEffectType>(type));
    // Frames pass between the rounds, so a type's second play never falls in the same frame as its
    // first.
    engine.StepFrames(2);
  }
  // Last uncounted frames, which keep work left over from the setup out of the steady state.
  engine.StepFrames(4);

  std::size_t allocations = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    // The counter covers the whole process, so it is read right before and right after the four
    // updates; what the benchmark loop itself allocates is left out.
    const std::size_t before = bench::allocationCount.load(std::memory_order_relaxed);
    music.Update();
    effects.Update();
    effects.UpdateStationVolume(1.0f);
    narration.Update();
    allocations += bench::allocationCount.load(std::memory_order_relaxed) - before;
    ++frames;
    benchmark::DoNotOptimize(MusicManager::beatTime());
  }
  int playing = 0;
  // Counted after the loop, to show how many sources the figure really stands for. A value below
  // 32 means a lighter load than intended.
  for (const auto& source : effects.audioSources()) playing += source->isPlaying() ? 1 : 0;
  state.counters["playing"] = playing;
  // An average, so a rare allocation still shows: one in 1,000 frames reads 0.001.
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_AudioManagersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
