// The golden corpus: every run recorded before the simulation was made
// faster must come out byte for byte the same. The corpus files under data/
// hold each case's stage text (and layout) with its record, so the check
// depends neither on the shipped content nor on the generator below.
//
// To record the corpus again (only when a change of results is intended):
//   GLAZE_GOLDEN_WRITE=tests/simulation/data ./simulation_tests --gtest_filter='GoldenCorpus*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchmark_boards.h"
#include "golden_trace.h"

namespace {

// Each name selects its cases in CasesOf when recording and the data file to read when checking.
// The six generated files hold 50 cases each, gen_0 to gen_299.
const char* const CorpusFiles[] = {"golden_shipped.txt",     "golden_benchmark.txt",   "golden_deep_chain.txt",
                                   "golden_deep_search.txt",
                                   "golden_generated_1.txt",
                                   "golden_generated_2.txt", "golden_generated_3.txt", "golden_generated_4.txt",
                                   "golden_generated_5.txt", "golden_generated_6.txt"};
constexpr int GeneratedPerFile = 50;

// Binary mode keeps line endings as stored, which a byte comparison needs. A file that cannot be
// opened yields an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Corpus section markers must begin a line, so text that lacks a final newline would run into the
// marker written after it.
std::string WithNewline(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// Random small factories with every moving part: belts laid by random walks
// out of the ovens and teleporter exits, stations, pushers, splitters,
// turntables, walls and up to two teleporters fanning out to several exits.
class LayoutGenerator {
 public:
  explicit LayoutGenerator(std::uint32_t seed) : random_(seed) {}

  // Fixed pieces go into grid_ and belts into belts_, and a cell is used in at most one of them.
  // Routes come first because stations and pushers are placed against route cells. Every choice
  // draws from the same random sequence, so adding, dropping or reordering a draw changes all that
  // follows for a given seed.
  golden::Case Make(const std::string& name) {
    width_ = Range(4, 14);
    height_ = Range(4, 14);
    grid_.assign(static_cast<std::size_t>(height_), std::string(static_cast<std::size_t>(width_), '-'));
    belts_ = grid_;
    ids_.assign(static_cast<std::size_t>(width_ * height_), 0);
    types_.assign(static_cast<std::size_t>(width_ * height_), "");
    route_.clear();
    // The allowance is shared by all routes of one layout, including nested ones, and so bounds
    // the recursion at splitters.
    branches_ = 4;

    int nextTeleporter = 1;
    const int ovens = Range(1, 3);
    for (int i = 0; i < ovens; ++i) {
      int d = 0;
      // Place stores the index of the chosen character in d, so the route leaves the oven the way
      // the oven faces.
      if (auto cell = Place("p/l'", &d)) Route(*cell, d, nextTeleporter);
    }
    // Pieces beside the routes, facing a route cell.
    static const char* const Stations[] = {"2sqe", "@SQE", "5gry", "%GRY"};
    static const char* const Pushers[] = {"34$#", "wxad", "WXAD", "tbfh", "TBFH"};
    for (int i = Range(0, 5); i > 0; --i) Beside(Stations[Range(0, 3)]);
    for (int i = Chance(60) ? Range(1, 3) : 0; i > 0; --i) Beside(Pushers[Range(0, 4)]);
    // All four characters are the same because a wall has no facing, yet Place still draws a
    // direction.
    for (int i = Range(0, 2); i > 0; --i) Place("1111");
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (At(x, y) == '-' && Belt(x, y) == '-' && Chance(6)) Belt(x, y) = "*JUI"[Range(0, 3)];
      }
    }
    // Fixed belts are merged into the stage text and no layout is written. Otherwise the belts
    // stay out of the stage and become the player's layout.
    const bool fixedBelts = Chance(35);
    if (fixedBelts) {
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
          if (Belt(x, y) != '-' && At(x, y) == '-') At(x, y) = Belt(x, y);
        }
      }
    }

    golden::Case c;
    c.name = name;
    c.realSteps = 150;
    std::string& text = c.stage;
    static const char* const Chain[] = {"Plain", "Frosting", "Sprinkles", "WhippedCream", "Cherries"};
    // Shuffling distinct levels gives each win order a different topping list. Level 3 becomes
    // "Frosting, Sprinkles, WhippedCream", and level 0 leaves the list empty and becomes "Plain".
    // The order std::shuffle produces may differ between standard libraries, but a check reads the
    // stored text and is not affected.
    std::vector<int> levels{0, 1, 2, 3, 4};
    std::shuffle(levels.begin(), levels.end(), random_);
    const int conditions = Range(1, 3);
    for (int i = 0; i < conditions; ++i) {
      std::string list;
      for (int level = 1; level <= levels[static_cast<std::size_t>(i)]; ++level) {
        list += std::string(level > 1 ? ", " : "") + Chain[level];
      }
      if (list.empty()) list = "Plain";
      text += "WinOrder: " + std::to_string(Range(1, 4)) + "; " + list + "\n";
    }
    if (Chance(70)) {
      std::string spawn;
      for (int i = Range(1, 3); i > 0; --i) spawn += std::string(spawn.empty() ? "" : ", ") + Chain[Range(0, 4)];
      text += "SpawnSet: " + spawn + "\n";
    }
    if (Chance(40)) text += "BlankSpacesBetweenNewDonuts: " + std::to_string(Range(0, 2)) + "\n";
    if (Chance(12)) text += "UsesReversedConveyors: true\n";
    // Both lists are matched to pieces by position, so they must be gathered in decode order.
    // Exits add to both lists, ovens to the teleport list alone, and a piece outside any
    // teleporter carries ID 0.
    std::string teleportIds, endPointTypes;
    for (int y = 0; y < height_; ++y) {  // decode order: bottom row first
      for (int x = 0; x < width_; ++x) {
        const char piece = At(x, y);
        const bool exit = std::string("P?L\"").find(piece) != std::string::npos;
        const bool oven = std::string("p/l'").find(piece) != std::string::npos;
        if (exit) endPointTypes += std::string(endPointTypes.empty() ? "" : ", ") + types_[Index({x, y})];
        if (exit || oven) teleportIds += std::string(teleportIds.empty() ? "" : ", ") + std::to_string(ids_[Index({x, y})]);
      }
    }
    if (!endPointTypes.empty()) text += "EndPointTypes: " + endPointTypes + "\n";
    if (!teleportIds.empty()) text += "TeleportIds: " + teleportIds + "\n";
    for (const auto& row : grid_) text += row + "\n";
    if (!fixedBelts) {
      for (const auto& row : belts_) c.layout += row + "\n";
    }
    return c;
  }

 private:
  static constexpr const char* ExitTypes[] = {"Plain", "Frosting", "Sprinkles", "WhippedCream", "Cherries", "Any"};

  // A belt route out of a start point: mostly straight, with splitters and
  // turntables on the way, ending in an exit, a teleporter or nowhere.
  void Route(std::pair<int, int> from, int direction, int& nextTeleporter) {
    auto [x, y] = from;
    const int length = Range(2, width_ + height_);
    for (int i = 0; i < length; ++i) {
      // When the way ahead is blocked, the route tries one side, then the other, and ends if
      // neither is free.
      if (!Free(x + Dx(direction), y + Dy(direction))) {
        // Round the obstacle when a side is free; the belt behind turns with it.
        const int side = Chance(50) ? TurnLeft(direction) : TurnRight(direction);
        const int other = side == TurnLeft(direction) ? TurnRight(direction) : TurnLeft(direction);
        if (Free(x + Dx(side), y + Dy(side))) direction = side;
        else if (Free(x + Dx(other), y + Dy(other))) direction = other;
        else return;
        // A belt is rewritten to point the new way, and a turntable can be left in any direction.
        // An oven or teleporter exit already has its facing written, so a route blocked right at
        // its start ends here as well.
        if (Belt(x, y) != '-') Belt(x, y) = "*JUI"[direction];
        else if (At(x, y) != '+') return;  // a splitter keeps its sides
      }
      const int nx = x + Dx(direction), ny = y + Dy(direction);
      x = nx;
      y = ny;
      route_.push_back({x, y});
      // Rolls 0 to 4 place a splitter, 5 to 9 a turntable, and the remaining 90 a belt.
      const int roll = Range(0, 99);
      if (roll < 5) {
        // A splitter taking the donut along its way, leaving by one side.
        At(x, y) = "8jui"[direction];
        const bool right = Chance(50);
        // The branch is laid completely before this route goes on along the other side, so its
        // cells become obstacles for the rest. With direction Up and right true, the branch goes
        // Left and the route continues Right. Once the allowance is spent, the branch side is left
        // without a route.
        if (branches_-- > 0) Route({x, y}, right ? TurnLeft(direction) : TurnRight(direction), nextTeleporter);
        direction = right ? TurnRight(direction) : TurnLeft(direction);
        continue;
      }
      if (roll < 10) {
        At(x, y) = '+';
        continue;
      }
      // A quarter of the belts turn. The belt is written after the turn so that it points to the
      // cell the next pass enters.
      if (!Chance(75)) direction = Chance(50) ? TurnLeft(direction) : TurnRight(direction);
      Belt(x, y) = "*JUI"[direction];
    }
    const int ex = x + Dx(direction), ey = y + Dy(direction);
    if (!Free(ex, ey)) return;
    if (nextTeleporter <= 2 && Chance(35)) {
      // The number is taken before the nested routes below run, so a teleporter created inside
      // them gets the next one. Entrance and exits share t, which links them in TeleportIds.
      const int t = nextTeleporter++;
      At(ex, ey) = "P?L\""[Range(0, 3)];
      ids_[Index({ex, ey})] = t;
      types_[Index({ex, ey})] = "Any";
      for (int i = Range(1, 3); i > 0; --i) {
        int d = 0;
        if (auto cell = Place("p/l'", &d)) {
          ids_[Index(*cell)] = t;
          Route(*cell, d, nextTeleporter);
        }
      }
    } else if (Chance(95)) {
      // This end point faces along the route, unlike the teleporter entrance above, whose facing
      // is random. ExitTypes also contains "Any", so that type comes up about half the time: 40
      // percent directly, plus a sixth of the other 60.
      At(ex, ey) = "P?L\""[direction];
      types_[Index({ex, ey})] = Chance(40) ? "Any" : ExitTypes[Range(0, 5)];
    }
  }
  // A station or pusher on a free cell next to a route cell, facing it.
  void Beside(const char* pieces) {
    if (route_.empty()) return;
    for (int attempt = 0; attempt < 10; ++attempt) {
      const auto [rx, ry] = route_[static_cast<std::size_t>(Range(0, static_cast<int>(route_.size()) - 1))];
      const int d = Range(0, 3);
      // Stepping back from the route cell makes the piece face it: with d = 3 (Right) the piece
      // stands at rx - 1 and looks right. After ten occupied cells the piece is dropped.
      const int x = rx - Dx(d), y = ry - Dy(d);
      if (!Free(x, y)) continue;
      At(x, y) = pieces[d];
      return;
    }
  }
  // The bounds are tested first because At and Belt index the rows without checking.
  bool Free(int x, int y) {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && At(x, y) == '-' && Belt(x, y) == '-';
  }
  // Directions are numbered 0 Up, 1 Down, 2 Left, 3 Right, the same order as the characters in the
  // piece strings, so a direction can index them directly.
  static int TurnLeft(int d) { return d == 0 ? 2 : d == 1 ? 3 : d == 2 ? 1 : 0; }
  static int TurnRight(int d) { return d == 0 ? 3 : d == 1 ? 2 : d == 2 ? 0 : 1; }
  // Both ends are included: Range(4, 14) takes the remainder by 11 and adds 4.
  int Range(int low, int high) { return low + static_cast<int>(random_() % static_cast<std::uint32_t>(high - low + 1)); }
  bool Chance(int percent) { return Range(0, 99) < percent; }
  static int Dx(int d) { return d == 2 ? -1 : d == 3 ? 1 : 0; }
  static int Dy(int d) { return d == 0 ? 1 : d == 1 ? -1 : 0; }
  std::size_t Index(std::pair<int, int> cell) const { return static_cast<std::size_t>(cell.first + width_ * cell.second); }
  char& At(int x, int y) { return Row(grid_, x, y); }
  char& Belt(int x, int y) { return Row(belts_, x, y); }
  char& Row(std::vector<std::string>& rows, int x, int y) {
    // Rows are stored top first while y counts up from the bottom, so with height 5, y = 0 is row
    // 4.
    return rows[static_cast<std::size_t>(height_ - 1 - y)][static_cast<std::size_t>(x)];
  }
  // One of the four characters (Up, Down, Left, Right) on a free cell.
  std::optional<std::pair<int, int>> Place(const char* pieces, int* direction = nullptr) {
    // A crowded board may offer no free cell in 20 tries, so callers must accept an empty result.
    // The facing is drawn only once a cell is found.
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int x = Range(0, width_ - 1), y = Range(0, height_ - 1);
      if (!Free(x, y)) continue;
      const int d = Range(0, 3);
      At(x, y) = pieces[d];
      if (direction) *direction = d;
      return std::pair{x, y};
    }
    return std::nullopt;
  }

  std::mt19937 random_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::string> grid_;
  std::vector<std::string> belts_;
  std::vector<std::pair<int, int>> route_;
  int branches_ = 0;
  std::vector<int> ids_;
  std::vector<std::string> types_;
};

