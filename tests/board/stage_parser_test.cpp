/*
 * Pins down the stage text format: how parameter lines and grid rows become a StageData, and which
 * errors malformed input raises. Most tests go through Parse, whose "_" name keeps the grid as
 * written; the portrait tests call the parser with other names. The grid is decoded from the
 * bottom row (y 0) upwards and left to right, and this order fixes the piece lists, the ids and
 * who gets which queued exit type or teleport id. The last test feeds random texts through
 * parsing, validation and writing.
 */
#include "board/stage_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "board/board_errors.h"
#include "board/stage_validation.h"

namespace {

// Names starting with "_" are never turned to portrait, so the grid reads as written.
std::shared_ptr<StageData> Parse(std::string_view text, std::string_view name = "_test") {
  return StageParser::ParseLevelData(text, name);
}

TEST(StageParserTest, LineEndsAndBlankLinesDoNotMatter) {
  const auto plain = Parse("WinOrder: 2; Frosting\n'I-\n--\"\n");
  const auto crlf = Parse("\r\n\r\nWinOrder: 2; Frosting\r\n  \t\r\n'I-\r\n\r\n--\"\r\n\r\n \r\n");
  const auto cr = Parse("WinOrder: 2; Frosting\r'I-\r\r--\"");
  for (const auto& stage : {crlf, cr}) {
    EXPECT_EQ(stage->boardWidth, plain->boardWidth);
    EXPECT_EQ(stage->boardHeight, plain->boardHeight);
    EXPECT_EQ(stage->winConditions, plain->winConditions);
    ASSERT_EQ(stage->startPoints.size(), 1u);
    // The oven is in the upper of two rows, so y is 1. A blank line counted as a row would shift
    // it.
    EXPECT_EQ(stage->startPoints[0]->Y(), 1);
    ASSERT_EQ(stage->endPoints.size(), 1u);
    EXPECT_EQ(stage->endPoints[0]->X(), 2);
  }
  EXPECT_EQ(plain->boardWidth, 3);
  EXPECT_EQ(plain->boardHeight, 2);
}

TEST(StageParserTest, ParametersAnywhereCommentsAndWrongKeys) {
  const auto before = Parse("BlankSpacesBetweenNewDonuts: 2\nNotSkippable: false\n---\n");
  // Blanks around a key are dropped, and a line that starts with ";" is a comment, so its win
  // order does not count.
  const auto after = Parse("---\n BlankSpacesBetweenNewDonuts : 2 \n;WinOrder: 1; Any\nNotSkippable:\n");
  for (const auto& stage : {before, after}) {
    EXPECT_EQ(stage->blankSpacesBetweenNewDonuts, 2);
    EXPECT_TRUE(stage->notSkippable);
    EXPECT_TRUE(stage->winConditions.empty());
    EXPECT_EQ(stage->boardHeight, 1);
  }
  // A wrong-case key and an unknown key are grid rows; their piece characters count.
  const auto rows = Parse("winorder: 1; Plain\nSpawnset Frosting\nTutorialType: 3\nLandscapeException: x\n---\n");
  // The three rows are "winorder: 1; Plain", "Spawnset Frosting" and "---". TutorialType and
  // LandscapeException are known keys and take no row. The width is that of the first row, 18
  // characters.
  EXPECT_EQ(rows->boardHeight, 3);
  EXPECT_EQ(rows->boardWidth, 18);
  EXPECT_TRUE(rows->winConditions.empty());
  EXPECT_FALSE(rows->stations.empty());  // "e", "q", "s" and others are stations
  // Flags are set whatever their value says.
  const auto flags = Parse("UsesReversedConveyors: no\nIncludedInDemo: 0\nForceLandscape\n-\n");
  EXPECT_TRUE(flags->usesReverseConveyors);
  EXPECT_TRUE(flags->includedInDemo);
  EXPECT_FALSE(flags->forceLandscape);  // no ":" makes it a grid row
  EXPECT_EQ(flags->boardHeight, 2);
}

TEST(StageParserTest, ValueSyntaxes) {
  struct Case {
    const char* line;
    std::vector<WinCondition> wins;
    std::vector<StationType> spawns;
  };
  using T = StationType;
  // A win order's mask has the plain bit 1 in it from the start and adds 2 for frosting, 4 for
  // sprinkles and 16 for cherries: "Frosting, Sprinkles" gives 1 + 2 + 4 = 7, an empty list gives
  // 1. Any gives 255. Empty items between commas are skipped, text after a further separator is
  // ignored, and without a spawn list the type is Plain.
  const Case cases[] = {
      {"WinOrder: 1; Frosting, Sprinkles", {WinCondition(1, 7)}, {T::Plain}},
      {"WinOrder: 1; Plain", {WinCondition(1, 1)}, {T::Plain}},
      {"WinOrder: 3;", {WinCondition(3, 1)}, {T::Plain}},
      {"WinOrder: 1; Any", {WinCondition(1, 255)}, {T::Plain}},
      {"WinOrder: -4 ;Cherries;ignored", {WinCondition(-4, 17)}, {T::Plain}},
      {"WinOrder: +2; ,Frosting,,", {WinCondition(2, 3)}, {T::Plain}},
      {"SpawnSet:", {}, {T::Plain}},
      {"SpawnSet: Frosting, Plain", {}, {T::Frosting, T::Plain}},
      {"SpawnSet: Any,,Cherries:ignored", {}, {T::Any, T::Cherries}},
  };
  for (const Case& c : cases) {
    const auto stage = Parse(std::string(c.line) + "\n-\n");
    EXPECT_EQ(stage->winConditions, c.wins) << c.line;
    EXPECT_EQ(stage->SpawnTypes, c.spawns) << c.line;
  }
  // A repeated SpawnSet replaces the earlier one, while each WinOrder adds a condition.
  const auto repeated = Parse("SpawnSet: Frosting\nSpawnSet: Sprinkles\nWinOrder: 1; Plain\nWinOrder: 2; Frosting\n-");
  EXPECT_EQ(repeated->SpawnTypes, std::vector<StationType>{T::Sprinkles});
  EXPECT_EQ(repeated->winConditions, (std::vector<WinCondition>{WinCondition(1, 1), WinCondition(2, 3)}));

  EXPECT_EQ(Parse("StartingPoint: 3, 4\n-")->startingPoint, (GridCell{3, 4}));
  EXPECT_EQ(Parse("StartingPoint: 3,,4,9\n-")->startingPoint, (GridCell{3, 4}));
  EXPECT_EQ(Parse("StartingPoint: -2147483648, 2147483647\n-")->startingPoint, (GridCell{INT32_MIN, INT32_MAX}));
}

TEST(StageParserTest, MalformedValuesRaiseTheirErrors) {
  struct Case {
    const char* text;
    const char* message;  // null: only the kind is checked
    int kind;             // 0 invalid_argument, 1 out_of_range, 2 number format
  };
  // Three kinds of fault are told apart. An unknown name is an invalid argument, a part that is
  // absent (no ";", one coordinate, no grid row) is out of range, and text that is no 32-bit
  // integer is a number format error. A blank last coordinate drops out and leaves too few,
  // whereas a blank one in the middle is read as a number and fails.
  const Case cases[] = {
      {"SpawnSet: Frosting, , Plain\n-", "StationType not implemented: ", 0},
      {"SpawnSet: frosting\n-", "StationType not implemented: frosting", 0},
      {"EndPointTypes: Sprinklez\n-", "StationType not implemented: Sprinklez", 0},
      {"WinOrder: 1; Frosting, Bacon\n-", "StationType not implemented: Bacon", 0},
      {"WinOrder: 3\n-", nullptr, 1},
      {"StartingPoint: 3\n-", nullptr, 1},
      {"BlankSpacesBetweenNewDonuts: 1\nWinOrder: 1; Plain\n", nullptr, 1},
      {"", nullptr, 1},
      {"WinOrder: ; Plain\n-", nullptr, 2},
      {"WinOrder: x; Plain\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: 2147483648\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: -2147483649\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: 99999999999999999999999\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: 1.5\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: 0x10\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: - 1\n-", nullptr, 2},
      {"BlankSpacesBetweenNewDonuts: \xD9\xA3\n-", nullptr, 2},  // a non-ASCII digit
      {"TeleportIds: 1, two\n-", nullptr, 2},
      {"StartingPoint: 1, \n-", nullptr, 1},
      {"StartingPoint: 1, ,2\n-", nullptr, 2},
  };
  // The handlers are tried in order, so a NumberFormatError must not derive from either of the two
  // standard types; it would be caught as the wrong kind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(c.kind, 0) << e.what();
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(c.kind, 1) << e.what();
    } catch (const NumberFormatError& e) {
      EXPECT_EQ(c.kind, 2) << e.what();
    }
  }
  EXPECT_EQ(StageParser::ParseInteger(" -17 "), -17);
  EXPECT_EQ(StageParser::ParseInteger("+0"), 0);
  // The lowest value needs care: its digits, 2147483648, do not fit a positive 32-bit integer
  // before the sign is applied.
  EXPECT_EQ(StageParser::ParseInteger("-2147483648"), INT32_MIN);
}

