/*
 * Turns a simulation case into a text record that later runs can be compared with, and converts
 * lists of such records to and from one corpus text. Record parses the stage, resets it with test
 * runs and then steps it. Summaries stay readable, while the detailed state after a step goes into
 * a digest per block of steps, next to the reporter calls and result changes of that block. The
 * wording, order and spacing of the output are part of the format, so changing them makes stored
 * records differ.
 */
#include "golden_trace.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <sstream>

#include "bench/benchmark_boards.h"
#include "board/stage_parser.h"
#include "simulation/stage_simulation.h"

namespace golden {
namespace {

// Start and end point IDs come from process-wide counters, so the record
// names them by their place in the stage's decode order instead.
class PointNames {
 public:
  // Positions are captured once, so the stage's start and end point lists must be complete by the
  // time this is built.
  explicit PointNames(const StageData& stage) {
    for (std::size_t i = 0; i < stage.startPoints.size(); ++i) start_[stage.startPoints[i]->ID()] = static_cast<int>(i);
    for (std::size_t i = 0; i < stage.endPoints.size(); ++i) end_[stage.endPoints[i]->ID()] = static_cast<int>(i);
  }
  int Start(std::int32_t id) const { return Find(start_, id); }
  int End(std::int32_t id) const { return Find(end_, id); }

 private:
  static int Find(const std::map<std::int32_t, int>& names, std::int32_t id) {
    const auto it = names.find(id);
    // An unknown ID stays visible in the record instead of failing: 7 becomes -1007, which cannot
    // be mistaken for a position, since those start at 0.
    return it == names.end() ? -1000 - id : it->second;
  }
  std::map<std::int32_t, int> start_;
  std::map<std::int32_t, int> end_;
};

// Collects the simulation's callbacks as text in the order they arrive. Steps empties it after
// each step, so calls are attributed to the step that caused them.
class Reporter : public ISimulationReporter {
 public:
  explicit Reporter(const PointNames& names) : names_(names) {}
  std::int32_t IncrementNumberOfDonutsDelivered() override {
    calls << " inc" << total + 1;
    return ++total;
  }
  void OnDonutDelivered(const StageSimulation& simulation, const StageData&, const Donut& donut,
                        std::int32_t value) override {
    calls << " del" << donut.ID() << "/" << value << "@" << simulation.StepNumber() << "[";
    for (std::int32_t id : donut.SpawnerIds()) calls << names_.Start(id) << ",";
    calls << "]";
  }
  void UnlockAchievement(std::int32_t achievementType) override { calls << " ach" << achievementType; }
  // Clears the text but not the delivery total, which keeps counting through all the phases of one
  // record.
  std::string Take() {
    std::string text = calls.str();
    calls.str({});
    return text;
  }

