#include "tools/stage_solve.h"

#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "board/stage_parser.h"
#include "simulation/layout_solver.h"

namespace {

constexpr int kUsageError = 64;

int Usage(std::ostream& err, const std::string& problem = {}) {
  if (!problem.empty()) err << "solve: " << problem << "\n";
  err << "usage: glazeworks-stage solve STAGE [--max-states N] [--max-seconds S]\n";
  return kUsageError;
}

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
  return 1;
}

}  // namespace

int SolveCommand(const std::vector<std::string>& args, const StageLoader& load, std::ostream& out, std::ostream& err) {
  std::optional<std::string> file;
  SolverLimits limits;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--max-states") {
      const auto value = hasValue ? ParseNumber<std::uint64_t>(args[++i]) : std::nullopt;
      if (!value || *value == 0) return Usage(err, "--max-states takes a whole number above 0");
      limits.maxStates = *value;
    } else if (arg == "--max-seconds") {
      const auto value = hasValue ? ParseNumber<double>(args[++i]) : std::nullopt;
      if (!value || !std::isfinite(*value) || *value <= 0) return Usage(err, "--max-seconds takes a number above 0");
      limits.maxSeconds = *value;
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
  err << fmt::format("{}: {}\n{} states explored, peak memory {:.1f} MB (process {:.1f} MB), {:.3f} s\n",
                     stage->stageName, outcome, result.statesExplored, result.peakBytes / 1e6,
                     PeakResidentBytes() / 1e6, result.seconds);
  if (result.outcome != SolverOutcome::Solved) return ExitCode(result.outcome);

  std::vector<std::shared_ptr<ConveyorBelt>> belts;
  for (const SolverBelt& belt : result.belts) {
    belts.push_back(std::make_shared<ConveyorBelt>(belt.orientation, belt.cell.x, belt.cell.y, false));
  }
  out << StageParser::GetStageAsString(*stage, belts, {}, true, true) << "\n";
  return 0;
}