TEST(StageParserTest, QueuesHandOutInDecodeOrder) {
  // Bottom row is decoded first, left to right.
  const auto types = Parse("EndPointTypes: Frosting\n\"--\n\"-\"\n");
  ASSERT_EQ(types->endPoints.size(), 3u);
  EXPECT_EQ(types->endPoints[0]->X(), 0);
  EXPECT_EQ(types->endPoints[0]->Y(), 0);
  // The queue holds one type, so the first exit decoded takes Frosting and the later two fall back
  // to Any.
  EXPECT_EQ(types->endPoints[0]->ReceivingType(), StationType::Frosting);
  EXPECT_EQ(types->endPoints[1]->ReceivingType(), StationType::Any);
  EXPECT_EQ(types->endPoints[2]->Y(), 1);
  EXPECT_EQ(types->endPoints[2]->ReceivingType(), StationType::Any);
  EXPECT_EQ(types->endPoints[1]->ID(), types->endPoints[0]->ID() + 1);

  // Both lines feed one queue, 0, 1, 1, which ovens and exits share: the bottom oven takes 0, the
  // exit in the middle row 1 and the top oven the second 1.
  const auto ids = Parse("TeleportIds: 0, 1\nTeleportIds: , 1, \n'--\n\"--\n'--\n");
  ASSERT_EQ(ids->startPoints.size(), 2u);
  EXPECT_EQ(ids->startPoints[0]->TeleportId, 0);
  EXPECT_EQ(ids->endPoints.at(0)->TeleportId, 1);
  EXPECT_EQ(ids->startPoints[1]->TeleportId, 1);

  // Unlike a spawn list, a queue list skips an item of only blanks.
  const auto skipped = Parse("EndPointTypes: Frosting, , Plain\n\"\"\n");
  EXPECT_EQ(skipped->endPoints.at(0)->ReceivingType(), StationType::Frosting);
  EXPECT_EQ(skipped->endPoints.at(1)->ReceivingType(), StationType::Plain);
  EXPECT_EQ(Parse("EndPointTypes:   \n\"\n")->endPoints.at(0)->ReceivingType(), StationType::Any);

  // The queues live for one parse: leftovers do not reach the next.
  Parse("EndPointTypes: Cherries, Cherries\nTeleportIds: 3, 3\n-");
  const auto fresh = Parse("\"");
  EXPECT_EQ(fresh->endPoints.at(0)->ReceivingType(), StationType::Any);
  EXPECT_EQ(fresh->endPoints.at(0)->TeleportId, 0);
  // A failed parse leaves nothing behind either.
  EXPECT_THROW(Parse("EndPointTypes: Cherries\nWinOrder: 1\n-"), std::out_of_range);
  EXPECT_EQ(Parse("\"")->endPoints.at(0)->ReceivingType(), StationType::Any);
}

