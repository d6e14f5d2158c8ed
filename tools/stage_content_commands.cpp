/*
 * Implements the stage tool's four content commands: drawing a board, deriving hints, printing the
 * difficulty report and validating a catalogue. Show and hints read their files through Load,
 * which keeps the text beside the parsed record because playing a layout and framing a hint both
 * start from the text. A layout or solution is parsed under the stage's name, not its own. Report
 * and validate take their data from the content checks; here it is only formatted, compared or
 * written. Every command returns its exit code instead of exiting, so the caller decides how the
 * process ends.
 */
#include "tools/stage_content_commands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "board/stage_data.h"
#include "simulation/stage_simulation.h"
#include "tools/content_checks.h"
#include "tools/content_play.h"
#include "tools/stage_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProblems = 1;
// Also returned when the simulation throws on a stage and when an output file can't be written.
constexpr int kBadFile = 2;
constexpr int kUsageError = 64;

// Returns the usage exit code, so a command can leave with "return Usage()" at the first argument
// it can't place.
int Usage() {
  std::cerr << "usage: glazeworks-stage show STAGE [--layout LAYOUT]\n"
               "       glazeworks-stage hints STAGE --solution SOLUTION [--write]\n"
               "       glazeworks-stage report --catalogue DIR [--write]\n";
  return kUsageError;
}

// The file name without folder and extension: Data/Stages/X.txt gives X. Parsing, playing and the
// hint files' names all use it.
std::string NameOf(const std::string& path) { return fs::path(path).stem().string(); }

// Picks the character for a direction from four given in the order up, down, left, right. The
// array reference takes exactly four characters plus the terminator, so a literal of any other
// length doesn't compile. With "8jui", Left gives 'u'.
char Code(Orientation o, const char (&codes)[5]) {
  switch (o) {
    case Orientation::Up: return codes[0];
    case Orientation::Down: return codes[1];
    case Orientation::Left: return codes[2];
    case Orientation::Right: return codes[3];
    default: return '?';
  }
}

// Each type has one set of characters for stations and another for pushers, except Plain, which
// ignores the pusher flag. A Frosting station facing Up is '2', a Frosting pusher facing Up is
// 'w'. A type outside the list shows as '?'.
char StationCode(StationType type, Orientation o, bool pusher) {
  switch (type) {
    case StationType::Plain: return Code(o, "34$#");
    case StationType::Frosting: return pusher ? Code(o, "wxad") : Code(o, "2sqe");
    case StationType::Sprinkles: return pusher ? Code(o, "WXAD") : Code(o, "@SQE");
    case StationType::WhippedCream: return pusher ? Code(o, "tbfh") : Code(o, "5gry");
    case StationType::Cherries: return pusher ? Code(o, "TBFH") : Code(o, "%GRY");
    default: return '?';
  }
}

// The record's cells in the stage format's characters, rows[y][x].
std::vector<std::string> Cells(const StageData& s, const std::vector<LayoutBelt>& belts) {
  // Every cell starts as '-', so whatever no piece covers shows as empty.
  std::vector<std::string> rows(static_cast<std::size_t>(s.boardHeight), std::string(static_cast<std::size_t>(s.boardWidth), '-'));
  // Pieces outside the board are dropped here, which keeps the indexing below within the rows.
  auto set = [&](std::int32_t x, std::int32_t y, char c) {
    if (x >= 0 && y >= 0 && x < s.boardWidth && y < s.boardHeight) rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
  };
  // Later writes win where two pieces share a cell, so the order of these loops decides what is
  // shown.
  for (const auto& p : s.stations) set(p->X(), p->Y(), StationCode(p->stationType(), p->orientation(), false));
  for (const auto& p : s.pushers) set(p->X(), p->Y(), StationCode(p->stationType(), p->orientation(), true));
  for (const auto& p : s.fixedWalls) set(p->X(), p->Y(), '1');
  for (const auto& p : s.togglingConveyorBelts) set(p->X(), p->Y(), Code(p->orientation, "8jui"));
  for (const auto& p : s.turntableConveyorBelts) set(p->X(), p->Y(), '+');
  for (const auto& p : s.startingConveyorBelts) set(p->X(), p->Y(), Code(p->orientation, "*JUI"));
  for (const auto& p : s.startPoints) set(p->X(), p->Y(), Code(p->orientation(), "p/l'"));
  for (const auto& p : s.endPoints) set(p->X(), p->Y(), Code(p->orientation(), "P?L\""));
  // The layout's belts come last and cover the stage's own pieces. They use the same characters as
  // the starting belts, so the two look alike in the drawing.
  for (const LayoutBelt& b : belts) set(b.cell.x, b.cell.y, Code(b.orientation, "*JUI"));
  return rows;
}

