// glazeworks-stage: the stage text tool for content authors and checks.
//
//   glazeworks-stage parse FILE [--name NAME]   the parsed record as JSON
//   glazeworks-stage validate FILE...           problems of each stage text
//   glazeworks-stage validate --catalogue DIR   problems of a whole content folder
//   glazeworks-stage write FILE                 parse and write back (stage and fixed belts)
//   glazeworks-stage simulate STAGE [--layout LAYOUT] [--steps N] [--trace]
//                                               play it in the simulation (stage_simulate.cpp)
//   glazeworks-stage solve FILE [options]       search a belt layout (stage_solve.h)
//   glazeworks-stage show | hints | report      authored content (stage_content_commands.h)
//
// Exit codes: 0 fine, 1 validation errors, 2 a text that does not parse or
// can't be read, 64 bad usage.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/game_data_loader.h"
#include "board/stage_parser.h"
#include "board/stage_validation.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "tools/stage_content_commands.h"
#include "tools/stage_files.h"
#include "tools/stage_simulate.h"
#include "tools/stage_solve.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kUsageError = 64;

// Goes to standard error, so standard output carries nothing but a command's results. The returned
// code lets callers write `return Usage();`.
int Usage() {
  std::cerr << "usage: glazeworks-stage parse FILE [--name NAME]\n"
               "       glazeworks-stage validate FILE... | --catalogue DIR\n"
               "       glazeworks-stage write FILE\n"
               "       glazeworks-stage simulate STAGE [--layout LAYOUT] [--steps N] [--trace]\n"
               "       glazeworks-stage solve FILE [--max-states N] [--max-seconds S] [--verify]\n"
               "       glazeworks-stage show STAGE [--layout LAYOUT]\n"
               "       glazeworks-stage hints STAGE --solution SOLUTION [--write]\n"
               "       glazeworks-stage report --catalogue DIR [--write]\n";
  return kUsageError;
}

// Drops the folder and the last extension only: "stages/a.b.txt" becomes "a.b". It is the default
// stage name wherever a command here takes a file.
std::string NameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

template <typename Piece>
Json Cell(const Piece& piece) {
  return Json{{"x", piece.X()}, {"y", piece.Y()}};
}

// Turns a list of pointers to pieces into a JSON array in the same order. Each entry starts with x
// and y, then `fill` adds the fields of its kind; the ordered JSON type keeps that sequence.
// Pointers are dereferenced unchecked, so none may be null.
template <typename Pieces, typename Fill>
Json List(const Pieces& pieces, Fill fill) {
  Json list = Json::array();
  for (const auto& piece : pieces) {
    Json entry = Cell(*piece);
    fill(*piece, entry);
    list.push_back(std::move(entry));
  }
  return list;
}

// Casts enums and small integers alike to int, so the JSON shows plain numbers instead of
// enumerator names.
int N(auto value) { return static_cast<int>(value); }

// Keys appear in the order they are assigned, so moving a line changes the printed output. Enum
// fields are written as their numeric values, which ties readers of the JSON to the enums'
// numbering.
Json ToJson(const StageData& s) {
  auto station = [](const Station& p, Json& j) {
    j["orientation"] = N(p.orientation());
    j["stationType"] = N(p.stationType());
  };
  // Shared by splitters, turntables and fixed belts, which all carry an orientation as a belt
  // does.
  auto belt = [](const ConveyorBelt& p, Json& j) { j["orientation"] = N(p.orientation); };
  Json json;
  json["stageName"] = s.stageName;
  json["worldNumber"] = s.worldNumber;
  json["stageNumber"] = s.stageNumber;
  json["boardWidth"] = s.boardWidth;
  json["boardHeight"] = s.boardHeight;
  json["notSkippable"] = s.notSkippable;
  json["forceLandscape"] = s.forceLandscape;
  json["usesReverseConveyors"] = s.usesReverseConveyors;
  json["includedInDemo"] = s.includedInDemo;
  json["blankSpacesBetweenNewDonuts"] = s.blankSpacesBetweenNewDonuts;
  // A stage without a starting point prints null here, so the marker value doesn't pass for a real
  // cell.
  json["startingPoint"] =
      s.startingPoint == StageData::INVALID_START ? Json(nullptr) : Json::array({s.startingPoint.x, s.startingPoint.y});
  Json spawns = Json::array();
  for (StationType type : s.SpawnTypes) spawns.push_back(N(type));
  json["SpawnTypes"] = spawns;
  Json wins = Json::array();
  // Each condition is a pair: the number of correct donuts first, then the order bits.
  for (const WinCondition& w : s.winConditions) wins.push_back(Json::array({w.TotalCorrectDonutsForWin, N(w.WinOrderBits)}));
  json["winConditions"] = wins;
  json["stations"] = List(s.stations, station);
  json["pushers"] = List(s.pushers, station);
  // Walls have nothing beyond their cell, so the filler is empty.
  json["fixedWalls"] = List(s.fixedWalls, [](const FixedWall&, Json&) {});
  json["togglingConveyorBelts"] = List(s.togglingConveyorBelts, belt);
  json["turntableConveyorBelts"] = List(s.turntableConveyorBelts, belt);
  json["startPoints"] = List(s.startPoints, [](const StartPoint& p, Json& j) {
    j["orientation"] = N(p.orientation());
    j["teleportId"] = p.TeleportId;
  });
  json["endPoints"] = List(s.endPoints, [](const EndPoint& p, Json& j) {
    j["orientation"] = N(p.orientation());
    j["receivingType"] = N(p.ReceivingType());
    j["teleportId"] = p.TeleportId;
  });
  json["startingConveyorBelts"] = List(s.startingConveyorBelts, belt);
  return json;
}

