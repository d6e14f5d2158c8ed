/*
 * Runs the solve command in-process, with its stage loader and its simulator passed in as
 * functions. Most tests load stages from an in-memory table and use a simulator that fails the
 * test when called; the --verify tests replace it with a scripted one or with the real simulate
 * command. A run is judged by its exit code, by the layout on its output stream and by the
 * messages on its error stream. When a layout is verified, the command writes it to a temporary
 * file, hands that file to the simulator and reads the result from the JSON the simulator prints
 * to std::cout.
 */
#include "tools/stage_solve.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "board/stage_parser.h"
#include "tests/support/temp_dir.h"
#include "tools/stage_simulate.h"

namespace {

// Stage "files" by name; the name doubles as the stage's name, as the tool does.
const std::map<std::string, std::string> stages = {
    {"_corridor", "EndPointTypes: Plain\n'--\"\n"},
    {"_unfed", "---L\n'--\"\n"},
    {"_open", "-------L\n--------\n--------\n--------\n--------\n--------\n--------\n'------\"\n"},
    {"_wide", "'---------------\"\n"},
    // The oven feeds the exit itself; the wall is outside the solver's model.
    {"_direct", "WinOrder: 1; Plain\nEndPointTypes: Plain\n'\"1\n"},
};

// What one run left behind. The output holds the layout, followed by the simulation's JSON under
// --verify; figures about the search and reasons for failure go to err.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Gives null for a name not in the table, which the command answers with exit code 2, as the
// _missing case shows.
std::shared_ptr<StageData> LoadKnown(const std::string& path) {
  const auto it = stages.find(path);
  if (it == stages.end()) return nullptr;
  return StageParser::ParseLevelData(it->second, it->first);
}

// The default simulator. It marks the test as failed without ending it, and its 0 lets the command
// finish so that the other checks still run.
int NoSimulation(const std::string&, const std::string&) {
  ADD_FAILURE() << "simulated without --verify";
  return 0;
}

// Collects both streams in strings. Tests that pass no simulator thereby also check that nothing
// gets simulated.
ToolRun Solve(std::vector<std::string> args, const StageLoader& load = LoadKnown,
              const LayoutSimulator& simulate = NoSimulation) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = SolveCommand(args, load, simulate, out, err);
  return {code, out.str(), err.str()};
}