// A parsed stage together with the text it came from.
struct Loaded {
  std::string text;
  std::shared_ptr<StageData> record;
};

// Gives nullopt when the file can't be read or parsed. ParseStageFile has printed the reason by
// then, so callers just return kBadFile.
std::optional<Loaded> Load(const std::string& path, const std::string& name) {
  Loaded loaded;
  loaded.record = ParseStageFile(path, name, &loaded.text);
  if (!loaded.record) return std::nullopt;
  return loaded;
}

// Replaces the whole file, creating its folder first. Binary mode keeps "\n" as a single byte on
// Windows too, which matters for the report because it is later compared byte for byte.
bool WriteText(const fs::path& path, const std::string& text) {
  // A folder that can't be created makes the open below fail, and that is where it gets reported.
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only at that point still shows in the
  // stream's state tested next.
  out.close();
  if (!out) {
    std::cerr << path.string() << ": can't be written\n";
    return false;
  }
  return true;
}

}  // namespace

int ShowCommand(const std::vector<std::string>& args) {
  std::optional<std::string> stageFile;
  std::optional<std::string> layoutFile;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A trailing --layout without a value fails this test and, since it starts with "--", the next
    // one too, so it ends in Usage. A second stage name ends there as well.
    if (args[i] == "--layout" && i + 1 < args.size()) {
      layoutFile = args[++i];
    } else if (!stageFile && !args[i].starts_with("--")) {
      stageFile = args[i];
    } else {
      return Usage();
    }
  }
  if (!stageFile) return Usage();
  const std::string name = NameOf(*stageFile);
  const auto stage = Load(*stageFile, name);
  if (!stage) return kBadFile;
  // Stays empty without --layout, and the board is then drawn with the stage's own pieces only.
  std::vector<LayoutBelt> belts;
  if (layoutFile) {
    // Parsed under the stage's name, so it turns with the stage.
    const auto layout = Load(*layoutFile, name);
    if (!layout) return kBadFile;
    belts = BeltsOf(*layout->record);
  }
  const StageData& s = *stage->record;
  const auto rows = Cells(s, belts);
  std::cout << fmt::format("{}: {} x {} as seen{}\n", name, s.boardWidth, s.boardHeight,
                           s.forceLandscape ? " (ForceLandscape)" : "");
  auto axis = [&](bool tens) {
    // Three spaces match the two-wide row number and the space printed before each row, so every
    // digit stands over its column.
    std::string line = "   ";
    // One digit per column: x = 12 gives '1' in the tens line and '2' in the ones line. Columns
    // below 10 leave the tens blank.
    for (std::int32_t x = 0; x < s.boardWidth; ++x) line += tens ? (x >= 10 ? static_cast<char>('0' + x / 10 % 10) : ' ') : static_cast<char>('0' + x % 10);
    return line;
  };
  if (s.boardWidth > 10) std::cout << axis(true) << "\n";
  std::cout << axis(false) << "\n";
  // y grows upward, so the highest row is printed first and row 0 last.
  for (std::int32_t y = s.boardHeight - 1; y >= 0; --y) {
    std::cout << fmt::format("{:>2} {} {}\n", y, rows[static_cast<std::size_t>(y)], y);
  }
  std::cout << axis(false) << "\n";
  return 0;
}

int HintsCommand(const std::vector<std::string>& args) {
  std::optional<std::string> stageFile;
  std::optional<std::string> solutionFile;
  bool write = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--solution" && i + 1 < args.size()) {
      solutionFile = args[++i];
    } else if (args[i] == "--write") {
      write = true;
    } else if (!stageFile && !args[i].starts_with("--")) {
      stageFile = args[i];
    } else {
      return Usage();
    }
  }
  if (!stageFile || !solutionFile) return Usage();
  const std::string name = NameOf(*stageFile);
  const auto stage = Load(*stageFile, name);
  // The solution is only read once the stage has loaded, so a bad stage yields one message and not
  // two.
  const auto solution = stage ? Load(*solutionFile, name) : std::nullopt;
  if (!stage || !solution) return kBadFile;
  const std::vector<LayoutBelt> belts = BeltsOf(*solution->record);
  LayoutRun run;
  // A text that parses may still be refused when played. The exception then becomes a message and
  // an exit code.
  try {
    PlayOptions options;
    options.maxSteps = StageSimulation::TestIterations;
    run = PlayLayout(stage->text, name, belts, options);
  } catch (const std::exception& e) {
    std::cerr << *stageFile << ": the simulation can't play this stage: " << e.what() << "\n";
    return kBadFile;
  }
  // Hints are cut from the solution, so one that doesn't win yields none and nothing is written.
  if (run.result != SimulationResult::Won) {
    std::cerr << name << ": the solution does not win (result " << static_cast<int>(run.result) << ")\n";
    return kProblems;
  }
  const auto ordered = BeltsInFeedOrder(belts, run);
  const auto [n1, n2] = HintSizes(belts.size());
  const StageFrame frame = FrameOf(stage->text, name);
  // Both hints are prefixes of the same ordered list, so the longer one contains every belt of the
  // shorter. With sizes 2 and 5, hint 1 holds belts 0 and 1, hint 2 belts 0 to 4.
  const std::string hint1 = LayoutText(frame, {ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(n1)});
  const std::string hint2 = LayoutText(frame, {ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(n2)});
  if (write) {
    // Beside the stage's folder: Data/Stages/X.txt gives Data/Hints/X.txt and Data/Hints2/X.txt.
    const fs::path data = fs::path(*stageFile).parent_path().parent_path();
    // The second file is not attempted when the first fails. Writing comes before printing, so a
    // failed write also leaves std::cout without the hints.
    if (!WriteText(data / "Hints" / (name + ".txt"), hint1) || !WriteText(data / "Hints2" / (name + ".txt"), hint2)) {
      return kBadFile;
    }
  }
  std::cout << fmt::format("; hint 1: {} of {} belts\n{}; hint 2: {} of {} belts\n{}", n1, belts.size(), hint1, n2,
                           belts.size(), hint2);
  return 0;
}

