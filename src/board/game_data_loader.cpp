/*
 * Turns the catalogue record into parsed stages while gathering problems instead of stopping at
 * the first. Load reads the record and passes it to Build, which runs a single Builder over the
 * worlds, the demo worlds, the title and the menu. The Builder appends to the problem list of the
 * result and remembers which worlds ran into each stage problem. NameUses adds those worlds to the
 * texts at the end, and the catalogue is handed over only if no error was recorded.
 */
#include "board/game_data_loader.h"

#include <algorithm>
#include <exception>
#include <map>

#include "board/game_data_file.h"
#include "board/stage_parser.h"
#include "board/text_resource.h"
#include "engine/core/resources.h"

namespace {

// Refers to the caller's problem list, which must outlive it. The list is only appended to,
// because uses_ and seen_ hold indexes into it.
class Builder {
 public:
  explicit Builder(std::vector<StageProblem>& problems) : problems_(problems) {}

  // Parses and validates one stage; null when it does not parse. A stage
  // listed by several worlds has its problems reported once, naming them all.
  std::shared_ptr<StageData> Stage(std::string_view path, std::int32_t worldNumber, std::int32_t stageNumber,
                                   std::string_view nameOverride = {}, std::string use = {}) {
    if (const std::string problem = engine::Resources::ProblemWith(path, ".txt"); !problem.empty()) {
      AddForUse({ProblemSeverity::Error, ResourceName(path), "stage text can't be loaded: " + problem,
                 std::string(path)},
                use);
      return nullptr;
    }
    const TextResource resource = TextResource::Load(path);
    std::shared_ptr<StageData> stage;
    try {
      // A parse exception becomes a recorded problem, so the remaining stages are still examined.
      stage = StageParser::ParseLevelData(resource, worldNumber, stageNumber);
    } catch (const std::exception& e) {
      AddForUse({ProblemSeverity::Error, resource.name, std::string("does not parse: ") + e.what(), std::string(path)},
                use);
      return nullptr;
    }
    if (!nameOverride.empty()) stage->stageName = std::string(nameOverride);
    // Validation errors don't make the result null; the stage is still returned, and Build
    // withholds the catalogue because of the recorded error.
    for (StageProblem& problem : ValidateStage(*stage, resource.text)) {
      problem.resource = std::string(path);
      AddForUse(std::move(problem), use);
    }
    return stage;
  }

  // Stage names key save entries, so two stages of one world list may not share one.
  std::vector<GameDataManager::WorldData> Worlds(const std::vector<WorldDataFile>& files, bool demo) {
    std::vector<GameDataManager::WorldData> worlds;
    // Maps each stage name to the first path that used it. The map is local to one call, so a demo
    // stage may share its name with a normal one.
    std::map<std::string, std::string> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
      GameDataManager::WorldData world;
      for (std::size_t j = 0; j < files[i].stageData.size(); ++j) {
        const std::string& path = files[i].stageData[j];
        const auto w = static_cast<std::int32_t>(i + 1);
        const auto s = static_cast<std::int32_t>(j + 1);
        // Demo stages parse as texts outside the catalogue, then take their place.
        const std::string use = (demo ? "demo world " : "world ") + std::to_string(w);
        std::shared_ptr<StageData> stage = demo ? Stage(path, 0, 0, {}, use) : Stage(path, w, s, {}, use);
        // Dropping a stage shifts the numbers of those after it, but a null stage has always left
        // an error behind, so such a list is never published.
        if (!stage) continue;
        if (demo) {
          stage->stageNumber = s;
          stage->worldNumber = w;
        }
        if (auto [it, fresh] = paths.emplace(stage->stageName, path); !fresh) {
          Add({ProblemSeverity::Error, stage->stageName,
               std::string(demo ? "demo " : "") + "stage name is used twice, also by " + it->second, path});
        }
        world.stageDatas.push_back(std::move(stage));
      }
      worlds.push_back(std::move(world));
    }
    return worlds;
  }

  void Add(StageProblem problem) { problems_.push_back(std::move(problem)); }

  // Names the worlds listing each stage problem.
  void NameUses() {
    // Three uses read "world 1, world 2 and demo world 1". The text is extended in place, so this
    // must run once, after the last stage.
    for (const auto& [index, uses] : uses_) {
      std::string names;
      for (std::size_t i = 0; i < uses.size(); ++i) {
        names += i == 0 ? "" : (i + 1 == uses.size() ? " and " : ", ");
        names += uses[i];
      }
      problems_[index].text += " (listed by " + names + ")";
    }
  }

 private:
  // The title and menu pass no use, so their problems are added directly, without merging.
  void AddForUse(StageProblem problem, const std::string& use) {
    if (use.empty()) {
      Add(std::move(problem));
      return;
    }
    // The key is built before the problem is moved away, and path, severity and text must all
    // agree for two reports to merge.
    const std::string key = problem.resource + '\n' + std::string(SeverityName(problem.severity)) + '\n' + problem.text;
    // The current size is the index the problem gets if it is new; for a repeated key, emplace
    // keeps the index stored earlier.
    auto [it, fresh] = seen_.emplace(key, problems_.size());
    if (fresh) Add(std::move(problem));
    std::vector<std::string>& uses = uses_[it->second];
    // A world that meets the same problem twice is named once.
    if (std::find(uses.begin(), uses.end(), use) == uses.end()) uses.push_back(use);
  }

  std::vector<StageProblem>& problems_;
  std::map<std::string, std::size_t> seen_;
  std::map<std::size_t, std::vector<std::string>> uses_;
};

}  // namespace

bool CatalogueLoad::HasErrors() const {
  return std::any_of(problems.begin(), problems.end(),
                     [](const StageProblem& p) { return p.severity == ProblemSeverity::Error; });
}

CatalogueLoad GameDataLoader::Load(std::string_view resourcePath) {
  CatalogueLoad load;
  const std::optional<GameDataFile> file = engine::Resources::LoadRecord<GameDataFile>(resourcePath);
  if (!file) {
    // Gives the reason when the resource can't be loaded; an empty answer leaves the message
    // without a detail.
    const std::string missing = engine::Resources::ProblemWith(resourcePath, ".json");
    load.problems.push_back({ProblemSeverity::Error, "",
                             "the catalogue resource is missing or malformed" + (missing.empty() ? "" : ": " + missing),
                             std::string(resourcePath)});
    return load;
  }
  return Build(*file);
}

CatalogueLoad GameDataLoader::Build(const GameDataFile& file) {
  CatalogueLoad load;
  Builder build(load.problems);
  GameDataManager::GameData data;
  // Parse order: worlds, demo worlds, title, menu (ovens and exits draw their IDs in it).
  data.worldDatas = build.Worlds(file.worldDatas, false);
  data.demoWorldDatas = build.Worlds(file.demoDatas, true);
  data.titleStageData = build.Stage(file.titleData, 0, 0, "Title Stage");
  data.menuStageData = build.Stage(file.menuData, 0, 0, "Menu Stage");
  build.NameUses();
  // Warnings alone don't hold the catalogue back; they travel with it in problems.
  if (!load.HasErrors()) load.gameData = std::move(data);
  return load;
}
