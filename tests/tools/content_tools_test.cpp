// The stage tool's content commands and the content checks on tiny stage texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tools/content_checks.h"
#include "tools/content_play.h"
#include "tools/stage_content_commands.h"

namespace {

namespace fs = std::filesystem;

// The missing parent folders are made first, since opening a stream doesn't create them. Binary
// mode keeps each newline as one byte, and the temporary stream closes at the end of its
// statement, so the file is complete before a command reads it.
void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so a hint that was not written shows up as
// a failed comparison in the test.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds what is written to std::cout while it lives.
class CaptureStdout {
 public:
  // Swaps the stream's buffer and keeps the old one for the destructor. Text must be copied out
  // through text() while the object is alive, which is why the tests assign it to a string
  // declared outside the capturing block.
  CaptureStdout() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}
  ~CaptureStdout() { std::cout.rdbuf(previous_); }
  std::string text() const { return captured_.str(); }

 private:
  // Declared before previous_ because members are built in this order and the initialiser of
  // previous_ already uses this buffer.
  std::ostringstream captured_;
  std::streambuf* previous_;
};

// Reduces belts to their positions. Order and direction are lost and two belts on one cell count
// once, so tests that care about order compare the elements separately.
std::set<std::pair<int, int>> Cells(const std::vector<LayoutBelt>& belts) {
  std::set<std::pair<int, int>> cells;
  for (const LayoutBelt& b : belts) cells.insert({b.cell.x, b.cell.y});
  return cells;
}

// True when a single problem has both the severity and the words. The words may stand anywhere in
// its text, so a right message with the wrong severity does not count.
bool Mentions(const std::vector<StageProblem>& problems, const std::string& words, ProblemSeverity severity) {
  for (const StageProblem& p : problems) {
    if (p.severity == severity && p.text.find(words) != std::string::npos) return true;
  }
  return false;
}

// Two ovens at the top feed one exit at the bottom through a shared last belt.
const std::string kTwoOvens =
    "WinOrder: 2; Plain\n"
    "-/-/-\n"
    "-----\n"
    "-----\n"
    "-----\n"
    "-----\n"
    "--?--\n";
const std::string kTwoOvensSolution =
    "-----\n"
    "-J-J-\n"
    "-J-J-\n"
    "-J-J-\n"
    "-IJU-\n"
    "-----\n";

// Parses the solution, plays its belts on the stage, then sorts them by when that run feeds them.
// The count and the win are asserted first, because the order is read from the run and the later
// lines index into the sorted belts.
TEST(ContentHints, FollowTheOrderInWhichTheWinningRunFeedsTheBelts) {
  std::string error;
  const auto solution = ParseStageText(kTwoOvensSolution, "Stage_1_1", &error);
  ASSERT_TRUE(solution) << error;
  const std::vector<LayoutBelt> belts = BeltsOf(*solution);
  ASSERT_EQ(belts.size(), 9u);
  const LayoutRun run = PlayLayout(kTwoOvens, "Stage_1_1", belts);
  ASSERT_EQ(run.result, SimulationResult::Won);

  const auto ordered = BeltsInFeedOrder(belts, run);
  // Nine belts split evenly: a third is 3 and two thirds are 6.
  const auto [n1, n2] = HintSizes(belts.size());
  EXPECT_EQ(n1, 3u);
  EXPECT_EQ(n2, 6u);
  // Both ovens put their first donut on the belt below them in the same step:
  // the left oven comes first in the stage's oven order, then the rows go down.
  const std::vector<LayoutBelt> first(ordered.begin(), ordered.begin() + 3);
  // Rows count up from 0 at the bottom, so the belts under the ovens in the six-row board are at y
  // = 4. The set fixes which three belts make up hint 1; the two checks after it fix the order of
  // the tied pair.
  EXPECT_EQ(Cells(first), (std::set<std::pair<int, int>>{{1, 4}, {3, 4}, {1, 3}}));
  EXPECT_EQ(ordered[0].cell, (GridCell{1, 4}));
  EXPECT_EQ(ordered[1].cell, (GridCell{3, 4}));
  // Both branches meet at (2, 1), directly above the exit at (2, 0), so this belt is fed last.
  EXPECT_EQ(ordered.back().cell, (GridCell{2, 1}));
}

