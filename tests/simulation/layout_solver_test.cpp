#include "simulation/layout_solver.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board_errors.h"
#include "board/stage_parser.h"
#include "simulation/layout_solver_board.h"
#include "simulation/layout_solver_state.h"

namespace {

using O = Orientation;

// Names starting with "_" are never turned to portrait, so the grid reads as written.
std::shared_ptr<StageData> Parse(const std::string& text) { return StageParser::ParseLevelData(text, "_solver"); }

SolverBoard Board(const StageData& stage) {
  std::string refusal;
  auto board = SolverBoard::Build(stage, refusal);
  EXPECT_TRUE(board.has_value()) << refusal;
  return *board;
}

// A layout of the given belts; the first one is the "last belt laid".
SolverState Layout(const StageData& stage, std::initializer_list<SolverBelt> belts) {
  SolverState state(0, belts.begin()->cell.x, belts.begin()->cell.y, belts.begin()->orientation, stage);
  for (const SolverBelt& belt : belts) state.SetOrientation(belt.cell.x, belt.cell.y, belt.orientation);
  return state;
}

TEST(LayoutSolverTest, CorridorIsSolvedWithTwoBeltsInLayingOrder) {
  const auto stage = Parse("EndPointTypes: Plain\n'--\"\n");
  const SolverResult result = Solver::Run(*stage);
  ASSERT_EQ(result.outcome, SolverOutcome::Solved) << result.message;
  const std::vector<SolverBelt> expected = {{{1, 0}, O::Right}, {{2, 0}, O::Right}};
  EXPECT_EQ(result.belts, expected);
  EXPECT_GT(result.statesExplored, 0u);
  EXPECT_GT(result.peakBytes, 0u);
}

TEST(LayoutSolverTest, OpenBoardTakesTheShortestPathInDirectionOrder) {
  // Oven at (0, 0) facing Up, Plain exit at (4, 4) facing Right. Left is tried
  // before Up before Right, so the first shortest path climbs first.
  const auto stage = Parse("EndPointTypes: Plain\n----\"\n-----\n-----\n-----\np----\n");
  const SolverResult result = Solver::Run(*stage);
  ASSERT_EQ(result.outcome, SolverOutcome::Solved) << result.message;
  const std::vector<SolverBelt> expected = {{{0, 1}, O::Up},    {{0, 2}, O::Up},    {{0, 3}, O::Up},
                                            {{0, 4}, O::Right}, {{1, 4}, O::Right}, {{2, 4}, O::Right},
                                            {{3, 4}, O::Right}};
  EXPECT_EQ(result.belts, expected);
}

TEST(LayoutSolverTest, ToppingsDecideWhichExitTakesTheDonut) {
  // The only way to the exit leads over the cells that the stations above face.
  struct Case {
    const char* text;
    SolverOutcome outcome;
  };
  const Case cases[] = {
      {"EndPointTypes: Frosting\n-s--\n'--\"\n", SolverOutcome::Solved},
      {"EndPointTypes: Plain\n-s--\n'--\"\n", SolverOutcome::NoLayout},
      {"EndPointTypes: Sprinkles\n-S--\n'--\"\n", SolverOutcome::NoLayout},  // no Frosting: adds nothing
      {"EndPointTypes: Plain\n-S--\n'--\"\n", SolverOutcome::Solved},
      {"EndPointTypes: Sprinkles\n-sS--\n'---\"\n", SolverOutcome::Solved},
      {"EndPointTypes: Frosting\n-sS--\n'---\"\n", SolverOutcome::NoLayout},
      {"-sS--\n'---\"\n", SolverOutcome::Solved},  // an exit of type Any takes every donut
  };
  for (const Case& c : cases) {
    const SolverResult result = Solver::Run(*Parse(c.text));
    EXPECT_EQ(result.outcome, c.outcome) << c.text;
  }
}

TEST(LayoutSolverTest, WalksThatCrossShareTheirToppings) {
  // The oven at (2, 0) (walked first) and the oven at (0, 1) both need the belt
  // at (1, 1) below the exit, which takes any donut.
  const auto stage = Parse("-P--\n'---\n--p-\n");
  const SolverState layout = Layout(*stage, {{{2, 1}, O::Left}, {{1, 1}, O::Up}});
  std::uint32_t satisfied = 0;
  EXPECT_FALSE(Board(*stage).CheckWin(layout, satisfied));
  EXPECT_EQ(satisfied, 1u);  // the second walk met the first with equal toppings
  EXPECT_EQ(Solver::Run(*stage).outcome, SolverOutcome::NoLayout);

  // A Frosting station facing (2, 1) tops the first donut before the crossing;
  // the second one then goes through and takes the frosting on.
  const auto frosted = Parse("EndPointTypes: Frosting\n-P--\n'--q\n--p-\n");
  EXPECT_TRUE(Board(*frosted).CheckWin(Layout(*frosted, {{{2, 1}, O::Left}, {{1, 1}, O::Up}}), satisfied));
  EXPECT_EQ(satisfied, 3u);
  const auto plainExit = Parse("EndPointTypes: Plain\n-P--\n'--q\n--p-\n");
  EXPECT_FALSE(Board(*plainExit).CheckWin(Layout(*plainExit, {{{2, 1}, O::Left}, {{1, 1}, O::Up}}), satisfied));
  EXPECT_EQ(satisfied, 0u);
}

TEST(LayoutSolverTest, ExitEnteredAgainstItsOrientationBlocksItForTheCheck) {
  // The exit at (2, 1) faces Right. The oven at (2, 0) (walked first) enters it
  // moving Up; the oven at (0, 1) would enter it correctly over (1, 1).
  const auto stage = Parse("'-\"\n--p\n");
  std::uint32_t satisfied = 0;
  EXPECT_FALSE(Board(*stage).CheckWin(Layout(*stage, {{{1, 1}, O::Right}}), satisfied));
  EXPECT_EQ(satisfied, 0u);
  const auto alone = Parse("'-\"\n---\n");
  EXPECT_TRUE(Board(*alone).CheckWin(Layout(*alone, {{{1, 1}, O::Right}}), satisfied));
  EXPECT_EQ(satisfied, 1u);

  // The exit at (3, 1) faces Up: entering it from the side fails, so the
  // solver goes round below (Right is tried before Down).
  const SolverResult result = Solver::Run(*Parse("'--P\n----\n"));
  ASSERT_EQ(result.outcome, SolverOutcome::Solved);
  const std::vector<SolverBelt> expected = {
      {{2, 0}, O::Right}, {{3, 0}, O::Up}, {{1, 1}, O::Right}, {{2, 1}, O::Down}};
  EXPECT_EQ(result.belts, expected);
}

TEST(LayoutSolverTest, ExitWithoutFeedingCellFailsEveryCheck) {
  // The upper exit faces Left from the right edge: nothing can feed it.
  const auto stage = Parse("---L\n'--\"\n");
  std::uint32_t satisfied = 0;
  EXPECT_FALSE(Board(*stage).CheckWin(Layout(*stage, {{{1, 0}, O::Right}, {{2, 0}, O::Right}}), satisfied));
  EXPECT_EQ(satisfied, 1u);  // every walk succeeded
  EXPECT_EQ(Solver::Run(*stage).outcome, SolverOutcome::NoLayout);
}

TEST(LayoutSolverTest, StartPointsThatLeadNowhere) {
  struct Case {
    const char* text;
    SolverOutcome outcome;
  };
  const Case cases[] = {
      {"--\"\n", SolverOutcome::NoLayout},   // no start point: nothing to search
      {"/--\"\n", SolverOutcome::NoLayout},  // facing off the bottom edge
      {"l--\"\n", SolverOutcome::NoLayout},  // facing off the left edge
      {"'-\"'\n", SolverOutcome::NoLayout},  // a second oven facing off the right edge
      {"'\"\n", SolverOutcome::NoLayout},    // facing straight into an exit, which nothing can feed then
  };
  for (const Case& c : cases) {
    const SolverResult result = Solver::Run(*Parse(c.text));
    EXPECT_EQ(result.outcome, c.outcome) << c.text;
    EXPECT_TRUE(result.belts.empty()) << c.text;
  }
  EXPECT_EQ(Solver::Run(*Parse("--\"\n")).statesExplored, 0u);

  // A start point facing no direction takes no part, even as the first one.
  const auto stage = Parse("---\n'-\"\n");
  stage->startPoints.insert(stage->startPoints.begin(), std::make_shared<StartPoint>(O::None, 0, 1, 0));
  const SolverResult result = Solver::Run(*stage);
  ASSERT_EQ(result.outcome, SolverOutcome::Solved);
  EXPECT_EQ(result.belts, (std::vector<SolverBelt>{{{1, 0}, O::Right}}));
}

TEST(LayoutSolverTest, TwoOvensAndTwoExits) {
  // Each oven needs its own path; the second path starts once the first is done.
  const auto stage = Parse("EndPointTypes: Plain, Plain\n----\"\n-----\n'----\n-----\n'---\"\n");
  const SolverResult result = Solver::Run(*stage);
  ASSERT_EQ(result.outcome, SolverOutcome::Solved) << result.message;
  SolverState layout(0, result.belts[0].cell.x, result.belts[0].cell.y, result.belts[0].orientation, *stage);
  for (const SolverBelt& belt : result.belts) layout.SetOrientation(belt.cell.x, belt.cell.y, belt.orientation);
  std::uint32_t satisfied = 0;
  EXPECT_TRUE(Board(*stage).CheckWin(layout, satisfied));
  EXPECT_EQ(satisfied, 3u);
}

TEST(LayoutSolverTest, QuickWinTestAgreesWithTheFullCheck) {
  // The search uses the quick test when it needs no satisfied start points.
  const struct {
    const char* text;
    std::initializer_list<SolverBelt> belts;
  } cases[] = {
      {"EndPointTypes: Plain\n'--\"\n", {{{1, 0}, O::Right}, {{2, 0}, O::Right}}},
      {"EndPointTypes: Plain\n'--\"\n", {{{1, 0}, O::Right}, {{2, 0}, O::Up}}},
      {"EndPointTypes: Plain\n-s--\n'--\"\n", {{{1, 0}, O::Right}, {{2, 0}, O::Right}}},
      {"-P--\n'---\n--p-\n", {{{2, 1}, O::Left}, {{1, 1}, O::Up}}},
      {"-P--\n'--q\n--p-\n", {{{2, 1}, O::Left}, {{1, 1}, O::Up}}},
      {"---L\n'--\"\n", {{{1, 0}, O::Right}, {{2, 0}, O::Right}}},
      {"'-\"\n--p\n", {{{1, 1}, O::Right}}},
  };
  for (const auto& c : cases) {
    const auto stage = Parse(c.text);
    const SolverBoard board = Board(*stage);
    const SolverState layout = Layout(*stage, c.belts);
    std::uint32_t satisfied = 0;
    EXPECT_EQ(board.Wins(layout.conveyorOrientationsRaw().data()), board.CheckWin(layout, satisfied)) << c.text;
  }
}

TEST(LayoutSolverTest, BudgetsAreReportedApartFromNoLayout) {
  // An open 8 x 8 board whose second exit nothing can feed: no layout exists,
  // but finding that out takes far more than the budgets below.
  std::string text = "-------L\n";
  for (int row = 0; row < 6; ++row) text += "--------\n";
  text += "'------\"\n";
  const auto stage = Parse(text);

  SolverLimits states;
  states.maxStates = 1000;
  const SolverResult byStates = Solver::Run(*stage, states);
  EXPECT_EQ(byStates.outcome, SolverOutcome::BudgetExhausted);
  EXPECT_EQ(byStates.statesExplored, 1000u);
  EXPECT_NE(byStates.message.find("state"), std::string::npos) << byStates.message;

  SolverLimits time;
  time.maxSeconds = 0.0;
  const SolverResult byTime = Solver::Run(*stage, time);
  EXPECT_EQ(byTime.outcome, SolverOutcome::BudgetExhausted);
  EXPECT_NE(byTime.message.find("time"), std::string::npos) << byTime.message;

  EXPECT_STREQ(SolverOutcomeText(SolverOutcome::BudgetExhausted), "no layout within budget");
  EXPECT_STREQ(SolverOutcomeText(SolverOutcome::NoLayout), "no layout exists");
}

TEST(LayoutSolverTest, StagesBeyondThePackedFieldAreRefused) {
  std::string tall;
  for (int row = 0; row < 16; ++row) tall += "-\n";
  tall += "'\n";
  const struct {
    std::string text;
    const char* fragment;
  } cases[] = {
      {"'---------------\"\n", "17 x 1"},
      {tall, "1 x 17"},
      {"'''''\n'''''\n'''''\n''\"--\n", "has 17"},
  };
  for (const auto& c : cases) {
    const SolverResult result = Solver::Run(*Parse(c.text));
    EXPECT_EQ(result.outcome, SolverOutcome::Refused) << c.text;
    EXPECT_NE(result.message.find(c.fragment), std::string::npos) << result.message;
  }

  const auto outside = Parse("'-\"\n");
  outside->CreateStationAtPosition(BoardPieceType::Frosting, StationType::Plain, {5, 0}, O::Up, 0);
  const SolverResult off = Solver::Run(*outside);
  EXPECT_EQ(off.outcome, SolverOutcome::Refused);
  EXPECT_NE(off.message.find("(5, 0)"), std::string::npos) << off.message;
}

TEST(SolverStateTest, ToStringShowsRowsFromTheTop) {
  EXPECT_EQ(SolverState(0, 0, 0, O::Right, *Parse("--\n")).ToString(), "\u2192-  ");
  SolverState state(0, 0, 0, O::Up, *Parse("--\n--\n"));
  state.SetOrientation(1, 1, O::Left);
  state.SetOrientation(0, 1, O::Down);
  EXPECT_EQ(state.ToString(), "\u2193\u2190  \u2191-  ");
}

TEST(SolverStateTest, EqualityIsTheLayoutAndThePath) {
  const auto stage = Parse("------------\n------------\n");  // 24 cells: three words
  const SolverState a(0, 11, 1, O::Up, SolverState(0, 3, 0, O::Right, *stage));
  const SolverState b(0, 3, 0, O::Right, SolverState(0, 11, 1, O::Up, *stage));
  EXPECT_TRUE(a.Equals(b));  // the last belt is not compared
  EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
  const SolverState otherPath(1, 11, 1, O::Up, SolverState(0, 3, 0, O::Right, *stage));
  EXPECT_FALSE(a.Equals(otherPath));
  EXPECT_NE(a.GetHashCode(), otherPath.GetHashCode());
  const SolverState turned(0, 11, 1, O::Down, SolverState(0, 3, 0, O::Right, *stage));
  EXPECT_FALSE(a.Equals(turned));
  EXPECT_NE(a.GetHashCode(), turned.GetHashCode());

  std::int32_t oven = -1, x = -1, y = -1;
  O orientation = O::None;
  a.GetLastXYOrientationAndOvenIndex(oven, x, y, orientation);
  EXPECT_EQ(oven, 0);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(orientation, O::Up);
  EXPECT_EQ(a.GetOrientation(3, 0), O::Right);
  EXPECT_EQ(a.GetOrientation(12, 0), O::None);  // off the board
}

TEST(SolverStateTest, OppositeOrientation) {
  EXPECT_EQ(Solver::GetOppositeOrientation(O::Up), O::Down);
  EXPECT_EQ(Solver::GetOppositeOrientation(O::Down), O::Up);
  EXPECT_EQ(Solver::GetOppositeOrientation(O::Left), O::Right);
  EXPECT_EQ(Solver::GetOppositeOrientation(O::Right), O::Left);
  EXPECT_THROW(Solver::GetOppositeOrientation(O::None), NotImplementedError);
}

}  // namespace
