/*
 * Plays a belt layout on a stage and turns layouts into text. PlayLayout parses the stage, places
 * the belts, steps the simulation until it gives a result or the step limit is reached, and
 * records when and from which oven each belt was first fed. BeltsInFeedOrder sorts belts by that
 * record, so it needs the same belt list, in the same order, that was played. FrameOf reads the
 * size and turn of a stage text, and LayoutText uses that frame to write belts back in the text's
 * own orientation.
 */
#include "tools/content_play.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "board/board_piece.h"
#include "board/stage_parser.h"
#include "board/stage_text.h"
#include "simulation/stage_simulation.h"
#include "tools/stage_cells.h"

namespace {

// Sums over ovens only; start points with a teleporter id are left out.
std::int32_t DeliveredSoFar(const StageData& stage) {
  std::int32_t delivered = 0;
  for (const auto& oven : stage.startPoints) {
    if (oven->TeleportId == 0) delivered += oven->NumberOfDeliveredDonuts;
  }
  return delivered;
}

char BeltCode(Orientation orientation) {
  switch (orientation) {
    case Orientation::Up: return '*';
    case Orientation::Down: return 'J';
    case Orientation::Left: return 'U';
    case Orientation::Right: return 'I';
    // The same character LayoutText uses for an empty cell.
    default: return '-';
  }
}

}  // namespace

