#pragma once
// The stress boards of the simulation benchmarks, shared with the simulation
// tests (the golden corpus and the deep-chain board): the largest board the
// stage format holds filled by one belt, and a busy board of every moving part.

#include <memory>
#include <string>
#include <vector>

#include "board/stage_data.h"
#include "simulation/stage_simulation.h"
#include "tools/stage_cells.h"

namespace benchboards {

// Lays a layout's belts as the player's, as the game does with a stored
// solution: no belt on a cell that holds a piece of the stage, one per cell.
inline void LayPlayerBelts(StageSimulation& simulation, const StageData& layout) {
  auto taken = StageCells(*simulation.stageData());
  for (const auto& belt : layout.startingConveyorBelts) {
    if (!taken.insert({belt->X(), belt->Y()}).second) continue;
    simulation.conveyorBeltPieces().push_back(
        std::make_shared<ConveyorBelt>(belt->orientation, belt->X(), belt->Y(), false));
  }
}

// One belt winding through every row of a 62 x 100 board, oven at the top
// left, exit at the bottom left. The win is out of reach, so it runs forever.
// With `blockedHead` the belt's last cell is a wall instead of the exit, so the
// board fills up and the whole chain stands blocked at its head.
inline std::string Serpentine(bool blockedHead = false) {
  const int width = 62, height = 100;
  std::string text = "WinOrder: 1000000; Plain\n";
  for (int row = 0; row < height; ++row) {  // row 0 is the top
    std::string line(width, '-');
    const bool rightwards = row % 2 == 0;
    for (int x = 0; x < width; ++x) line[x] = rightwards ? 'I' : 'U';
    if (rightwards) line[width - 1] = 'J';
    else line[0] = 'J';
    if (row == 0) line[0] = '\'';
    if (row == height - 1) line[0] = blockedHead ? 'U' : 'L';
    text += line + "\n";
  }
  return text;
}

// Six horizontal lanes, each with a plain pusher moving plain donuts onto a
// lane below it; three vertical lanes crossing all of them on turntables;
// one lane into a teleporter entrance fanning out to three teleporter exits.
inline std::string BusyBoard() {
  const int size = 40;
  std::vector<std::string> grid(size, std::string(size, '-'));
  std::vector<std::vector<int>> ids(size, std::vector<int>(size, 0));
  auto at = [&](int x, int y) -> char& { return grid[size - 1 - y][x]; };
  for (int lane = 0; lane < 6; ++lane) {
    const int y = 4 + 6 * lane;
    at(0, y) = '\'';
    for (int x = 1; x < size - 1; ++x) at(x, y) = 'I';
    at(size - 1, y) = '"';
    for (int x = 4; x < size - 1; ++x) at(x, y - 1) = 'I';
    at(size - 1, y - 1) = '"';
    at(4, y + 1) = '4';
  }
  for (int x : {10, 20, 30}) {
    at(x, size - 1) = '/';
    for (int y = 1; y < size - 1; ++y) at(x, y) = at(x, y) == 'I' ? '+' : 'J';
    at(x, 0) = '?';
  }
  at(0, 37) = '\'';
  for (int x = 1; x < 5; ++x) at(x, 37) = 'I';
  at(5, 37) = '"';
  ids[5][37] = 1;
  for (int y : {36, 37, 38}) {
    at(35, y) = '\'';
    ids[35][y] = 1;
    at(36, y) = 'I';
    at(37, y) = 'I';
    at(38, y) = '"';
  }
  // Start and end points take their teleporter ids in decode order.
  std::string queue;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const char c = at(x, y);
      if (c == '\'' || c == '"' || c == '/' || c == '?') queue += (queue.empty() ? "" : ", ") + std::to_string(ids[x][y]);
    }
  }
  std::string text = "WinOrder: 100000; Frosting\nSpawnSet: Plain, Frosting\nTeleportIds: " + queue + "\n";
  for (const auto& row : grid) text += row + "\n";
  return text;
}

// One belt snaking up a 62 x 100 board from the bottom row to the top, fed by
// an oven at the start of every row, its head turned into the top oven. The
// lower ovens spawn first, so the oldest donuts stand at the tail: once the
// chain is packed, every step attempts it tail-first, the whole chain deep.
inline std::string DeepChain() {
  const int width = 62, height = 100;
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string line(width, '-');
    line[0] = '\'';
    const bool rightwards = y % 2 == 0;
    for (int x = 1; x < width; ++x) line[x] = rightwards ? 'I' : 'U';
    line[rightwards ? width - 1 : 1] = '*';
    if (y == height - 1) line[1] = 'U';
    rows.push_back(line);
  }
  std::string text = "WinOrder: 1; Plain\n";
  for (int y = height - 1; y >= 0; --y) text += rows[static_cast<std::size_t>(y)] + "\n";
  return text;
}

// A 62 x 100 board covered with turntables, one oven in a corner: the path
// search of test run 2 branches at every cell, as deep as the board is large.
inline std::string TurntableField() {
  const int width = 62, height = 100;
  std::string text = "WinOrder: 1; Plain\n";
  for (int row = 0; row < height; ++row) {  // row 0 is the top
    std::string line(width, '+');
    if (row == height - 1) line[0] = '\'';
    text += line + "\n";
  }
  return text;
}

}  // namespace benchboards
