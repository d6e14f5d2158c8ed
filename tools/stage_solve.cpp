/*
 * Turns the command's arguments into budgets for the solver, runs it on one stage and reports on
 * two streams: layout text on one, the outcome and its costs on the other. The solver knows less
 * than the simulation, so when it finds no layout the stage is searched for pieces and direct
 * feeds outside its model, and such a stage gets its own exit code. With verification on, the
 * layout text goes through a temporary file to the simulate callback, whose JSON is captured from
 * standard output and read for a win.
 */
#include "tools/stage_solve.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "board/stage_data.h"
#include "board/stage_parser.h"
#include "board/utilities.h"
#include "simulation/layout_solver.h"
#include "simulation/simulation_types.h"

namespace {

constexpr int kUsageError = 64;

int Usage(std::ostream& err, const std::string& problem = {}) {
  if (!problem.empty()) err << "solve: " << problem << "\n";
  err << "usage: glazeworks-stage solve STAGE [--max-states N] [--max-seconds S] [--verify]\n";
  return kUsageError;
}

// The whole text must be the number: from_chars stops at the first character it can't use, so
// "12x" leaves `stop` short of `end` and gives none, as do an empty text and a value too large for
// T. With an unsigned T a minus sign is refused rather than wrapped round.
template <typename T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// The process's largest resident set so far, in bytes (Linux reports KiB).
std::size_t PeakResidentBytes() {
  // Zeroed first, so a failed call reads as 0 bytes. The figure covers the whole process, parsing
  // included, and so differs from the solver's own peakBytes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

int ExitCode(SolverOutcome outcome) {
  switch (outcome) {
    case SolverOutcome::Solved: return 0;
    case SolverOutcome::NoLayout: return 1;
    case SolverOutcome::BudgetExhausted: return 3;
    case SolverOutcome::Refused: return 4;
  }
  // Reached only by a value with no case above.
  return 1;
}

// Kept apart from 1, so that a caller can tell "no layout exists" from "the solver can't judge
// this stage".
constexpr int kOutsideTheModel = 6;

std::string Counted(std::size_t n, const char* one, const char* many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

std::string Cell(std::int32_t x, std::int32_t y) { return fmt::format("({}, {})", x, y); }

// Three parts give "a, b and c": nothing before the first, a comma before the second, " and "
// before the last. Two give "a and b", one stands alone, none gives an empty text.
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += i == 0 ? "" : (i + 1 == parts.size() ? " and " : ", ");
    text += parts[i];
  }
  return text;
}

// What the solver's model leaves out of the stage: pieces it does not see,
// and exits fed straight from an oven or a station, with no belt for it to
// lay. Empty when the model covers the whole stage.
std::vector<std::string> OutsideTheModel(const StageData& stage) {
  std::vector<std::string> ignored;
  // Kinds with no pieces add nothing; SolveCommand relies on an empty list to mean that the
  // solver's "no layout" stands.
  const auto count = [&](std::size_t n, const char* one, const char* many) {
    if (n > 0) ignored.push_back(Counted(n, one, many));
  };
  count(stage.fixedWalls.size(), "wall", "walls");
  count(stage.pushers.size(), "pusher", "pushers");
  count(stage.startingConveyorBelts.size(), "fixed belt", "fixed belts");
  count(stage.togglingConveyorBelts.size(), "splitter", "splitters");
  count(stage.turntableConveyorBelts.size(), "turntable", "turntables");
  // Teleporter pieces sit among the start and end points, told from ovens and exits by a
  // TeleportId other than 0, so both lists are counted and added up.
  const auto teleporters = std::count_if(stage.startPoints.begin(), stage.startPoints.end(),
                                         [](const auto& p) { return p->TeleportId != 0; }) +
                           std::count_if(stage.endPoints.begin(), stage.endPoints.end(),
                                         [](const auto& p) { return p->TeleportId != 0; });
  count(static_cast<std::size_t>(teleporters), "teleporter piece", "teleporter pieces");
  for (const auto& exit : stage.endPoints) {
    const GridCell at{exit->X(), exit->Y()};
    for (const auto& oven : stage.startPoints) {
      GridCell target;
      // `target` is read only after the call reports success, so the order of the two tests
      // matters.
      if (Utilities::TryGetNeighboringCell(stage, {oven->X(), oven->Y()}, oven->orientation(), target) && target == at) {
        ignored.push_back("the exit at " + Cell(at.x, at.y) + " fed directly by the oven at " + Cell(oven->X(), oven->Y()));
      }
    }
    for (const auto& station : stage.stations) {
      if (station->GetTargetX() == at.x && station->GetTargetY() == at.y) {
        ignored.push_back("the exit at " + Cell(at.x, at.y) + " fed directly by the station at " +
                          Cell(station->X(), station->Y()));
      }
    }
  }
  return ignored;
}

// A layout file of our own for the simulate command, removed afterwards.
class TemporaryLayoutFile {
 public:
  explicit TemporaryLayoutFile(const std::string& text) {
    // mkstemp replaces the six X's in place, so `name` holds the real path once it returns.
    std::string name = (std::filesystem::temp_directory_path() / "glazeworks-layout-XXXXXX").string();
    const int fd = mkstemp(name.data());  // created 0600 and never an existing file
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < text.size()) {
      // write may take only part of the text, so each round goes on from what is already written;
      // an error or a round of 0 bytes ends the loop.
      const ssize_t n = write(fd, text.data() + written, text.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    close(fd);
    path_ = name;
    if (written != text.size()) path_.reset();
  }
  ~TemporaryLayoutFile() {
    // The overload with an error code is used because a destructor must not throw; a failed
    // removal is ignored.
    std::error_code ignored;
    if (path_) std::filesystem::remove(*path_, ignored);
  }
  TemporaryLayoutFile(const TemporaryLayoutFile&) = delete;
  TemporaryLayoutFile& operator=(const TemporaryLayoutFile&) = delete;

  const std::optional<std::string>& path() const { return path_; }

 private:
  std::optional<std::string> path_;
};

// Holds what is written to std::cout while it lives.
class CaptureStdout {
 public:
  // rdbuf installs the new buffer and returns the old one. captured_ has to stay declared before
  // previous_, since members are built in that order and this initialiser already uses it.
  CaptureStdout() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}
  // Runs before captured_ is destroyed, and on an exception too, so std::cout is not left pointing
  // at a dead buffer.
  ~CaptureStdout() { std::cout.rdbuf(previous_); }
  CaptureStdout(const CaptureStdout&) = delete;
  CaptureStdout& operator=(const CaptureStdout&) = delete;