// The option may stand before or after the file. A second plain argument is a usage error.
int Parse(const std::vector<std::string>& args) {
  std::optional<std::string> file;
  std::optional<std::string> name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--name" && i + 1 < args.size()) {
      name = args[++i];
    } else if (!file) {
      file = args[i];
    } else {
      return Usage();
    }
  }
  if (!file) return Usage();
  const auto stage = ParseStageFile(*file, name.value_or(NameOf(*file)));
  if (!stage) return 2;
  std::cout << ToJson(*stage).dump(2) << "\n";
  return 0;
}

// Prints the problems in the order given and returns 1 if at least one is an error. Lesser
// severities are printed but leave the code at 0, so a stage with warnings alone still passes.
int Report(const std::vector<StageProblem>& problems) {
  bool errors = false;
  for (const StageProblem& p : problems) {
    // A problem tied to no stage is listed under its resource instead.
    const std::string& who = p.stage.empty() ? p.resource : p.stage;
    std::cout << who << ": " << SeverityName(p.severity) << ": " << p.text << "\n";
    errors = errors || p.severity == ProblemSeverity::Error;
  }
  return errors ? 1 : 0;
}

// Checks every file before reporting, so one bad text doesn't hide the problems of the others.
// Unreadable and unparsable files become error entries in the same list, and therefore end in exit
// code 1, not the 2 that `parse` and `write` return.
int Validate(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  // Recognised only as the first argument, and it takes exactly one folder.
  if (args[0] == "--catalogue") {
    if (args.size() != 2) return Usage();
    return ValidateCatalogueCommand(args[1]);
  }
  std::vector<StageProblem> problems;
  for (const std::string& file : args) {
    std::optional<std::string> text = ReadStageText(file);
    if (!text) {
      problems.push_back({ProblemSeverity::Error, NameOf(file), "can't be read", file});
      continue;
    }
    try {
      // Calls the parser directly instead of ParseStageFile, because the raw text is needed as
      // well: ValidateStage gets both the record and the text it came from.
      const auto stage = StageParser::ParseLevelData(*text, NameOf(file));
      for (StageProblem& p : ValidateStage(*stage, *text)) problems.push_back(std::move(p));
    } catch (const std::exception& e) {
      // Caught inside the loop, so the remaining files are still checked.
      problems.push_back({ProblemSeverity::Error, NameOf(file), std::string("does not parse: ") + e.what(), file});
    }
  }
  return Report(problems);
}

// Takes a single file. The stage's own fixed belts are handed to the writer as the belts to lay;
// solve passes its found belts in that place, and the opposite flags to print belts alone.
int Write(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  const auto stage = ParseStageFile(args[0], NameOf(args[0]));
  if (!stage) return 2;
  // Exactly the writer's text (it ends without a line break), for byte-wise round trips.
  std::cout << StageParser::GetStageAsString(*stage, stage->startingConveyorBelts, {}, false, false);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  // With argc at 2 both pointers are equal and the list is empty, so the commands can count their
  // arguments without the program or command name.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "parse") return Parse(args);
  if (command == "validate") return Validate(args);
  if (command == "write") return Write(args);
  if (command == "simulate") return SimulateCommand(args);
  if (command == "show") return ShowCommand(args);
  if (command == "hints") return HintsCommand(args);
  if (command == "report") return ReportCommand(args);
  if (command == "solve") {
    // Supplies the two callbacks solve needs. SimulateCommand prints to std::cout, the stream that
    // solve captures while verifying, and it parses the stage again from its path. No --steps is
    // passed, so a verifying play runs for at most the default 5000 steps, and one still undecided
    // then counts as not won.
    return SolveCommand(
        args, [](const std::string& path) { return ParseStageFile(path, NameOf(path)); },
        [](const std::string& stage, const std::string& layout) { return SimulateCommand({stage, "--layout", layout}); },
        std::cout, std::cerr);
  }
  // An unknown command ends here with the same code as a missing one.
  return Usage();
}