TEST(StageParserTest, EveryCellCharacter) {
  // Seven rows of eight cells: the counts below add up to 54 pieces, and the last two characters,
  // "-0", are empty cells.
  const auto stage = Parse("*JUI8jui\np/l'P?L\"\n2sqe@SQE\n5gry%GRY\n34$#wxad\nWXADtbfh\nTBFH+1-0\n");
  EXPECT_EQ(stage->startingConveyorBelts.size(), 4u);
  EXPECT_EQ(stage->togglingConveyorBelts.size(), 4u);
  EXPECT_EQ(stage->startPoints.size(), 4u);
  EXPECT_EQ(stage->endPoints.size(), 4u);
  EXPECT_EQ(stage->stations.size(), 16u);
  EXPECT_EQ(stage->pushers.size(), 20u);
  EXPECT_EQ(stage->turntableConveyorBelts.size(), 1u);
  EXPECT_EQ(stage->fixedWalls.size(), 1u);
  const Orientation facings[] = {Orientation::Up, Orientation::Down, Orientation::Left, Orientation::Right};
  // Pieces of one kind are written in the order Up, Down, Left, Right, so the index gives the
  // expected facing.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stage->startingConveyorBelts[i]->orientation, facings[i]);
    EXPECT_TRUE(stage->startingConveyorBelts[i]->IsFixed());
    EXPECT_EQ(stage->togglingConveyorBelts[i]->orientation, facings[i]);
    EXPECT_EQ(stage->startPoints[i]->orientation(), facings[i]);
    EXPECT_EQ(stage->endPoints[i]->orientation(), facings[i]);
  }
  // Decoded bottom row first: the row "5gry%GRY" (y 3) comes before "2sqe@SQE" (y 4).
  EXPECT_EQ(stage->stations[0]->stationType(), StationType::WhippedCream);
  EXPECT_EQ(stage->stations[4]->stationType(), StationType::Cherries);
  EXPECT_EQ(stage->stations[7]->orientation(), Orientation::Right);
  EXPECT_EQ(stage->stations[8]->stationType(), StationType::Frosting);
  EXPECT_EQ(stage->pushers[0]->stationType(), StationType::Cherries);  // bottom row "TBFH"
  EXPECT_EQ(stage->pushers[4]->stationType(), StationType::Sprinkles);
  EXPECT_EQ(stage->pushers[8]->stationType(), StationType::WhippedCream);
  EXPECT_EQ(stage->pushers[12]->stationType(), StationType::Plain);
  EXPECT_EQ(stage->pushers[16]->stationType(), StationType::Frosting);
  EXPECT_EQ(stage->pushers[19]->orientation(), Orientation::Right);

  // Empty-cell characters place nothing; rows count characters, not bytes.
  const auto empty = Parse("0679CKMNOVZckmnov \xC3\xA9\xE2\x82\xAC\n");
  // 18 single-byte characters, the blank included, and two multi-byte ones make 20 cells from 23
  // bytes.
  EXPECT_EQ(empty->boardWidth, 20);
  EXPECT_TRUE(empty->stations.empty() && empty->pushers.empty() && empty->startPoints.empty());
  const auto wide = Parse("\xC3\xA9\xC3\xA9\"\n---\n");
  EXPECT_EQ(wide->boardWidth, 3);
  EXPECT_EQ(wide->endPoints.at(0)->X(), 2);
}

