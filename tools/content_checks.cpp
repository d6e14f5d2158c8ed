/*
 * Checks a game's content folder for faults and measures how hard its stages are. ReadCatalogue
 * turns the game data into a Catalogue that holds the stage texts, and each check takes that
 * catalogue read-only, parses what it needs again and returns its own list of problems. The checks
 * on solutions, achievements and the title play layouts in the simulation instead of trusting the
 * files' figures. BuildReport does the slow solver work and stores text hashes beside the results;
 * CheckReport later compares those hashes with the files and judges the stored figures without
 * solving again. CheckCatalogue runs the whole sequence, reading first and then joining the
 * problems of each check.
 */
#include "tools/content_checks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

#include <fmt/format.h>

#include "achievements/achievement_catalogue.h"
#include "achievements/belt_layout_rules.h"
#include "board/game_data_loader.h"
#include "board/stage_data.h"
#include "board/stage_text.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "simulation/layout_solver.h"
#include "simulation/stage_simulation.h"
#include "tools/content_mechanics.h"
#include "tools/content_play.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kWorlds = 12;
constexpr int kStagesPerWorld = 12;
// Upper bound on the steps of a played layout, the same as the simulation's own test run. A
// solution that needs longer counts as not winning.
constexpr std::int32_t kHorizon = StageSimulation::TestIterations;
constexpr std::int32_t kMaxBoard = 16;
constexpr std::size_t kMaxStartPoints = 16;
constexpr int kTitleSoakSteps = 20'000;
constexpr int kTitleWindow = 100;
// The stage count of each demo world in order: six in the first, four in the second. The length of
// this list is also the number of demo worlds CheckShape expects.
const std::vector<int> kDemoWorldSizes = {6, 4};

// Gathers the problems of one check. Take moves the list out, so it is called once, as the check
// returns; on a collector with nothing added it gives an empty list.
class Problems {
 public:
  void Error(const std::string& stage, std::string text) { list_.push_back({ProblemSeverity::Error, stage, std::move(text), {}}); }
  void Warning(const std::string& stage, std::string text) {
    list_.push_back({ProblemSeverity::Warning, stage, std::move(text), {}});
  }
  std::vector<StageProblem> Take() { return std::move(list_); }

 private:
  std::vector<StageProblem> list_;
};

// Drops a leading UTF-8 byte order mark, so that neither the parsers nor the hashes see it: saving
// a file with or without the mark does not make the report stale. A file that can't be read gives
// nullopt, not an empty text.
std::optional<std::string> ReadText(const fs::path& path) {
  std::optional<std::string> text = engine::Files::ReadAll(path.string());
  if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

// Resources are written without an extension, so the last path part is the stage name:
// "Data/Stages/Stage_1_1" gives "Stage_1_1".
std::string NameOfResource(const std::string& resource) { return fs::path(resource).filename().string(); }

// A missing text is no failure here. The entry still gets its name and position, and exists is set
// only when the file was read, so CheckShape can name the stage whose file is absent.
CatalogueStage ReadStage(const fs::path& root, const std::string& resource, std::int32_t world, std::int32_t stage,
                         bool demo) {
  CatalogueStage s;
  s.resource = resource;
  s.name = NameOfResource(resource);
  s.world = world;
  s.stage = stage;
  s.demo = demo;
  if (const auto text = ReadText(root / (resource + ".txt"))) {
    s.text = *text;
    s.exists = true;
  }
  return s;
}

// Cells count from zero, so on a board 8 wide and 6 high the ring is x = 0, x = 7, y = 0 and y =
// 5.
bool OnRing(const StageData& stage, std::int32_t x, std::int32_t y) {
  return x == 0 || y == 0 || x == stage.boardWidth - 1 || y == stage.boardHeight - 1;
}

std::string CellText(GridCell c) { return fmt::format("({}, {})", c.x, c.y); }

// startPoints holds ovens and teleporter exits together; a TeleportId other than zero marks an
// exit.
std::int32_t TeleporterExitCount(const StageData& stage) {
  return static_cast<std::int32_t>(
      std::count_if(stage.startPoints.begin(), stage.startPoints.end(), [](const auto& p) { return p->TeleportId != 0; }));
}

// The layout of a stage read and parsed in its frame; null (and a problem) when it can't be.
struct LoadedLayout {
  // Kept beside the parsed record because the frame, the grid's characters and the hash are taken
  // from the raw text.
  std::string text;
  std::shared_ptr<StageData> record;
};
// Missing and unparsable files both end in nullopt. Pass null for problems where a failure should
// only skip the layout; the messages are then never built.
std::optional<LoadedLayout> LoadLayout(const Catalogue& catalogue, const std::string& folder, const CatalogueStage& stage,
                                       Problems* problems) {
  const fs::path path = LayoutPath(catalogue, folder, stage.name);
  const auto text = ReadText(path);
  if (!text) {
    if (problems) problems->Error(stage.name, fmt::format("{}/{}.txt is missing", folder, stage.name));
    return std::nullopt;
  }
  std::string error;
  auto record = ParseStageText(*text, stage.name, &error);
  if (!record) {
    if (problems) problems->Error(stage.name, fmt::format("{}/{}.txt does not parse: {}", folder, stage.name, error));
    return std::nullopt;
  }
  return LoadedLayout{*text, record};
}

// Takes its values by copy because it sorts them. An even count averages the middle two: 3, 5, 8,
// 10 gives 6.5. No values give 0, which callers must be ready to compare.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

Json Summary(const std::vector<double>& values) {
  // The minimum and maximum of an empty range have no element to read, so this case must return
  // first.
  if (values.empty()) return Json{{"min", 0}, {"median", 0}, {"max", 0}};
  return Json{{"min", *std::min_element(values.begin(), values.end())},
              {"median", Median(values)},
              {"max", *std::max_element(values.begin(), values.end())}};
}

std::vector<std::string> FlagsOf(const StageData& stage) {
  std::vector<std::string> flags;
  if (stage.notSkippable) flags.emplace_back("NotSkippable");
  if (stage.includedInDemo) flags.emplace_back("IncludedInDemo");
  if (stage.forceLandscape) flags.emplace_back("ForceLandscape");
  if (stage.usesReverseConveyors) flags.emplace_back("UsesReversedConveyors");
  return flags;
}

// The solver's states to its first layout, the budget when it has none that wins.
std::pair<std::uint64_t, bool> SolverFigure(const CatalogueStage& stage) {
  const auto record = ParseStageText(stage.text, stage.name, nullptr);
  if (!record) return {kReportSolverBudget, false};
  SolverLimits limits;
  limits.maxStates = kReportSolverBudget;
  // With no time limit, only the state budget can cut the search short. The figure then doesn't
  // depend on how fast the machine is, and a report built elsewhere holds the same numbers.
  limits.maxSeconds = std::numeric_limits<double>::infinity();
  const SolverResult result = Solver::Run(*record, limits);
  if (result.outcome != SolverOutcome::Solved) return {kReportSolverBudget, false};
  // The solver's answer isn't taken at its word: its belts are laid in the stage and played in the
  // simulation. A layout that is solved on paper but doesn't win there counts like no layout, with
  // the full budget as its figure.
  std::vector<LayoutBelt> belts;
  for (const SolverBelt& b : result.belts) belts.push_back({b.cell, b.orientation});
  PlayOptions options;
  options.maxSteps = kHorizon;
  const LayoutRun run = PlayLayout(stage.text, stage.name, belts, options);
  if (run.result != SimulationResult::Won) return {kReportSolverBudget, false};
  return {result.statesExplored, true};
}

}  // namespace

