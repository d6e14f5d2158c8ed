// Stage texts far beyond the largest board: refused before their pieces are
// made, or, when within reach, reported once and one line per kind of piece.
#include <gtest/gtest.h>

#include <stdexcept>

#include "board/game_data_loader.h"
#include "board/stage_parser.h"
#include "board/stage_validation.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr std::size_t kLimit = StageParser::MaxGridExtent;

// Gives the message of a refused text, or "parsed". Other kinds of exception are not caught and
// fail the test, as a refusal must be an out_of_range.
std::string ParseError(const std::string& text) {
  try {
    StageParser::ParseLevelData(text, "_Big");
  } catch (const std::out_of_range& e) {
    return e.what();
  }
  return "parsed";
}

TEST(StageLimits, TextsFarBeyondTheLargestBoardAreRefused) {
  // The messages below spell the number out, so a changed limit fails here first.
  EXPECT_EQ(kLimit, 404u);
  // Holds 405 rows of two bytes each, one row too many; dropping the first two bytes leaves 404.
  const std::string rows = [] {
    std::string text;
    for (std::size_t i = 0; i <= kLimit; ++i) text += "-\n";
    return text;
  }();
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // null: parses
  } const cases[] = {
      {"a row at the limit", std::string(kLimit, 's'), nullptr},
      {"a row one past it", std::string(kLimit + 1, 's'), "has a grid row (1) longer than 404 characters"},
      {"a 10 MB row, refused by its bytes", "--\n" + std::string(10'000'000, 's'),
       "has a grid row (2) longer than 404 characters"},
      {"multi-byte characters count once", std::string(kLimit, '-') + "\n" + [] {
         // This row has 404 characters in 808 bytes and must pass, so a byte count just above the
         // limit proves nothing. Ten million bytes do, since UTF-8 uses at most four per
         // character.
         std::string row;
         for (std::size_t i = 0; i < kLimit; ++i) row += "\xC3\xA9";  // two bytes each
         return row;
       }(), nullptr},
      {"rows at the limit", rows.substr(2), nullptr},
      {"one row more", rows, "has more than 404 grid rows"},
  };
  for (const Case& c : cases) {
    const std::string error = ParseError(c.text);
    if (!c.error) {
      EXPECT_EQ(error, "parsed") << c.name;
      continue;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // The parser's limit is wider than the largest board. Sizes between the two parse, and
    // validation reports them.
    EXPECT_NE(error.find("far beyond the largest board (63 x 101)"), std::string::npos) << c.name;
  }
}

// Validation gets the text as well as the parsed stage, since it also judges the grid rows as
// written.
std::vector<std::string> Problems(const std::string& text, ProblemSeverity severity) {
  const auto stage = StageParser::ParseLevelData(text, "_Big");
  std::vector<std::string> found;
  for (const StageProblem& p : ValidateStage(*stage, text)) {
    if (p.severity == severity) found.push_back(p.text);
  }
  return found;
}

std::vector<std::string> Errors(const std::string& text) { return Problems(text, ProblemSeverity::Error); }

TEST(StageLimits, ValidationReportsALargeBoardOnceAndOneLinePerKindOffIt) {
  // A first row of 3, then a row of 300 stations and 100 walls: 397 pieces off the board.
  const std::string text = "---\n" + std::string(300, 's') + std::string(100, '1') + "\n";
  // The first row makes the board 3 wide. The long row is the bottom one, y 0: its stations at x 3
  // to 299 are off the board (297), and so are the walls from x 300 on.
  EXPECT_EQ(Errors(text), (std::vector<std::string>{
                              "297 stations lie outside the 3 x 2 board (a grid row longer than the first?), the "
                              "first at (3, 0)",
                              "100 walls lie outside the 3 x 2 board (a grid row longer than the first?), the "
                              "first at (300, 0)",
                              "grid row 2 is 400 characters long, longer than the first row (3)",
                          }));
  // Only the three stations on the board say where they face; the row looks mistyped.
  EXPECT_EQ(Problems(text, ProblemSeverity::Warning).size(), 4u);
  // One piece off the board keeps its own line.
  EXPECT_EQ(Errors("--\n--1\n")[0], "wall at (2, 0) lies outside the 2 x 2 board (a grid row longer than the first?)");
  // A board past the largest one: said once, not once per piece.
  const std::vector<std::string> wide = Errors(std::string(kLimit, 's'));
  // 404 is within the parser's limit, so the text parses, but it exceeds the 63 columns of the
  // largest board.
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0], "board of 404 x 1 exceeds the largest board, 63 x 101");
  EXPECT_EQ(Problems(std::string(kLimit, 's'), ProblemSeverity::Warning).size(), 1u);  // the row, not 404 stations
}

class CataloguePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(dir.path());
  }
  void TearDown() override { engine::Resources::SetContentRoot(previous_); }
  testing_support::TempDir dir;

 private:
  std::filesystem::path previous_;
};

TEST_F(CataloguePaths, ARefusedOrMissingStageTextSaysWhy) {
  ASSERT_TRUE(engine::Files::WriteAllAtomic(dir / "Data/Stages/T.txt", "'-\"\n"));
  ASSERT_TRUE(engine::Files::WriteAllAtomic(dir / "Data/game-data.json", R"({
    "titleData": "Data/Stages/T", "menuData": "Data/Stages/T",
    "worldDatas": [{"stageData": ["../../etc/passwd", "Data/Stages/Gone", "Data/Stages/T"]}],
    "demoDatas": []})"));
  const CatalogueLoad load = GameDataLoader::Load("Data/game-data");
  ASSERT_EQ(load.problems.size(), 2u);
  // A refused path does not end the load: the missing stage after it is reported too, and
  // "Data/Stages/T" adds no problem.
  EXPECT_EQ(load.problems[0].text,
            "stage text can't be loaded: the path is refused: it is absolute or climbs out of the content folder "
            "(listed by world 1)");
  EXPECT_EQ(load.problems[0].resource, "../../etc/passwd");
  EXPECT_EQ(load.problems[1].text,
            "stage text can't be loaded: " + (dir / "Data/Stages/Gone.txt").string() +
                                     " does not exist (listed by world 1)");
}

}  // namespace
