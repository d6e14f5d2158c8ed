/*
 * Turns stage text into a StageData in two passes. The first takes the lines in text order,
 * applies parameter lines at once and only stores grid rows. The second goes over the stored rows
 * from the bottom one up and makes a piece for each character it knows. Since pieces are made
 * after the whole text is read, a parameter line below the grid still counts for them, and the
 * values queued by EndPointTypes and TeleportIds are handed out bottom row first, left to right.
 * The turn to portrait comes last, moving pieces and start cell together.
 */
#include "board/stage_parser.h"

#include <deque>
#include <stdexcept>

#include "board/board_errors.h"
#include "board/stage_text.h"
#include "board/utilities.h"

namespace {

using stage_text::Trim;

// The two queues through which "EndPointTypes" and "TeleportIds" lines hand
// their values to exits and ovens in decode order; they live for one parse.
struct ParseQueues {
  std::deque<StationType> endPointReceivingTypeImportOrder;
  std::deque<std::int32_t> teleporterIdOrder;

  // An empty queue gives Any, so a stage need list types only up to the last exit that wants
  // another one.
  StationType GetNextEndPointReceivingType() {
    if (endPointReceivingTypeImportOrder.empty()) return StationType::Any;
    const StationType type = endPointReceivingTypeImportOrder.front();
    endPointReceivingTypeImportOrder.pop_front();
    return type;
  }
  // Ovens and exits draw from this one queue, so an ordinary piece decoded before a teleporter end
  // needs a 0 in the list. With an oven in the bottom row and an exit above it, "TeleportIds: 0,2"
  // gives the oven 0 and the exit 2.
  std::int32_t GetNextTeleporterId() {
    if (teleporterIdOrder.empty()) return 0;
    const std::int32_t id = teleporterIdOrder.front();
    teleporterIdOrder.pop_front();
    return id;
  }
};

// Keeps empty parts, so the result has at least one element and callers may read parts[0]
// untested: "a,,b" gives three parts, an empty text gives one empty part. The parts are views into
// `text` and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Drops only parts of length zero. A part made of spaces stays and reaches the item's own parser,
// which throws on it.
std::vector<std::string_view> SplitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> parts = Split(text, separator);
  std::erase_if(parts, [](std::string_view part) { return part.empty(); });
  return parts;
}

// Order and repeats are kept, so "Plain,Plain,Frosting" gives three entries. An empty text gives
// an empty list.
std::vector<StationType> ParseSpawnTypes(std::string_view text) {
  std::vector<StationType> types;
  for (std::string_view item : SplitDroppingEmpty(text, ',')) types.push_back(StageParser::ParseStationType(Trim(item)));
  return types;
}

// The Plain bit is set before the list is read, so an empty list still gives a usable mask, and
// naming Plain or repeating a type changes nothing.
std::uint8_t ParseWinOrder(std::string_view text) {
  std::uint8_t bits = ToBits(StationType::Plain);
  for (StationType type : ParseSpawnTypes(text)) bits = static_cast<std::uint8_t>(bits | ToBits(type));
  return bits;
}

// Reads "count;types", for example "3;Frosting". The count is parsed before the separator is
// looked for, so a bad number throws NumberFormatError even when the ";" is absent too. Parts
// after a second ";" are ignored.
WinCondition ParseWinCondition(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, ';');
  const std::int32_t count = StageParser::ParseInteger(Trim(parts[0]));
  if (parts.size() < 2) {
    throw std::out_of_range("WinOrder value \"" + std::string(text) + "\" has no \";\" before its type list");
  }
  return WinCondition(count, ParseWinOrder(Trim(parts[1])));
}

// Items past the second are ignored. There is no range test here, because the board size may not
// be known yet; ValidateStage reports a cell off the board.
GridCell ParseGridCell(std::string_view text) {
  const std::vector<std::string_view> items = SplitDroppingEmpty(text, ',');
  if (items.size() < 2) {
    throw std::out_of_range("StartingPoint value \"" + std::string(text) + "\" needs two coordinates");
  }
  return {StageParser::ParseInteger(items[0]), StageParser::ParseInteger(items[1])};
}