// Main worlds come first, then the demo worlds, each in catalogue order; the title and menu are
// not among them. The pointers lead into this catalogue's own vectors, so they hold only while it
// lives and its stage lists stay unchanged.
std::vector<const CatalogueStage*> Catalogue::PlayableStages() const {
  std::vector<const CatalogueStage*> stages;
  for (const auto& world : worlds) {
    for (const auto& stage : world) stages.push_back(&stage);
  }
  for (const auto& world : demoWorlds) {
    for (const auto& stage : world) stages.push_back(&stage);
  }
  return stages;
}

// Appends to problems and returns a catalogue in either case. The caller must look at loaded
// before using the contents, since a failure halfway can leave some worlds filled in.
Catalogue ReadCatalogue(const fs::path& contentRoot, std::vector<StageProblem>& problems) {
  Catalogue catalogue;
  catalogue.root = contentRoot;
  const fs::path file = contentRoot / "Data" / "game-data.json";
  const auto text = ReadText(file);
  // Records the reason and returns a copy of whatever has been read so far. Each use comes before
  // loaded is set to true.
  auto fail = [&](const std::string& why) {
    problems.push_back({ProblemSeverity::Error, "catalogue", why, "Data/game-data"});
    return catalogue;
  };
  if (!text) return fail("Data/game-data.json can't be read");
  // With exceptions switched off, the parser returns a discarded value for malformed JSON, which
  // the next line turns into a problem.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail("Data/game-data.json is not a JSON object");
  try {
    catalogue.title = ReadStage(contentRoot, json.at("titleData").get<std::string>(), 0, 0, false);
    catalogue.menu = ReadStage(contentRoot, json.at("menuData").get<std::string>(), 0, 0, false);
    // World and stage numbers come from the position in the lists, not from the file names: the
    // third resource of the second world gets world 2, stage 3. CheckShape later holds the names
    // against these numbers. A missing stageData throws and ends in the catch below, while missing
    // notes or side boards become empty values.
    auto worlds = [&](const nlohmann::json& list, bool demo, std::vector<std::vector<CatalogueStage>>& out) {
      std::int32_t w = 0;
      for (const auto& world : list) {
        ++w;
        std::vector<CatalogueStage> stages;
        std::int32_t s = 0;
        for (const auto& resource : world.at("stageData")) {
          stages.push_back(ReadStage(contentRoot, resource.get<std::string>(), w, ++s, demo));
        }
        out.push_back(std::move(stages));
        // Notes and side boards are kept for the main worlds only, one entry for each, so that an
        // index into worlds fits these two lists as well.
        if (!demo) {
          catalogue.worldNotes.push_back(world.value("notes", std::string()));
          std::vector<std::string> side;
          for (const auto& r : world.value("sideBoard", nlohmann::json::array())) side.push_back(r.get<std::string>());
          catalogue.sideBoards.push_back(side);
        }
      }
    };
    worlds(json.at("worldDatas"), false, catalogue.worlds);
    worlds(json.at("demoDatas"), true, catalogue.demoWorlds);
  } catch (const std::exception& e) {
    return fail(std::string("Data/game-data.json lacks a field or holds a wrong type: ") + e.what());
  }
  // Set last, after all required fields were read without an exception.
  catalogue.loaded = true;
  return catalogue;
}

fs::path LayoutPath(const Catalogue& catalogue, const std::string& folder, const std::string& name) {
  return catalogue.root / "Data" / folder / (name + ".txt");
}

