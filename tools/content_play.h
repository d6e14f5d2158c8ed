#pragma once
// Playing a belt layout on a stage the way the stage tool's `simulate` does
// (the layout's belts laid as the player's, a reset with the test runs, real
// steps), recording what the content checks and the hint rule need: the
// first step a donut stands on each laid belt and the most exits that got
// their first donut in one step. Also the stage's frame: layouts are written
// in the stage text's own orientation, so they turn with it when parsed.
//
// Parses with StageParser, which keeps static state: one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tools/stage_cells.h"
#include "board/board_types.h"
#include "simulation/simulation_types.h"

struct StageData;
class StageSimulation;

// A belt of a layout, in the board's coordinates as the player sees it.
struct LayoutBelt {
  GridCell cell;
  Orientation orientation = Orientation::None;

  friend bool operator==(const LayoutBelt&, const LayoutBelt&) = default;
};

struct LayoutRun {
  SimulationResult predicted = SimulationResult::None;
  std::int32_t testStepCount = 0;
  SimulationResult result = SimulationResult::None;
  // The step index of the first real result; -1 when none came.
  std::int32_t resultStep = -1;
  // Per belt of the layout, in its order: the first step a donut stood on
  // it (-1 never) and the position in the stage's oven list of that donut's
  // first oven (-1 never).
  std::vector<std::int32_t> firstDonutStep;
  std::vector<std::int32_t> firstDonutOven;
  // Layout belts that could not be laid: the cell holds a piece or another belt.
  std::vector<GridCell> skipped;
  std::int32_t mostExitsFirstFedInOneStep = 0;
  std::int32_t donutsDelivered = 0;
  // Largest number of donuts on the board after any real step.
  std::int32_t mostDonutsOnBoard = 0;
  // Real steps after which some donut was delivered (only kept when asked).
  std::vector<std::int32_t> deliverySteps;
};

struct PlayOptions {
  std::int32_t maxSteps = 5000;
  bool recordDeliveries = false;
  // Called after the reset with the test runs, before the first real step.
  std::function<void(const StageSimulation&, const StageData&)> afterReset;
};

// The stage text parsed under `name`, or null with `error` set.
std::shared_ptr<StageData> ParseStageText(const std::string& text, const std::string& name, std::string* error);


// The fixed belts of a parsed layout text (hints and solutions keep their belts so).
std::vector<LayoutBelt> BeltsOf(const StageData& layout);

// Plays the layout on a fresh parse of the stage text. Throws what the parser
// or the simulation throws.
LayoutRun PlayLayout(const std::string& stageText, const std::string& name, const std::vector<LayoutBelt>& belts,
                     const PlayOptions& options = {});

// The belts in the order the run first put a donut on them: by step, then
// oven order, then x, then y; belts never reached come last, by x then y.
std::vector<LayoutBelt> BeltsInFeedOrder(const std::vector<LayoutBelt>& belts, const LayoutRun& run);

// The two hint sizes for a solution of n belts: about a third and about two
// thirds, the first strictly smaller than the second where n allows.
std::pair<std::size_t, std::size_t> HintSizes(std::size_t n);

// The stage text's own frame: its grid size and whether the parser turned it.
struct StageFrame {
  std::int32_t textWidth = 0;
  std::int32_t textHeight = 0;
  bool forceLandscape = false;
  bool turned = false;
};
StageFrame FrameOf(const std::string& stageText, const std::string& name);

// A layout text in the stage's frame: the "ForceLandscape" line when the
// stage has one, then the grid in belt characters.
std::string LayoutText(const StageFrame& frame, const std::vector<LayoutBelt>& belts,
                       const std::string& comment = {});

// A 64-bit FNV-1a hash of a text, as 16 hexadecimal digits.
std::string TextHash(const std::string& text);
