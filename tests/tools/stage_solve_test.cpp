#include "tools/stage_solve.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "board/stage_parser.h"

namespace {

// Stage "files" by name; the name doubles as the stage's name, as the tool does.
const std::map<std::string, std::string> stages = {
    {"_corridor", "EndPointTypes: Plain\n'--\"\n"},
    {"_unfed", "---L\n'--\"\n"},
    {"_open", "-------L\n--------\n--------\n--------\n--------\n--------\n--------\n'------\"\n"},
    {"_wide", "'---------------\"\n"},
};

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

ToolRun Solve(std::vector<std::string> args) {
  std::ostringstream out;
  std::ostringstream err;
  const auto load = [&](const std::string& path) -> std::shared_ptr<StageData> {
    const auto it = stages.find(path);
    if (it == stages.end()) return nullptr;
    return StageParser::ParseLevelData(it->second, it->first);
  };
  const int code = SolveCommand(args, load, out, err);
  return {code, out.str(), err.str()};
}

TEST(StageSolveTest, PrintsTheLayoutAsBeltsOnlyStageText) {
  const ToolRun run = Solve({"_corridor"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "BlankSpacesBetweenNewDonuts: 0\n"
            "WinOrder: 1; Plain\n"
            "WinOrder: 1; Frosting\n"
            "WinOrder: 1; Frosting, Sprinkles\n"
            "WinOrder: 1; Frosting, Sprinkles, WhippedCream\n"
            "WinOrder: 1; Frosting, Sprinkles, WhippedCream, Cherries\n"
            "-II-\n");
  EXPECT_NE(run.err.find("solved, 2 belts"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("states explored"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("peak memory"), std::string::npos) << run.err;

  // Read back as a saved layout, the belts stand where the solver put them.
  const auto layout = StageParser::ParseLevelData(run.out, "_corridor");
  ASSERT_EQ(layout->startingConveyorBelts.size(), 2u);
  EXPECT_EQ(layout->startingConveyorBelts[0]->X(), 1);
  EXPECT_EQ(layout->startingConveyorBelts[1]->X(), 2);
  EXPECT_EQ(layout->startingConveyorBelts[1]->orientation, Orientation::Right);
}

TEST(StageSolveTest, OutcomesAndUsageHaveTheirOwnExitCodes) {
  const struct {
    std::vector<std::string> args;
    int code;
    const char* err;
  } cases[] = {
      {{"_unfed"}, 1, "no layout exists"},
      {{"_open", "--max-states", "500"}, 3, "no layout within budget (state budget of 500"},
      {{"_open", "--max-seconds", "0.001", "--max-states", "100000000"}, 3, "time budget"},
      {{"_wide"}, 4, "refused (the solver handles boards of 1 to 16 x 16"},
      {{"_missing"}, 2, ""},
      {{}, 64, "usage"},
      {{"_corridor", "_open"}, 64, "unexpected argument _open"},
      {{"_corridor", "--verbose"}, 64, "unexpected argument --verbose"},
      {{"_corridor", "--max-states"}, 64, "--max-states takes"},
      {{"_corridor", "--max-states", "0"}, 64, "--max-states takes"},
      {{"_corridor", "--max-states", "12x"}, 64, "--max-states takes"},
      {{"_corridor", "--max-seconds", "-1"}, 64, "--max-seconds takes"},
      {{"_corridor", "--max-seconds", "nan"}, 64, "--max-seconds takes"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Solve(c.args);
    const std::string label = c.args.empty() ? "(none)" : c.args[0] + " ...";
    EXPECT_EQ(run.code, c.code) << label << "\n" << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << label << "\n" << run.err;
    if (c.code != 0) {
      EXPECT_TRUE(run.out.empty()) << label;
    }
  }
}

}  // namespace
