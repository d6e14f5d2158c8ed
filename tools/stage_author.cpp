// glazeworks-author: composes the catalogue's stages world by world.
//
//   glazeworks-author CONTENT --world N [--demo] [--stage S] [--seed S]
//       world N (1 to 12) or, with --demo, demo world N (1 or 2); one stage with --stage
//
// For each stage it draws a board from the world's parameters (size, ovens,
// exits, stations, distractions, the world's mechanic) with a seeded
// generator, lays the fewest belts that carry every oven's donuts to an exit
// that takes them, plays that layout in the real simulation and keeps the
// stage only when it wins as the catalogue demands (won before the test
// runs' horizon, predicted, first result at the predicted step, every belt
// used, nothing won without belts, neither hint winning) and its belt count
// lies in the stage's band. It writes the stage text, its solution and both
// hints. The same seed gives the same world: the shipped catalogue is seed 18
// (the default) but for 9-9, whose two teleporters want --seed 20.
//
// The title and the menu are written by hand; game-data.json too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "board/stage_data.h"
#include "board/stage_validation.h"
#include "tools/content_mechanics.h"
#include "tools/content_play.h"
#include "tools/stage_planner.h"

namespace {

namespace fs = std::filesystem;

// Step limit of every simulated run in this tool, for full layouts, empty boards and hints alike.
// A stage's minWinStep has to stay below it, or no layout could pass Verify.
constexpr int kHorizon = 450;

// The parameters of one stage. WorldRecipe or DemoRecipe draws them, WriteStage loosens size and
// belt band in a copy, Compose turns the piece counts into a board, and MakeStage and Verify test
// the result against the need and min/max fields.
struct Recipe {
  std::string name;
  int world = 1;
  int stage = 1;
  int minSize = 5;  // text width range; the height is at least the width
  int maxSize = 7;
  int ovens = 1;
  int exits = 1;
  // Exits take their level from this list in turn, starting over when it is shorter than the
  // number of exits. It must not be empty, since its size is used as a divisor.
  std::vector<int> levels = {0};  // per exit: topping level 0 (plain) to 4 (cherries)
  bool typedExits = false;
  int decoys = 0;          // stations that spoil a donut passing their cell
  int walls = 0;
  int fixedBelts = 0;      // solution belts handed over to the stage as fixed
  int turntables = 0;
  int pushers = 0;
  int teleporters = 0;
  int sharedExits = 1;     // teleporter exits per teleporter
  int splitters = 0;
  std::vector<StationType> spawn;  // empty: plain
  int blank = 0;
  bool reversed = false;
  bool notSkippable = false;
  bool inDemo = false;
  bool needCross = false;
  bool needPush = false;
  bool mirror = false;
  // With tiles above 1 or with mirror set, the piece counts above describe one strip or one half;
  // the copies multiply them afterwards.
  int tiles = 1;           // identical strips side by side, each planned alike
  int minExitsFedAtOnce = 0;
  int minBelts = 3;
  int maxBelts = 5;
  int minWinStep = 0;
  std::string idea;
};

// Each stage depends on the exact sequence of draws from this engine. Adding, dropping or
// reordering a draw anywhere shifts the ones after it, and the same seed then gives another stage.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
  std::mt19937_64& engine() { return engine_; }

 private:
  std::mt19937_64 engine_;
};

// Characters of the stage text format.
char OvenChar(Orientation o) { return "?p/l'"[static_cast<int>(o)]; }
// Orientation values count from 1, so position 0 holds a filler. The exit characters are also used
// for teleporter entrances, and the oven characters for teleporter exits.
char ExitChar(Orientation o) { return "?P?L\""[static_cast<int>(o)]; }
// Takes level 1 to 4; level 0 has no station and would read before the table. Level 2 with
// orientation value 3 gives row "@SQE", position 2, so 'Q'.
char StationChar(int level, Orientation o) {
  static const char* codes[] = {"2sqe", "@SQE", "5gry", "%GRY"};
  return codes[level - 1][static_cast<int>(o) - 1];
}
// Unlike StationChar, the row is the type itself, as type 0 has a row of its own. Valid types are
// 0 to 4.
char PusherChar(int type, Orientation o) {
  static const char* codes[] = {"34$#", "wxad", "WXAD", "tbfh", "TBFH"};
  return codes[type][static_cast<int>(o) - 1];
}
char SplitterChar(Orientation o) { return "?8jui"[static_cast<int>(o)]; }
char BeltChar(Orientation o) { return "?*JUI"[static_cast<int>(o)]; }
const char* kToppingNames[] = {"Plain", "Frosting", "Sprinkles", "WhippedCream", "Cherries"};
// Sets the bits 0 to level, bit 0 standing for the plain donut: level 0 gives 1, level 2 gives 7,
// level 4 gives 31. A donut with sprinkles but no frosting therefore never equals a wanted mask.
std::uint8_t ChainMask(int level) { return static_cast<std::uint8_t>((2 << level) - 1); }

constexpr Orientation kDirs[] = {Orientation::Up, Orientation::Down, Orientation::Left, Orientation::Right};
// Does no bounds check. A step from a ring cell can leave the board, so callers test the result
// before they use it with At.
GridCell Step(GridCell c, Orientation o) {
  switch (o) {
    case Orientation::Up: return {c.x, c.y + 1};
    case Orientation::Down: return {c.x, c.y - 1};
    case Orientation::Left: return {c.x - 1, c.y};
    default: return {c.x + 1, c.y};
  }
}
Orientation Mirror(Orientation o) {
  if (o == Orientation::Left) return Orientation::Right;
  if (o == Orientation::Right) return Orientation::Left;
  return o;
}

// A board being composed: characters per cell (y upwards) and the queues of
// exit types and teleporter ids keyed by cell, written in decode order.
struct Board {
  // Width and height include the ring, the outermost cells that hold ovens, exits and teleporters.
  // A 7 by 7 board has a 5 by 5 interior.
  int w = 0, h = 0;
  std::vector<std::string> rows;  // rows[y]
  // The key puts y first so that iterating the map runs bottom row first and left to right.
  // StageText relies on this, because its lists match pieces by position alone.
  std::map<std::pair<int, int>, std::string> exitType;  // (y, x) -> type name
  std::map<std::pair<int, int>, int> teleportId;       // (y, x) -> id (ovens and exits)
  // Keyed (x, y), the other way round from the two maps above. A reserved cell only keeps further
  // pieces away; it is not written to the stage text, so belts may still be planned there.
  std::set<std::pair<int, int>> reserved;              // interior cells kept free (targets, fronts)

  Board(int width, int height) : w(width), h(height), rows(static_cast<std::size_t>(height), std::string(width, '-')) {}
  char& At(GridCell c) { return rows[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(c.x)]; }
  bool Inside(GridCell c) const { return c.x >= 1 && c.y >= 1 && c.x <= w - 2 && c.y <= h - 2; }
  // False for ring cells as well, because Inside leaves them out. Ring cells are tested through At
  // instead.
  bool Free(GridCell c) { return Inside(c) && At(c) == '-' && !reserved.contains({c.x, c.y}); }
};