TEST(StageParserTest, DefaultStartCell) {
  // Without a StartingPoint line the cell in front of the oven is taken: the oven at (0, 1) faces
  // Right, so (1, 1).
  EXPECT_EQ(Parse("---\n'--\n---\n")->startingPoint, (GridCell{1, 1}));
  // The later ordinary oven in decode order decides; in front is clamped to the board.
  EXPECT_EQ(Parse("--/\n---\n'--\n")->startingPoint, (GridCell{2, 1}));
  // In front of the oven would be (3, 0), off the board, so x is clamped to 2.
  EXPECT_EQ(Parse("---\n---\n--'\n")->startingPoint, (GridCell{2, 0}));
  // Both ovens carry a teleport id, so neither is ordinary. The result is (0, 0), not the cell in
  // front of one of them, and also not INVALID_START, which stands for a board without ovens.
  EXPECT_EQ(Parse("TeleportIds: 1, 2\n---\n-'-\n'--\n")->startingPoint, (GridCell{0, 0}));
  EXPECT_EQ(Parse("---\n\"--\n")->startingPoint, StageData::INVALID_START);
  // A given start cell wins over the oven and is not clamped: (2, 2) lies above this board of two
  // rows.
  EXPECT_EQ(Parse("StartingPoint: 2, 2\n---\n'--\n")->startingPoint, (GridCell{2, 2}));
}

TEST(StageParserTest, PortraitTurn) {
  // A grid of width 3 and height 2 becomes 2 by 3, and (x, y) moves to (2 - 1 - y, 3 - 1 - x): the
  // oven goes from (0, 0) to (1, 2), the belt from (1, 0) to (1, 1). Right becomes Down.
  const auto turned = StageParser::ParseLevelData("---\n'I-\n", "Stage");
  EXPECT_EQ(turned->boardWidth, 2);
  EXPECT_EQ(turned->boardHeight, 3);
  ASSERT_EQ(turned->startPoints.size(), 1u);
  EXPECT_EQ(turned->startPoints[0]->X(), 1);
  EXPECT_EQ(turned->startPoints[0]->Y(), 2);
  EXPECT_EQ(turned->startPoints[0]->orientation(), Orientation::Down);
  ASSERT_EQ(turned->startingConveyorBelts.size(), 1u);
  EXPECT_EQ(turned->startingConveyorBelts[0]->X(), 1);
  EXPECT_EQ(turned->startingConveyorBelts[0]->Y(), 1);
  EXPECT_EQ(turned->startingConveyorBelts[0]->orientation, Orientation::Down);
  EXPECT_EQ(turned->startingPoint, (GridCell{1, 1}));

  const auto underscored = StageParser::ParseLevelData("---\n'I-\n", "_Stage");
  const auto forced = StageParser::ParseLevelData("ForceLandscape:\n---\n'I-\n", "Stage");
  for (const auto& stage : {underscored, forced}) {
    EXPECT_EQ(stage->boardWidth, 3);
    EXPECT_EQ(stage->boardHeight, 2);
    EXPECT_EQ(stage->startingPoint, (GridCell{1, 0}));
  }
  // The start cell turns with the board. On this 3 x 3 grid (2, 0) happens to map onto itself.
  EXPECT_EQ(StageParser::ParseLevelData("---\n---\n-'-\n", "Stage")->startingPoint, (GridCell{2, 0}));

  // Every kind turns; turntables and walls only move, splitters and stations turn their facing.
  const auto all = StageParser::ParseLevelData("+1u-\nq#\"-\n", "Stage");
  EXPECT_EQ(all->turntableConveyorBelts.at(0)->orientation, Orientation::Up);
  EXPECT_EQ(all->turntableConveyorBelts.at(0)->X(), 0);
  EXPECT_EQ(all->turntableConveyorBelts.at(0)->Y(), 3);
  EXPECT_EQ(all->fixedWalls.at(0)->Y(), 2);
  EXPECT_EQ(all->togglingConveyorBelts.at(0)->orientation, Orientation::Up);
  EXPECT_EQ(all->stations.at(0)->orientation(), Orientation::Up);
  EXPECT_EQ(all->pushers.at(0)->orientation(), Orientation::Down);
  EXPECT_EQ(all->endPoints.at(0)->orientation(), Orientation::Down);
  // A given start cell far off the board turns without overflow.
  const auto far = StageParser::ParseLevelData("StartingPoint: 2147483647, -2147483647\n---\n", "Stage");
  // On a board of 3 x 1 the new x is (1 - 1) + 2147483647, which just fits; adding before
  // subtracting the 1 would overflow. The new y is 2 - 2147483647.
  EXPECT_EQ(far->startingPoint, (GridCell{INT32_MAX, INT32_MIN + 3}));
}

