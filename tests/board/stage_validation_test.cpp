/*
 * Feeds stage texts to the parser and the parsed result to the validator, then searches the
 * returned problems by severity and by a piece of their wording. A good stage must give an empty
 * list, a broken one an error, and a doubtful one a warning with no error beside it. The texts
 * draw the top row first, while the cells named in messages count y up from the bottom row. One
 * test builds its stage by hand and validates it without a text.
 */
#include "board/stage_validation.h"

#include <gtest/gtest.h>

#include "board/stage_parser.h"

namespace {

// The default name starts with an underscore, which keeps these boards as drawn: a 3 x 2 text
// stays 3 x 2 under "_long", while under "Turned" it is validated as 2 x 3.
std::vector<StageProblem> Check(std::string_view text, std::string_view name = "_check") {
  return ValidateStage(*StageParser::ParseLevelData(text, name), text);
}

std::string Describe(const std::vector<StageProblem>& problems) {
  std::string text;
  for (const StageProblem& p : problems) text += std::string(SeverityName(p.severity)) + ": " + p.text + "\n";
  return text;
}

// Severity and wording must match on the same problem. An empty fragment is found in every string,
// so passing "" asks whether there is any problem of that severity.
bool Has(const std::vector<StageProblem>& problems, ProblemSeverity severity, std::string_view fragment) {
  return std::any_of(problems.begin(), problems.end(), [&](const StageProblem& p) {
    return p.severity == severity && p.text.find(fragment) != std::string::npos;
  });
}

// The pusher at (2, 1) faces down to (2, 0), which is on the board, and the one oven can meet the
// single order.
TEST(StageValidationTest, AGoodStageHasNoProblems) {
  const auto problems = Check("WinOrder: 1; Frosting\n-----\n--s--\n'---\"\n", "Stage_1_2");
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

TEST(StageValidationTest, BadStagesAndTheirErrors) {
  const std::string wide(64, '-');
  const std::string tallRows = [] {
    std::string rows;
    for (int i = 0; i < 102; ++i) rows += "-\n";
    return rows;
  }();
  struct Case {
    std::string text;
    std::string name;
    const char* error;
  };
  // Teleporter ids go to ovens and exits together, from the bottom row up and left to right. In
  // "_twins", 1, 0, 0, 1, 0, 1 therefore lands on (0, 0), (2, 0), (1, 1), (3, 1), (0, 3) and (2,
  // 3). For the point 40, 40 the message shows the cell after turning: 1 - 40 = -39 and 2 - 40 =
  // -38.
  const Case cases[] = {
      {"---\n---\"\n", "_long", "lies outside the 3 x 2 board"},
      {"---\n----\n", "_long", "longer than the first row"},
      {"---\n---\"\n", "Turned", "lies outside"},  // still outside once turned
      {wide + "\n", "_wide", "exceeds the largest board"},
      {tallRows, "_tall", "exceeds the largest board"},
      {"TeleportIds: 4\n'\"\n", "_ids", "teleporter id 4 outside 0 to 3"},
      {"TeleportIds: 0, -1\n'\"\n", "_ids", "teleporter id -1"},
      {"-\n", "", "stage name"},
      {"-\n", "W\xC3\xA9lt", "stage name"},
      {"-\n", "a/b", "stage name"},
      {"-\n", "a\\b", "stage name"},
      {"-\n", "_..", "stage name"},
      {"StartingPoint: 40, 40\n---\n'-\"\n", "Turned", "starting point (-39, -38) lies outside the 2 x 3 board"},
      {"StartingPoint: 4, 1\n'-\"-\n----\n", "_start", "starting point (4, 1) lies outside the 4 x 2 board"},
      {"StartingPoint: -1, 0\nForceLandscape:\n'-\"\n", "_start", "starting point (-1, 0) lies outside"},
      // Ovens at (1, 1) and (0, 3) feed entrances at (3, 1) and (2, 3), both
      // id 1; the teleporter exit at (0, 0) feeds the exit at (2, 0).
      {"TeleportIds: 1, 0, 0, 1, 0, 1\n'I\"-\n----\n-'I\"\n'I\"-\n", "_twins",
       "teleporter 1 has 2 entrances ((3, 1), (2, 3))"},
  };
  for (const Case& c : cases) {
    const auto problems = Check(c.text, c.name);
    EXPECT_TRUE(Has(problems, ProblemSeverity::Error, c.error)) << c.name << ": " << Describe(problems);
  }
}

TEST(StageValidationTest, Warnings) {
  struct Case {
    const char* text;
    const char* warning;
  };
  // The delivery limit follows the ovens: '" has one and allows 1, while a lone " has none and
  // allows 0.
  const Case cases[] = {
      {"WinOrder: 1; Any\n'\"\n", "mask 255 is not one a donut can carry"},
      {"WinOrder: 1; Sprinkles\n'\"\n", "mask 5 is not one"},
      {"WinOrder: 2; Plain\n'\"\n", "exceeds the 1 deliveries"},
      {"WinOrder: 1; Plain\n\"\n", "exceeds the 0 deliveries"},
      {"WinOrder: 1; Plain\nWinOrder: 1; Plain\n'\"\"\n", "listed twice"},
      {"TeleportIds: 2\n\"\n", "teleporter 2 has an entrance but no exit"},
      {"TeleportIds: 3\n'\n", "teleporter 3 has an exit but no entrance"},
      {"-s-\n", "faces (1, -1), off the board"},
      {"--#\n$--\n", "pusher at (2, 1) faces (3, 1)"},
      {"Winorder: 1; Plain\n----------\n", "looks like a mistyped parameter line"},
      {"spawnset frost\n--------------\n", "looks like a mistyped parameter line"},
      {"BlankSpacesBetweenNewDonuts: -2\nWinOrder: 1; Plain\n'\"\n", "BlankSpacesBetweenNewDonuts -2 is negative"},
      {"WinOrder: 0; Plain\n'\"\n", "WinOrder count 0 for mask 1 is met before any delivery"},
      {"WinOrder: -3; Plain\n'\"\n", "WinOrder count -3"},
  };
  for (const Case& c : cases) {
    const auto problems = Check(c.text);
    EXPECT_TRUE(Has(problems, ProblemSeverity::Warning, c.warning)) << c.text << "\n" << Describe(problems);
    // A warning must not come with an error, or the stage would count as broken rather than
    // doubtful.
    EXPECT_FALSE(Has(problems, ProblemSeverity::Error, "")) << c.text << "\n" << Describe(problems);
  }
  // Two ovens and one exit can count two deliveries.
  EXPECT_TRUE(Check("WinOrder: 2; Plain\n'-\n'\"\n").empty());
  // A starting point on the board, and two teleporters with one entrance each.
  EXPECT_TRUE(Check("StartingPoint: 1, 1\n---\n'-\"\n").empty());
  // Read from the bottom row up, teleporter 1 leads from (2, 3) to (0, 0) and teleporter 2 from
  // (3, 1) to (0, 3), so each id has one entrance and one exit.
  EXPECT_TRUE(Check("TeleportIds: 1, 0, 0, 2, 2, 1\n'I\"-\n----\n-'I\"\n'I\"-\n").empty()) << Describe(Check(
      "TeleportIds: 1, 0, 0, 2, 2, 1\n'I\"-\n----\n-'I\"\n'I\"-\n"));
}

TEST(StageValidationTest, FacingNowhereIsAnError) {
  StageData stage;
  stage.stageName = "made";
  stage.boardWidth = 2;
  stage.boardHeight = 2;
  stage.CreateStationAtPosition(BoardPieceType::Pushers, StationType::Plain, {0, 0}, Orientation::None, 0);
  EXPECT_TRUE(Has(ValidateStage(stage), ProblemSeverity::Error, "faces no direction"));
}

}  // namespace
