// Frame time of lit scenes at 540 x 960, drawn by the GL backend (Mesa's
// software renderer when run with SDL_VIDEODRIVER=offscreen). Each iteration
// waits for the GPU, so the time is the whole frame: gathering, sorting,
// drawing and the copy to the window.
//
// BM_FrameLitMeshes: 2000 and 600 mixed pieces (tiles, two-slot stations,
// donuts) on a grid wider than the view, still or each turning its own way.
// BM_FrameLargestBoardSynthetic: a board of the largest size (63 x 101 cells) framed
// whole in the portrait view, built the way the board views build it: one
// floor tile renderer per cell (tile and grout slots, tinted through property
// blocks under stations), a ring of 332 walls, 300 belts, 24 stations and 40
// donuts, all under one board object: about 7000 renderers and 13700 draw
// items; kept for comparison with BM_FrameLargestBoard, the same board built
// from the game's templates. Arguments below.
// BM_FrameObjectiveRow: the game view's objective row of donut icons over
// the largest board (with 0 and with 12 icons).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh_view.h"
#include "engine/window/window.h"
#include "board/conveyor_belt.h"
#include "board/donut.h"
#include "board/station.h"
#include "presentation/board_light.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/donut_view.h"
#include "presentation/shared_materials.h"
#include "presentation/templates/board_templates.h"

namespace {

std::shared_ptr<engine::Material> LitMaterial(const engine::Color& color) {
  auto m = engine::Material::Create("Glaze/Lit");
  m->SetColorValue(color);
  return m;
}

engine::MeshRenderer& AddPiece(engine::Scene& scene, const glm::vec3& at, std::shared_ptr<engine::Mesh> mesh,
                               std::vector<std::shared_ptr<engine::Material>> materials) {
  engine::GameObject& go = scene.CreateGameObject("Piece");
  go.transform().localPosition = at;
  return go.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(materials));
}

// The portrait window, antialiased by the first argument; null (the run
// skipped) without a GL context.
std::unique_ptr<engine::Window> OpenWindow(benchmark::State& state, engine::Engine& engine) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto window = engine::Window::Open(engine, {"bench", 540, 960, false, false});
  if (!window) {
    state.SkipWithError("no GL context");
    return nullptr;
  }
  engine::QualitySettings::SetAntiAliasing(static_cast<int>(state.range(0)));
  return window;
}

// Steps frames while the benchmark runs; the engine and window live in the caller.
void RunFrames(benchmark::State& state, engine::Engine& engine, engine::Window& window) {
  engine.StepFrame();
  for (auto _ : state) {
    engine.StepFrame();
    glFinish();
  }
  state.counters["draws"] = window.renderer().lastDrawCalls();
  state.counters["merged"] = window.renderer().lastMergedRuns();
}