std::vector<StageProblem> CheckShape(const Catalogue& catalogue) {
  Problems p;
  // An unloaded catalogue already has its problem from ReadCatalogue. Returning here, as the other
  // checks do, avoids a row of follow-up messages about missing worlds.
  if (!catalogue.loaded) return p.Take();
  if (catalogue.title.resource != "Data/Stages/Title") p.Error("catalogue", "the title stage must be Data/Stages/Title");
  if (catalogue.menu.resource != "Data/Stages/Menu") p.Error("catalogue", "the menu stage must be Data/Stages/Menu");
  if (catalogue.worlds.size() != kWorlds) {
    p.Error("catalogue", fmt::format("{} worlds, not {}", catalogue.worlds.size(), kWorlds));
  }
  for (std::size_t w = 0; w < catalogue.worlds.size(); ++w) {
    if (catalogue.worlds[w].size() != kStagesPerWorld) {
      p.Error("catalogue", fmt::format("world {} has {} stages, not {}", w + 1, catalogue.worlds[w].size(), kStagesPerWorld));
    }
    if (w < catalogue.worldNotes.size() && catalogue.worldNotes[w].empty()) {
      p.Error("catalogue", fmt::format("world {} has no notes naming its mechanic", w + 1));
    }
    if (w < catalogue.sideBoards.size() && !catalogue.sideBoards[w].empty()) {
      p.Error("catalogue", fmt::format("world {} has a side board", w + 1));
    }
  }
  if (catalogue.demoWorlds.size() != kDemoWorldSizes.size()) {
    p.Error("catalogue", fmt::format("{} demo worlds, not {}", catalogue.demoWorlds.size(), kDemoWorldSizes.size()));
  }
  // Stops at the shorter of the two lists. A wrong number of demo worlds was reported above, and
  // indexing past either end would be undefined.
  for (std::size_t w = 0; w < catalogue.demoWorlds.size() && w < kDemoWorldSizes.size(); ++w) {
    if (catalogue.demoWorlds[w].size() != static_cast<std::size_t>(kDemoWorldSizes[w])) {
      p.Error("catalogue", fmt::format("demo world {} has {} stages, not {}", w + 1, catalogue.demoWorlds[w].size(),
                                       kDemoWorldSizes[w]));
    }
  }
  // Serves twice: a failed insert reveals a stage listed twice, and the finished set tells below
  // which layout files belong to a stage.
  std::set<std::string> names;
  for (const CatalogueStage* s : catalogue.PlayableStages()) {
    // Position decides the name. The fourth entry of the second demo world must be Demo_2_4, so
    // swapping two entries in the game data is reported for both.
    const std::string expected = fmt::format("{}_{}_{}", s->demo ? "Demo" : "Stage", s->world, s->stage);
    if (s->name != expected) p.Error(s->name, fmt::format("stands where {} belongs", expected));
    if (s->resource != "Data/Stages/" + s->name) p.Error(s->name, "its text must lie in Data/Stages/");
    if (!names.insert(s->name).second) p.Error(s->name, "is listed twice");
    if (!s->exists) p.Error(s->name, fmt::format("{}.txt does not exist", s->resource));
    for (const char* folder : {"Hints", "Hints2", "StageSolutions"}) {
      if (!fs::exists(LayoutPath(catalogue, folder, s->name))) {
        p.Error(s->name, fmt::format("Data/{}/{}.txt does not exist", folder, s->name));
      }
    }
  }
  // The title and menu are not playable stages, so they need a text but no hints or solution.
  for (const CatalogueStage* s : {&catalogue.title, &catalogue.menu}) {
    if (!s->exists) p.Error(s->name, fmt::format("{}.txt does not exist", s->resource));
  }
  // The reverse of the test above: each file in a layout folder must have a stage. This catches
  // layouts left behind when a stage is renamed or removed.
  for (const char* folder : {"Hints", "Hints2", "StageSolutions"}) {
    const fs::path dir = catalogue.root / "Data" / folder;
    // Iterating a directory that isn't there would throw. Its absence is already reported above,
    // once for each stage whose file is missing.
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().stem().string();
      if (!names.contains(name)) p.Error(name, fmt::format("Data/{}/{} belongs to no stage", folder, entry.path().filename().string()));
    }
  }
  return p.Take();
}

std::vector<StageProblem> CheckValidation(const Catalogue& catalogue) {
  Problems p;
  if (!catalogue.loaded) return p.Take();
  // The game's own loader, as the game builds the catalogue.
  const fs::path previous = engine::Resources::ContentRoot();
  // The content root is shared by the whole process. It points at this catalogue only during the
  // load and is then put back, so code that runs later reads from the root it had before.
  engine::Resources::SetContentRoot(catalogue.root);
  const CatalogueLoad load = GameDataLoader::Load(GameDataManager::GAME_DATA_PATH);
  engine::Resources::SetContentRoot(previous);
  std::vector<StageProblem> problems = load.problems;
  // The same checks with the stage text's rows, for every stage.
  std::vector<const CatalogueStage*> all = catalogue.PlayableStages();
  all.push_back(&catalogue.title);
  all.push_back(&catalogue.menu);
  std::set<std::string> seen;
  // Stage and text together identify a problem. The second pass below validates the same stages
  // again, now with their text, and adds only what the loader did not say already.
  for (const StageProblem& problem : problems) seen.insert(problem.stage + problem.text);
  for (const CatalogueStage* s : all) {
    // CheckShape reports a missing file; parsing its absent text would only add a second, less
    // helpful message.
    if (!s->exists) continue;
    std::string error;
    const auto record = ParseStageText(s->text, s->name, &error);
    if (!record) {
      problems.push_back({ProblemSeverity::Error, s->name, "does not parse: " + error, s->resource});
      continue;
    }
    for (StageProblem& problem : ValidateStage(*record, s->text)) {
      if (!seen.contains(problem.stage + problem.text)) problems.push_back(std::move(problem));
    }
  }
  std::vector<StageProblem> kept;
  for (StageProblem& problem : problems) {
    // The title's factory runs forever: its win order counts more than it can.
    const bool title = problem.stage == catalogue.title.name || problem.stage == "Title Stage";
    // Only a warning is dropped, and only for the title. An error with the same opening words
    // stays, as does the same warning on another stage.
    if (title && problem.severity == ProblemSeverity::Warning && problem.text.starts_with("WinOrder count")) continue;
    kept.push_back(std::move(problem));
  }
  return kept;
}