TEST(ContentHints, SizesAreAboutAThirdAndTwoThirdsAndNested) {
  const std::pair<std::size_t, std::size_t> expected[] = {{1, 2}, {1, 2}, {1, 3}, {2, 3}, {5, 10}, {12, 23}};
  const std::size_t sizes[] = {2, 3, 4, 5, 15, 35};
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    EXPECT_EQ(HintSizes(sizes[i]), expected[i]) << sizes[i] << " belts";
  }
}

TEST(ContentHints, CommandWritesBothHintsInTheStagesFrame) {
  const testing_support::TempDir dir;
  // A landscape text: the player sees it turned, the hints keep the text's frame.
  Write(dir / "Data/Stages/Stage_1_1.txt", "WinOrder: 1; Plain\n-------\n'-----\"\n-------\n");
  Write(dir / "Data/StageSolutions/Stage_1_1.txt", "-------\n-IIIII-\n-------\n");
  std::string out;
  {
    const CaptureStdout capture;
    EXPECT_EQ(HintsCommand({(dir / "Data/Stages/Stage_1_1.txt").string(), "--solution",
                            (dir / "Data/StageSolutions/Stage_1_1.txt").string(), "--write"}),
              0);
    out = capture.text();
  }
  // Five belts give hints of 2 and 3. The kept belts start beside the oven at the left end, and
  // hint 2 contains hint 1. Rows stay seven cells wide, as in the stage text. Both files land in
  // folders next to Stages, though the command is given only the stage and the solution.
  EXPECT_EQ(Read(dir / "Data/Hints/Stage_1_1.txt"), "-------\n-II----\n-------\n");
  EXPECT_EQ(Read(dir / "Data/Hints2/Stage_1_1.txt"), "-------\n-III---\n-------\n");
  EXPECT_NE(out.find("hint 1: 2 of 5 belts"), std::string::npos) << out;
}

TEST(ContentShow, DrawsALandscapeTextTurnedWithTheLayoutsBelts) {
  const testing_support::TempDir dir;
  Write(dir / "Stage_1_1.txt", "WinOrder: 1; Plain\n-----\n'---\"\n-----\n");
  Write(dir / "layout.txt", "-----\n-III-\n-----\n");
  std::string out;
  {
    const CaptureStdout capture;
    EXPECT_EQ(ShowCommand({(dir / "Stage_1_1.txt").string(), "--layout", (dir / "layout.txt").string()}), 0);
    out = capture.text();
  }
  EXPECT_EQ(out,
            "Stage_1_1: 3 x 5 as seen\n"
            "   012\n"
            " 4 -/- 4\n"
            " 3 -J- 3\n"
            " 2 -J- 2\n"
            " 1 -J- 1\n"
            " 0 -?- 0\n"
            "   012\n");
}