  std::string text() const { return captured_.str(); }

 private:
  std::ostringstream captured_;
  std::streambuf* previous_;
};

// Plays `layoutText` on the stage and passes the simulation's JSON on to `out`. Returns 0 for a
// win, 5 for any other result, 2 when the layout file can't be written, or else the simulate
// command's own failure code.
int Verify(const std::string& stagePath, const std::string& layoutText, const LayoutSimulator& simulate,
           std::ostream& out, std::ostream& err) {
  const TemporaryLayoutFile layout(layoutText);
  if (!layout.path()) {
    err << "solve: can't write a temporary layout file for --verify\n";
    return 2;
  }
  int code = 0;
  std::string json;
  {
    // The capture must end before the JSON goes to `out`: the tool passes std::cout as `out`, and
    // text written during the capture would land in the buffer instead.
    const CaptureStdout capture;
    code = simulate(stagePath, *layout.path());
    json = capture.text();
  }
  out << json;
  if (code != 0) return code;
  // Parsing without exceptions turns malformed JSON into a discarded value, which counts as no
  // win. Simulate returns 0 for a lost or undecided play too, so only the "result" field decides;
  // if it is absent, -1 stands in.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  const auto won = static_cast<int>(SimulationResult::Won);
  if (!parsed.is_discarded() && parsed.is_object() && parsed.value("result", -1) == won) return 0;
  err << "solve: the simulation does not win with this layout\n";
  return 5;
}

}  // namespace