std::vector<StageProblem> CheckFrames(const Catalogue& catalogue) {
  Problems p;
  if (!catalogue.loaded) return p.Take();
  std::vector<const CatalogueStage*> all = catalogue.PlayableStages();
  all.push_back(&catalogue.title);
  all.push_back(&catalogue.menu);
  for (const CatalogueStage* s : all) {
    const auto record = ParseStageText(s->text, s->name, nullptr);
    if (!record) continue;  // reported by the validation
    if (record->boardWidth > kMaxBoard || record->boardHeight > kMaxBoard) {
      p.Error(s->name, fmt::format("board of {} x {} exceeds {} x {}", record->boardWidth, record->boardHeight, kMaxBoard, kMaxBoard));
    }
    if (record->startPoints.size() > kMaxStartPoints) {
      p.Error(s->name, fmt::format("{} ovens and teleporter exits exceed {}", record->startPoints.size(), kMaxStartPoints));
    }
    // A board of equal sides passes; only one wider than high needs the flag.
    if (!record->forceLandscape && record->boardWidth > record->boardHeight) {
      p.Error(s->name, "is wider than high as the player sees it, without ForceLandscape");
    }
    // The outer ring is the frame: only ovens, exits and teleporter ends stand there.
    auto inside = [&](const auto& pieces, const char* kind) {
      for (const auto& piece : pieces) {
        if (OnRing(*record, piece->X(), piece->Y())) {
          p.Error(s->name, fmt::format("{} at {} stands on the outer ring", kind, CellText({piece->X(), piece->Y()})));
        }
      }
    };
    inside(record->stations, "station");
    inside(record->pushers, "pusher");
    inside(record->fixedWalls, "wall");
    inside(record->togglingConveyorBelts, "splitter");
    inside(record->turntableConveyorBelts, "turntable");
    inside(record->startingConveyorBelts, "fixed belt");
    // Ovens and teleporter exits are both in startPoints, so this holds teleporter exits to the
    // ring too, although the message speaks of an oven.
    for (const auto& piece : record->startPoints) {
      if (!OnRing(*record, piece->X(), piece->Y())) p.Error(s->name, fmt::format("oven at {} is not on the outer ring", CellText({piece->X(), piece->Y()})));
    }
    for (const auto& piece : record->endPoints) {
      if (!OnRing(*record, piece->X(), piece->Y())) p.Error(s->name, fmt::format("exit at {} is not on the outer ring", CellText({piece->X(), piece->Y()})));
    }
    // Compares addresses, which works because the list was filled with pointers to these two
    // members. They have no layouts, so the rest doesn't concern them.
    if (s == &catalogue.title || s == &catalogue.menu) continue;

    // The frame is read from the text for stage and layouts alike, so the two can be compared
    // directly.
    const StageFrame frame = FrameOf(s->text, s->name);
    const auto pieces = StageCells(*record);
    for (const char* folder : {"Hints", "Hints2", "StageSolutions"}) {
      const auto layout = LoadLayout(catalogue, folder, *s, nullptr);
      if (!layout) continue;  // reported by the shape check
      const StageFrame own = FrameOf(layout->text, s->name);
      const std::string what = fmt::format("{}/{}.txt", folder, s->name);
      // A layout is parsed from its own text alone. Its belt cells can be matched with the stage's
      // cells only if both have the same size and the same orientation.
      if (own.textWidth != frame.textWidth || own.textHeight != frame.textHeight || own.forceLandscape != frame.forceLandscape) {
        p.Error(s->name, fmt::format("{} has a {} x {}{} frame, the stage {} x {}{}", what, own.textWidth, own.textHeight,
                                     own.forceLandscape ? " landscape" : "", frame.textWidth, frame.textHeight,
                                     frame.forceLandscape ? " landscape" : ""));
      }
      // Layout grids may hold only the characters in this set. The search ends at the first bad
      // row, so a file gives one problem here however many characters are wrong.
      for (const auto& row : stage_text::GridRows(layout->text)) {
        if (std::any_of(row.begin(), row.end(), [](char32_t c) { return std::u32string_view(U"*JUI-").find(c) == std::u32string_view::npos; })) {
          p.Error(s->name, what + " holds a character other than a belt's");
          break;
        }
      }
      // Ring and pieces are those of the stage, not of the layout's own record, since the belts
      // will be laid on the stage. The ring is tested first, so a belt on a ring piece is reported
      // once.
      for (const LayoutBelt& belt : BeltsOf(*layout->record)) {
        if (OnRing(*record, belt.cell.x, belt.cell.y)) {
          p.Error(s->name, fmt::format("{}: the belt at {} lies on the outer ring", what, CellText(belt.cell)));
        } else if (pieces.contains(belt.cell)) {
          p.Error(s->name, fmt::format("{}: the belt at {} lies on a piece of the stage", what, CellText(belt.cell)));
        }
      }
    }
  }
  return p.Take();
}

std::vector<StageProblem> CheckSolutions(const Catalogue& catalogue) {
  Problems p;
  if (!catalogue.loaded) return p.Take();
  PlayOptions horizon;
  horizon.maxSteps = kHorizon;
  for (const CatalogueStage* s : catalogue.PlayableStages()) {
    const auto record = ParseStageText(s->text, s->name, nullptr);
    if (!record) continue;
    const auto solution = LoadLayout(catalogue, "StageSolutions", *s, nullptr);
    if (!solution) continue;
    const std::vector<LayoutBelt> belts = BeltsOf(*solution->record);
    LayoutRun run;
    // An exception from the simulation becomes a problem of this stage, and the loop goes on with
    // the next one.
    try {
      run = PlayLayout(s->text, s->name, belts, horizon);
      // Plays the stage a second time with no player belts. If the fixed belts win alone, there is
      // no puzzle left.
      if (PlayLayout(s->text, s->name, {}, horizon).result == SimulationResult::Won) {
        p.Error(s->name, "wins without any belt of the player");
      }
    } catch (const std::exception& e) {
      p.Error(s->name, std::string("the simulation can't play it: ") + e.what());
      continue;
    }
    for (GridCell cell : run.skipped) p.Error(s->name, fmt::format("the solution's belt at {} can't be laid", CellText(cell)));
    if (run.result != SimulationResult::Won) {
      p.Error(s->name, fmt::format("the solution does not win before step {} (result {})", kHorizon, static_cast<int>(run.result)));
      // The remaining tests read the course of a winning run, such as its win step and the order
      // its belts were fed, so they make no sense without one.
      continue;
    }
    if (run.predicted != SimulationResult::Won) {
      p.Error(s->name, fmt::format("the solution wins but the prediction is {}", static_cast<int>(run.predicted)));
    }
    // The step at which the played run wins should equal the test run's count. With two or more
    // teleporter exits a difference is only a warning; with none or one it is an error.
    if (run.resultStep != run.testStepCount) {
      const std::string text = fmt::format("the solution wins at step {}, the test run at {}", run.resultStep, run.testStepCount);
      if (TeleporterExitCount(*record) > 1) {
        p.Warning(s->name, text);
      } else {
        p.Error(s->name, text);
      }
    }
    // firstDonutStep runs parallel to belts, index by index; a negative value means that no donut
    // reached the belt. Such a belt doesn't stop the solution from winning, hence a warning.
    for (std::size_t i = 0; i < belts.size(); ++i) {
      if (run.firstDonutStep[i] < 0) p.Warning(s->name, fmt::format("the solution's belt at {} never carries a donut", CellText(belts[i].cell)));
    }
    // Hints: the first third and two thirds of the belts in the order the winning run feeds them.
    const std::vector<LayoutBelt> ordered = BeltsInFeedOrder(belts, run);
    const auto [size1, size2] = HintSizes(belts.size());
    std::vector<std::set<std::pair<int, int>>> hintSets;
    for (const auto& [folder, size] : {std::pair{"Hints", size1}, std::pair{"Hints2", size2}}) {
      const auto hint = LoadLayout(catalogue, folder, *s, nullptr);
      if (!hint) {
        // An empty set holds the place of a missing hint, so that index 0 stays Hints and index 1
        // stays Hints2 for the comparison after the loop.
        hintSets.emplace_back();
        continue;
      }
      const std::vector<LayoutBelt> hintBelts = BeltsOf(*hint->record);
      const std::string what = fmt::format("{}/{}.txt", folder, s->name);
      std::set<std::pair<int, int>> cells;
      for (const LayoutBelt& b : hintBelts) cells.insert({b.cell.x, b.cell.y});
      hintSets.push_back(cells);
      const auto n = hintBelts.size();
      // One belt more or less is accepted: for a size of 4, hints of 3, 4 or 5 belts pass. The 1
      // is added to n instead of taken from size because the values are unsigned and 0 - 1 would
      // wrap to a huge number.
      if (n + 1 < size || n > size + 1) p.Error(s->name, fmt::format("{} has {} belts, not about {}", what, n, size));
      std::set<std::pair<int, int>> prefix;
      // The prefix is as long as the hint itself, not as long as the ideal size, so a hint within
      // the tolerance isn't reported again for its length. The smaller bound keeps the index
      // inside ordered.
      for (std::size_t i = 0; i < std::min(n, ordered.size()); ++i) prefix.insert({ordered[i].cell.x, ordered[i].cell.y});
      bool fromSolution = true;
      // Compares whole belts, while the prefix test compares cells only. A hint belt in the right
      // cell but turned another way is caught here.
      for (const LayoutBelt& b : hintBelts) fromSolution = fromSolution && std::find(belts.begin(), belts.end(), b) != belts.end();
      if (!fromSolution) {
        p.Error(s->name, what + " holds a belt the solution does not");
      } else if (cells != prefix) {
        p.Error(s->name, what + " is not the first belts the winning run feeds");
      }
      // Solutions of up to three belts are exempt, as a hint may be off by one belt and can then
      // be nearly the whole solution.
      if (belts.size() > 3 && PlayLayout(s->text, s->name, hintBelts, horizon).result == SimulationResult::Won) {
        p.Error(s->name, what + " wins on its own");
      }
    }
    // A missing or empty hint is left out. std::includes needs sorted ranges, which std::set
    // provides. The size test makes the subset a strict one: two equal hints would pass includes
    // but give the player nothing new.
    if (hintSets.size() == 2 && !hintSets[0].empty() && !hintSets[1].empty()) {
      const bool subset = std::includes(hintSets[1].begin(), hintSets[1].end(), hintSets[0].begin(), hintSets[0].end());
      if (!subset || hintSets[0].size() >= hintSets[1].size()) p.Error(s->name, "hint 1 is not a smaller part of hint 2");
    }
  }
  return p.Take();
}

