// The belt layout editor on the largest board: laying one belt at the end of
// a long connected chain (the edge rails of the whole chain are refreshed),
// and pushing a snapshot with the history full.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "board/stage_parser.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/templates/stage_template.h"

namespace {

// Chain turns at kWidth - 2, and the board text is built from both sizes, so the chain and the
// board stay in step when these change.
constexpr int kWidth = 62;
constexpr int kHeight = 100;

// A serpentine chain of `length` belts through the board's inner cells, and
// the cell after its end.
std::vector<std::pair<GridCell, Orientation>> Chain(int length, GridCell& next) {
  // Each row takes 60 belts, x from 1 to 60, and rows alternate in direction. A length of 1000
  // fills 16 rows and 40 cells of the next, so next is (41, 17). Up to 5880 belts stay within rows
  // 1 to 98; the height is not checked here.
  std::vector<std::pair<GridCell, Orientation>> chain;
  GridCell at{1, 1};
  bool right = true;
  while (static_cast<int>(chain.size()) < length) {
    // The last inner cell of a row holds an Up belt, and the next row starts in the same column,
    // running the other way.
    const bool turn = right ? at.x == kWidth - 2 : at.x == 1;
    const Orientation o = turn ? Orientation::Up : (right ? Orientation::Right : Orientation::Left);
    chain.push_back({at, o});
    if (turn) {
      ++at.y;
      right = !right;
    } else {
      at.x += right ? 1 : -1;
    }
  }
  next = at;
  return chain;
}

struct Board {
  // Declared first, so the engine exists before the constructor body creates the scene and
  // outlives the destructor's call on the stage.
  engine::Engine engine;
  StageManager* stage = nullptr;
  GridCell next{};

  explicit Board(int chainLength) {
    // Registration has to come first, because the result of Templates::Find is dereferenced below
    // without a check.
    StageTemplates::RegisterAll();
    engine::Scene& scene = engine::SceneManager::CreateScene("Bench");
    scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
    std::string text = "WinOrder: 1; Plain\n";
    for (int y = 0; y < kHeight; ++y) text += std::string(kWidth, '-') + "\n";
    stage = engine::Instantiate(*engine::Templates::Find(StageTemplates::Stage)).GetComponent<StageManager>();
    stage->InitializeStage(StageParser::ParseLevelData(text, "_bench", 1, 1), false);
    engine.StepFrame(1.0 / 60.0);
    // Both switches last until the constructor returns, so they cover the laying of the chain but
    // not the calls the benchmarks time.
    ConveyorManager::ScopedSwitch noSnap(ConveyorManager::SkipEndPointConveyorSnapping);
    ConveyorManager::ScopedSwitch noPush(ConveyorManager::SkipStatePushing);
    for (const auto& [cell, o] : Chain(chainLength, next)) stage->AddConveyorBelt(cell, cell, o, false, false);
  }
  ~Board() { stage->DestroyInternal(); }
};

void BM_LayAtTheEndOfAChain(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  ConveyorManager& editor = *board.stage->conveyorManager();
  // Every pass removes the belt it laid, so each one starts with the same chain length; the
  // removal is kept out of the timing.
  for (auto _ : state) {
    board.stage->AddConveyorBelt(board.next, board.next, Orientation::Right, false, false);
    state.PauseTiming();
    editor.RemoveConveyorBelt(board.next, false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LayAtTheEndOfAChain)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_PushWithAFullHistory(benchmark::State& state) {
  Board board(static_cast<int>(state.range(0)));
  ConveyorManager& editor = *board.stage->conveyorManager();
  while (editor.stateCount() < ConveyorManager::MAX_UNDO_STATES) editor.PushNewState();
  // The history was filled to MAX_UNDO_STATES beforehand, so even the first timed push meets a
  // full one.
  for (auto _ : state) editor.PushNewState();
  state.counters["states"] = editor.stateCount();
}
BENCHMARK(BM_PushWithAFullHistory)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
