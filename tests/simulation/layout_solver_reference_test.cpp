// The search against a literal breadth-first search over whole layouts (win
// check when a state leaves the queue, every state but the first ones looked
// up in an exact set) on random small stages: same outcome, same layout.

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "board/stage_parser.h"
#include "board/utilities.h"
#include "simulation/layout_solver.h"
#include "simulation/layout_solver_board.h"
#include "simulation/layout_solver_state.h"

namespace {

// One queued state. The packed layout alone does not say where to go on, so the node also keeps
// the last belt laid and the index of the oven whose path it belongs to.
struct Node {
  std::vector<std::uint32_t> layout;
  std::int32_t oven;
  GridCell last;
  Orientation orientation;
};

// Each step adds exactly one belt and the queue is first in, first out, so layouts leave it in
// order of belt count and the one returned has the fewest belts. Ties go to whichever was queued
// first, which makes the order of the pushes below part of the expected result.
std::optional<std::vector<std::uint32_t>> ReferenceSearch(const SolverBoard& board) {
  const std::size_t words = static_cast<std::size_t>(solver_layout::WordCount(board.width(), board.height()));
  std::deque<Node> queue;
  std::set<std::pair<std::int32_t, std::vector<std::uint32_t>>> seen;
  const auto make = [&](const std::vector<std::uint32_t>& from, std::int32_t oven, GridCell cell, Orientation o) {
    Node node{from, oven, cell, o};
    solver_layout::Set(node.layout.data(), board.Cell(cell.x, cell.y), o);
    return node;
  };
  // The last belt is not part of the key: when the same belts are reached in two laying orders for
  // one oven index, only the first arrival is kept, and its last cell decides where the path
  // continues.
  const auto enqueueIfNew = [&](Node node) {
    if (seen.emplace(node.oven, node.layout).second) queue.push_back(std::move(node));
  };
  const auto canEnter = [&](const SolverBoard::Oven& oven) {
    return oven.orientation != Orientation::None && board.OnBoard(oven.entry.x, oven.entry.y);
  };
  for (const auto& oven : board.ovens()) {
    if (!canEnter(oven)) continue;
    // First states skip the seen set and all carry oven index 0, whichever oven they start from.
    // The entry cell's belt may face any direction tried here.
    for (const Orientation o : Solver::orientationsToTry) {
      queue.push_back(make(std::vector<std::uint32_t>(words, 0), 0, oven.entry, o));
    }
  }
  while (!queue.empty()) {
    const Node node = std::move(queue.front());
    queue.pop_front();
    std::uint32_t satisfied = 0;
    if (board.CheckWin(node.layout.data(), satisfied)) return node.layout;
    const auto& ovens = board.ovens();
    // Bit i of satisfied stands for oven i. With two ovens and satisfied = 1, oven 0 is skipped
    // and a path for oven 1 starts if its entry cell is empty. These starts are queued ahead of
    // the current path's own extensions.
    if (ovens.size() >= 2 && satisfied != 0) {
      for (std::size_t i = 0; i < ovens.size(); ++i) {
        if (((satisfied >> i) & 1u) || !canEnter(ovens[i])) continue;
        if (solver_layout::Get(node.layout.data(), board.Cell(ovens[i].entry.x, ovens[i].entry.y)) !=
            Orientation::None) {
          continue;
        }
        enqueueIfNew(make(node.layout, static_cast<std::int32_t>(i), ovens[i].entry, ovens[i].orientation));
      }
    }
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    Utilities::GetOrientationOffsets(node.orientation, dx, dy);
    // The path can only grow into the cell its last belt points at. Off the board, blocked or
    // already holding a belt, it ends there, though starts queued above remain.
    const GridCell next{node.last.x + dx, node.last.y + dy};
    if (!board.OnBoard(next.x, next.y)) continue;
    const std::int32_t cell = board.Cell(next.x, next.y);
    if (board.Blocks(cell) || solver_layout::Get(node.layout.data(), cell) != Orientation::None) continue;
    for (const Orientation o : Solver::orientationsToTry) {
      // A belt may not point back at the one feeding it: after Right, Left is left out.
      if (o != Solver::GetOppositeOrientation(node.orientation)) enqueueIfNew(make(node.layout, node.oven, next, o));
    }
  }
  return std::nullopt;
}

// One to three ovens with as many exits (typed by the header) and up to two
// stations, on distinct cells with random facings.
std::string RandomStage(std::mt19937& random) {
  static const std::string ovens = "'/lp";
  static const std::string exits = "\"?LP";
  static const std::string stations = "2sqe@SQE";
  static const char* types[] = {"Any", "Any", "Plain", "Frosting", "Sprinkles"};
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int width = pick(3, 5);
  const int height = pick(2, 4);
  std::vector<char> cells(static_cast<std::size_t>(width * height), '-');
  // Gives up silently after 20 tries, so a crowded grid may lack a piece.
  const auto place = [&](const std::string& kinds) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      char& cell = cells[static_cast<std::size_t>(pick(0, width * height - 1))];
      if (cell != '-') continue;
      cell = kinds[static_cast<std::size_t>(pick(0, static_cast<int>(kinds.size()) - 1))];
      return;
    }
  };
  const int pairs = pick(1, 3);
  if (pairs == 1) {
    place(ovens);
    place(exits);
  } else {
    // Several ovens facing Right from the left column and exits facing Right
    // in the right column, so that many of these stages have a layout.
    for (int i = 0; i < pairs; ++i) {
      // Rows are drawn independently, so two ovens or two exits can land on one cell and the stage
      // then holds fewer than pairs.
      cells[static_cast<std::size_t>(pick(0, height - 1) * width)] = '\'';
      cells[static_cast<std::size_t>(pick(0, height - 1) * width + width - 1)] = '"';
    }
  }
  for (int i = pick(0, 2); i > 0; --i) place(stations);
  std::string text = "EndPointTypes: ";
  for (int i = 0; i < pairs; ++i) text += std::string(i ? ", " : "") + types[pick(0, 4)];
  text += "\n";
  for (int y = 0; y < height; ++y) {
    text.append(cells.begin() + y * width, cells.begin() + (y + 1) * width);
    text += "\n";
  }
  return text;
}