std::vector<StageProblem> CheckMechanicsOrder(const Catalogue& catalogue) {
  Problems p;
  if (!catalogue.loaded) return p.Take();
  std::map<Mechanic, std::pair<int, int>> firstUse;
  for (const auto& world : catalogue.worlds) {
    for (const CatalogueStage& s : world) {
      const auto record = ParseStageText(s.text, s.name, nullptr);
      if (!record) continue;
      for (Mechanic m : MechanicsOf(*record)) {
        // Stages are visited in playing order and only the first sighting is stored, so each entry
        // is the earliest use. Demo worlds don't take part.
        if (!firstUse.contains(m)) firstUse[m] = {s.world, s.stage};
      }
    }
  }
  for (const MechanicIntroduction& intro : MechanicIntroductions()) {
    const std::string introName = fmt::format("Stage_{}_{}", intro.world, intro.stage);
    // The first use has to be exactly the introducing stage. A mechanic that no main stage uses is
    // put down to the stage meant to introduce it.
    const auto found = firstUse.find(intro.mechanic);
    if (found == firstUse.end()) {
      p.Error(introName, fmt::format("introduces {}, but no stage uses it", intro.name));
    } else if (found->second != std::pair(intro.world, intro.stage)) {
      p.Error(fmt::format("Stage_{}_{}", found->second.first, found->second.second),
              fmt::format("uses {} before {} introduces it", intro.name, introName));
    }
  }
  // The long run that makes speeding up worth it.
  if (catalogue.worlds.size() >= 1 && catalogue.worlds[0].size() >= static_cast<std::size_t>(kLongRunStage)) {
    // kLongRunStage counts from 1, hence the minus one; the size test above makes sure the stage
    // is there.
    const CatalogueStage& s = catalogue.worlds[0][kLongRunStage - 1];
    const auto solution = LoadLayout(catalogue, "StageSolutions", s, nullptr);
    if (solution) {
      PlayOptions options;
      options.maxSteps = kHorizon;
      const LayoutRun run = PlayLayout(s.text, s.name, BeltsOf(*solution->record), options);
      // Winning too early is the only fault looked for. A solution that doesn't win at all is the
      // concern of CheckSolutions.
      if (run.result == SimulationResult::Won && run.resultStep < kLongRunSteps) {
        p.Error(s.name, fmt::format("is the long run, yet its solution wins at step {} (at least {})", run.resultStep, kLongRunSteps));
      }
    }
  }
  return p.Take();
}