// Used when recording. A normal check takes its cases from the corpus files instead.
std::vector<golden::Case> CasesOf(const std::string& file) {
  std::vector<golden::Case> cases;
  if (file == "golden_shipped.txt") {
    const std::string content = std::getenv("GLAZEWORKS_CONTENT_DIR") ? std::getenv("GLAZEWORKS_CONTENT_DIR") : "content";
    for (const char* stage : {"Title", "Menu", "Stage_1_1", "Stage_1_2", "Stage_1_3"}) {
      const std::string text = WithNewline(ReadFile(content + "/Data/Stages/" + stage + ".txt"));
      const bool catalogued = std::string(stage).starts_with("Stage_");
      cases.push_back({stage, text, "", catalogued ? 1 : 0, 120, true});
      if (catalogued) {
        cases.push_back({stage, text, WithNewline(ReadFile(content + "/Data/StageSolutions/" + stage + ".txt")), 1, 120,
                         true});
      }
    }
  } else if (file == "golden_benchmark.txt") {
    cases.push_back({"_serpentine", benchboards::Serpentine(), "", 1, 300, true});
    cases.push_back({"_serpentine_blocked", benchboards::Serpentine(true), "", 1, 300, false});
    cases.push_back({"_busy", benchboards::BusyBoard(), "", 1, 500, true});
  } else if (file == "golden_deep_search.txt") {
    cases.push_back({"_turntable_field", benchboards::TurntableField(), "", 1, 40, true});
  } else if (file == "golden_deep_chain.txt") {
    cases.push_back({"_deep_chain", benchboards::DeepChain(), "", 1, 150, false});
  } else {
    // std::stoi stops at the dot, so "2.txt" gives part 2, which covers cases 50 to 99 with seeds
    // 1050 to 1099.
    const int part = std::stoi(file.substr(std::string("golden_generated_").size()));
    for (int i = 0; i < GeneratedPerFile; ++i) {
      const int number = (part - 1) * GeneratedPerFile + i;
      LayoutGenerator generator(static_cast<std::uint32_t>(1000 + number));
      cases.push_back(generator.Make("gen_" + std::to_string(number)));
    }
  }
  return cases;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool he = static_cast<bool>(std::getline(e, le));
    const bool ha = static_cast<bool>(std::getline(a, la));
    if (!he && !ha) return "identical";
    // Comparing he with ha catches a text that ends early even when the other one's extra line is
    // blank.
    if (le != la || he != ha) return "line " + std::to_string(line) + "\n  expected: " + le + "\n  actual:   " + la;
  }
}

class GoldenCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenCorpus, RunsMatchTheirRecordsByteForByte) {
  const std::string file = GetParam();
  if (const char* writeTo = std::getenv("GLAZE_GOLDEN_WRITE")) {
    std::vector<golden::Entry> entries;
    for (golden::Case& c : CasesOf(file)) {
      // The record must be made before the case is moved into the entry on the next line.
      const std::string record = golden::Record(c);
      entries.push_back({std::move(c), record});
    }
    std::ofstream(std::string(writeTo) + "/" + file, std::ios::binary) << golden::WriteCorpus(entries);
    GTEST_SKIP() << "recorded " << file;
  }
  const auto entries = golden::ReadCorpus(ReadFile(std::string(GLAZE_SIMULATION_TEST_DATA) + "/" + file));
  // A missing file reads as empty text and would otherwise pass with no case compared.
  ASSERT_FALSE(entries.empty()) << file;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const golden::Entry& entry = entries[i];
    const std::string actual = golden::Record(entry.c);
    // Comparing inside EXPECT_TRUE keeps a failure short: the message gives the first differing
    // line instead of two whole records.
    EXPECT_TRUE(actual == entry.expected) << file << " case " << i << " (" << entry.c.name << ") differs at "
                                          << FirstDifference(entry.expected, actual);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenCorpus, ::testing::ValuesIn(CorpusFiles),
                         [](const auto& info) {
                           // Test names may not contain a dot, so "golden_shipped.txt" becomes
                           // "golden_shipped".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
