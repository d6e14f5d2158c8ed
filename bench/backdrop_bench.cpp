// The backdrop's per-frame cost during a world swap: two ambient kinds of
// 1,000 particles each fading (one out, one in) and the clouds swapping, on
// the null renderer. Each iteration is one whole engine frame of a scene that
// holds only the backdrop; a new swap starts every 1 s (the fade time), so every frame fades, alternating between
// two worlds. "allocs/frame" counts heap allocations per frame after the
// first swap, swap frames left out: the capture buffers are reused, so what
// remains is the engine's own frame (its routine scheduler lists the live
// routines on every pass); BM_BackdropFrameIdle gives that base without fades.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "events/event_manager.h"
#include "presentation/environment_particle_manager.h"
#include "presentation/world_view_data_manager.h"

namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;

ParticleSystem& Kind(engine::Scene& scene, GameObject& parent, const char* name, int count) {
  GameObject& go = scene.CreateGameObject(name, &parent.transform());
  ParticleSystem& ps = go.AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.startLifetime = 1000.0f;
  ps.main.startSpeed = 0.1f;
  ps.main.maxParticles = count;
  ps.emission.rateOverTime = 0.0f;
  ps.shape.shapeType = engine::ParticleSystemShapeType::Rectangle;
  ps.shape.scale = {30, 50, 1};
  ps.Play();
  ps.Emit(count);
  return ps;
}

void Run(benchmark::State& state, bool swap) {
  engine::Engine engine;
  engine::Scene& scene = engine::SceneManager::CreateScene("Backdrop");
  GameObject& cameraObject = scene.CreateGameObject("Camera");
  cameraObject.transform().localPosition = {0, 0, -18};
  cameraObject.AddComponent<engine::Camera>();
  WorldViewDataManager::SetLoaderForTests([] {
    auto look = [](int world, const char* kind, float clouds) {
      return std::pair<std::string, nlohmann::json>{
          "Data/WorldViewData/World" + std::to_string(world),
          {{"worldNumber", world}, {"particleType", kind}, {"cloudDensity", clouds}}};
    };
    return std::vector{look(0, "AutumnLeaves", 0.0f), look(1, "WinterSnow", 1.0f), look(2, "AutumnLeaves", 0.5f)};
  });

  GameObject& root = scene.CreateGameObject("Environment", nullptr, false);
  GameObject& container = scene.CreateGameObject("Particles", &root.transform());
  auto& manager = root.AddComponent<EnvironmentParticleManager>();
  manager._particleContainer = Ref<GameObject>(&container);
  manager._autumnLeavesParticles = Ref<ParticleSystem>(&Kind(scene, container, "Leaves", 1000));
  manager._winterSnowParticles = Ref<ParticleSystem>(&Kind(scene, container, "Snow", 1000));
  manager._cloudParticles = Ref<ParticleSystem>(&Kind(scene, container, "Clouds", 200));
  root.SetActive(true);

  int world = 1, frame = 0;
  long allocations = 0, counted = 0;
  bool firstSwapDone = false;
  for (auto _ : state) {
    bool swapFrame = frame % 60 == 0;
    if (swapFrame) {
      // Both kinds full again, so each swap fades 1,000 out and 1,000 in.
      for (ParticleSystem* ps : {manager._autumnLeavesParticles.get(), manager._winterSnowParticles.get()}) {
        ps->Emit(1000 - ps->particleCount());
      }
      if (swap) EventBus::EventManager::SendEvent(EvWorldColorsSet(world));
      world = world == 1 ? 2 : 1;
    }
    long before = gAllocations.load(std::memory_order_relaxed);
    engine.StepFrame(1.0 / 60.0);
    long used = gAllocations.load(std::memory_order_relaxed) - before;
    if (firstSwapDone && !swapFrame) {
      allocations += used;
      ++counted;
    }
    if (frame == 59) firstSwapDone = true;
    ++frame;
  }
  state.counters["allocs/frame"] = counted ? static_cast<double>(allocations) / static_cast<double>(counted) : 0.0;
}
void BM_BackdropFrameDuringSwap(benchmark::State& state) { Run(state, true); }
void BM_BackdropFrameIdle(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_BackdropFrameDuringSwap)->Unit(benchmark::kMillisecond)->Iterations(900)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BackdropFrameIdle)->Unit(benchmark::kMillisecond)->Iterations(900)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