std::vector<StageProblem> CheckTitleMenuAndDemo(const Catalogue& catalogue) {
  Problems p;
  if (!catalogue.loaded) return p.Take();
  // The title's factory runs forever.
  const CatalogueStage& title = catalogue.title;
  if (const auto record = ParseStageText(title.text, title.name, nullptr)) {
    if (!record->pushers.empty() || !record->fixedWalls.empty() || !record->togglingConveyorBelts.empty() ||
        !record->turntableConveyorBelts.empty()) {
      p.Error(title.name, "holds pieces other than ovens, stations, fixed belts and exits");
    }
    for (const auto& point : record->startPoints) {
      if (point->TeleportId != 0) p.Error(title.name, "holds a teleporter");
    }
    const auto ovens = static_cast<std::int64_t>(record->startPoints.size());
    const auto exits = static_cast<std::int64_t>(record->endPoints.size());
    if (record->winConditions.empty()) p.Error(title.name, "has no win order");
    for (const WinCondition& condition : record->winConditions) {
      // The count has to be at least ovens plus exits. With 3 ovens and 2 exits the bound is 4, so
      // a count of 4 is reported and 5 passes.
      if (condition.TotalCorrectDonutsForWin <= ovens + exits - 1) {
        p.Error(title.name, fmt::format("WinOrder count {} can be reached, so the factory would stop", condition.TotalCorrectDonutsForWin));
      }
    }
    PlayOptions soak;
    // Plays the title with its fixed belts only, far longer than a normal stage, and records each
    // delivery step for the windows below.
    soak.maxSteps = kTitleSoakSteps;
    soak.recordDeliveries = true;
    const LayoutRun run = PlayLayout(title.text, title.name, {}, soak);
    // None means the run was still going when the steps ran out, which is what the title needs.
    // Both a win and a loss would stop the factory.
    if (run.result != SimulationResult::None) {
      p.Error(title.name, fmt::format("its factory ends at step {} with result {}", run.resultStep, static_cast<int>(run.result)));
    }
    // Divides the run into 200 windows of 100 steps; a delivery at step 250 marks window 2. The
    // index fits as long as delivery steps stay below kTitleSoakSteps.
    std::vector<bool> window(kTitleSoakSteps / kTitleWindow, false);
    for (std::int32_t step : run.deliverySteps) window[static_cast<std::size_t>(step / kTitleWindow)] = true;
    // Window 0 is not tested, so the first donut may take until step 199 to arrive. If the factory
    // ended early, the later windows are empty for that reason and are not reported as well. Only
    // the first gap is named.
    for (std::size_t w = 1; w < window.size() && run.result == SimulationResult::None; ++w) {
      if (!window[w]) {
        p.Error(title.name, fmt::format("delivers no donut in steps {} to {}", w * kTitleWindow, (w + 1) * kTitleWindow - 1));
        break;
      }
    }
    const std::int32_t cells = record->boardWidth * record->boardHeight;
    // At most half the cells may hold donuts at once: on 80 cells 40 pass and 41 don't. Doubling
    // the count avoids the rounding of a division when the number of cells is odd.
    if (run.mostDonutsOnBoard * 2 > cells) {
      p.Error(title.name, fmt::format("holds {} donuts at once on {} cells", run.mostDonutsOnBoard, cells));
    }
  }
  if (!ParseStageText(catalogue.menu.text, catalogue.menu.name, nullptr)) p.Error(catalogue.menu.name, "does not parse");

  // Flags: the first stages can't be skipped; the kiosk plays the demo worlds and these stages.
  const std::set<std::string> notSkippable = {"Stage_1_1", "Stage_1_2", "Stage_1_3"};
  const std::set<std::string> inDemo = {"Stage_1_1", "Stage_1_2", "Stage_1_3", "Stage_1_4", "Stage_1_5",
                                        "Stage_1_6", "Stage_2_1", "Stage_2_2", "Stage_3_1", "Stage_3_2"};
  for (const CatalogueStage* s : catalogue.PlayableStages()) {
    const auto record = ParseStageText(s->text, s->name, nullptr);
    if (!record) continue;
    // Demo stages are held to their demo flag only; the two name lists above cover the main
    // worlds.
    if (s->demo) {
      if (!record->includedInDemo) p.Error(s->name, "is a demo stage without IncludedInDemo");
      continue;
    }
    // The flag must match the list in both directions: a listed stage without it and an unlisted
    // stage with it are both problems. The same goes for the demo flag below.
    if (record->notSkippable != notSkippable.contains(s->name)) {
      p.Error(s->name, record->notSkippable ? "must not be NotSkippable" : "must be NotSkippable");
    }
    if (record->includedInDemo != inDemo.contains(s->name)) {
      p.Error(s->name, record->includedInDemo ? "must not be IncludedInDemo" : "must be IncludedInDemo");
    }
  }
  return p.Take();
}

std::vector<StageProblem> CheckAchievements(const Catalogue& catalogue) {
  Problems p;
  if (!catalogue.loaded) return p.Take();
  for (const AchievementCatalogue::StageAchievement& entry : AchievementCatalogue::StageAchievements()) {
    // The order of the conditions matters. The world is proven to be in range before it is used as
    // an index to find how many stages that world has.
    const bool shipped = entry.world >= 1 && entry.world <= static_cast<std::int32_t>(catalogue.worlds.size()) &&
                         entry.stage >= 1 &&
                         entry.stage <= static_cast<std::int32_t>(catalogue.worlds[static_cast<std::size_t>(entry.world - 1)].size());
    if (!shipped) {
      p.Error("catalogue", fmt::format("the achievements' stage table names Stage_{}_{}, which is not shipped", entry.world, entry.stage));
    }
  }
  // Patient counts the steps of the winning run: more than this many.
  constexpr std::int32_t kPatientSteps = 249;
  constexpr std::int32_t kClockworkExits = 3;
  constexpr std::uint8_t kAllToppings = 31;
  // Each of the three needs just one solution in the main worlds that makes it possible, so they
  // are gathered over all stages and judged after the loop.
  bool patient = false;
  bool clockwork = false;
  bool lonely = false;
  PlayOptions horizon;
  horizon.maxSteps = kHorizon;
  for (const auto& world : catalogue.worlds) {
    for (const CatalogueStage& s : world) {
      const auto solution = LoadLayout(catalogue, "StageSolutions", s, nullptr);
      if (!solution) continue;
      const std::vector<LayoutBelt> belts = BeltsOf(*solution->record);
      std::optional<GridCell> lonelyCell;
      PlayOptions options = horizon;
      // The search for a free cell is needed only until one stage has proven the achievement.
      // After that, layouts are played without the callback.
      if (!lonely) {
        options.afterReset = [&](const StageSimulation& simulation, const StageData& stage) {
          // Looks at the cells inside the ring only: on a board 8 wide and 6 high, x runs from 1
          // to 6 and y from 1 to 4. Both loop conditions test lonelyCell, so the first match ends
          // the whole search.
          for (std::int32_t y = 1; y + 1 < stage.boardHeight && !lonelyCell; ++y) {
            for (std::int32_t x = 1; x + 1 < stage.boardWidth && !lonelyCell; ++x) {
              if (BeltLayoutRules::IsEmptyCell(simulation, stage, x, y) && BeltLayoutRules::IsLonelyCell(simulation, stage, x, y)) {
                lonelyCell = GridCell{x, y};
              }
            }
          }
        };
      }
      const LayoutRun run = PlayLayout(s.text, s.name, belts, options);
      if (run.result != SimulationResult::Won) continue;  // the solutions check says so
      // resultStep counts from 0, so one is added to get the number of steps. A win at step 248
      // makes 249 steps and isn't enough; a win at step 249 makes 250 and is.
      patient = patient || run.resultStep + 1 > kPatientSteps;
      clockwork = clockwork || run.mostExitsFirstFedInOneStep >= kClockworkExits;
      if (lonelyCell) {
        // A stray belt in an empty corner of a winning layout.
        std::vector<LayoutBelt> withStray = belts;
        withStray.push_back({*lonelyCell, Orientation::Up});
        bool hasLonely = false;
        PlayOptions check = horizon;
        check.afterReset = [&](const StageSimulation& simulation, const StageData& stage) {
          hasLonely = BeltLayoutRules::HasLonelyBelt(simulation, stage);
        };
        const auto strayRun = PlayLayout(s.text, s.name, withStray, check);
        // Finding the cell isn't enough: with the stray belt in place, the rules must see a lonely
        // belt and the layout must still win. Plain assignment is right because lonelyCell is only
        // set while lonely is false, so a failed try leaves it false and the next stage is tried.
        lonely = hasLonely && strayRun.result == SimulationResult::Won;
      }
    }
  }
  if (!patient) p.Error("catalogue", fmt::format("no solution wins after more than {} steps (Patient)", kPatientSteps));
  if (!clockwork) p.Error("catalogue", fmt::format("no solution gives {} exits their first donut in one step (Clockwork)", kClockworkExits));
  if (!lonely) p.Error("catalogue", "no winning layout has room for a lonely belt (Lonely)");

  // SymmetryisBeautiful: 12-5's solution is mirror-symmetric and delivers a donut with every topping.
  if (catalogue.worlds.size() >= 12 && catalogue.worlds[11].size() >= 5) {
    const CatalogueStage& s = catalogue.worlds[11][4];
    if (const auto solution = LoadLayout(catalogue, "StageSolutions", s, nullptr)) {
      bool symmetric = false;
      bool allToppings = false;
      PlayOptions options = horizon;
      // Symmetry is judged on the simulation with the solution's belts in it, so the test has to
      // run inside PlayLayout. The win conditions are read in the same place; one that asks for
      // exactly this set of bits is enough.
      options.afterReset = [&](const StageSimulation& simulation, const StageData& stage) {
        symmetric = BeltLayoutRules::AreBeltsSymmetric(simulation, stage);
        for (const WinCondition& condition : stage.winConditions) allToppings = allToppings || condition.WinOrderBits == kAllToppings;
      };
      const LayoutRun run = PlayLayout(s.text, s.name, BeltsOf(*solution->record), options);
      if (!symmetric) p.Error(s.name, "the solution is not mirror-symmetric (SymmetryisBeautiful)");
      // The condition alone says what the stage asks for; only a win shows that the solution
      // delivers it.
      if (!allToppings || run.result != SimulationResult::Won) {
        p.Error(s.name, "the solution does not win by delivering donuts with every topping (SymmetryisBeautiful)");
      }
    }
  }
  return p.Take();
}