void BM_FrameLitMeshes(benchmark::State& state) {
  engine::Engine engine;
  auto window = OpenWindow(state, engine);
  if (!window) return;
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
  for (int i = 0; i < 8; ++i) materials.push_back(LitMaterial(engine::Color(0.3f + 0.08f * i, 0.6f, 0.9f - 0.1f * i, 1)));
  std::vector<engine::Transform*> pieces;
  for (int i = 0; i < state.range(1); ++i) {
    glm::vec3 at{static_cast<float>(i % 40) - 20, static_cast<float>(i / 40) - 25, 0};
    auto mesh = i % 3 == 0 ? stationMesh : (i % 3 == 1 ? donut : tile);
    auto& r = AddPiece(scene, at, mesh, {materials[i % 8], materials[(i + 3) % 8]});
    engine::MaterialPropertyBlock block;
    block.SetColor("_EmissionColor", engine::Color(0.02f * (i % 5), 0, 0, 1));
    r.SetPropertyBlock(block, 0);
    pieces.push_back(&r.transform());
  }
  // Still, or every piece turning its own way (nothing can be kept or merged).
  if (state.range(2) == 0) {
    RunFrames(state, engine, *window);
    return;
  }
  float t = 0.0f;
  engine.StepFrame();
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      pieces[i]->localRotation = glm::angleAxis(t * (1.0f + 0.01f * static_cast<float>(i)), glm::vec3(0, 1, 0));
    }
    engine.StepFrame();
    glFinish();
  }
  state.counters["draws"] = window->renderer().lastDrawCalls();
}
// Arguments: antialiasing samples, mesh count, moving (0 still, 1 each piece turning).
BENCHMARK(BM_FrameLitMeshes)
    ->ArgsProduct({{0, 4}, {2000, 600}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_FrameLargestBoardSynthetic(benchmark::State& state) {
  engine::Engine engine;
  auto window = OpenWindow(state, engine);
  if (!window) return;
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
  constexpr int kWidth = 63, kHeight = 101;
  // The camera frames the board and its walls across the portrait view's width.
  constexpr float kFov = 40.0f;
  float visibleHeight = (kWidth + 2.0f) * 960.0f / 540.0f;
  float distance = visibleHeight * 0.5f / std::tan(glm::radians(kFov * 0.5f));
  engine::GameObject& cam = scene.CreateGameObject("Camera");
  cam.transform().localPosition = {(kWidth - 1) * 0.5f, (kHeight - 1) * 0.5f, -distance};
  cam.AddComponent<engine::Camera>().fieldOfView = kFov;
  engine::GameObject& board = scene.CreateGameObject("Board");
  auto add = [&](const glm::vec3& at, std::shared_ptr<engine::Mesh> mesh,
                 std::vector<std::shared_ptr<engine::Material>> materials) -> engine::MeshRenderer& {
    engine::MeshRenderer& r = AddPiece(scene, at, std::move(mesh), std::move(materials));
    r.transform().SetParent(&board.transform(), false);
    return r;
  };

  // The floor tile is most of the frame: a slab (12 triangles) with its grout
  // face behind, or a flat tile face over its grout face (4 triangles).
  engine::MeshBuilder tileBuilder;
  if (state.range(1) == 0) {
    tileBuilder.AddBox(0, {0.92f, 0.92f, 0.2f});
  } else {
    tileBuilder.AddQuad(0, {0.92f, 0.92f}, glm::translate(glm::mat4(1.0f), {0, 0, -0.1f}));
  }
  tileBuilder.AddQuad(1, {1.0f, 1.0f}, glm::translate(glm::mat4(1.0f), {0, 0, 0.05f}));
  auto tileMesh = tileBuilder.Build("floor tile");
  auto wallMesh = engine::Meshes::RoundedBox({1.0f, 1.0f, 0.8f}, 0.08f);
  engine::MeshBuilder beltBuilder;
  beltBuilder.AddBox(0, {0.9f, 0.9f, 0.12f});
  beltBuilder.AddQuad(1, {0.8f, 0.9f}, glm::translate(glm::mat4(1.0f), {0, 0, -0.061f}));
  auto beltMesh = beltBuilder.Build("belt");
  engine::MeshBuilder stationBuilder;
  stationBuilder.AddRoundedBox(0, {0.9f, 0.9f, 0.4f}, 0.08f);
  stationBuilder.AddCylinder(1, 0.2f, 0.6f, 16, glm::translate(glm::mat4(1.0f), {0, 0, -0.4f}));
  auto stationMesh = stationBuilder.Build("station");
  auto donutMesh = engine::Meshes::Torus(0.35f, 0.15f);

  auto tile = LitMaterial({0.85f, 0.82f, 0.78f, 1});
  auto grout = LitMaterial({0.4f, 0.38f, 0.36f, 1});
  auto wall = LitMaterial({0.5f, 0.55f, 0.7f, 1});
  auto beltBody = LitMaterial({0.3f, 0.3f, 0.34f, 1});
  auto beltSurface = engine::Material::Create("Glaze/Belt");
  auto stationBody = LitMaterial({0.9f, 0.5f, 0.6f, 1});
  auto metal = LitMaterial({0.7f, 0.7f, 0.75f, 1});
  auto dough = LitMaterial({0.8f, 0.6f, 0.35f, 1});

  std::vector<engine::MeshRenderer*> floor;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) floor.push_back(&add({x, y, 0}, tileMesh, {tile, grout}));
  }
  for (int x = -1; x <= kWidth; ++x) {
    add({x, -1, -0.3f}, wallMesh, {wall});
    add({x, kHeight, -0.3f}, wallMesh, {wall});
  }
  for (int y = 0; y < kHeight; ++y) {
    add({-1, y, -0.3f}, wallMesh, {wall});
    add({kWidth, y, -0.3f}, wallMesh, {wall});
  }
  // 300 belts in long runs, 24 stations beside them (the tile each faces is
  // tinted), 40 donuts on the belts.
  for (int i = 0; i < 300; ++i) {
    int row = 8 + (i / 50) * 15, x = 6 + i % 50;
    add({x, row, -0.16f}, beltMesh, {beltBody, beltSurface});
  }
  engine::MaterialPropertyBlock tint;
  tint.SetColor("_Color", engine::Color(0.95f, 0.7f, 0.8f, 1));
  tint.SetColor("_EmissionColor", engine::Color(0.05f, 0.01f, 0.02f, 1));
  for (int i = 0; i < 24; ++i) {
    int row = 9 + (i / 4) * 15, x = 8 + (i % 4) * 12;
    add({x, row, -0.3f}, stationMesh, {stationBody, metal});
    floor[static_cast<std::size_t>((row - 1) * kWidth + x)]->SetPropertyBlock(tint, 0);
  }
  std::vector<engine::Transform*> donuts;
  for (int i = 0; i < 40; ++i) {
    int row = 8 + (i % 6) * 15, x = 7 + (i * 7) % 48;
    auto& r = add({x, row, -0.4f}, donutMesh, {dough});
    r.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    donuts.push_back(&r.transform());
  }
  engine::QualitySettings::SetShadows(static_cast<engine::ShadowQuality>(state.range(3)));

  // Still: nothing changes. Running: the belts scroll and the donuts ride
  // them, the rest keeps still. Sliding: the whole board moves, as when a
  // stage comes in.
  const int motion = static_cast<int>(state.range(2));
  float t = 0.0f;
  auto step = [&] {
    t += 1.0f / 60.0f;
    if (motion == 1) {
      beltSurface->SetMainTextureOffset({0.0f, std::fmod(t, 1.0f)});
      for (std::size_t i = 0; i < donuts.size(); ++i) {
        donuts[i]->localPosition.x = 7.0f + std::fmod(static_cast<float>(i * 7) + t, 48.0f);
      }
    } else if (motion == 2) {
      board.transform().localPosition.y = -20.0f * std::fmod(t, 1.0f);
    }
  };
  step();
  engine.StepFrame();
  for (auto _ : state) {
    step();
    engine.StepFrame();
    glFinish();
  }
  state.counters["draws"] = window->renderer().lastDrawCalls();
  state.counters["merged"] = window->renderer().lastMergedRuns();
  state.counters["kept"] = window->renderer().lastFrameFromStillLayer();
  engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable);
  state.counters["renderers"] = static_cast<double>(engine::Renderer::All().size());
}
// Arguments: antialiasing samples, floor tile (0 slab, 1 flat), motion (0
// still, 1 running, 2 sliding), shadows. The default quality is 4 samples
// without shadows.
BENCHMARK(BM_FrameLargestBoardSynthetic)
    ->ArgsProduct({{0, 4}, {0, 1}, {0, 1, 2}, {0}})
    ->Args({4, 0, 1, 1})
    ->Args({4, 0, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);


// The largest board built from the game's board templates, as the stage
// builder will: one floor object per cell writing into the board's floor
// surface, a ring of 332 walls, 300 belts with their rails, 24 stations and
// 40 donuts, all taken as views and coloured with a world's look.
struct LargestBoard {
  engine::Scene* scene = nullptr;
  engine::GameObject* board = nullptr;
  std::vector<engine::Transform*> donuts;
  std::vector<std::shared_ptr<void>> pieces;
};

LargestBoard BuildLargestBoard() {
  LargestBoard built;
  BoardTemplates::RegisterAll();
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
  built.scene = &scene;
  constexpr int kWidth = 63, kHeight = 101;
  constexpr float kFov = 40.0f;
  float visibleHeight = (kWidth + 2.0f) * 960.0f / 540.0f;
  float distance = visibleHeight * 0.5f / std::tan(glm::radians(kFov * 0.5f));
  engine::GameObject& cam = scene.CreateGameObject("Camera");
  cam.transform().localPosition = {kWidth * 0.5f, kHeight * 0.5f, -distance};
  cam.AddComponent<engine::Camera>().fieldOfView = kFov;
  BoardLight::Apply(BoardLight::ForFramedBoard(kWidth, kHeight, distance));

  WorldViewData look;
  look.colorWalls = {0.5f, 0.55f, 0.7f, 1};
  look.colorConveyorBelt = {0.3f, 0.3f, 0.34f, 1};
  look.colorMetal = {0.7f, 0.7f, 0.75f, 1};
  look.colorFloorGeneric = {0.85f, 0.82f, 0.78f, 1};
  look.colorGrout = {0.4f, 0.38f, 0.36f, 1};
  look.colorFrosting = {0.95f, 0.5f, 0.7f, 1};
  look.colorFrostingLight = {0.95f, 0.7f, 0.8f, 1};
  look.colorCake = {0.8f, 0.6f, 0.35f, 1};
  SharedMaterials::Get(SharedMaterials::CAKE)->SetColorValue(look.colorCake);
  SharedMaterials::Get(SharedMaterials::FROSTING)->SetColorValue(look.colorFrosting);

  engine::GameObject& board = scene.CreateGameObject("Board");
  built.board = &board;
  auto take = [&](const char* name, int x, int y) -> engine::GameObject& {
    engine::GameObject& go = engine::Instantiate(*engine::Templates::Find(name), &board.transform());
    go.transform().localPosition = {x, y, 0};
    return go;
  };
  std::vector<FloorTileView*> floor;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      floor.push_back(take(BoardTemplates::Floor, x, y).GetComponent<FloorTileView>());
      floor.back()->SetColors(look.colorFloorGeneric, look.emissiveFloorGeneric, look.colorGrout, look.emissiveGrout);
    }
  }
  engine::MaterialPropertyBlock wallBlock;
  wallBlock.SetColor("_Color", look.colorWalls);
  auto wall = [&](int x, int y) {
    engine::GameObject& go = take(BoardTemplates::WallSide, x, y);
    go.GetComponentsInChildren<engine::Renderer>().front()->SetPropertyBlock(wallBlock, 0);
  };
  for (int x = -1; x <= kWidth; ++x) {
    wall(x, -1);
    wall(x, kHeight);
  }
  for (int y = 0; y < kHeight; ++y) {
    wall(-1, y);
    wall(kWidth, y);
  }
  for (int i = 0; i < 300; ++i) {
    int row = 8 + (i / 50) * 15, x = 6 + i % 50;
    auto belt = std::make_shared<ConveyorBelt>(Orientation::Right, x, row, false);
    engine::GameObject& go = take(BoardTemplates::Belt, x, row);
    go.GetComponent<ConveyorMaterialController>()->Initialize(look, belt);
    go.GetComponent<RotatableObject>()->RotateObject(Orientation::Right);
    go.GetComponent<BeltView>()->SetEdgeState({false, false, true, true});
    built.pieces.push_back(belt);
  }
  for (int i = 0; i < 24; ++i) {
    int row = 9 + (i / 4) * 15, x = 8 + (i % 4) * 12;
    auto station = std::make_shared<Station>(StationType::Frosting, Orientation::Down, x, row);
    engine::GameObject& go = take(BoardTemplates::FrostingStation, x, row);
    go.GetComponent<FrostingStationMaterialController>()->Initialize(look, station);
    go.GetComponent<RotatableObject>()->RotateObject(Orientation::Down);
    floor[static_cast<std::size_t>((row - 1) * kWidth + x)]->SetFloorColor(look.colorFrostingLight,
                                                                            look.emissiveFrostingLight);
    built.pieces.push_back(station);
  }
  for (int i = 0; i < 40; ++i) {
    int row = 8 + (i % 6) * 15, x = 7 + (i * 7) % 48;
    engine::GameObject& go = take(BoardTemplates::Donut, x, row);
    go.GetComponent<DonutView>()->ShowDonutWithToppings(i % 2 ? 3 : 1);
    built.donuts.push_back(&go.transform());
  }
  return built;
}