TEST(StageSolveTest, PrintsTheLayoutAsBeltsOnlyStageText) {
  const ToolRun run = Solve({"_corridor"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The oven and the exit are printed as empty cells, so '--" comes out as -II-. The header lines
  // are part of the output although this stage's text has no win order or spacing of its own.
  EXPECT_EQ(run.out,
            "BlankSpacesBetweenNewDonuts: 0\n"
            "WinOrder: 1; Plain\n"
            "WinOrder: 1; Frosting\n"
            "WinOrder: 1; Frosting, Sprinkles\n"
            "WinOrder: 1; Frosting, Sprinkles, WhippedCream\n"
            "WinOrder: 1; Frosting, Sprinkles, WhippedCream, Cherries\n"
            "-II-\n");
  // The search figures go to the error stream, which leaves the output as plain stage text that
  // the parser below can read.
  EXPECT_NE(run.err.find("solved, 2 belts"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("states explored"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("peak memory"), std::string::npos) << run.err;

  // Read back as a saved layout, the belts stand where the solver put them.
  const auto layout = StageParser::ParseLevelData(run.out, "_corridor");
  // Asserted before the belts are indexed. They stand at columns 1 and 2, between the oven at 0
  // and the exit at 3.
  ASSERT_EQ(layout->startingConveyorBelts.size(), 2u);
  EXPECT_EQ(layout->startingConveyorBelts[0]->X(), 1);
  EXPECT_EQ(layout->startingConveyorBelts[1]->X(), 2);
  EXPECT_EQ(layout->startingConveyorBelts[1]->orientation, Orientation::Right);
}

// The codes tell the outcomes apart: 1 when no layout exists, 2 when the stage can't be loaded, 3
// when a budget runs out, 4 for a board that is too large, 6 for a stage outside the solver's
// model and 64 for wrong arguments. The time budget case raises the state budget to 100000000, so
// that time runs out first.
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
      {{"_direct"}, 6,
       "no layout in the solver's model, which does not cover this stage: it saw 1 oven, 1 exit and 0 stations; "
       "it ignores 1 wall and the exit at (1, 0) fed directly by the oven at (0, 0)"},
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
    // The row without arguments has no first element to show, hence the separate label.
    const std::string label = c.args.empty() ? "(none)" : c.args[0] + " ...";
    EXPECT_EQ(run.code, c.code) << label << "\n" << run.err;
    // An empty expected message is found at position 0 of any text, so the _missing row checks
    // only the code.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << label << "\n" << run.err;
    // On these failures nothing reaches the output, so a caller that saves it can't mistake a
    // partial text for a layout.
    if (c.code != 0) {
      EXPECT_TRUE(run.out.empty()) << label;
    }
  }
}

TEST(StageSolveTest, VerifyHandsThePrintedLayoutToTheSimulation) {
  std::string seenLayout;
  std::string seenStage;
  std::filesystem::path layoutFile;
  // Builds a simulator that records what it was given, prints the chosen JSON and returns the
  // chosen exit code.
  const auto simulateWith = [&](int code, const char* json) {
    // The code and the JSON pointer are copied because they are parameters of the outer function
    // and are gone when the simulator is called. The recording variables belong to the test and
    // outlive it, so they are held by reference.
    return [&, code, json](const std::string& stage, const std::string& layout) {
      seenStage = stage;
      layoutFile = layout;
      std::ifstream in(layout);
      // The layout is read during the call, since the command removes the file before it returns;
      // the existence check further down relies on that.
      seenLayout.assign(std::istreambuf_iterator<char>(in), {});
      std::cout << json;
      return code;
    };
  };

  const ToolRun won = Solve({"_corridor", "--verify"}, LoadKnown, simulateWith(0, "{\"result\":8}\n"));
  EXPECT_EQ(won.code, 0) << won.err;
  EXPECT_EQ(seenStage, "_corridor");
  EXPECT_EQ(won.out, seenLayout + "{\"result\":8}\n");  // the layout, then the simulation's JSON
  EXPECT_FALSE(std::filesystem::exists(layoutFile));

  // The simulator returns 0 here too, so the losing result must come from the JSON: result 1 gives
  // exit code 5, where result 8 gave 0.
  const ToolRun jammed = Solve({"_corridor", "--verify"}, LoadKnown, simulateWith(0, "{\"result\":1}\n"));
  EXPECT_EQ(jammed.code, 5);
  EXPECT_NE(jammed.err.find("does not win"), std::string::npos) << jammed.err;
  // When the simulator itself fails there is no result to judge, and the run ends with 2 instead
  // of 5.
  const ToolRun broken = Solve({"_corridor", "--verify"}, LoadKnown, simulateWith(2, ""));
  EXPECT_EQ(broken.code, 2);
  // No layout: nothing to verify.
  EXPECT_EQ(Solve({"_unfed", "--verify"}).code, 1);
}

TEST(StageSolveTest, VerifyWithTheRealSimulation) {
  testing_support::TempDir dir;
  // The temporary stream closes at the end of its statement, so the file is complete before its
  // path is returned.
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  // The solver does not see walls: its layout runs into the one at (2, 0).
  const std::string open = write("_open.txt", "WinOrder: 1; Plain\nEndPointTypes: Plain\n'--\"\n");
  const std::string walled = write("_walled.txt", "WinOrder: 1; Plain\nEndPointTypes: Plain\n'-1\"\n----\n");
  // The real simulator opens the stage by path, so the stages must be files here and the in-memory
  // table won't do. The file name without its extension serves as the stage name.
  const auto load = [](const std::string& path) {
    std::ifstream in(path);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    return StageParser::ParseLevelData(text, std::filesystem::path(path).stem().string());
  };
  const auto simulate = [](const std::string& stage, const std::string& layout) {
    return SimulateCommand({stage, "--layout", layout});
  };

  const ToolRun won = Solve({open, "--verify"}, load, simulate);
  EXPECT_EQ(won.code, 0) << won.err;
  EXPECT_NE(won.out.find("\"result\":8"), std::string::npos) << won.out;

  // Outside the model, --verify plays the stage with no belts.
  const std::string direct = write("_direct.txt", "WinOrder: 1; Plain\nEndPointTypes: Plain\n'\"1\n");
  const ToolRun fedDirectly = Solve({direct, "--verify"}, load, simulate);
  // Exit code 0, although the same stage without --verify gives 6: the simulation showed that it
  // wins without belts.
  EXPECT_EQ(fedDirectly.code, 0) << fedDirectly.err;
  // The board is one row of three cells, so the empty layout is --- and the JSON follows on the
  // next line.
  EXPECT_NE(fedDirectly.out.find("---\n{"), std::string::npos) << fedDirectly.out;  // an empty layout
  EXPECT_NE(fedDirectly.out.find("\"result\":8"), std::string::npos) << fedDirectly.out;
  const std::string unwinnable = write("_cut.txt", "WinOrder: 1; Plain\n1--L\n'--\"\n");
  const ToolRun cut = Solve({unwinnable, "--verify"}, load, simulate);
  // Still 6, not 5: the solver found no layout that could be called losing, and the stage without
  // belts does not win either.
  EXPECT_EQ(cut.code, 6) << cut.err;
  EXPECT_NE(cut.err.find("does not win"), std::string::npos) << cut.err;

  // The solver finds a layout here, so failing in the simulation gives 5. Unlike the failures
  // without a layout, this run still prints the belts and the JSON, which shows what was tried.
  const ToolRun lost = Solve({walled, "--verify"}, load, simulate);
  EXPECT_EQ(lost.code, 5) << lost.err;
  EXPECT_NE(lost.out.find("-II-"), std::string::npos) << lost.out;  // the belt on the wall's cell
  EXPECT_EQ(lost.out.find("\"result\":8"), std::string::npos) << lost.out;
}

}  // namespace