struct RingSpot {
  GridCell cell;
  Orientation inward;
};

// Corners are left out, as they have no interior cell in front of them. A 5 by 5 board yields 12
// spots.
std::vector<RingSpot> RingSpots(const Board& b) {
  std::vector<RingSpot> spots;
  for (int y = 1; y <= b.h - 2; ++y) {
    spots.push_back({{0, y}, Orientation::Right});
    spots.push_back({{b.w - 1, y}, Orientation::Left});
  }
  for (int x = 1; x <= b.w - 2; ++x) {
    spots.push_back({{x, 0}, Orientation::Up});
    spots.push_back({{x, b.h - 1}, Orientation::Down});
  }
  return spots;
}

Orientation Opposite(Orientation o) {
  switch (o) {
    case Orientation::Up: return Orientation::Down;
    case Orientation::Down: return Orientation::Up;
    case Orientation::Left: return Orientation::Right;
    default: return Orientation::Left;
  }
}

// Tries up to 60 random spots and reserves the interior cell in front of the chosen one. It does
// not mark the ring cell itself: the caller writes the piece's character at once, and the crowding
// test of the next call depends on it. The list of spots must not be empty.
std::optional<RingSpot> TakeRingSpot(Board& b, Rng& rng, const std::vector<RingSpot>& spots) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    const RingSpot s = spots[static_cast<std::size_t>(rng.Int(0, static_cast<int>(spots.size()) - 1))];
    const GridCell front = Step(s.cell, s.inward);
    if (b.At(s.cell) != '-' || !b.Free(front)) continue;
    // Keep ring pieces apart so their fronts never touch.
    bool crowded = false;
    // Only neighbours on the ring count, since interior cells are skipped by the Inside test. A
    // piece at (0, 2) therefore blocks (0, 1) and (0, 3).
    for (Orientation d : kDirs) {
      const GridCell n = Step(s.cell, d);
      if (n.x >= 0 && n.y >= 0 && n.x < b.w && n.y < b.h && b.At(n) != '-' && !b.Inside(n)) crowded = true;
    }
    if (crowded) continue;
    b.reserved.insert({front.x, front.y});
    return s;
  }
  return std::nullopt;
}

// An interior piece facing a free interior cell, which stays free.
std::optional<std::pair<GridCell, Orientation>> TakeFacingSpot(Board& b, Rng& rng, int xLimit = 0) {
  // Both the piece's cell and its target must be free, and only the target gets reserved; the
  // caller fills the piece's cell. With xLimit above 0 the columns 1 to xLimit are used, otherwise
  // the whole interior.
  for (int attempt = 0; attempt < 80; ++attempt) {
    const GridCell c{rng.Int(1, xLimit > 0 ? xLimit : b.w - 2), rng.Int(1, b.h - 2)};
    const Orientation o = kDirs[rng.Int(0, 3)];
    const GridCell t = Step(c, o);
    if (!b.Free(c) || !b.Free(t)) continue;
    // A target beyond the limit would lie in the part that is walled off for planning and later
    // overwritten by the copy, so the piece would face something else than what was drawn.
    if (xLimit > 0 && t.x > xLimit) continue;
    b.reserved.insert({t.x, t.y});
    return std::pair{c, o};
  }
  return std::nullopt;
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
  return text;
}

struct Composed {
  std::string text;  // without WinOrder lines
  Board board;
};

// Builds the text that the parser, the planner and the simulation all work from. Header lines
// appear only when the recipe departs from the default, and the win orders are passed in because
// they are known only after planning.
std::string StageText(const Recipe& recipe, const Board& b, const std::vector<std::string>& winOrders) {
  std::string text = "; " + recipe.idea + "\n";
  if (recipe.notSkippable) text += "NotSkippable:\n";
  if (recipe.inDemo) text += "IncludedInDemo:\n";
  if (recipe.reversed) text += "UsesReversedConveyors:\n";
  if (recipe.blank > 0) text += fmt::format("BlankSpacesBetweenNewDonuts: {}\n", recipe.blank);
  if (!recipe.spawn.empty()) {
    std::vector<std::string> names;
    for (StationType t : recipe.spawn) names.emplace_back(StationTypeName(t));
    text += "SpawnSet: " + Join(names) + "\n";
  }
  // Decode order: bottom row first, left to right.
  std::vector<std::string> types;
  bool anyType = false;
  for (const auto& [cell, type] : b.exitType) {
    types.push_back(type);
    anyType = anyType || type != "Any";
  }
  // One typed exit is enough to write the whole list, with "Any" for the others and for teleporter
  // entrances: entries are matched by position, so none may be left out.
  if (anyType) text += "EndPointTypes: " + Join(types) + "\n";
  std::vector<std::string> ids;
  bool anyId = false;
  for (const auto& [cell, id] : b.teleportId) {
    ids.push_back(std::to_string(id));
    anyId = anyId || id != 0;
  }
  // Ovens and exits share this list, ordinary ones with id 0, and it is left out when there is no
  // teleporter.
  if (anyId) text += "TeleportIds: " + Join(ids) + "\n";
  for (const std::string& line : winOrders) text += line + "\n";
  // The rows are stored with y upwards but written top row first.
  for (int y = b.h - 1; y >= 0; --y) text += b.rows[static_cast<std::size_t>(y)] + "\n";
  return text;
}