fs::path ReportPath(const Catalogue& catalogue) { return catalogue.root / "Data" / "DifficultyReport.json"; }

nlohmann::ordered_json BuildReport(const Catalogue& catalogue) {
  Json stages = Json::array();
  // World number, then figure name, then one value for each stage. Only main stages are entered,
  // so the demo worlds don't shift a summary.
  std::map<int, std::map<std::string, std::vector<double>>> figures;
  PlayOptions horizon;
  horizon.maxSteps = kHorizon;
  for (const CatalogueStage* s : catalogue.PlayableStages()) {
    const auto record = ParseStageText(s->text, s->name, nullptr);
    if (!record) continue;
    // ordered_json writes keys in the order they are added, so the order of these assignments is
    // the order in the report file.
    Json entry;
    entry["name"] = s->name;
    entry["world"] = s->world;
    entry["stage"] = s->stage;
    entry["demo"] = s->demo;
    entry["width"] = record->boardWidth;
    entry["height"] = record->boardHeight;
    Json mechanics = Json::array();
    for (Mechanic m : MechanicsOf(*record)) mechanics.push_back(std::string(MechanicName(m)));
    entry["mechanics"] = mechanics;
    entry["flags"] = FlagsOf(*record);
    std::vector<LayoutBelt> belts;
    // A missing layout leaves its text empty, just as CheckReport falls back to an empty text, so
    // both sides hash the same thing.
    std::string texts[3];
    const char* folders[] = {"Hints", "Hints2", "StageSolutions"};
    for (int i = 0; i < 3; ++i) {
      if (const auto layout = LoadLayout(catalogue, folders[i], *s, nullptr)) {
        texts[i] = layout->text;
        // Index 2 is StageSolutions: only the solution's belts are played and counted, while the
        // hints matter for their hashes alone.
        if (i == 2) belts = BeltsOf(*layout->record);
      }
    }
    const LayoutRun run = PlayLayout(s->text, s->name, belts, horizon);
    entry["solutionBelts"] = belts.size();
    entry["winStep"] = run.result == SimulationResult::Won ? run.resultStep : -1;
    entry["predicted"] = static_cast<int>(run.predicted);
    entry["testStepCount"] = run.testStepCount;
    entry["mostExitsFirstFedInOneStep"] = run.mostExitsFirstFedInOneStep;
    // The slow part of the report, as it may search up to the state budget for each stage. This is
    // why the figures are stored and CheckReport reads them back.
    const auto [states, wins] = SolverFigure(*s);
    entry["solverStates"] = states;
    entry["solverFirstLayoutWins"] = wins;
    // These four keys must stay the same as those in CheckReport, or the whole report would look
    // stale.
    entry["hashes"] = Json{{"stage", TextHash(s->text)},
                           {"hint1", TextHash(texts[0])},
                           {"hint2", TextHash(texts[1])},
                           {"solution", TextHash(texts[2])}};
    stages.push_back(entry);
    if (!s->demo) {
      figures[s->world]["solutionBelts"].push_back(static_cast<double>(belts.size()));
      figures[s->world]["winStep"].push_back(run.resultStep);
      figures[s->world]["solverStates"].push_back(static_cast<double>(states));
    }
  }
  Json worlds = Json::array();
  for (const auto& [world, values] : figures) {
    Json entry;
    entry["world"] = world;
    // at() finds each key because the three figures are added together for each main stage. A new
    // figure has to be added both there and here.
    for (const char* key : {"solutionBelts", "winStep", "solverStates"}) entry[key] = Summary(values.at(key));
    worlds.push_back(entry);
  }
  Json report;
  report["solverStateBudget"] = kReportSolverBudget;
  report["worlds"] = worlds;
  report["stages"] = stages;
  return report;
}