 private:
  // Held by reference, so the names must outlive the reporter. Record declares them first for that
  // reason.
  const PointNames& names_;
  std::int32_t total = 0;
  std::ostringstream calls;
};

// Prints enums and small integer types as numbers. An 8-bit value sent straight to a stream would
// come out as a character.
int N(auto value) { return static_cast<int>(value); }

// What a reset or the test runs leave behind.
std::string Prediction(const StageSimulation& s, const PointNames& names) {
  std::ostringstream out;
  const StageData& stage = *s.stageData();
  out << "predicted=" << N(s.PredictedSimulationResult()) << " testStepCount=" << s.StepsForSimulationToComplete()
      << " state=" << N(s.activeSimulationState()) << " result=" << N(s.activeSimulationResult())
      << " step=" << s.StepNumber() << " anyTeleporterDelivered=" << s.willAnyTeleporterExitDeliveredDonut()
      << " multipleEntrances=" << s.hasMultipleTeleportEntrances()
      << " jamThreshold=" << s.stepsOfNoDonutMovementBeforeDeterminingJammed()
      << " plainStage=" << s.shouldShowJamOffendingPointsForStageIfApplicable() << "\nlearned end:";
  for (const auto& p : stage.endPoints) out << " " << p->WillEventuallyReceiveAnything << p->AllowFlashingWhilePlaying;
  out << " start:";
  for (const auto& p : stage.startPoints) out << " " << names.Start(p->ID()) << "=" << p->WillEventuallyProduceADonutThatLeadsToAnyExit;
  out << "\ncandidates:";
  for (const auto& c : s.offendingPointCandidatesForJam()) out << " " << c.Point.x << "," << c.Point.y << "/" << c.Priority;
  out << "\noffending:";
  for (const auto& p : s.offendingPoints) out << " " << p.x << "," << p.y;
  out << "\npredicates: " << s.HasUsedEveryPossibleExitWithAnotherExitUnused()
      << s.HasUsedEveryPossibleStartPointWithAnotherStartPointUnused()
      << s.WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed() << s.IsStuckInALoop() << "\n";
  return out.str();
}

// The whole state after a step, hashed into the block digest.
std::string StepState(const StageSimulation& s, const PointNames& names) {
  std::ostringstream out;
  const StageData& stage = *s.stageData();
  out << N(s.activeSimulationResult()) << " " << s.StepNumber() << " " << s.stepsSinceLastDonutMovement() << " "
      << s.endPointsThatReceivedTheirFirstDonutThisStep() << " " << s.HasPusherWithNoReceptacle() << " "
      << N(s.CurrentStationOutOfOrderTypeForTutorialMessage()) << "|";
  for (const auto& d : s.donuts()) {
    out << d->ID() << ":" << d->X() << "," << d->Y() << "<" << d->PreviousX() << "," << d->PreviousY() << " b"
        << N(d->VisitedStationsBits()) << " s" << d->StepsSinceMovement << " " << d->IsRecursivelyEvaluating
        << d->HasRecursivelyCheckedCanMove << d->HasBeenMovedThisStep << d->DeleteNextStep << d->DeleteThisStep
        << d->IsOnEscapableTileThisStep << d->IsPartOfDenseCycleThisStep << d->IsTestDonut() << " a"
        << N(d->DonutAdditionAnimation) << N(d->DonutRemovalAnimation) << " [";
    for (std::int32_t id : d->SpawnerIds()) out << names.Start(id) << ",";
    out << "];";
  }
  out << "|removed";
  for (const auto& d : s.donutsRemovedThisStep) out << " " << d->ID();
  out << "|offending";
  for (const auto& p : s.offendingPoints) out << " " << p.x << "," << p.y;
  out << "|candidates";
  for (const auto& c : s.offendingPointCandidatesForJam()) out << " " << c.Point.x << "," << c.Point.y << "/" << c.Priority;
  out << "|clones";
  for (const auto& slot : s.donutCloneInfoPerTeleportId()) {
    // -1 stands for a slot with no donut waiting to be cloned.
    out << " " << (slot.donutToCloneAtStepEnd ? slot.donutToCloneAtStepEnd->ID() : -1) << "/"
        << slot.teleportIdForStepEndClone;
  }
  out << "|starts";
  for (const auto& p : stage.startPoints) {
    out << " " << names.Start(p->ID()) << ":" << p->UsedThisTurn << "," << p->BlankSpacesUntilNewDonut << ","
        << p->StepsSinceLastDonutSpawn << "," << p->NumberOfDeliveredDonuts;
  }
  out << "|ends";
  for (const auto& p : stage.endPoints) out << " " << p->UsedThisTurn << p->HasReceivedAnything << p->AllowFlashingWhilePlaying;
  out << "|stations";
  for (const auto& p : stage.stations) out << p->UsedThisTurn;
  out << "|pushers";
  for (const auto& p : stage.pushers) out << p->UsedThisTurn;
  out << "|splitters";
  for (const auto& p : stage.togglingConveyorBelts) out << p->UsedThisTurn << p->toggle();
  out << "|turntables";
  for (const auto& p : stage.turntableConveyorBelts) {
    out << " " << p->UsedThisTurn << p->HasTriedToggleThisLogicalStep
        << (p->toggle().has_value() ? (*p->toggle() ? "v" : "h") : "-") << p->iterationsUntilToggle()
        << p->hasEvaluatedEntryA() << p->hasEvaluatedEntryB() << p->entryAX() << "," << p->entryAY() << ","
        << p->entryBX() << "," << p->entryBY() << "," << p->exitAX() << "," << p->exitAY();
  }
  out << "|counters";
  for (const auto& c : s.successCounters()) out << " " << N(c.WinOrderBits()) << ":" << c.CorrectDonutsLeftForWin();
  out << "|predicates " << s.HasUsedEveryPossibleExitWithAnotherExitUnused()
      << s.HasUsedEveryPossibleStartPointWithAnotherStartPointUnused()
      << s.WillRunForeverWithoutFinishingButWithAllOvensAndExitsUsed() << s.IsStuckInALoop();
  return out.str();
}

// FNV-1a: xor the byte in, then multiply, with overflow wrapping in 64 bits. Reading bytes as
// unsigned char keeps values above 127 from being sign-extended. Passing the hash back in chains
// the steps of a block.
std::uint64_t Fnv(std::uint64_t hash, const std::string& text) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

constexpr std::uint64_t FnvBasis = 14695981039346656037ull;
// A smaller block narrows down where a run first diverged but makes the records longer. At 25, a
// run of 150 steps gives six digests.
constexpr int BlockSteps = 25;

// Real steps, one digest per block; results and reporter calls stand as they are.
void Steps(StageSimulation& s, const PointNames& names, Reporter& reporter, int count, const std::string& label,
           std::ostringstream& out) {
  std::uint64_t hash = FnvBasis;
  int blockStart = 0;
  // Starting from the current result means that only changes during these steps are written, not
  // the result left by the reset.
  SimulationResult last = s.activeSimulationResult();
  for (int step = 0; step < count; ++step) {
    s.RunSimulationStep(0);
    hash = Fnv(hash, StepState(s, names));
    const std::string calls = reporter.Take();
    if (!calls.empty()) out << label << " " << step << " calls" << calls << "\n";
    if (s.activeSimulationResult() != last) {
      last = s.activeSimulationResult();
      out << label << " " << step << " result " << N(last) << "\n";
    }
    // The second condition closes a short last block: 40 steps give 0-24 and 25-39, and 10 steps
    // give 0-9.
    if ((step + 1) % BlockSteps == 0 || step + 1 == count) {
      // std::hex stays in force on the stream, so it is switched back before further step numbers
      // are written.
      out << label << " " << blockStart << "-" << step << " " << std::hex << hash << std::dec << "\n";
      // Starting each block from the basis keeps the digests independent, so a block whose states
      // match again gets its old digest back.
      hash = FnvBasis;
      blockStart = step + 1;
    }
  }
}

}  // namespace

// The phases share one simulation, so each starts from what the previous one left behind and their
// order is part of the record.
std::string Record(const Case& c) {
  std::ostringstream out;
  try {
    const auto stage = StageParser::ParseLevelData(c.stage, c.name, c.worldNumber, 1);
    const PointNames names(*stage);
    auto reporter = std::make_shared<Reporter>(names);
    StageSimulation simulation(stage, reporter);
    // The layout is parsed as a stage of its own, and its belts are laid before the reset so that
    // the test runs include them.
    if (!c.layout.empty()) benchboards::LayPlayerBelts(simulation, *StageParser::ParseLevelData(c.layout, c.name));

    simulation.ResetSimulation(true);
    out << "reset " << Prediction(simulation, names);
    Steps(simulation, names, *reporter, c.realSteps, "run", out);
    out << "after run " << Prediction(simulation, names);
    if (c.replays) {
      simulation.StopSimulation();
      out << "stopped willWin=" << simulation.WillResultInWin() << " " << Prediction(simulation, names);
      // The replay starts from the stopped simulation and uses what the test runs of the first
      // reset predicted.
      simulation.RunSimulationToJustBeforeWin();
      out << "fast-forward " << Prediction(simulation, names);
      Steps(simulation, names, *reporter, 10, "ff", out);
      // A reset without test runs keeps the prediction of the last ones.
      simulation.ResetSimulation(false);
      out << "plain reset " << Prediction(simulation, names);
      Steps(simulation, names, *reporter, 10, "plain", out);
    }
  } catch (const std::exception& e) {
    // A failure is recorded as a result like any other, after whatever was written before it, so a
    // case that is expected to throw can be compared too.
    out << "failure: " << e.what() << "\n";
  }
  return out.str();
}

// Marker lines switch the section, and other lines are appended to the current one. Lines before
// the first section marker of a case are dropped.
std::vector<Entry> ReadCorpus(const std::string& text) {
  std::vector<Entry> entries;
  std::string* section = nullptr;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with("~~ case ")) {
      Entry entry;
      // Eight characters skip the "~~ case " prefix. The name is read as a single word, so case
      // names must not contain spaces.
      std::istringstream words(line.substr(8));
      words >> entry.c.name;
      std::string word;
      while (words >> word) {
        if (word == "world") words >> entry.c.worldNumber;
        else if (word == "steps") words >> entry.c.realSteps;
        else if (word == "noreplays") entry.c.replays = false;
      }
      entries.push_back(std::move(entry));
      // Adding an entry may move the vector's elements, so the old pointer into them is dropped
      // until the next marker sets it again.
      section = nullptr;
    } else if (line == "~~ stage" && !entries.empty()) {
      section = &entries.back().c.stage;
    } else if (line == "~~ layout" && !entries.empty()) {
      section = &entries.back().c.layout;
    } else if (line == "~~ expect" && !entries.empty()) {
      section = &entries.back().expected;
    } else if (section) {
      *section += line + "\n";
    }
  }
  return entries;
}

// The inverse of ReadCorpus, which puts a newline after each line it reads. Stage, layout and
// record must therefore end in a newline to come back unchanged and to keep the markers on lines
// of their own.
std::string WriteCorpus(const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries) {
    text += "~~ case " + e.c.name + " world " + std::to_string(e.c.worldNumber) + " steps " +
            std::to_string(e.c.realSteps) + (e.c.replays ? "" : " noreplays") + "\n~~ stage\n" + e.c.stage;
    // A case without a layout gets no layout section, and reading it back leaves the field empty.
    if (!e.c.layout.empty()) text += "~~ layout\n" + e.c.layout;
    text += "~~ expect\n" + e.expected;
  }
  return text;
}

}  // namespace golden