// A content folder of one world with one stage, its texts given.
class TinyContent : public ::testing::Test {
 protected:
  // Runs before each test on a fixture object of its own, so a test may overwrite files without
  // affecting the next. The catalogue names stages without an extension, while the files carry
  // .txt.
  void SetUp() override {
    Write(dir_ / "Data/game-data.json",
          R"({"titleData": "Data/Stages/Title", "menuData": "Data/Stages/Menu",
              "worldDatas": [{"worldName": "W", "notes": "n", "stageData": ["Data/Stages/Stage_1_1"], "sideBoard": []}],
              "demoDatas": []})");
    Write(dir_ / "Data/Stages/Title.txt", "WinOrder: 1000; Plain\n-/-\n-J-\n-?-\n");
    Write(dir_ / "Data/Stages/Menu.txt", "WinOrder: 1; Plain\n-/-\n-J-\n-?-\n");
    // One oven above one exit, five cells apart.
    Write(dir_ / "Data/Stages/Stage_1_1.txt", "WinOrder: 1; Plain\n-/-\n---\n---\n---\n---\n---\n-?-\n");
    // The solution is five belts long, so the hints hold its first 2 and 3 belts, the sizes
    // HintSizes gives for 5.
    SetLayouts("---\n-J-\n-J-\n-J-\n-J-\n-J-\n---\n", "---\n-J-\n-J-\n---\n---\n---\n---\n",
               "---\n-J-\n-J-\n-J-\n---\n---\n---\n");
  }

  // Replaces all three files at once. Call it before Load, so that the catalogue is read from the
  // new texts.
  void SetLayouts(const std::string& solution, const std::string& hint1, const std::string& hint2) {
    Write(dir_ / "Data/StageSolutions/Stage_1_1.txt", solution);
    Write(dir_ / "Data/Hints/Stage_1_1.txt", hint1);
    Write(dir_ / "Data/Hints2/Stage_1_1.txt", hint2);
  }

  // A problem found while reading fails the test but does not stop it; the catalogue is returned
  // either way.
  Catalogue Load() {
    std::vector<StageProblem> problems;
    Catalogue catalogue = ReadCatalogue(dir_.path(), problems);
    EXPECT_TRUE(problems.empty());
    return catalogue;
  }

  testing_support::TempDir dir_;
};

TEST_F(TinyContent, ASoundStageHasNoProblems) {
  const Catalogue catalogue = Load();
  EXPECT_TRUE(CheckSolutions(catalogue).empty());
  EXPECT_TRUE(CheckFrames(catalogue).empty());
}

// One stray belt at (0, 0), the left end of the bottom row, causes two findings: a warning because
// it carries nothing and an error because it is on the ring. Hint 2 causes the third, as its five
// belts already join oven and exit.
TEST_F(TinyContent, AHintThatWinsADeadBeltAndABeltOnTheRingAreReported) {
  // The solution gains a belt nothing reaches; hint 2 is the whole path.
  SetLayouts("---\n-J-\n-J-\n-J-\n-J-\n-J-\nJ--\n", "---\n-J-\n-J-\n---\n---\n---\n---\n",
             "---\n-J-\n-J-\n-J-\n-J-\n-J-\n---\n");
  const Catalogue catalogue = Load();
  const auto solutions = CheckSolutions(catalogue);
  EXPECT_TRUE(Mentions(solutions, "never carries a donut", ProblemSeverity::Warning));
  EXPECT_TRUE(Mentions(solutions, "Hints2/Stage_1_1.txt wins on its own", ProblemSeverity::Error));
  EXPECT_TRUE(Mentions(CheckFrames(catalogue), "the belt at (0, 0) lies on the outer ring", ProblemSeverity::Error));
}

TEST_F(TinyContent, AChangedTextMakesTheReportStale) {
  Catalogue catalogue = Load();
  const auto report = BuildReport(catalogue);
  // Asserted before the entry is indexed, so a report without stages ends the test here.
  ASSERT_EQ(report["stages"].size(), 1u);
  EXPECT_EQ(report["stages"][0]["solutionBelts"], 5);
  EXPECT_EQ(report["stages"][0]["winStep"], 7);
  // The control case: against unchanged content, the same report gives no stale error.
  EXPECT_FALSE(Mentions(CheckReport(catalogue, report), "stale", ProblemSeverity::Error));

  // Only the first line is new; the board and the win order are the same as in SetUp. The report
  // therefore goes stale on a change of text, even where the board stays as it was.
  Write(dir_ / "Data/Stages/Stage_1_1.txt", "; a new idea\nWinOrder: 1; Plain\n-/-\n---\n---\n---\n---\n---\n-?-\n");
  catalogue = Load();
  EXPECT_TRUE(Mentions(CheckReport(catalogue, report), "stale: its stage text changed", ProblemSeverity::Error));
}

}  // namespace