// Turns the parser's exceptions into a null result, with the message in error when the caller
// passed one. PlayLayout calls the parser directly, so there a refused text throws.
std::shared_ptr<StageData> ParseStageText(const std::string& text, const std::string& name, std::string* error) {
  try {
    return StageParser::ParseLevelData(text, name);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::vector<LayoutBelt> BeltsOf(const StageData& layout) {
  std::vector<LayoutBelt> belts;
  for (const auto& belt : layout.startingConveyorBelts) belts.push_back({{belt->X(), belt->Y()}, belt->orientation});
  return belts;
}

LayoutRun PlayLayout(const std::string& stageText, const std::string& name, const std::vector<LayoutBelt>& belts,
                     const PlayOptions& options) {
  const std::shared_ptr<StageData> stage = StageParser::ParseLevelData(stageText, name);
  LayoutRun run;
  // Both lists run parallel to belts, and -1 means never fed. Skipped belts keep their slot and
  // their -1, so indices still match the caller's list.
  run.firstDonutStep.assign(belts.size(), -1);
  run.firstDonutOven.assign(belts.size(), -1);

  // The oven order of the text; the simulation sorts the stage's list as it runs.
  std::unordered_map<std::int32_t, std::int32_t> ovenOrder;
  for (std::size_t i = 0; i < stage->startPoints.size(); ++i) {
    ovenOrder[stage->startPoints[i]->ID()] = static_cast<std::int32_t>(i);
  }

  StageSimulation simulation(stage);
  const auto occupied = StageCells(*stage);
  std::unordered_map<GridCell, std::size_t> beltAt;
  for (std::size_t i = 0; i < belts.size(); ++i) {
    const GridCell cell = belts[i].cell;
    // The first belt on a cell wins; later ones on it, and belts on cells the stage occupies, are
    // skipped and listed instead of placed.
    if (occupied.contains(cell) || beltAt.contains(cell)) {
      run.skipped.push_back(cell);
      continue;
    }
    beltAt[cell] = i;
    simulation.conveyorBeltPieces().push_back(
        std::make_shared<ConveyorBelt>(belts[i].orientation, cell.x, cell.y, false));
  }

  // The belts must be in place before this reset, so that the prediction and the test step count
  // read next belong to this layout.
  simulation.ResetSimulation(true);
  run.predicted = simulation.PredictedSimulationResult();
  run.testStepCount = simulation.StepsForSimulationToComplete();
  if (options.afterReset) options.afterReset(simulation, *stage);

  std::int32_t delivered = 0;
  for (std::int32_t step = 0; step < options.maxSteps; ++step) {
    simulation.RunSimulationStep(0);
    for (const auto& donut : simulation.donuts()) {
      const auto found = beltAt.find({donut->X(), donut->Y()});
      // Ignores donuts that are not on a placed belt and keeps the earliest step for each belt.
      // Steps count from 0, and positions are read after the step has run.
      if (found == beltAt.end() || run.firstDonutStep[found->second] >= 0) continue;
      run.firstDonutStep[found->second] = step;
      const auto& spawners = donut->SpawnerIds();
      // Only the first spawner id counts. A donut without one, or with an id not among the start
      // points, leaves the oven at -1.
      const auto oven = spawners.empty() ? ovenOrder.end() : ovenOrder.find(spawners[0]);
      run.firstDonutOven[found->second] = oven == ovenOrder.end() ? -1 : oven->second;
    }
    run.mostExitsFirstFedInOneStep =
        std::max(run.mostExitsFirstFedInOneStep, simulation.endPointsThatReceivedTheirFirstDonutThisStep());
    run.mostDonutsOnBoard = std::max(run.mostDonutsOnBoard, static_cast<std::int32_t>(simulation.donuts().size()));
    if (options.recordDeliveries) {
      const std::int32_t now = DeliveredSoFar(*stage);
      // One entry per step, however many donuts arrived: a total going from 3 to 5 in step 20 adds
      // a single 20.
      if (now != delivered) run.deliverySteps.push_back(step);
      delivered = now;
    }
    // Tested after the recording above, so the deciding step is included in the figures. If
    // maxSteps runs out first, result and resultStep keep their initial values.
    if (simulation.activeSimulationResult() != SimulationResult::None) {
      run.result = simulation.activeSimulationResult();
      run.resultStep = step;
      break;
    }
  }
  run.donutsDelivered = DeliveredSoFar(*stage);
  return run;
}

// Sorts by first step, then oven, then x and y. Belts never fed go last, because -1 is replaced by
// the largest 32-bit value; left as it is, it would sort them first.
std::vector<LayoutBelt> BeltsInFeedOrder(const std::vector<LayoutBelt>& belts, const LayoutRun& run) {
  std::vector<std::size_t> order(belts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t i) {
    const std::int32_t step = i < run.firstDonutStep.size() ? run.firstDonutStep[i] : -1;
    const std::int32_t oven = i < run.firstDonutOven.size() ? run.firstDonutOven[i] : -1;
    const std::int64_t never = std::numeric_limits<std::int32_t>::max();
    return std::tuple(step < 0 ? never : step, oven < 0 ? never : oven, belts[i].cell.x, belts[i].cell.y);
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::vector<LayoutBelt> sorted;
  for (std::size_t i : order) sorted.push_back(belts[i]);
  return sorted;
}

// Sizes of two growing hints, about one third and two thirds of n belts: 10 gives 3 and 7, 4 gives
// 1 and 3. The second is pushed above the first where rounding makes them equal, so 2 gives 1 and
// 2. With one belt there is no room for that, and both are 1.
std::pair<std::size_t, std::size_t> HintSizes(std::size_t n) {
  if (n == 0) return {0, 0};
  std::size_t first = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(n / 3.0)));
  std::size_t second = static_cast<std::size_t>(std::lround(2.0 * n / 3.0));
  second = std::min(n, std::max(second, first + 1));
  if (first >= second) first = second > 1 ? second - 1 : second;
  return {first, second};
}

// A stage counts as turned when its grid is wider than high, its name does not start with an
// underscore and the text has no ForceLandscape line. Five rows of eight characters are turned;
// eight rows of five are not. The width comes from the first row alone.
StageFrame FrameOf(const std::string& stageText, const std::string& name) {
  StageFrame frame;
  const auto rows = stage_text::GridRows(stageText);
  frame.textHeight = static_cast<std::int32_t>(rows.size());
  frame.textWidth = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
  for (std::string_view line : stage_text::SplitLines(stageText)) {
    if (stage_text::Classify(line) != StageLineKind::Parameter) continue;
    if (stage_text::Trim(line.substr(0, line.find(':'))) == "ForceLandscape") frame.forceLandscape = true;
  }
  frame.turned = !name.starts_with("_") && frame.textHeight < frame.textWidth && !frame.forceLandscape;
  return frame;
}

std::string LayoutText(const StageFrame& frame, const std::vector<LayoutBelt>& belts, const std::string& comment) {
  const std::int32_t w = frame.textWidth;
  const std::int32_t h = frame.textHeight;
  std::vector<std::string> rows(static_cast<std::size_t>(std::max(h, 0)), std::string(static_cast<std::size_t>(std::max(w, 0)), '-'));
  for (const LayoutBelt& belt : belts) {
    GridCell cell = belt.cell;
    Orientation orientation = belt.orientation;
    if (frame.turned) {
      // The turn is its own inverse: seen as h x w, back to the text's w x h.
      cell = TransposeCell(belt.cell, w, h);
      orientation = TransposeOrientation(orientation);
    }
    // Belts outside the grid are dropped, which also keeps the indexing below within bounds.
    if (cell.x < 0 || cell.y < 0 || cell.x >= w || cell.y >= h) continue;
    // Row 0 of the text is the top while y counts from the bottom, so in a grid of 5 rows y = 0
    // lands in row 4.
    rows[static_cast<std::size_t>(h - 1 - cell.y)][static_cast<std::size_t>(cell.x)] = BeltCode(orientation);
  }
  std::string text;
  if (!comment.empty()) text += "; " + comment + "\n";
  if (frame.forceLandscape) text += "ForceLandscape:\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// The 64-bit FNV-1a hash, as 16 hex digits with leading zeros. The multiplication is meant to
// wrap, which unsigned arithmetic defines. Any changed byte counts, line endings and comments
// included, and changing the method would make every stored hash stale.
std::string TextHash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return fmt::format("{:016x}", hash);
}