// Appends, so several lines with the same key build one queue. A blank item is skipped and holds
// no place: "1,,2" queues 1 and 2, and the second piece to draw gets 2.
template <typename T, typename Read>
void ParseQueueList(std::string_view text, std::deque<T>& queue, Read read) {
  if (stage_text::IsBlank(text)) return;
  for (std::string_view item : Split(text, ',')) {
    if (stage_text::IsBlank(item)) continue;
    queue.push_back(read(Trim(item)));
  }
}

// Returns whether the key was known. A new key must be added both here and to the key list in
// stage_text.cpp: without the latter its line is classified as a grid row and never gets here, and
// without a branch here the line has no effect, as ParseLevelData ignores the result.
bool ParseStageParameter(StageData& stage, ParseQueues& queues, std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  // The test above guarantees a second part. The value ends at the next colon, so "StartingPoint:
  // 1,2: x" reads as "1,2".
  const std::vector<std::string_view> parts = Split(line, ':');
  const std::string_view key = Trim(parts[0]);
  const std::string_view value = Trim(parts[1]);
  // The four flags are set by the presence of their key; the value is not looked at.
  if (key == "UsesReversedConveyors") {
    stage.usesReverseConveyors = true;
  } else if (key == "NotSkippable") {
    stage.notSkippable = true;
  } else if (key == "IncludedInDemo") {
    stage.includedInDemo = true;
  } else if (key == "ForceLandscape") {
    stage.forceLandscape = true;
  } else if (key == "TutorialType" || key == "LandscapeException") {
    // Consumed; the game reads neither.
  } else if (key == "BlankSpacesBetweenNewDonuts") {
    stage.blankSpacesBetweenNewDonuts = StageParser::ParseInteger(value);
  } else if (key == "SpawnSet") {
    // A later SpawnSet line replaces the earlier list, while each WinOrder line adds one more
    // condition.
    stage.SpawnTypes = ParseSpawnTypes(value);
  } else if (key == "WinOrder") {
    stage.winConditions.push_back(ParseWinCondition(value));
  } else if (key == "EndPointTypes") {
    ParseQueueList(value, queues.endPointReceivingTypeImportOrder, StageParser::ParseStationType);
  } else if (key == "TeleportIds") {
    ParseQueueList(value, queues.teleporterIdOrder, StageParser::ParseInteger);
  } else if (key == "StartingPoint") {
    stage.startingPoint = ParseGridCell(value);
  } else {
    return false;
  }
  return true;
}

void AddStation(StageData& stage, StationType type, Orientation orientation, std::int32_t x, std::int32_t y) {
  stage.stations.push_back(std::make_shared<Station>(type, orientation, x, y));
}

void AddPusher(StageData& stage, StationType type, Orientation orientation, std::int32_t x, std::int32_t y) {
  stage.pushers.push_back(std::make_shared<Pusher>(type, orientation, x, y));
}