int ReportCommand(const std::vector<std::string>& args) {
  std::optional<std::string> root;
  bool write = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--catalogue" && i + 1 < args.size()) {
      root = args[++i];
    } else if (args[i] == "--write") {
      write = true;
    } else {
      return Usage();
    }
  }
  if (!root) return Usage();
  std::vector<StageProblem> problems;
  const Catalogue catalogue = ReadCatalogue(*root, problems);
  // The collected problems are printed only when the catalogue didn't load; otherwise the report
  // goes ahead without mentioning them.
  if (!catalogue.loaded) {
    for (const StageProblem& p : problems) std::cerr << p.stage << ": " << SeverityName(p.severity) << ": " << p.text << "\n";
    return kBadFile;
  }
  const auto report = BuildReport(catalogue);
  std::cout << fmt::format("{:<12} {:>7} {:>6} {:>5} {:>5} {:>6} {:>8}  mechanics\n", "stage", "board", "belts", "win",
                           "test", "fed", "solver");
  // The tables are read back from the report's JSON, so they show the same figures that are
  // compared or written below.
  for (const auto& s : report["stages"]) {
    std::string mechanics;
    for (const auto& m : s["mechanics"]) mechanics += (mechanics.empty() ? "" : ", ") + m.get<std::string>();
    std::cout << fmt::format("{:<12} {:>3}x{:<3} {:>6} {:>5} {:>5} {:>6} {:>8}  {}\n", s["name"].get<std::string>(),
                             s["width"].get<int>(), s["height"].get<int>(), s["solutionBelts"].get<int>(),
                             s["winStep"].get<int>(), s["testStepCount"].get<int>(),
                             s["mostExitsFirstFedInOneStep"].get<int>(), s["solverStates"].get<std::uint64_t>(),
                             mechanics);
  }
  std::cout << "\nworld   belts min/median/max   win step min/median/max   solver states min/median/max\n";
  for (const auto& w : report["worlds"]) {
    auto triple = [&](const char* key) {
      return fmt::format("{}/{}/{}", w[key]["min"].get<double>(), w[key]["median"].get<double>(), w[key]["max"].get<double>());
    };
    std::cout << fmt::format("{:>5}   {:<20}   {:<23}   {}\n", w["world"].get<int>(), triple("solutionBelts"),
                             triple("winStep"), triple("solverStates"));
  }
  const fs::path path = ReportPath(catalogue);
  // The exact text of the report file. The final newline is part of the comparison, so writing and
  // comparing must both use this string.
  const std::string text = report.dump(2) + "\n";
  if (write) return WriteText(path, text) ? 0 : kBadFile;
  // A committed report that can't be read counts as different, after ReadStageText has printed
  // why. That function also drops a leading byte-order mark, so a mark alone makes no difference.
  const std::optional<std::string> committed = ReadStageText(path.string());
  const bool same = committed && *committed == text;
  std::cout << (same ? "\nmatches the committed report\n" : "\ndiffers from the committed report (run with --write)\n");
  return same ? 0 : kProblems;
}

int ValidateCatalogueCommand(const std::string& contentRoot) {
  bool errors = false;
  for (const StageProblem& p : CheckCatalogue(contentRoot)) {
    std::cout << p.stage << ": " << SeverityName(p.severity) << ": " << p.text << "\n";
    // Warnings are printed but leave the exit code at 0; a single error is enough for 1.
    errors = errors || p.severity == ProblemSeverity::Error;
  }
  return errors ? kProblems : 0;
}