// Draws one board without belts. Ring pieces come first, then stations, decoys and pushers, and
// failing to place one of these gives up the board. Turntables, splitters and walls may end up
// missing; for the first two, MakeStage's checks on the finished plan decide whether that matters.
std::optional<Board> Compose(const Recipe& recipe, Rng& rng) {
  int w = rng.Int(recipe.minSize, recipe.maxSize);
  int h = rng.Int(w, std::min(16, w + 3));
  // A mirrored board needs an even width, or a middle column would have no partner: 13 becomes 14.
  if (recipe.mirror && w % 2 == 1) ++w;
  if (recipe.mirror) h = std::max(h, w);
  const int strip = recipe.tiles > 1 ? rng.Int(3, 4) : 0;
  if (recipe.tiles > 1) {
    // The ring takes two columns and the strips share the rest: three strips of 3 give width 11,
    // three of 4 give 14, which keeps the height range within 16.
    w = 2 + recipe.tiles * strip;
    h = rng.Int(std::max(w, 7), std::min(16, w + 2));
  }
  Board b(w, h);
  auto spots = RingSpots(b);
  // The last interior column of the part that is planned; the rest copies it.
  const int half = recipe.mirror ? w / 2 - 1 : recipe.tiles > 1 ? strip : 0;
  if (recipe.mirror) {
    // For width 12, half is 5, so ring pieces may stand in columns 0 to 5 and MirrorBoard supplies
    // the ones in 6 to 11.
    std::erase_if(spots, [&](const RingSpot& s) { return s.cell.x > half; });
  }
  if (recipe.tiles > 1) {
    // The left ring column goes too, because TileBoard repeats only columns 1 to strip. Each strip
    // therefore has its ovens and exits above and below it.
    std::erase_if(spots, [&](const RingSpot& s) { return s.cell.x == 0 || s.cell.x > half; });
  }

  // Where two flows must cross, the first runs left to right and the second bottom to top.
  auto side = [&](int i, bool exit) {
    // Oven 0 gets the left column and exit 0 the right one; oven 1 gets the bottom row and exit 1
    // the top one. From the third pair on, and without needCross, the whole ring is open.
    if (!recipe.needCross || i > 1) return spots;
    std::vector<RingSpot> chosen;
    for (const RingSpot& s : spots) {
      const bool horizontal = s.cell.x == 0 || s.cell.x == w - 1;
      const bool low = s.cell.x == 0 || s.cell.y == 0;
      if (horizontal == (i == 0) && low != exit) chosen.push_back(s);
    }
    return chosen;
  };
  // Ovens.
  for (int i = 0; i < recipe.ovens; ++i) {
    auto s = TakeRingSpot(b, rng, side(i, false));
    if (!s) return std::nullopt;
    b.At(s->cell) = OvenChar(s->inward);
    // Ordinary ovens and exits need an entry as well, since the id list covers them by position.
    // Zero means no teleporter, and MakeStage uses it to tell real exits from entrances.
    b.teleportId[{s->cell.y, s->cell.x}] = 0;
  }
  // Exits face outwards: a donut moving off the board's edge enters them.
  for (int i = 0; i < recipe.exits; ++i) {
    auto s = TakeRingSpot(b, rng, side(i, true));
    if (!s) return std::nullopt;
    b.At(s->cell) = ExitChar(Opposite(s->inward));
    const int level = recipe.levels[static_cast<std::size_t>(i) % recipe.levels.size()];
    b.exitType[{s->cell.y, s->cell.x}] = recipe.typedExits ? kToppingNames[level] : "Any";
    b.teleportId[{s->cell.y, s->cell.x}] = 0;
  }
  // Teleporters: an entrance and its exits on the ring.
  for (int t = 1; t <= recipe.teleporters; ++t) {
    // An entrance is written as an exit and its outlets as ovens, tied together only by the shared
    // id t. The entrance takes any donut, whatever the real exits are typed as.
    auto in = TakeRingSpot(b, rng, spots);
    if (!in) return std::nullopt;
    b.At(in->cell) = ExitChar(Opposite(in->inward));
    b.exitType[{in->cell.y, in->cell.x}] = "Any";
    b.teleportId[{in->cell.y, in->cell.x}] = t;
    for (int e = 0; e < recipe.sharedExits; ++e) {
      auto out = TakeRingSpot(b, rng, spots);
      if (!out) return std::nullopt;
      b.At(out->cell) = OvenChar(out->inward);
      b.teleportId[{out->cell.y, out->cell.x}] = t;
    }
  }
  // The stations each exit's donuts need, one set per exit.
  int maxLevel = 0;
  for (int level : recipe.levels) maxLevel = std::max(maxLevel, level);
  int spawnLevel = 0;
  for (StationType t : recipe.spawn) {
    int l = 0;
    // Turns a one-bit station type into its level by counting shifts: 4 goes to 2, then 1, which
    // makes level 2.
    for (int v = static_cast<int>(t); v > 1; v >>= 1) ++l;
    spawnLevel = std::max(spawnLevel, l);
  }
  std::set<int> placedLevels;
  for (int e = 0; e < recipe.exits; ++e) {
    const int level = recipe.levels[static_cast<std::size_t>(e) % recipe.levels.size()];
    for (int l = 1; l <= level; ++l) {
      // Stations are left out only when every donut comes with that topping. With a mixed spawn
      // set such as plain and frosting, some donuts still need the frosting station.
      if (l <= spawnLevel && recipe.spawn.size() == 1) continue;  // the donuts come topped
      // Flows to different exits can't share a station's cell: one set per exit.
      if (placedLevels.contains(l) && recipe.exits == 1) continue;
      auto s = TakeFacingSpot(b, rng, half);
      if (!s) return std::nullopt;
      b.At(s->first) = StationChar(l, s->second);
      placedLevels.insert(l);
    }
  }
  // Distractions: stations whose topping the donuts must not get.
  for (int i = 0; i < recipe.decoys; ++i) {
    auto s = TakeFacingSpot(b, rng, half);
    if (!s) return std::nullopt;
    // World 1 draws decoys only from the levels the stage itself uses, at least level 1, so that a
    // topping is not seen before its own stage. Later worlds draw from all four.
    const int top = std::max(1, std::min(4, recipe.world == 1 ? std::max(1, maxLevel) : 4));
    b.At(s->first) = StationChar(rng.Int(1, top), s->second);
  }
  for (int i = 0; i < recipe.pushers; ++i) {
    auto s = TakeFacingSpot(b, rng, half);
    if (!s) return std::nullopt;
    // Type 0 comes up more often than the 0.6 suggests, as the second draw includes it too: with
    // maxLevel 4 its share is 0.6 + 0.4 / 5 = 0.68.
    const int type = rng.Chance(0.6) ? 0 : rng.Int(0, std::max(0, maxLevel));
    b.At(s->first) = PusherChar(type, s->second);
  }
  for (int i = 0; i < recipe.turntables; ++i) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      // Keeps to the middle third, where two crossing flows can meet: on a width of 9, columns 3
      // to 5. After 40 misses the board goes on without a turntable.
      const GridCell c{rng.Int(w / 3, w - 1 - w / 3), rng.Int(h / 3, h - 1 - h / 3)};
      if (!b.Free(c)) continue;
      b.At(c) = '+';
      break;
    }
  }
  for (int i = 0; i < recipe.splitters; ++i) {
    for (int attempt = 0; attempt < 40; ++attempt) {
      // Starting two cells in from the edge keeps the four neighbours inside the ring. They must
      // be free, and are reserved below, so that donuts can reach the splitter and leave it on
      // either side.
      const GridCell c{rng.Int(2, w - 3), rng.Int(2, h - 3)};
      const Orientation o = kDirs[rng.Int(0, 3)];
      bool ok = b.Free(c);
      for (Orientation d : kDirs) ok = ok && b.Free(Step(c, d));
      if (!ok) continue;
      b.At(c) = SplitterChar(o);
      for (Orientation d : kDirs) b.reserved.insert({Step(c, d).x, Step(c, d).y});
      break;
    }
  }
  for (int i = 0; i < recipe.walls; ++i) {
    // Walls come in short runs.
    GridCell c{rng.Int(1, half > 0 ? half : w - 2), rng.Int(1, h - 2)};
    const Orientation o = kDirs[rng.Int(0, 3)];
    const int run = rng.Int(1, 3);
    // The inner loop also advances i, so that each wall of a run counts. A run of 3 starting at i
    // = 0 raises it to 2, and the outer loop makes it 3. A run that is cut short uses up its count
    // anyway, so recipe.walls is an upper limit.
    for (int k = 0; k < run && i < recipe.walls; ++k, c = Step(c, o)) {
      if (!b.Free(c) || (half > 0 && c.x > half)) break;
      b.At(c) = '1';
      if (k + 1 < run) ++i;
    }
  }
  return b;
}