std::vector<StageProblem> CheckReport(const Catalogue& catalogue, const nlohmann::json& report) {
  Problems p;
  // Malformed JSON arrives as a discarded value, which is not an object and ends here too.
  // contains has to come before the subscript, because reading a missing key from a const object
  // is undefined.
  if (!report.is_object() || !report.contains("stages") || !report["stages"].is_array()) {
    p.Error("catalogue", "Data/DifficultyReport.json is not a report; run `glazeworks-stage report --catalogue content --write`");
    return p.Take();
  }
  std::map<std::string, nlohmann::json> entries;
  // Indexed by name, so the order of stages in the report doesn't matter. If a name occurs twice,
  // the later entry replaces the earlier one.
  for (const auto& entry : report["stages"]) entries[entry.value("name", std::string())] = entry;
  std::map<int, std::vector<std::pair<int, nlohmann::json>>> worlds;
  bool stale = false;
  for (const CatalogueStage* s : catalogue.PlayableStages()) {
    const auto found = entries.find(s->name);
    if (found == entries.end()) {
      p.Error(s->name, "is missing from the difficulty report");
      stale = true;
      continue;
    }
    const nlohmann::json& entry = found->second;
    // Reads the current file without parsing it, since only its text is hashed.
    auto text = [&](const char* folder) { return ReadText(LayoutPath(catalogue, folder, s->name)).value_or(""); };
    const std::pair<const char*, std::string> hashes[] = {{"stage", TextHash(s->text)},
                                                          {"hint1", TextHash(text("Hints"))},
                                                          {"hint2", TextHash(text("Hints2"))},
                                                          {"solution", TextHash(text("StageSolutions"))}};
    for (const auto& [key, hash] : hashes) {
      if (entry.value("/hashes"_json_pointer / key, std::string()) != hash) {
        p.Error(s->name, fmt::format("the difficulty report is stale: its {} text changed", key));
        stale = true;
      }
    }
    if (!s->demo) worlds[s->world].emplace_back(s->stage, entry);
  }
  // When every stage was found above, a different count can only come from entries that belong to
  // no stage, such as one that was removed from the catalogue.
  if (entries.size() != catalogue.PlayableStages().size()) {
    p.Error("catalogue", "the difficulty report lists stages the catalogue does not");
    stale = true;
  }
  // Figures from older texts say nothing about the present stages, so the difficulty is judged
  // only when each hash fits.
  if (stale) return p.Take();

  // The default 0.0 also sets the type: whole numbers in the report come back as double, ready for
  // Median.
  auto belts = [](const nlohmann::json& e) { return e.value("solutionBelts", 0.0); };
  std::map<int, double> medians;
  for (const auto& [world, list] : worlds) {
    std::vector<double> all;
    std::vector<double> early;
    std::vector<double> late;
    int easy = 0;
    for (const auto& [stage, entry] : list) {
      all.push_back(belts(entry));
      // Stages 5 to 8 belong to neither group; they count only towards the median of the whole
      // world.
      if (stage <= 4) early.push_back(belts(entry));
      if (stage >= 9) late.push_back(belts(entry));
      // A stage counts as easy only if the solver's first layout wins and was found within the
      // limit. Without the flag it isn't easy, and a missing state count is read as the full
      // budget.
      if (entry.value("solverFirstLayoutWins", false) && entry.value("solverStates", kReportSolverBudget) <= kEasySolverStates) ++easy;
    }
    medians[world] = Median(all);
    const std::string name = fmt::format("world {}", world);
    // Equal medians are a problem too: with 6 belts early, the late stages need a median above 6.
    if (Median(late) <= Median(early)) {
      p.Error(name, fmt::format("stages 9 to 12 (median {} belts) are no harder than stages 1 to 4 (median {})", Median(late), Median(early)));
    }
    // World 1 is exempt and may have as many easy stages as it likes.
    if (world >= 2 && easy > kMostEasyStagesPerWorld) {
      p.Error(name, fmt::format("{} stages are won by the solver's first layout within {} states (at most {})", easy, kEasySolverStates, kMostEasyStagesPerWorld));
    }
    // The map goes through the worlds in ascending order, so the previous world's median is
    // already there. A median may stay level from one world to the next but not fall.
    if (medians.contains(world - 1) && medians[world] < medians[world - 1]) {
      p.Error(name, fmt::format("the median of solution belts falls from {} to {}", medians[world - 1], medians[world]));
    }
  }
  // Steady growth alone could still be too flat, so the ends are compared as well: if world 1 has
  // a median of 6 belts, the last world needs at least 15.
  if (medians.contains(1) && medians.contains(kWorlds) && medians[kWorlds] < 2.5 * medians[1]) {
    p.Error("catalogue", fmt::format("world {}'s median of solution belts ({}) is below 2.5 times world 1's ({})", kWorlds, medians[kWorlds], medians[1]));
  }
  return p.Take();
}

std::vector<StageProblem> CheckDifficulty(const Catalogue& catalogue) {
  if (!catalogue.loaded) return {};
  const auto text = ReadText(ReportPath(catalogue));
  if (!text) {
    return {{ProblemSeverity::Error, "catalogue", "Data/DifficultyReport.json is missing; run `glazeworks-stage report --catalogue content --write`", {}}};
  }
  // Parses without exceptions, so a damaged file reaches CheckReport as a discarded value and gets
  // the same advice as a file of the wrong shape.
  return CheckReport(catalogue, nlohmann::json::parse(*text, nullptr, false));
}

std::vector<StageProblem> CheckCatalogue(const fs::path& contentRoot) {
  std::vector<StageProblem> problems;
  const Catalogue catalogue = ReadCatalogue(contentRoot, problems);
  // The checks share one signature, which lets the list hold them as plain function pointers; a
  // new check with that signature only has to be added here. They run in this order, and problems
  // in one don't stop the next, so a single run shows everything found.
  for (auto check : {CheckShape, CheckValidation, CheckFrames, CheckSolutions, CheckMechanicsOrder, CheckTitleMenuAndDemo,
                     CheckAchievements, CheckDifficulty, CheckLooks, CheckTexts, CheckGuidanceAndCredits}) {
    for (StageProblem& problem : check(catalogue)) problems.push_back(std::move(problem));
  }
  return problems;
}