TEST(StageParserTest, ResourceOverloadsAndOrientationNames) {
  const auto stage = StageParser::ParseLevelData(TextResource{"Stage_2_3", "---\n"}, 2, 3);
  EXPECT_EQ(stage->stageName, "Stage_2_3");
  EXPECT_EQ(stage->worldNumber, 2);
  EXPECT_EQ(stage->stageNumber, 3);
  // The resource's name decides the turn.
  EXPECT_EQ(StageParser::ParseLevelData(TextResource{"_Wide", "---\n"})->boardWidth, 3);
  EXPECT_EQ(StageParser::ParseLevelData(TextResource{"Wide", "---\n"})->boardWidth, 1);
  EXPECT_EQ(ResourceName("Data/Stages/Stage_1_1"), "Stage_1_1");
  EXPECT_EQ(ResourceName("Stage.txt"), "Stage");

  EXPECT_EQ(StageParser::ParseOrientation("Left"), Orientation::Left);
  try {
    StageParser::ParseOrientation("up");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Orientation not implemented: up");
  }
}

}  // namespace

namespace {

// Random texts from the format's own pieces: every one either parses or
// throws a std::exception, and what parses validates and writes without fault
// (the sanitizer build turns any undefined behaviour into a failure).
TEST(StageParserTest, RandomTextsParseOrThrowCleanly) {
  // Among the tokens are a number one past the 32-bit range, a byte that is not valid UTF-8 and a
  // character cut short.
  const std::vector<std::string> tokens = {
      "WinOrder:", "SpawnSet:", "EndPointTypes:", "TeleportIds:", "StartingPoint:", "BlankSpacesBetweenNewDonuts:",
      "ForceLandscape:", "Frosting", "Any", "Plain", ",", ";", ":", " ", "\t", "\n", "\r\n", "\r", "-", "1", "0",
      "2147483648", "-7", "3", "'", "\"", "p", "P", "+", "u", "8", "*", "J", "s", "#", "T", "\xC3\xA9", "\xFF",
      "\xE2\x82", ";comment\n", "_"};
  // The seed is fixed and the generator's sequence is set by the standard, so each run tries the
  // same texts and a failure can be repeated.
  std::mt19937 random(12345);
  int parsed = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) text += tokens[random() % tokens.size()];
    // The name decides whether the grid is turned, so both paths get random input.
    const std::string name = (random() % 2) ? "_fuzz" : "fuzz";
    try {
      const auto stage = StageParser::ParseLevelData(text, name);
      ++parsed;
      // A stage that parses may still be nonsense, such as an exit beside a start cell far off the
      // board. Validating and writing it must cope; an exception from either is accepted too.
      ValidateStage(*stage, text);
      StageParser::GetStageAsString(*stage, stage->startingConveyorBelts, {}, false, false);
    } catch (const std::exception&) {
    }
  }
  // Guards the test itself: if nearly all texts threw, validation and writing would hardly be run.
  EXPECT_GT(parsed, 100);
}

}  // namespace