// Overwrites the right half, ring included, and adds the matching entries for exit types and
// teleporter ids. It has to run before the stage text is made and before fixed belts are written
// to the board.
void MirrorBoard(Board& b) {
  const int w = b.w;
    // The right half is the left half seen in a mirror.
    for (auto& row : b.rows) {
      for (int x = 0; x < w / 2; ++x) {
        char c = row[static_cast<std::size_t>(x)];
        // Groups of four characters in the order up, down, left, right; mirroring swaps the last
        // two of a group. 'q' is at index 10, group 8 and place 2, so it becomes 'e' at index 11.
        // Characters not listed are copied unchanged, which suits walls and empty cells; a piece
        // with a direction has to be in this string before a mirrored recipe may use it.
        static const std::string up = "p/l'P?L\"2sqe@SQE5gry%GRY";
        const std::size_t at = up.find(c);
        if (at != std::string::npos) {
          const std::size_t group = at / 4 * 4;
          const std::size_t k = at % 4;
          const std::size_t mirrored = k == 2 ? 3 : k == 3 ? 2 : k;
          c = up[group + mirrored];
        }
        row[static_cast<std::size_t>(w - 1 - x)] = c;
      }
    }
    std::map<std::pair<int, int>, std::string> types;
    std::map<std::pair<int, int>, int> ids;
    for (const auto& [cell, type] : b.exitType) {
      types[cell] = type;
      types[{cell.first, w - 1 - cell.second}] = type;
    }
    for (const auto& [cell, id] : b.teleportId) {
      ids[cell] = id;
      ids[{cell.first, w - 1 - cell.second}] = id;
    }
    b.exitType = types;
    b.teleportId = ids;
  }

// Counts why candidates were dropped. The counts build up over the rounds of a stage, and
// WriteStage prints and clears them when none of its rounds found one.
std::map<std::string, int> gReasons;

// Strips 2 and on repeat the first strip (interior columns 1 to strip, and the ring above and below).
void TileBoard(Board& b, int strip, int tiles) {
  // Works on full rows, so the ovens and exits in the top and bottom ring are repeated with their
  // strip. With strips of 3, column 2 is copied to 5 and 8.
  for (auto& row : b.rows) {
    for (int j = 1; j < tiles; ++j) {
      for (int x = 1; x <= strip; ++x) row[static_cast<std::size_t>(x + j * strip)] = row[static_cast<std::size_t>(x)];
    }
  }
  // Collects into a second map, so that the loop does not meet its own insertions and copy them
  // again.
  auto copy = [&](auto& map) {
    auto result = map;
    for (const auto& [cell, value] : map) {
      for (int j = 1; j < tiles; ++j) result[{cell.first, cell.second + j * strip}] = value;
    }
    map = result;
  };
  copy(b.exitType);
  copy(b.teleportId);
}

// What WriteStage saves for a stage. Both hints are leading parts of the solution in the order in
// which donuts reach the belts; run is the simulated play of the full solution.
struct Made {
  std::string stageText;
  std::vector<LayoutBelt> solution;
  std::vector<LayoutBelt> hint1;
  std::vector<LayoutBelt> hint2;
  LayoutRun run;
};

// Plays the hint's belts alone, without the rest of the solution.
bool HintWins(const std::string& text, const std::string& name, const std::vector<LayoutBelt>& hint) {
  PlayOptions options;
  options.maxSteps = kHorizon;
  return PlayLayout(text, name, hint, options).result == SimulationResult::Won;
}

// The checks a stage must pass, as the content suite runs them.
std::optional<Made> Verify(const Recipe& recipe, const std::string& text, const std::vector<LayoutBelt>& solution) {
  std::string error;
  // The text is parsed afresh, so the checks see the finished stage, with copies, fixed belts and
  // real win orders, and not the draft that was planned on.
  const auto record = ParseStageText(text, recipe.name, &error);
  if (!record) return std::nullopt;
  if (!ValidateStage(*record, text).empty()) {
    ++gReasons["v:validate"];
    return std::nullopt;
  }
  PlayOptions options;
  options.maxSteps = kHorizon;
  Made made;
  made.stageText = text;
  made.solution = solution;
  made.run = PlayLayout(text, recipe.name, solution, options);
  const LayoutRun& run = made.run;
  if (run.result != SimulationResult::Won || run.predicted != SimulationResult::Won) {
    // The two numbers are the enum values of the played and the predicted result, so the failure
    // summary tells apart the ways a layout can miss.
    ++gReasons[fmt::format("v:result{}/{}", static_cast<int>(run.result), static_cast<int>(run.predicted))];
    return std::nullopt;
  }
  // The win must fall exactly on the step the prediction named, not earlier than the recipe asks,
  // and with enough exits getting their first donut in the same step.
  if (run.resultStep != run.testStepCount || run.resultStep < recipe.minWinStep ||
      run.mostExitsFirstFedInOneStep < recipe.minExitsFedAtOnce) {
    ++gReasons["v:step"];
    return std::nullopt;
  }
  if (!run.skipped.empty()) return std::nullopt;
  // A negative step marks a belt that no donut reached. Such a belt is not needed, so the layout
  // is refused.
  for (std::int32_t s : run.firstDonutStep) {
    if (s < 0) return std::nullopt;
  }
  // The board must not win with no belts laid, which fixed belts or a short way could otherwise
  // allow.
  if (PlayLayout(text, recipe.name, {}, options).result == SimulationResult::Won) return std::nullopt;
  const auto ordered = BeltsInFeedOrder(solution, run);
  const auto [n1, n2] = HintSizes(solution.size());
  made.hint1.assign(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(n1));
  made.hint2.assign(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(n2));
  // Solutions of three belts or fewer skip this test. Above that, a hint that wins by itself would
  // give the stage away.
  if (solution.size() > 3 && (HintWins(text, recipe.name, made.hint1) || HintWins(text, recipe.name, made.hint2))) {
    return std::nullopt;
  }
  return made;
}

