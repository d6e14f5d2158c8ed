// Frame time of lit scenes at 540 x 960, drawn by the GL backend (Mesa's
// software renderer when run with SDL_VIDEODRIVER=offscreen): 2000 meshes, and
// 600, about what the largest board shows (floor, walls, belts, stations,
// donuts). Each iteration waits for the GPU, so the time is
// the whole frame: gathering, sorting, drawing and the copy to the window.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace {

void BM_FrameLitMeshes(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Engine engine;
  auto window = engine::Window::Open(engine, {"bench", 540, 960, false, false});
  if (!window) {
    state.SkipWithError("no GL context");
    return;
  }
  engine::QualitySettings::SetAntiAliasing(static_cast<int>(state.range(0)));
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
  engine::GameObject& cam = scene.CreateGameObject("Camera");
  cam.transform().localPosition = {0, 0, -60};
  cam.AddComponent<engine::Camera>().fieldOfView = 40;

  // A board's kinds of pieces: tiles, stations with metal slots, donuts.
  engine::MeshBuilder station;
  station.AddRoundedBox(0, {0.9f, 0.9f, 0.4f}, 0.08f);
  station.AddCylinder(1, 0.2f, 0.6f, 16, glm::translate(glm::mat4(1.0f), {0, 0, -0.4f}));
  auto stationMesh = station.Build("station");
  auto donut = engine::Meshes::Torus(0.35f, 0.15f);
  auto tile = engine::Meshes::RoundedBox({0.95f, 0.95f, 0.2f}, 0.05f);
  std::vector<std::shared_ptr<engine::Material>> materials;
  for (int i = 0; i < 8; ++i) {
    auto m = engine::Material::Create("Glaze/Lit");
    m->SetColorValue(engine::Color(0.3f + 0.08f * i, 0.6f, 0.9f - 0.1f * i, 1));
    materials.push_back(m);
  }
  for (int i = 0; i < state.range(1); ++i) {
    engine::GameObject& go = scene.CreateGameObject("Piece");
    go.transform().localPosition = {static_cast<float>(i % 40) - 20, static_cast<float>(i / 40) - 25, 0};
    auto mesh = i % 3 == 0 ? stationMesh : (i % 3 == 1 ? donut : tile);
    auto& r = go.AddComponent<engine::MeshRenderer>(mesh, std::vector{materials[i % 8], materials[(i + 3) % 8]});
    engine::MaterialPropertyBlock block;
    block.SetColor("_EmissionColor", engine::Color(0.02f * (i % 5), 0, 0, 1));
    r.SetPropertyBlock(block, 0);
  }
  engine.StepFrame();
  for (auto _ : state) {
    engine.StepFrame();
    glFinish();
  }
  state.counters["draws"] = window->renderer().lastDrawCalls();
}
// Arguments: antialiasing samples, mesh count.
BENCHMARK(BM_FrameLitMeshes)
    ->Args({0, 2000})
    ->Args({4, 2000})
    ->Args({0, 600})
    ->Args({4, 600})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