int SolveCommand(const std::vector<std::string>& args, const StageLoader& load, const LayoutSimulator& simulate,
                 std::ostream& out, std::ostream& err) {
  std::optional<std::string> file;
  SolverLimits limits;
  bool verify = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--max-states") {
      // `++i` consumes the value, so the loop doesn't take it for the stage file. A missing value
      // ends in the same usage error as a bad one.
      const auto value = hasValue ? ParseNumber<std::uint64_t>(args[++i]) : std::nullopt;
      if (!value || *value == 0) return Usage(err, "--max-states takes a whole number above 0");
      limits.maxStates = *value;
    } else if (arg == "--max-seconds") {
      const auto value = hasValue ? ParseNumber<double>(args[++i]) : std::nullopt;
      // from_chars reads "inf" and "nan" as doubles, so the finite test is needed beside the sign
      // test.
      if (!value || !std::isfinite(*value) || *value <= 0) return Usage(err, "--max-seconds takes a number above 0");
      limits.maxSeconds = *value;
    } else if (arg == "--verify") {
      verify = true;
    } else if (arg.starts_with("--") || file) {
      return Usage(err, "unexpected argument " + arg);
    } else {
      file = arg;
    }
  }
  if (!file) return Usage(err);
  const std::shared_ptr<StageData> stage = load(*file);
  if (!stage) return 2;

  const SolverResult result = Solver::Run(*stage, limits);
  std::string outcome = SolverOutcomeText(result.outcome);
  if (result.outcome == SolverOutcome::Solved) outcome += fmt::format(", {} belts", result.belts.size());
  if (!result.message.empty()) outcome += " (" + result.message + ")";
  // "No layout" holds only within the model; past it, the simulation may
  // still win, even with no belts at all.
  const std::vector<std::string> ignored =
      result.outcome == SolverOutcome::NoLayout ? OutsideTheModel(*stage) : std::vector<std::string>{};
  if (!ignored.empty()) {
    // Replaces the solver's own outcome text, which would claim more than its model can tell.
    outcome = fmt::format(
        "no layout in the solver's model, which does not cover this stage: it saw {}, {} and {}; it ignores {}",
        Counted(stage->startPoints.size(), "oven", "ovens"), Counted(stage->endPoints.size(), "exit", "exits"),
        Counted(stage->stations.size(), "station", "stations"), Joined(ignored));
  }
  // Here MB means a million bytes: 2,500,000 prints as 2.5 MB.
  err << fmt::format("{}: {}\n{} states explored, peak memory {:.1f} MB (process {:.1f} MB), {:.3f} s\n",
                     stage->stageName, outcome, result.statesExplored, result.peakBytes / 1e6,
                     PeakResidentBytes() / 1e6, result.seconds);
  if (!ignored.empty()) {
    if (!verify) return kOutsideTheModel;
    // The simulation's word on the stage with no belts laid.
    const std::string noBelts = StageParser::GetStageAsString(*stage, {}, {}, true, true) + "\n";
    out << noBelts;
    const int code = Verify(*file, noBelts, simulate, out, err);
    // A play that isn't won proves nothing about layouts with belts, so 5 becomes 6. A win stays
    // 0, and failures of the simulate command pass through.
    return code == 5 ? kOutsideTheModel : code;
  }
  if (result.outcome != SolverOutcome::Solved) return ExitCode(result.outcome);

  std::vector<std::shared_ptr<ConveyorBelt>> belts;
  for (const SolverBelt& belt : result.belts) {
    belts.push_back(std::make_shared<ConveyorBelt>(belt.orientation, belt.cell.x, belt.cell.y, false));
  }
  // The writer ends its text without a line break; the one added here keeps the JSON that Verify
  // prints on a line of its own.
  const std::string layout = StageParser::GetStageAsString(*stage, belts, {}, true, true) + "\n";
  out << layout;
  return verify ? Verify(*file, layout, simulate, out, err) : 0;
}
