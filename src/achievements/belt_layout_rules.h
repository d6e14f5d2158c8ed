#pragma once
// The two achievement rules that look at the shape of a layout: a lonely belt
// (Lonely) and mirror-symmetric belts (SymmetryisBeautiful). Free functions on
// a simulation and its stage record, so the content checks can ask them too.
// They read the simulation's cell lookups, which hold the belts of its last
// reset, and the record's station, pusher and wall lists.

#include <cstdint>

class StageSimulation;
struct StageData;

namespace BeltLayoutRules {

// On the board, and no belt, oven, exit, splitter or turntable of the
// simulation and no station, pusher or wall of the record there. A cell off
// the board is not empty.
bool IsEmptyCell(const StageSimulation& simulation, const StageData& stageData, std::int32_t x, std::int32_t y);

// All eight neighbours of the cell are empty (so never on the board's edge).
bool IsLonelyCell(const StageSimulation& simulation, const StageData& stageData, std::int32_t x, std::int32_t y);

// Some belt of the simulation's belt list is lonely.
bool HasLonelyBelt(const StageSimulation& simulation, const StageData& stageData);

// Belt presence only (not their direction or kind), mirrored about the
// board's middle column (horizontal) or middle row (vertical); the middle
// column or row of an odd-sized board is not compared.
bool AreBeltsHorizontallySymmetric(const StageSimulation& simulation, const StageData& stageData);
bool AreBeltsVerticallySymmetric(const StageSimulation& simulation, const StageData& stageData);
bool AreBeltsSymmetric(const StageSimulation& simulation, const StageData& stageData);

}  // namespace BeltLayoutRules