// Makes the piece for one grid character at column x and row y, y counting up from the bottom.
// Ovens and exits also take values from the queues, so the order of calls decides which piece gets
// which value.
void ParseProp(StageData& stage, ParseQueues& queues, char32_t character, std::int32_t x, std::int32_t y) {
  using O = Orientation;
  using T = StationType;
  auto belt = [&](O o) { stage.startingConveyorBelts.push_back(std::make_shared<ConveyorBelt>(o, x, y, true)); };
  auto splitter = [&](O o) { stage.togglingConveyorBelts.push_back(std::make_shared<TogglingConveyorBelt>(o, x, y)); };
  auto oven = [&](O o) {
    stage.startPoints.push_back(std::make_shared<StartPoint>(o, x, y, queues.GetNextTeleporterId()));
  };
  // Each exit uses up one entry of both queues, even if what it gets is just Any or 0.
  auto exit = [&](O o) {
    const StationType type = queues.GetNextEndPointReceivingType();
    stage.endPoints.push_back(std::make_shared<EndPoint>(o, x, y, type, queues.GetNextTeleporterId()));
  };
  // The directional characters come in groups of four, in the order Up, Down, Left, Right. Case
  // matters: "u" is a splitter and "U" a belt.
  switch (character) {
    case U'*': belt(O::Up); break;
    case U'J': belt(O::Down); break;
    case U'U': belt(O::Left); break;
    case U'I': belt(O::Right); break;
    case U'8': splitter(O::Up); break;
    case U'j': splitter(O::Down); break;
    case U'u': splitter(O::Left); break;
    case U'i': splitter(O::Right); break;
    case U'p': oven(O::Up); break;
    case U'/': oven(O::Down); break;
    case U'l': oven(O::Left); break;
    case U'\'': oven(O::Right); break;
    case U'P': exit(O::Up); break;
    case U'?': exit(O::Down); break;
    case U'L': exit(O::Left); break;
    case U'"': exit(O::Right); break;
    case U'2': AddStation(stage, T::Frosting, O::Up, x, y); break;
    case U's': AddStation(stage, T::Frosting, O::Down, x, y); break;
    case U'q': AddStation(stage, T::Frosting, O::Left, x, y); break;
    case U'e': AddStation(stage, T::Frosting, O::Right, x, y); break;
    case U'@': AddStation(stage, T::Sprinkles, O::Up, x, y); break;
    case U'S': AddStation(stage, T::Sprinkles, O::Down, x, y); break;
    case U'Q': AddStation(stage, T::Sprinkles, O::Left, x, y); break;
    case U'E': AddStation(stage, T::Sprinkles, O::Right, x, y); break;
    case U'5': AddStation(stage, T::WhippedCream, O::Up, x, y); break;
    case U'g': AddStation(stage, T::WhippedCream, O::Down, x, y); break;
    case U'r': AddStation(stage, T::WhippedCream, O::Left, x, y); break;
    case U'y': AddStation(stage, T::WhippedCream, O::Right, x, y); break;
    case U'%': AddStation(stage, T::Cherries, O::Up, x, y); break;
    case U'G': AddStation(stage, T::Cherries, O::Down, x, y); break;
    case U'R': AddStation(stage, T::Cherries, O::Left, x, y); break;
    case U'Y': AddStation(stage, T::Cherries, O::Right, x, y); break;
    case U'3': AddPusher(stage, T::Plain, O::Up, x, y); break;
    case U'4': AddPusher(stage, T::Plain, O::Down, x, y); break;
    case U'$': AddPusher(stage, T::Plain, O::Left, x, y); break;
    case U'#': AddPusher(stage, T::Plain, O::Right, x, y); break;
    case U'w': AddPusher(stage, T::Frosting, O::Up, x, y); break;
    case U'x': AddPusher(stage, T::Frosting, O::Down, x, y); break;
    case U'a': AddPusher(stage, T::Frosting, O::Left, x, y); break;
    case U'd': AddPusher(stage, T::Frosting, O::Right, x, y); break;
    case U'W': AddPusher(stage, T::Sprinkles, O::Up, x, y); break;
    case U'X': AddPusher(stage, T::Sprinkles, O::Down, x, y); break;
    case U'A': AddPusher(stage, T::Sprinkles, O::Left, x, y); break;
    case U'D': AddPusher(stage, T::Sprinkles, O::Right, x, y); break;
    case U't': AddPusher(stage, T::WhippedCream, O::Up, x, y); break;
    case U'b': AddPusher(stage, T::WhippedCream, O::Down, x, y); break;
    case U'f': AddPusher(stage, T::WhippedCream, O::Left, x, y); break;
    case U'h': AddPusher(stage, T::WhippedCream, O::Right, x, y); break;
    case U'T': AddPusher(stage, T::Cherries, O::Up, x, y); break;
    case U'B': AddPusher(stage, T::Cherries, O::Down, x, y); break;
    case U'F': AddPusher(stage, T::Cherries, O::Left, x, y); break;
    case U'H': AddPusher(stage, T::Cherries, O::Right, x, y); break;
    case U'+': stage.turntableConveyorBelts.push_back(std::make_shared<TurntableConveyorBelt>(x, y)); break;
    case U'1': stage.fixedWalls.push_back(std::make_shared<FixedWall>(x, y)); break;
    // Other characters, spaces included, make no piece but still take up a column, so what follows
    // them in the row keeps its x.
    default: break;
  }
}