// Draws up to tries boards from one generator and returns the first that passes each step:
// compose, plan, belt band, required mechanics, exits, then copies, fixed belts and the simulated
// check. The generator runs on between attempts, so each attempt draws a new board. Returns
// nullopt when the tries are used up.
std::optional<Made> MakeStage(const Recipe& recipe, std::uint64_t seed, int tries) {
  Rng rng(seed);
  auto why = [](const char* reason) { ++gReasons[reason]; };
  std::optional<Made> best;
  for (int attempt = 0; attempt < tries; ++attempt) {
    auto board = Compose(recipe, rng);
    if (!board) {
      why("compose");
      continue;
    }
    // First parse without win orders to plan; every exit wants its level.
    std::set<std::uint8_t> wanted;
    for (int level : recipe.levels) wanted.insert(ChainMask(level));
    // Planning works on a copy, because the walls added below must not reach the board that
    // becomes the stage.
    Board planning = *board;
    const int strip = recipe.tiles > 1 ? (board->w - 2) / recipe.tiles : 0;
    if (recipe.mirror || recipe.tiles > 1) {
      // Plan the first part alone; the rest is its mirror image or its copies.
      const int first = recipe.mirror ? planning.w / 2 : strip + 1;
      for (int y = 1; y < planning.h - 1; ++y) {
        for (int x = first; x < planning.w - 1; ++x) planning.At({x, y}) = '1';
      }
    }
    // The win order only makes the draft parse. The planner gets its goals from wanted, and the
    // real orders are derived from its result further down.
    const std::string draft = StageText(recipe, planning, {"WinOrder: 1; Plain"});
    const auto record = ParseStageText(draft, recipe.name, nullptr);
    if (!record) continue;
    std::vector<std::int32_t> order;
    for (std::size_t i = 0; i < record->startPoints.size(); ++i) order.push_back(static_cast<std::int32_t>(i));
    // The sort below undoes this order, but with several start points the shuffle still takes
    // draws from the generator. Without it, later boards and the stages of a seed would change.
    std::shuffle(order.begin(), order.end(), rng.engine());
    // The flows are planned one after the other: try every order of the ovens.
    std::optional<PlannedLayout> plan;
    // next_permutation runs through every order only when it starts from the ascending one. Three
    // start points give up to 6 orders.
    std::sort(order.begin(), order.end());
    do {
      plan = PlanLayout(*record, wanted, order);
      if (plan) {
        bool everyExit = true;
        for (std::size_t e = 0; e < record->endPoints.size(); ++e) {
          // Teleporter entrances may stay unfed here; only exits with id 0 must receive something.
          // The first order that manages this ends the search.
          if (record->endPoints[e]->TeleportId == 0 && plan->delivered[e].empty()) everyExit = false;
        }
        if (everyExit) break;
      }
    } while (std::next_permutation(order.begin(), order.end()));
    if (!plan) {
      // With AUTHOR_DEBUG set in the environment, prints the draft only while the count is still
      // 0, so one board per summary and not thousands.
      if (std::getenv("AUTHOR_DEBUG") && gReasons["plan"] == 0) std::cerr << draft;
      why("plan");
      continue;
    }
    const int copies = recipe.mirror ? 2 : recipe.tiles;
    // The band applies to the belts the player lays. 9 planned belts on a mirrored board count as
    // 18; 10 planned with 2 fixed ones count as 8.
    const int belts = static_cast<int>(plan->belts.size()) * copies - recipe.fixedBelts;
    if (belts < recipe.minBelts || belts > recipe.maxBelts) {
      why("band");
      continue;
    }
    // Placing a piece does not mean the plan uses it. This and the next three tests drop boards
    // where the stage's mechanic would be mere decoration.
    if (recipe.needCross && !plan->crossed) {
      why("cross");
      continue;
    }
    if (recipe.needPush && !plan->pushed) {
      why("push");
      continue;
    }
    if (recipe.teleporters > 0 && !plan->teleported) {
      why("teleport");
      continue;
    }
    if (recipe.splitters > 0 && !plan->split) {
      why("split");
      continue;
    }
    bool everyExit = true;
    std::set<std::uint8_t> delivered;
    for (std::size_t e = 0; e < record->endPoints.size(); ++e) {
      if (record->endPoints[e]->TeleportId != 0) continue;
      if (plan->delivered[e].empty()) everyExit = false;
      delivered.insert(plan->delivered[e].begin(), plan->delivered[e].end());
    }
    // The delivered masks must match the wanted ones exactly. An extra mask would be a donut that
    // no exit's level asks for, a missing one a level without donuts.
    if (!everyExit || delivered != wanted) {
      why("exits");
      continue;
    }
    // One counter per mask, counting what its ovens and exits can count.
    std::vector<std::string> winOrders;
    // ovenExitPairs and pairMasks run in parallel. For each mask the distinct ovens and exits are
    // counted and the larger number is used: two ovens into one exit give 2, and so does one oven
    // that feeds two exits.
    for (std::uint8_t m : delivered) {
      std::set<std::int32_t> ovens;
      std::set<std::int32_t> exits;
      for (std::size_t i = 0; i < plan->pairMasks.size(); ++i) {
        if (plan->pairMasks[i] != m) continue;
        ovens.insert(plan->ovenExitPairs[i].first);
        exits.insert(plan->ovenExitPairs[i].second);
      }
      std::vector<std::string> names;
      for (int l = 1; l <= 4; ++l) {
        // Bit 0 is skipped, as every chain has it: mask 7 becomes "Frosting, Sprinkles". Mask 1
        // leaves no names, and the line says "Plain".
        if (m & (1 << l)) names.emplace_back(kToppingNames[l]);
      }
      if (names.empty()) names.emplace_back("Plain");
      winOrders.push_back(fmt::format("WinOrder: {}; {}", std::max(ovens.size(), exits.size()), Join(names)));
    }
    // Hand some belts of the layout over to the stage as fixed belts.
    std::vector<LayoutBelt> solution = plan->belts;
    if (recipe.tiles > 1) {
      TileBoard(*board, strip, recipe.tiles);
      // The loop appends to the list it reads, so n holds the original length; otherwise the
      // copies would be copied too.
      for (std::size_t i = 0, n = solution.size(); i < n; ++i) {
        for (int j = 1; j < recipe.tiles; ++j) {
          solution.push_back({{solution[i].cell.x + j * strip, solution[i].cell.y}, solution[i].orientation});
        }
      }
      // Keeps the text from the semicolon on and replaces the count: "WinOrder: 1; Frosting"
      // becomes "WinOrder: 3; Frosting" for three strips.
      for (std::string& line : winOrders) line = fmt::format("WinOrder: {}", recipe.tiles) + line.substr(line.find(';'));
      std::sort(solution.begin(), solution.end(), [](const LayoutBelt& a, const LayoutBelt& b) {
        return std::pair(a.cell.y, a.cell.x) < std::pair(b.cell.y, b.cell.x);
      });
    }
    if (recipe.mirror) {
      MirrorBoard(*board);
      for (std::size_t i = 0, n = solution.size(); i < n; ++i) {
        // Both the column and the direction are mirrored: on width 12 a belt at x = 2 facing left
        // gets a partner at x = 9 facing right.
        solution.push_back({{board->w - 1 - solution[i].cell.x, solution[i].cell.y}, Mirror(solution[i].orientation)});
      }
      for (std::string& line : winOrders) line = "WinOrder: 2" + line.substr(line.find(';'));
      std::sort(solution.begin(), solution.end(), [](const LayoutBelt& a, const LayoutBelt& b) {
        return std::pair(a.cell.y, a.cell.x) < std::pair(b.cell.y, b.cell.x);
      });
    }
    // Comes after copying, so fixed belts are taken from the complete layout, and before the text
    // is made, so they appear in it. Belts moved to the board leave the solution and so the hints
    // as well.
    if (recipe.fixedBelts > 0) {
      std::shuffle(solution.begin(), solution.end(), rng.engine());
      for (int i = 0; i < recipe.fixedBelts && !solution.empty(); ++i) {
        const LayoutBelt b = solution.back();
        solution.pop_back();
        board->At(b.cell) = BeltChar(b.orientation);
      }
      // Restores the order by row and column, so the shuffle decides only which belts are fixed
      // and not how the solution is listed.
      std::sort(solution.begin(), solution.end(), [](const LayoutBelt& a, const LayoutBelt& b) {
        return std::pair(a.cell.y, a.cell.x) < std::pair(b.cell.y, b.cell.x);
      });
    }
    const std::string text = StageText(recipe, *board, winOrders);
    auto made = Verify(recipe, text, solution);
    if (!made) {
      why("verify");
      continue;
    }
    return made;
  }
  return best;
}