TEST(LayoutSolverReferenceTest, SameLayoutAsTheLiteralSearch) {
  // The fixed seed repeats the same stages on every run with a given standard library; the
  // distribution's results may differ between libraries.
  std::mt19937 random(20240611);
  int solved = 0;
  int withManyOvens = 0;
  for (int round = 0; round < 600; ++round) {
    const std::string text = RandomStage(random);
    const auto stage = StageParser::ParseLevelData(text, "_random");
    std::string refusal;
    const auto board = SolverBoard::Build(*stage, refusal);
    ASSERT_TRUE(board) << refusal;
    const auto expected = ReferenceSearch(*board);
    const SolverResult result = Solver::Run(*stage);
    ASSERT_EQ(result.outcome, expected ? SolverOutcome::Solved : SolverOutcome::NoLayout) << text;
    if (!expected) continue;
    ++solved;
    // Counts parsed ovens, since the generator may have merged some.
    if (stage->startPoints.size() >= 2) ++withManyOvens;
    // Collected by row from y = 0, then by x, because the comparison with the solver's belts
    // depends on order.
    std::vector<SolverBelt> belts;
    for (std::int32_t y = 0; y < board->height(); ++y) {
      for (std::int32_t x = 0; x < board->width(); ++x) {
        const Orientation o = solver_layout::Get(expected->data(), board->Cell(x, y));
        if (o != Orientation::None) belts.push_back({{x, y}, o});
      }
    }
    EXPECT_EQ(result.belts, belts) << text;
  }
  // The random stages must reach both kinds of search.
  EXPECT_GT(solved, 60);
  EXPECT_GT(withManyOvens, 20);
}

}  // namespace