// The turn of a landscape board to portrait: a reflection across the
// anti-diagonal, after which the board is taller than wide.
void TurnToPortrait(StageData& stage) {
  // The swap comes first because the calls below are given the size after the turn: a board 10
  // wide and 6 high passes w = 6 and h = 10.
  std::swap(stage.boardWidth, stage.boardHeight);
  const std::int32_t w = stage.boardWidth;
  const std::int32_t h = stage.boardHeight;
  // INVALID_START is a marker, not a cell. It must stay unchanged, since later code recognises it
  // by comparing for equality.
  if (stage.startingPoint != StageData::INVALID_START) stage.startingPoint = TransposeCell(stage.startingPoint, w, h);
  // Each piece list of StageData needs its own loop here; pieces of a list left out would keep
  // their landscape cells on the turned board.
  for (auto& piece : stage.stations) piece->Transpose(w, h);
  for (auto& piece : stage.startPoints) piece->Transpose(w, h);
  for (auto& piece : stage.endPoints) piece->Transpose(w, h);
  for (auto& piece : stage.fixedWalls) piece->Transpose(w, h);
  for (auto& piece : stage.pushers) piece->Transpose(w, h);
  for (auto& piece : stage.startingConveyorBelts) piece->Transpose(w, h, true);
  for (auto& piece : stage.togglingConveyorBelts) piece->Transpose(w, h, true);
  for (auto& piece : stage.turntableConveyorBelts) piece->Transpose(w, h, false);
}

}  // namespace

// The other overloads end here. Throws when the text has no grid row, is too large or holds a bad
// parameter value; the half-built record is then dropped and no caller sees it.
std::shared_ptr<StageData> StageParser::ParseLevelData(std::string_view rawLevelData, std::string_view levelName,
                                                       std::int32_t worldNumber, std::int32_t stageNumber) {
  auto stage = std::make_shared<StageData>();
  stage->stageName = std::string(levelName);
  stage->stageNumber = stageNumber;
  stage->worldNumber = worldNumber;

  ParseQueues queues;
  std::vector<std::u32string> rows;
  // A text far beyond the largest board is refused before its pieces are
  // made: one piece per character would cost hundreds of times its size.
  auto tooLarge = [&](const std::string& what) {
    return std::out_of_range("Stage text \"" + stage->stageName + "\" " + what + ", far beyond the largest board (" +
                             std::to_string(BoardMaxWidth) + " x " + std::to_string(BoardMaxHeight) + ")");
  };
  constexpr std::size_t kLimit = MaxGridExtent;
  for (std::string_view line : stage_text::SplitLines(rawLevelData)) {
    switch (stage_text::Classify(line)) {
      case StageLineKind::Blank:
      case StageLineKind::Comment: break;
      case StageLineKind::Parameter: ParseStageParameter(*stage, queues, line); break;
      case StageLineKind::GridRow: {
        // Tested before the row is stored, so at most kLimit rows are ever held, each decoded from
        // no more than 4 * kLimit bytes.
        if (rows.size() == kLimit) throw tooLarge("has more than " + std::to_string(kLimit) + " grid rows");
        // A character takes at most four bytes, so a longer line is too long whatever it holds.
        const bool tooLong = line.size() > 4 * kLimit;
        if (!tooLong) rows.push_back(stage_text::DecodeUtf8(line));
        // tooLong has to be tested first: in that case the row was not stored, and `rows` may be
        // empty. The message adds 1 for the same reason: with two rows stored, an undecoded third
        // one is reported as row 3.
        if (tooLong || rows.back().size() > kLimit) {
          throw tooLarge("has a grid row (" + std::to_string(rows.size() + (tooLong ? 1 : 0)) +
                         ") longer than " + std::to_string(kLimit) + " characters");
        }
        break;
      }
    }
  }
  if (rows.empty()) throw std::out_of_range("Stage text \"" + stage->stageName + "\" has no grid row");
  const auto height = static_cast<std::int32_t>(rows.size());
  stage->boardHeight = height;
  // The first text row alone sets the width. With a first row of 8 characters and a later one of
  // 10, pieces at x = 8 and 9 are still made, off the board, and the validation reports them.
  stage->boardWidth = static_cast<std::int32_t>(rows[0].size());

  for (std::int32_t y = 0; y < height; ++y) {
    // The last text row is y = 0: with three rows, y = 0 reads rows[2] and y = 2 reads rows[0].
    const std::u32string& row = rows[static_cast<std::size_t>(height - 1 - y)];
    for (std::size_t i = 0; i < row.size(); ++i) ParseProp(*stage, queues, row[i], static_cast<std::int32_t>(i), y);
  }

  // Without a StartingPoint line the start cell is derived from the ovens. With no ovens either it
  // stays INVALID_START.
  if (stage->startingPoint == StageData::INVALID_START && !stage->startPoints.empty()) {
    // Stands when each oven is a teleporter end.
    stage->startingPoint = {0, 0};
    for (const auto& oven : stage->startPoints) {
      if (oven->TeleportId != 0) continue;
      // The loop runs on, so the last ordinary oven in decode order decides: the one in the
      // highest row, and the rightmost within it.
      stage->startingPoint = Utilities::GetNeighboringCell(*stage, {oven->X(), oven->Y()}, oven->orientation());
    }
  }
  if (stage->SpawnTypes.empty()) stage->SpawnTypes.push_back(StationType::Plain);

  // Names that begin with "_" keep their layout as written, and so do square boards. Otherwise a
  // board 9 wide and 6 high becomes 6 wide and 9 high.
  if (!levelName.starts_with('_') && stage->boardHeight < stage->boardWidth && !stage->forceLandscape) {
    TurnToPortrait(*stage);
  }
  return stage;
}