bool WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps line ends as plain newlines on every platform, so the files come out the
  // same everywhere.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// The belt band of stage s of world w: rising through a world and from one world to the next.
std::pair<int, int> Band(int w, int s) {
  if (w == 1) {
    // World 1 is set by hand, with stages counted from 1. Its fifth entry, 44 to 70, lies far
    // above its neighbours, for the stage built around a long way.
    static const int lo[] = {3, 4, 5, 6, 44, 6, 7, 8, 9, 10, 11, 12};
    static const int hi[] = {3, 5, 6, 8, 70, 8, 9, 10, 11, 12, 13, 15};
    return {lo[s - 1], hi[s - 1]};
  }
  // For world 2, stage 1 this is 7.9, rounded to a band of 8 to 12; for world 12, stage 12 it is
  // 37.8, so 38 to 42.
  const int lo = static_cast<int>(std::lround(2.0 * w + 3 + 0.9 * s));
  return {lo, lo + 4};
}

std::string Ordinal(int n) {
  static const char* words[] = {"", "one", "two", "three", "four", "five", "six"};
  return n >= 0 && n <= 6 ? words[n] : std::to_string(n);
}

std::string LevelText(int level) {
  static const char* texts[] = {"plain", "frosted", "frosted and sprinkled", "topped up to whipped cream",
                                "topped with all four toppings"};
  return texts[level];
}

