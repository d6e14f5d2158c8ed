/*
 * Checks the text that the stage writer produces, first against exact strings and then by parsing
 * it again and comparing the pieces. The five-argument call gets the layout belts and the
 * simulation belts from the test; the four-argument call takes the layout from the current stage
 * held by BoardServices. The two flags choose whether belts that are not fixed are written, and
 * whether the text is a player layout without the stage's own pieces or the whole stage. Rows are
 * written top first, so y = 0 is the last line, and the last row has no line break.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "board/board_services.h"
#include "board/stage_parser.h"
#include "engine/core/log.h"

namespace {

using Belts = std::vector<std::shared_ptr<ConveyorBelt>>;

std::shared_ptr<ConveyorBelt> Belt(Orientation o, int x, int y, bool fixed = false) {
  return std::make_shared<ConveyorBelt>(o, x, y, fixed);
}

// Opens the text of a stage that sets no orders or spacing of its own, whether parsed or built by
// hand. The exact comparisons below depend on each character of it, including the final line break
// before the next parameter or the board.
constexpr const char* kHeader =
    "BlankSpacesBetweenNewDonuts: 0\n"
    "WinOrder: 1; Plain\n"
    "WinOrder: 1; Frosting\n"
    "WinOrder: 1; Frosting, Sprinkles\n"
    "WinOrder: 1; Frosting, Sprinkles, WhippedCream\n"
    "WinOrder: 1; Frosting, Sprinkles, WhippedCream, Cherries\n";

TEST(StageWriterTest, PlayerLayoutGoldenText) {
  // 5 wide, 7 high: not turned. A fixed belt of the stage stays out of a player layout.
  const auto stage = StageParser::ParseLevelData("-----\n-----\n-----\n-----\n-----\n-'---\n---\"-\n", "Stage");
  const Belts layout = {Belt(Orientation::Left, 2, 0), Belt(Orientation::Up, 1, 2), Belt(Orientation::Down, 4, 4, true)};
  const Belts simulation = {Belt(Orientation::Right, 0, 6), Belt(Orientation::Down, 1, 2)};
  const std::string text = StageParser::GetStageAsString(*stage, layout, simulation, true, true);
  EXPECT_EQ(text, std::string(kHeader) +
                      "I----\n"
                      "-----\n"
                      "-----\n"
                      "-----\n"
                      "-J---\n"
                      "-----\n"
                      "--U--");

  // The fixed belts only, when includeConveyors is false.
  EXPECT_EQ(StageParser::GetStageAsString(*stage, layout, simulation, false, true),
            std::string(kHeader) + "-----\n-----\n----J\n-----\n-----\n-----\n-----");
}

// The parameter lines are rebuilt from the pieces, not copied. Three pieces take ids, so the
// fourth id in the source is dropped: the oven at (0, 0) and the exit at (1, 0) get 0, and the
// exit at (0, 2) gets 1. The types line gets one entry for each exit in the same bottom-up order,
// which is why the single Frosting grows to "Frosting, Any".
TEST(StageWriterTest, WholeStageWithTypesAndTeleporterIds) {
  const char* source =
      "EndPointTypes: Frosting\n"
      "TeleportIds: 0, 0, 1, 1\n"
      "\"---\n"
      "-2x1\n"
      "'\"+u\n";
  const auto stage = StageParser::ParseLevelData(source, "_Stage");
  const std::string text = StageParser::GetStageAsString(*stage, stage->startingConveyorBelts, {}, false, false);
  EXPECT_EQ(text, std::string(kHeader) +
                      "EndPointTypes: Frosting, Any\n"
                      "TeleportIds: 0, 0, 1\n"
                      "\"---\n"
                      "-2x1\n"
                      "'\"+u");

  // All exits Any and no teleporters: neither line.
  const auto plain = StageParser::ParseLevelData("'\"\n", "_Plain");
  EXPECT_EQ(StageParser::GetStageAsString(*plain, {}, {}, false, false), std::string(kHeader) + "'\"");
}

// The exit is created first but sits in the upper row, so the id line must follow the cells from
// the bottom row up, not the order of creation. The only exit takes Any, hence no EndPointTypes
// line.
TEST(StageWriterTest, OvenRowComesFirstInTheIdLine) {
  StageData stage;
  stage.boardWidth = 2;
  stage.boardHeight = 2;
  stage.CreateStationAtPosition(BoardPieceType::EndPoints, StationType::Any, {0, 1}, Orientation::Up, 1);
  stage.CreateStationAtPosition(BoardPieceType::StartPoints, StationType::Any, {1, 0}, Orientation::Up, 0);
  const std::string text = StageParser::GetStageAsString(stage, {}, {}, false, false);
  EXPECT_NE(text.find("TeleportIds: 0, 1\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("EndPointTypes"), std::string::npos);
}

// The three stations cover the three cells of the board and still leave it blank, as does the belt
// at (1, 0) that faces nowhere. The wall at (7, 0) and the belts at (-1, 0) and (0, 5) have no
// cell in the 3 x 1 text and must not spill into another one.
TEST(StageWriterTest, UnwritablePiecesAndCellsOffTheBoardAreSkipped) {
  StageData stage;
  stage.boardWidth = 3;
  stage.boardHeight = 1;
  stage.CreateStationAtPosition(BoardPieceType::Pushers, StationType::Any, {0, 0}, Orientation::Up, 0);
  stage.CreateStationAtPosition(BoardPieceType::Frosting, StationType::Any, {1, 0}, Orientation::None, 0);
  stage.stations.push_back(std::make_shared<Station>(StationType::Plain, Orientation::Up, 2, 0));
  stage.CreateStationAtPosition(BoardPieceType::FixedWalls, StationType::Any, {7, 0}, Orientation::Up, 0);
  const Belts belts = {Belt(Orientation::Up, -1, 0), Belt(Orientation::Up, 0, 5), Belt(Orientation::None, 1, 0)};
  EXPECT_EQ(StageParser::GetStageAsString(stage, belts, {}, true, false), std::string(kHeader) + "---");
}

TEST(StageWriterTest, ForcedLandscapeRoundTrip) {
  const char* source =
      "ForceLandscape:\n"
      "-------\n"
      "-------\n"
      "'-----\"\n"
      "-------\n"
      "-------\n";
  const auto stage = StageParser::ParseLevelData(source, "Wide");
  // The belt cells below assume the wide board; turned to 5 x 7, x = 5 would be off it.
  ASSERT_EQ(stage->boardWidth, 7);
  const Belts layout = {Belt(Orientation::Right, 1, 2), Belt(Orientation::Right, 2, 2), Belt(Orientation::Up, 5, 4)};
  const std::string text = StageParser::GetStageAsString(*stage, layout, {}, true, true);
  // The directive has to survive even in a player layout. Without it, reading the text back under
  // the same name would turn the board and swap 7 and 5.
  EXPECT_NE(text.find("\nForceLandscape: \n"), std::string::npos);
  const auto back = StageParser::ParseLevelData(text, "Wide");
  EXPECT_EQ(back->boardWidth, 7);
  EXPECT_EQ(back->boardHeight, 5);
  // The list must hold three belts before index 2 is read. Belts are read from the bottom row up,
  // so the one at (5, 4) comes last, after the two at y = 2.
  ASSERT_EQ(back->startingConveyorBelts.size(), 3u);
  EXPECT_EQ(back->startingConveyorBelts[2]->X(), 5);
  EXPECT_EQ(back->startingConveyorBelts[2]->Y(), 4);
  EXPECT_EQ(back->startingConveyorBelts[2]->orientation, Orientation::Up);
}

// Pieces as comparable rows, sorted by cell: a turned stage lists its pieces
// in the old decode order, the text read back in the new one.
template <typename Pieces, typename Extra>
std::vector<std::tuple<int, int, int, int>> Rows(const Pieces& pieces, Extra extra) {
  // Sorting takes list order out of the comparison, but duplicates and missing pieces still show,
  // since the vectors then differ in length or content.
  std::vector<std::tuple<int, int, int, int>> out;
  for (const auto& p : pieces) out.emplace_back(p->X(), p->Y(), int(p->orientation()), extra(*p));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(StageWriterTest, ParseWriteParseKeepsBoardPiecesAndBelts) {
  const char* source =
      "EndPointTypes: Any, Sprinkles\n"
      "TeleportIds: 0, 2, 0, 2\n"
      "1-P--\n"
      "l+8-/\n"
      "IJ@#-\n"
      "'--\"?\n";
  // The first name turns the 5 x 4 board to 4 x 5. Its written text is already higher than wide,
  // so the second parse leaves it alone and the sizes agree. The second name keeps 5 x 4
  // throughout.
  for (const char* name : {"Turned", "_Landscape"}) {
    SCOPED_TRACE(name);
    const auto stage = StageParser::ParseLevelData(source, name);
    const auto back = StageParser::ParseLevelData(
        StageParser::GetStageAsString(*stage, stage->startingConveyorBelts, {}, false, false), name);
    EXPECT_EQ(back->boardWidth, stage->boardWidth);
    EXPECT_EQ(back->boardHeight, stage->boardHeight);
    // Each key adds the one property that the position and facing don't cover. Exit types are
    // multiplied by 10 so that they cannot be mistaken for a teleporter id, which runs from 1 to 3
    // when set.
    auto type = [](const Station& s) { return int(s.stationType()); };
    auto none = [](const auto&) { return 0; };
    // A teleporter entrance is written as "Any": its type is not read.
    auto exitKey = [](const EndPoint& e) { return e.TeleportId != 0 ? e.TeleportId : int(e.ReceivingType()) * 10; };
    auto ovenKey = [](const StartPoint& o) { return o.TeleportId; };
    auto beltKey = [](const ConveyorBelt& b) { return int(b.orientation); };
    EXPECT_EQ(Rows(back->stations, type), Rows(stage->stations, type));
    EXPECT_EQ(Rows(back->pushers, type), Rows(stage->pushers, type));
    EXPECT_EQ(Rows(back->startPoints, ovenKey), Rows(stage->startPoints, ovenKey));
    EXPECT_EQ(Rows(back->endPoints, exitKey), Rows(stage->endPoints, exitKey));
    // Belts hold their orientation as a field, not a method, so Rows does not fit them. This
    // version leaves the facing to the key, and with none it compares positions alone.
    auto cells = [](const auto& pieces, auto key) {
      std::vector<std::tuple<int, int, int>> out;
      for (const auto& p : pieces) out.emplace_back(p->X(), p->Y(), key(*p));
      std::sort(out.begin(), out.end());
      return out;
    };
    EXPECT_EQ(cells(back->startingConveyorBelts, beltKey), cells(stage->startingConveyorBelts, beltKey));
    EXPECT_EQ(cells(back->togglingConveyorBelts, beltKey), cells(stage->togglingConveyorBelts, beltKey));
    EXPECT_EQ(cells(back->turntableConveyorBelts, none), cells(stage->turntableConveyorBelts, none));
    EXPECT_EQ(cells(back->fixedWalls, none), cells(stage->fixedWalls, none));
    // A fixed count guards against both parses losing the exits, since two empty lists would
    // compare equal.
    EXPECT_EQ(back->endPoints.size(), 3u);
  }
}

// Hands the writer a belt list chosen by the test, in place of a running stage.
struct FakeLayout : ICurrentStageLayout {
  Belts belts;
  Belts GetConveyorBelts() const override { return belts; }
};

TEST(StageWriterTest, CurrentStageLayoutThroughTheSeam) {
  const auto stage = StageParser::ParseLevelData("---\n", "_Row");
  auto layout = std::make_shared<FakeLayout>();
  layout->belts = {Belt(Orientation::Left, 0, 0)};
  BoardServices::SetCurrentStage(layout);
  EXPECT_EQ(StageParser::GetStageAsString(*stage, {Belt(Orientation::Right, 2, 0)}, true, true),
            std::string(kHeader) + "U-I");
  // The layout is shared through BoardServices, so it must be cleared to test the case without a
  // stage, and so that later tests don't inherit it.
  BoardServices::SetCurrentStage(nullptr);
  // Capture starts after the first write, so the count covers the second one alone: a missing
  // layout costs one warning, and the board is still written without belts.
  engine::LogCapture log;
  EXPECT_EQ(StageParser::GetStageAsString(*stage, {}, true, true), std::string(kHeader) + "---");
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

}  // namespace