std::shared_ptr<StageData> StageParser::ParseLevelData(std::string_view rawLevelData, std::string_view levelName) {
  return ParseLevelData(rawLevelData, levelName, 0, 0);
}

std::shared_ptr<StageData> StageParser::ParseLevelData(const TextResource& rawLevelData, std::int32_t worldNumber,
                                                       std::int32_t stageNumber) {
  return ParseLevelData(rawLevelData.text, rawLevelData.name, worldNumber, stageNumber);
}

std::shared_ptr<StageData> StageParser::ParseLevelData(const TextResource& rawLevelData) {
  return ParseLevelData(rawLevelData, 0, 0);
}

Orientation StageParser::ParseOrientation(std::string_view value) {
  if (value == "Up") return Orientation::Up;
  if (value == "Down") return Orientation::Down;
  if (value == "Left") return Orientation::Left;
  if (value == "Right") return Orientation::Right;
  throw std::invalid_argument("Orientation not implemented: " + std::string(value));
}

// The match is exact, case included, and nothing is trimmed here, so callers trim first.
StationType StageParser::ParseStationType(std::string_view text) {
  if (text == "Plain") return StationType::Plain;
  if (text == "Frosting") return StationType::Frosting;
  if (text == "Sprinkles") return StationType::Sprinkles;
  if (text == "WhippedCream") return StationType::WhippedCream;
  if (text == "Cherries") return StationType::Cherries;
  if (text == "Any") return StationType::Any;
  throw std::invalid_argument("StationType not implemented: " + std::string(text));
}

// Collects the digits in 64 bits and tests the 32-bit range once at the end, after the sign is
// applied.
std::int32_t StageParser::ParseInteger(std::string_view text) {
  const std::string_view digits = Trim(text);
  std::size_t pos = 0;
  bool negative = false;
  if (pos < digits.size() && (digits[pos] == '+' || digits[pos] == '-')) {
    negative = digits[pos] == '-';
    ++pos;
  }
  // Catches an empty text and a sign with nothing after it.
  if (pos == digits.size()) throw NumberFormatError("Not an integer: \"" + std::string(text) + "\"");
  std::int64_t value = 0;
  for (; pos < digits.size(); ++pos) {
    const char c = digits[pos];
    if (c < '0' || c > '9') throw NumberFormatError("Not an integer: \"" + std::string(text) + "\"");
    value = value * 10 + (c - '0');
    // Leaving early keeps the sum within 64 bits however many digits follow. The bound is
    // 2147483648, one above INT32_MAX, because "-2147483648" is valid; the same digits without the
    // minus pass here and fail the range test below.
    if (value > std::int64_t{INT32_MAX} + 1) break;
  }
  // The early exit leaves pos on the digit that went over, so this holds even when that digit was
  // the last. "99999999999x" is thus reported as no integer, not as out of range.
  if (pos < digits.size()) {
    // Stopped early on size: the rest must still be digits for the overflow message to be the right one.
    for (; pos < digits.size(); ++pos) {
      if (digits[pos] < '0' || digits[pos] > '9') throw NumberFormatError("Not an integer: \"" + std::string(text) + "\"");
    }
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) {
    throw NumberFormatError("Integer out of the 32-bit range: \"" + std::string(text) + "\"");
  }
  return static_cast<std::int32_t>(value);
}
