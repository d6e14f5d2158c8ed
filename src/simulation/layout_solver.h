#pragma once
// Breadth-first search for a belt layout that carries a plain donut from every
// start point of a stage to an end point that accepts it, with every end point
// fed by a belt. It sees only start points, end points and topping stations;
// walls, pushers, fixed belts, splitters and turntables are outside its model,
// so a layout it finds is a candidate that the simulation must confirm.
//
// The search is exponential in the length of the layout, so every run has a
// state budget and a time budget. The content tools call it; main thread or
// any single thread (a run keeps all its working state to itself).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board_types.h"

struct StageData;

// The defaults keep a run within about 250 MB and a few seconds: a state
// costs about 8 bytes when every layout is one path, about 45 when several
// start points begin paths and states must be looked up.
struct SolverLimits {
  std::uint64_t maxStates = 5'000'000;
  double maxSeconds = 5.0;
};

enum class SolverOutcome : std::uint8_t {
  Solved = 0,
  NoLayout = 1,         // the search ran out of states: no layout exists in its model
  BudgetExhausted = 2,  // stopped by maxStates or maxSeconds before an answer
  Refused = 3,          // the stage lies beyond what the search holds
};

struct SolverBelt {
  GridCell cell;
  Orientation orientation = Orientation::None;

  friend bool operator==(const SolverBelt&, const SolverBelt&) = default;
};

struct SolverResult {
  SolverOutcome outcome = SolverOutcome::NoLayout;
  // The layout, rows from y 0 upwards and each row from x 0 rightwards: the
  // order in which it is laid on a stage.
  std::vector<SolverBelt> belts;
  // For BudgetExhausted and Refused: which limit, or why.
  std::string message;
  // States made and checked (the first states of each start point included).
  std::uint64_t statesExplored = 0;
  // Largest amount of memory the search held at once.
  std::size_t peakBytes = 0;
  double seconds = 0.0;
};

class Solver {
 public:
  Solver() = delete;

  // The order in which belt directions are tried at every step.
  static constexpr std::array<Orientation, 4> orientationsToTry = {Orientation::Left, Orientation::Up,
                                                                    Orientation::Right, Orientation::Down};

  // The layout with the fewest belts among those the search reaches first.
  static SolverResult Run(const StageData& stageData, const SolverLimits& limits = {});

  // Up and Down, Left and Right; anything else throws NotImplementedError.
  static Orientation GetOppositeOrientation(Orientation orientation);
};

// "solved", "no layout exists", "no layout within budget", "refused".
const char* SolverOutcomeText(SolverOutcome outcome);
