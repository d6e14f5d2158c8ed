#pragma once
// glazeworks-stage solve STAGE [--max-states N] [--max-seconds S] [--verify]
//
// Searches a belt layout for the stage and prints it on `out` as a stage text
// of belts only (the form saved layouts take, so `simulate --layout` reads
// it); the outcome, the states explored, the search's peak memory and the
// time go to `err`. The solver's model leaves out walls, pushers, fixed belts,
// splitters and turntables, so --verify plays the printed layout with
// `simulate STAGE --layout` and prints its JSON after the layout.
//
// Exit codes: 0 a layout (that the simulation wins, with --verify), 1 no
// layout exists, 2 a stage that can't be read or parsed, 3 no layout within
// the budgets, 4 a stage beyond what the solver holds, 5 a layout that the
// simulation does not win, 6 no layout in the solver's model, which does not
// cover the stage (pieces it ignores, or an exit fed with no belt), 64 bad
// usage. For 6, --verify plays the stage with no belts: 0 when the simulation
// wins so, else 6.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

struct StageData;

// Reads and parses a stage file, reporting its own errors; null on failure.
using StageLoader = std::function<std::shared_ptr<StageData>(const std::string& path)>;

// The simulate command on a stage file and a layout file: prints its JSON on
// std::cout and returns its exit code.
using LayoutSimulator = std::function<int(const std::string& stagePath, const std::string& layoutPath)>;

int SolveCommand(const std::vector<std::string>& args, const StageLoader& load, const LayoutSimulator& simulate,
                 std::ostream& out, std::ostream& err);