// Draws a stage's parameters. World 1 comes from tables without any draw; from world 2 on, a
// mechanic is certain in its own world and mixed in by chance in later ones. Three stages are then
// replaced or overridden, and the remaining ones are made consistent before the idea line is
// written from the final values.
Recipe WorldRecipe(int world, int stage, Rng& rng, bool demo) {
  Recipe s;
  s.world = world;
  s.stage = stage;
  s.name = fmt::format("{}_{}_{}", demo ? "Demo" : "Stage", world, stage);
  auto [lo, hi] = Band(world, stage);
  s.minBelts = lo;
  s.maxBelts = hi;
  // The board grows with the belt band, by integer division: lo = 8 gives 5 + 11 / 3 = 8, so
  // widths 7 to 9. The cap is 16.
  const int size = std::min(16, 5 + (lo + 3) / 3);
  s.minSize = std::max(5, size - 1);
  s.maxSize = std::min(16, size + 1);
  // Mechanics introduced so far (world-wide, for the combination stages).
  auto random_level = [&](int maxLevel) { return rng.Int(std::min(1, maxLevel), maxLevel); };
  if (world == 1) {
    static const int levels[] = {0, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4};
    static const int decoys[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 2, 2};
    static const char* ideas[] = {
        "Idea: lay a belt from the oven to the exit.",
        "Idea: the frosting station tops a donut as it moves onto the cell it faces.",
        "Idea: sprinkles stick only to frosting, so the frosting station comes first.",
        "Idea: a station you must not pass: its topping would spoil the order.",
        "Idea: a long way round both stations, where speeding the factory up pays.",
        "Idea: whipped cream goes on top of the sprinkles.",
        "Idea: three stations in order, and one to keep the donuts away from.",
        "Idea: cherries on top: all four toppings in order.",
        "Idea: all four toppings on a longer path past a stray station.",
        "Idea: the stations stand the wrong way round for a straight line.",
        "Idea: all four toppings, with two stations to route around.",
        "Idea: the longest path of the first shift, all four toppings.",
    };
    s.levels = {levels[stage - 1]};
    s.decoys = decoys[stage - 1];
    s.idea = ideas[stage - 1];
    s.notSkippable = stage <= 3;
    s.inDemo = stage <= 6;  // the kiosk also plays 2-1, 2-2, 3-1 and 3-2
    if (stage == kLongRunStage) {
      s.minSize = 14;
      s.maxSize = 16;
      s.minWinStep = kLongRunSteps;
    }
    if (stage <= 3) {
      s.minSize = 5;
      s.maxSize = 5;
    }
    return s;
  }
  // Every later world: its own mechanic on stage 1 and after, earlier ones mixed in.
  const int maxLevel = 4;
  // World 12 starts with everything together; elsewhere a world's first stage shows its own mechanic alone.
  auto mix = [&](double p) { return (stage > 1 || world == 12) && rng.Chance(stage == 1 ? 0.6 : p); };
  s.ovens = 1;
  s.exits = 1;
  s.levels = {random_level(maxLevel)};
  s.decoys = rng.Int(0, 1 + stage / 4);
  std::string extra;
  auto several_ovens = [&]() { s.ovens = rng.Int(2, stage >= 8 ? 3 : 2); };
  auto several_exits = [&]() {
    s.exits = stage >= 9 && rng.Chance(0.15) ? 3 : 2;
    // At least one oven per exit, so that each typed exit can have a flow of its own. The splitter
    // and shared-teleporter cases below set this back to one.
    s.ovens = std::max(s.ovens, s.exits);
    s.typedExits = true;
    std::set<int> distinct;
    s.levels.clear();
    for (int e = 0; e < s.exits; ++e) {
      int level = 0;
      // Redraws until the level is new, so no two exits want the same donut. It ends because there
      // are five levels and at most three exits.
      do level = rng.Int(0, maxLevel);
      while (distinct.contains(level));
      distinct.insert(level);
      s.levels.push_back(level);
    }
  };
  s.inDemo = (world == 2 || world == 3) && stage <= 2;
  if (world >= 2 && (world == 2 || mix(0.4))) several_ovens();
  if (world >= 3 && (world == 3 || mix(0.35))) several_exits();
  if (world >= 4 && (world == 4 || mix(0.3))) {
    s.walls = rng.Int(3, 6 + stage);
    s.fixedBelts = world == 4 ? rng.Int(1, 3) : rng.Int(0, 2);
    if (world == 4 && stage == 9) s.fixedBelts = 6;  // a mostly fixed board
  }
  if (world >= 5 && (world == 5 || mix(0.25))) {
    const int first = rng.Int(1, 2);
    s.spawn = rng.Chance(0.5) ? std::vector<StationType>{static_cast<StationType>(1 << first)}
                              : std::vector<StationType>{StationType::Plain, StationType::Frosting};
    // Toppings are only ever added on the way, so an exit must not ask for less than the oven may
    // already have put on.
    for (int& level : s.levels) level = std::max(level, first);
    s.decoys += 1;
  }
  if (world >= 6 && (world == 6 || mix(0.2))) {
    s.turntables = 1;
    // A crossing needs two flows, hence two ovens and two exits; needCross then makes Compose put
    // them on opposite sides.
    s.ovens = std::max(s.ovens, 2);
    if (s.exits < 2) several_exits();
    s.needCross = true;
  }
  if (world >= 7 && (world == 7 || mix(0.25))) {
    s.pushers = rng.Int(1, 2);
    s.needPush = true;
  }
  if (world >= 8 && (world == 8 || mix(0.2))) s.reversed = true;
  if (world >= 9 && (world == 9 || mix(0.3))) s.teleporters = (world == 9 && stage == 9) ? 2 : 1;
  if (world >= 10 && (world == 10 || mix(0.3))) {
    s.splitters = 1;
    if (s.exits < 2) several_exits();
    // One oven is enough here, since the splitter itself divides the flow between the exits.
    s.ovens = 1;
  }
  if (world >= 11 && (world == 11 || mix(0.3))) {
    s.blank = rng.Int(1, 2);
    if (world == 11 && (stage == 1 || rng.Chance(0.3))) {
      s.teleporters = std::max(s.teleporters, 1);
      // One teleporter with two outlets takes over the splitter's part, feeding both exits from a
      // single oven, so the splitter is dropped.
      s.sharedExits = 2;
      if (s.exits < 2) several_exits();
      s.ovens = 1;
      s.splitters = 0;
    }
  }
  if (world == 3 && stage == 7) {
    // Three identical lines: all three exits get their first donut in the same step.
    s = Recipe{};
    s.world = world;
    s.stage = stage;
    s.name = fmt::format("{}_{}_{}", demo ? "Demo" : "Stage", world, stage);
    s.tiles = 3;
    s.levels = {rng.Int(1, 3)};
    s.minBelts = lo;
    // The total is a multiple of three. The band for this stage is 15 to 19, and with 3 more it
    // admits 15, 18 and 21 belts.
    s.maxBelts = hi + 3;
    s.minExitsFedAtOnce = 3;
    s.idea = fmt::format("Idea: filling three exits at once: three ovens, three lines alike, donuts {}.", LevelText(s.levels[0]));
    return s;
  }
  if (world == 11 && stage == 12) {
    // Splitters in a row behind a slow oven: the last exit waits for the fourth donut.
    s.ovens = 1;
    s.exits = 3;
    s.typedExits = true;
    s.levels = {0, 1, 2};
    s.splitters = 2;
    s.teleporters = 0;
    s.sharedExits = 1;
    s.turntables = 0;
    s.pushers = 0;
    s.needCross = false;
    s.needPush = false;
    s.spawn.clear();
    s.blank = 120;
    // Together with kHorizon this asks for a win between step 250 and step 450, which rules out
    // layouts that finish before the long gaps matter.
    s.minWinStep = 250;
    s.minSize = 10;
    s.maxSize = 14;
    s.idea = "Idea: patience: one slow oven, two splitters and three exits; the last exit waits for the fourth donut.";
    return s;
  }
  if (world == 12 && stage == 5) {
    // Mirror-symmetric: two ovens and two exits, every donut topped fully.
    s = Recipe{};
    s.world = world;
    s.stage = stage;
    s.name = fmt::format("{}_{}_{}", demo ? "Demo" : "Stage", world, stage);
    s.mirror = true;
    // One oven and one exit are for the planned half; the mirror image makes them two each. Belt
    // totals are even for the same reason.
    s.ovens = 1;
    s.exits = 1;
    s.levels = {4};
    s.minSize = 12;
    s.maxSize = 16;
    s.minBelts = lo;
    s.maxBelts = hi + 1;
    s.idea = "Idea: a mirror-symmetric board whose two halves each top their donuts with all four toppings.";
    return s;
  }
  if (s.splitters > 0 && s.teleporters > 0 && s.sharedExits > 1) s.splitters = 0;
  // Without a splitter or a shared teleporter nothing divides a flow, so each typed exit needs an
  // oven of its own.
  if (s.typedExits && s.exits > 1 && s.ovens < s.exits && s.splitters == 0 && s.sharedExits == 1) s.ovens = s.exits;
  if (s.exits > 1) s.maxSize = std::min(16, s.maxSize + 2);
  if (s.turntables || s.splitters || s.teleporters) {
    s.minSize = std::max(s.minSize, 8);
  }
  s.minSize = std::min(s.minSize, 14);
  // Keeps the range from turning upside down after the minimum was raised, as Compose draws a
  // width between the two.
  s.maxSize = std::max(s.maxSize, s.minSize);
  // The idea line names what the stage is about.
  static const char* worldIdeas[] = {"",
                                     "",
                                     "several ovens, each of which must deliver",
                                     "exits that take one topping each",
                                     "fixed walls and fixed belts in the way",
                                     "donuts that leave the oven already topped",
                                     "a turntable where two flows cross",
                                     "a pusher that shoves donuts aside",
                                     "belts that never jam, so a wrong loop runs on",
                                     "a teleporter that carries donuts across the board",
                                     "a splitter that sends donuts left and right by turns",
                                     "ovens that leave gaps between donuts, and teleporters with several exits",
                                     "everything together"};
  std::vector<std::string> parts;
  parts.push_back(fmt::format("{} oven{}", Ordinal(s.ovens), s.ovens > 1 ? "s" : ""));
  parts.push_back(fmt::format("{} exit{}", Ordinal(s.exits), s.exits > 1 ? "s" : ""));
  if (s.decoys > 0) parts.push_back(fmt::format("{} station{} to route around", Ordinal(s.decoys), s.decoys > 1 ? "s" : ""));
  if (s.walls > 0) parts.push_back("walls");
  if (s.fixedBelts > 0) parts.push_back("fixed belts");
  if (!s.spawn.empty()) parts.push_back("topped donuts from the oven");
  if (s.turntables > 0) parts.push_back("a turntable");
  if (s.pushers > 0) parts.push_back(s.pushers > 1 ? "pushers" : "a pusher");
  if (s.reversed) parts.push_back("no jams");
  if (s.teleporters > 0) parts.push_back(s.teleporters > 1 ? "two teleporters" : s.sharedExits > 1 ? "a teleporter with two exits" : "a teleporter");
  if (s.splitters > 0) parts.push_back("a splitter");
  if (s.blank > 0) parts.push_back(fmt::format("{} blank spaces between donuts", s.blank));
  std::string levels;
  for (std::size_t i = 0; i < s.levels.size(); ++i) levels += (i ? " or " : "") + LevelText(s.levels[i]);
  // Written last, so that it names the counts that survived the adjustments above. Worlds 0 and 1
  // have empty entries because world 1 has returned by now.
  s.idea = fmt::format("Idea: {}; {}, donuts {}.", worldIdeas[world], Join(parts), levels);
  return s;
}

