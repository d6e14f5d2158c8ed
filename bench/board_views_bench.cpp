// Per-frame cost of the board's colour controllers: 2000 belts idle (their
// cells unmarked) or all flashing on the beat, with the allocations per frame
// counted (they must be 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "board/conveyor_belt.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/offending_point_manager.h"
#include "gameplay/stage_manager.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/music_manager.h"
#include "presentation/templates/board_templates.h"
#include "tests/support/allocation_counter.h"

namespace {

// Builds 2,000 belts from the game's own template, then times only the controllers' Update calls.
// The engine is never stepped, so drawing and the component walk are not in the figure.
void BM_ColourControllers(benchmark::State& state) {
  engine::Engine engine;
  BoardTemplates::RegisterAll();
  engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
  auto& markers = scene.CreateGameObject("Markers").AddComponent<OffendingPointManager>();
  WorldViewData look;
  look.colorMetal = {0.7f, 0.7f, 0.75f, 1};
  GameplayManager::currentStage = &scene.CreateGameObject("Stage").AddComponent<StageManager>();
  std::vector<ConveyorMaterialController*> controllers;
  std::vector<GridCell> marked;
  for (int i = 0; i < 2000; ++i) {
    engine::GameObject& go = engine::Instantiate(*engine::Templates::Find(BoardTemplates::Belt));
    auto* c = go.GetComponent<ConveyorMaterialController>();
    // Fills rows of 63 cells, so no two belts share one: belt 62 is at (62, 0), belt 63 at (0, 1)
    // and the last, 1999, at (46, 31). The same cells go into the marked list.
    c->Initialize(look, std::make_shared<ConveyorBelt>(Orientation::Up, i % 63, i / 63, false));
    controllers.push_back(c);
    marked.push_back({i % 63, i / 63});
  }
  // Marking every belt's cell is the only difference between the two arguments.
  if (state.range(0) == 1) markers.TakeOver(marked);
  float beat = 0.0f;
  auto frame = [&] {
    beat += 1.0f / 45.0f;  // 60 frames per second on a 0.75 s beat
    // Subtracts a whole beat instead of setting zero, so the fraction past the beat carries over
    // and the rhythm does not drift.
    if (beat >= 1.0f) beat -= 1.0f;
    // The clock is set by hand, since no music plays here; the beat fraction is scaled to the
    // length of a beat.
    MusicManager::SetBeatTimeForTests(beat * MusicManager::TIME_PER_BEAT);
    for (auto* c : controllers) c->Update();
  };
  // Two frames outside the timing, so first-time work does not count as a steady frame's
  // allocations.
  frame();
  frame();
  std::int64_t allocations = 0, frames = 0;
  for (auto _ : state) {
    // A new scope for each iteration, so the count covers this frame alone.
    test_support::AllocationScope scope;
    frame();
    allocations += scope.count();
    ++frames;
  }
  state.counters["allocations/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  // The clock and the current stage are static and would outlive this run's engine, so both are
  // reset before the next argument's run.
  MusicManager::ResetClockForTests();
  GameplayManager::ResetForTests();
}
// Argument: 0 idle, 1 flashing.
BENCHMARK(BM_ColourControllers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