void BM_FrameLargestBoard(benchmark::State& state) {
  engine::Engine engine;
  auto window = OpenWindow(state, engine);
  if (!window) return;
  LargestBoard built = BuildLargestBoard();
  engine::GameObject& board = *built.board;
  std::vector<engine::Transform*>& donuts = built.donuts;
  engine::QualitySettings::SetShadows(static_cast<engine::ShadowQuality>(state.range(2)));

  // Still; running (belts scroll, donuts ride them); sliding (the whole board moves).
  const int motion = static_cast<int>(state.range(1));
  float t = 0.0f;
  auto step = [&] {
    t += 1.0f / 60.0f;
    if (motion == 1) {
      SharedMaterials::Get(SharedMaterials::BELT_BED)->SetMainTextureOffset({0.0f, std::fmod(t, 1.0f)});
      for (std::size_t i = 0; i < donuts.size(); ++i) {
        donuts[i]->localPosition.x = 7.0f + std::fmod(static_cast<float>(i * 7) + t, 48.0f);
      }
    } else if (motion == 2) {
      board.transform().localPosition.y = -20.0f * std::fmod(t, 1.0f);
    }
  };
  step();
  engine.StepFrame();
  for (auto _ : state) {
    step();
    engine.StepFrame();
    glFinish();
  }
  state.counters["draws"] = window->renderer().lastDrawCalls();
  state.counters["merged"] = window->renderer().lastMergedRuns();
  state.counters["kept"] = window->renderer().lastFrameFromStillLayer();
  engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable);
  state.counters["renderers"] = static_cast<double>(engine::Renderer::All().size());
}
// Arguments: antialiasing samples, motion (0 still, 1 running, 2 sliding),
// shadows. The default quality is 4 samples without shadows.
BENCHMARK(BM_FrameLargestBoard)
    ->ArgsProduct({{4}, {0, 1, 2}, {0}})
    ->Args({4, 2, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The objective row over the largest board: `icons` donut icons (0 or 12) on
// a portrait canvas, each a UI mesh view of its own disabled camera looking at
// one donut on the icons' layer, far from the board, spinning as a completed
// icon does. The row's cost is the difference between the two arguments.
void BM_FrameObjectiveRow(benchmark::State& state) {
  engine::Engine engine;
  auto window = OpenWindow(state, engine);
  if (!window) return;
  engine::gl::GlUiRenderer ui(engine, window->renderer());
  if (!ui.ok()) {
    state.SkipWithError("no UI renderer");
    return;
  }
  LargestBoard built = BuildLargestBoard();
  constexpr int kIconLayer = 12;
  engine::Camera::main()->cullingMask &= ~(1u << kIconLayer);
  engine::Scene& scene = *built.scene;
  engine::GameObject& canvasObject = scene.CreateGameObject("Canvas");
  auto& canvas = canvasObject.AddComponent<engine::RectTransform>();
  engine::CanvasScaler& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  canvasObject.AddComponent<engine::Canvas>();
  std::vector<engine::Transform*> spinning;
  const int icons = static_cast<int>(state.range(1));
  for (int i = 0; i < icons; ++i) {
    engine::GameObject& rig = scene.CreateGameObject("Rig");
    rig.transform().localPosition = {20.0f * static_cast<float>(i), -5000.0f, 0.0f};
    engine::GameObject& eye = scene.CreateGameObject("Eye", &rig.transform());
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.cullingMask = 1u << kIconLayer;
    camera.fieldOfView = 22.0f;
    camera.SetEnabled(false);
    engine::GameObject& spin = scene.CreateGameObject("Spin", &rig.transform());
    spin.transform().localPosition = {0.0f, 0.0f, 4.0f};
    engine::GameObject& donut = engine::Instantiate(*engine::Templates::Find(BoardTemplates::Donut), &spin.transform());
    donut.GetComponent<DonutView>()->ShowDonutWithToppings(31);
    for (engine::Renderer* r : donut.GetComponentsInChildren<engine::Renderer>(true)) r->layer = kIconLayer;
    spinning.push_back(&spin.transform());

    engine::GameObject& icon = engine::CreateUiObject("Icon", canvas);
    auto& rect = *icon.GetComponent<engine::RectTransform>();
    rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect.SetSizeDelta({80, 80});
    rect.SetAnchoredPosition({-495.0f + 90.0f * static_cast<float>(i), -90.0f});
    icon.AddComponent<engine::UiMeshView>().camera = &camera;
  }
  float t = 0.0f;
  auto step = [&] {
    t += 1.0f / 60.0f;
    for (engine::Transform* s : spinning) s->localRotation = glm::angleAxis(glm::radians(520.0f * t), glm::vec3(0, 1, 0));
  };
  step();
  engine.StepFrame();
  for (auto _ : state) {
    step();
    engine.StepFrame();
    glFinish();
  }
  state.counters["draws"] = window->renderer().lastDrawCalls();
  state.counters["uiDraws"] = ui.lastDrawCalls();
}
// Arguments: antialiasing samples, icons.
BENCHMARK(BM_FrameObjectiveRow)->ArgsProduct({{4}, {0, 12}})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