// Borrows full-game recipes and renames them: demo stage 1-4 is built like stage 1-5, and demo
// stage 2-4 like stage 6-1. Name, stage number and flags are set afterwards, because WorldRecipe
// fills them in for the borrowed stage.
Recipe DemoRecipe(int demoWorld, int stage, Rng& rng) {
  if (demoWorld == 1) {
    static const int from[] = {1, 2, 3, 5, 8, 11};
    Recipe s = WorldRecipe(1, from[stage - 1], rng, true);
    s.name = fmt::format("Demo_1_{}", stage);
    s.stage = stage;
    s.inDemo = true;
    s.notSkippable = stage <= 3;
    if (stage == 6) s.idea = "Idea: a combination: all four toppings past two stray stations.";
    return s;
  }
  static const int from[] = {2, 3, 4, 6};
  Recipe s = WorldRecipe(from[stage - 1], 1, rng, true);
  s.name = fmt::format("Demo_2_{}", stage);
  s.stage = stage;
  s.inDemo = true;
  if (stage == 3) s.fixedBelts = 0;  // fixed walls only
  return s;
}

// Rounds 0 to 5 widen the band step by step; round 6 takes any belt count,
// the last resort once every redraw of the parameters failed.
int WriteStage(const fs::path& content, const Recipe& recipe, std::uint64_t seed, bool lastResort) {
  // An ordinary call runs rounds 0 to 4, a last-resort call round 6 alone. A band of 12 to 16 has
  // become 10 to 20 by round 4; the lower end never falls below 3.
  for (int round = lastResort ? 6 : 0; round < 7; ++round) {
    Recipe relaxed = recipe;
    relaxed.minBelts = std::max(3, recipe.minBelts - round / 2);
    relaxed.maxBelts = round == 6 ? 60 : recipe.maxBelts + round;
    if (round >= 3) relaxed.maxSize = std::min(16, recipe.maxSize + 2);
    if (round == 5 && !lastResort) break;
    // Multiplying by 1000 leaves room for the round, so each round searches other boards than the
    // one before.
    const auto made = MakeStage(relaxed, seed * 1000 + static_cast<std::uint64_t>(round), 1500);
    if (!made) continue;
    const StageFrame frame = FrameOf(made->stageText, recipe.name);
    const fs::path data = content / "Data";
    // The four files share the stage's name in separate folders. They are written only after the
    // stage passed, so a failed search leaves existing files alone.
    WriteFile(data / "Stages" / (recipe.name + ".txt"), made->stageText);
    WriteFile(data / "StageSolutions" / (recipe.name + ".txt"), LayoutText(frame, made->solution));
    WriteFile(data / "Hints" / (recipe.name + ".txt"), LayoutText(frame, made->hint1));
    WriteFile(data / "Hints2" / (recipe.name + ".txt"), LayoutText(frame, made->hint2));
    std::cout << fmt::format("{}: {} belts, won at step {}{}\n", recipe.name, made->solution.size(),
                             made->run.resultStep, round > 0 ? fmt::format(" (band relaxed {} times)", round) : "");
    return 0;
  }
  std::cerr << recipe.name << ": no stage found;";
  for (const auto& [reason, count] : gReasons) std::cerr << " " << reason << " " << count;
  std::cerr << "\n";
  gReasons.clear();
  return 1;
}

}  // namespace

// Returns 64 for wrong usage, 1 when at least one stage could not be made and 0 otherwise. A
// failed stage does not stop the ones after it.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: glazeworks-author CONTENT --world N [--demo] [--seed S] [--stage S]\n";
    return 64;
  }
  const fs::path content = argv[1];
  int world = 0;
  int only = 0;
  bool demo = false;
  std::uint64_t seed = 18;
  try {
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      // An option without its value fails the i + 1 test and ends in the last branch, so it counts
      // as wrong usage. Text that is no number makes the conversion throw and is caught below.
      if (arg == "--world" && i + 1 < argc) world = std::stoi(argv[++i]);
      else if (arg == "--stage" && i + 1 < argc) only = std::stoi(argv[++i]);
      else if (arg == "--seed" && i + 1 < argc) seed = std::stoull(argv[++i]);
      else if (arg == "--demo") demo = true;
      else return 64;
    }
  } catch (const std::exception&) {
    std::cerr << "glazeworks-author: --world, --stage and --seed take whole numbers\n";
    return 64;
  }
  // Also catches a missing --world, as world is still 0 then.
  if (world < 1 || world > (demo ? 2 : 12)) return 64;
  int failures = 0;
  const int count = demo ? (world == 1 ? 6 : 4) : 12;
  for (int s = 1; s <= count; ++s) {
    if (only != 0 && s != only) continue;
    // A stage whose drawn parameters yield nothing draws them again.
    int failed = 1;
    for (std::uint64_t redraw = 0; redraw < 16 && failed != 0; ++redraw) {
      // The seed depends only on the arguments, the stage and the redraw, so --stage gives the
      // same stage as a full run. Seed 18 with stage 9-9 starts at 180126 + 909 = 181035; the 5000
      // keeps demo stages apart.
      const std::uint64_t stageSeed =
          seed * 10007 + static_cast<std::uint64_t>(world * 100 + s + (demo ? 5000 : 0)) + (redraw % 8) * 7919;
      Rng rng(stageSeed);
      const Recipe recipe = demo ? DemoRecipe(world, s, rng) : WorldRecipe(world, s, rng, false);
      // Redraws 8 to 15 repeat the seeds of 0 to 7 because of the % 8, and so the same recipes,
      // now with the belt count thrown open.
      failed = WriteStage(content, recipe, stageSeed, redraw >= 8);
    }
    failures += failed;
  }
  return failures == 0 ? 0 : 1;
}
