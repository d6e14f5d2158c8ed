/*
 * Answers stage queries from a single catalogue that is loaded on demand. The queries get it
 * through gameData(), which loads it the first time and afterwards returns it or throws the
 * remembered failure again. World and Stage turn numbers counted from 1 into entries and give null
 * outside the range, which the public queries turn into a warning and an empty answer. Active
 * picks normal or demo worlds on each call, and GetStageAvailable adds the visited record from
 * BoardServices to decide what is open.
 */
#include "board/game_data_manager.h"

#include <optional>

#include "board/board_services.h"
#include "board/game_data_loader.h"
#include "engine/core/log.h"

namespace {

constexpr std::string_view kTag = "Board";

// Both members empty means nothing has been loaded yet; after a load attempt that reports its
// outcome, one of them is set and stays so until the reset.
struct Catalogue {
  std::optional<GameDataManager::GameData> data;
  std::optional<std::string> failure;
};

Catalogue& Loaded() {
  static Catalogue catalogue;
  return catalogue;
}

std::string Describe(const StageProblem& problem) {
  std::string text = "Catalogue " + std::string(GameDataManager::GAME_DATA_PATH);
  if (!problem.stage.empty()) text += ", stage \"" + problem.stage + "\"";
  if (!problem.resource.empty()) text += " (" + problem.resource + ")";
  return text + ": " + problem.text;
}

using Worlds = std::vector<GameDataManager::WorldData>;

const GameDataManager::WorldData* World(const Worlds& worlds, std::int32_t worldNumber) {
  // Checked before the cast, since world 0 would otherwise become a huge unsigned index.
  if (worldNumber < 1 || worldNumber > static_cast<std::int32_t>(worlds.size())) return nullptr;
  return &worlds[static_cast<std::size_t>(worldNumber - 1)];
}

std::shared_ptr<StageData> Stage(const Worlds& worlds, std::int32_t worldNumber, std::int32_t stageNumber) {
  const GameDataManager::WorldData* world = World(worlds, worldNumber);
  if (!world || stageNumber < 1 || stageNumber > world->stageCount()) return nullptr;
  return world->stageDatas[static_cast<std::size_t>(stageNumber - 1)];
}

// A stage number of 0 leaves the stage out of the text, as the queries about a whole world need.
void WarnOutOfRange(std::string_view query, std::int32_t worldNumber, std::int32_t stageNumber = 0) {
  std::string text = std::string(query) + ": no world " + std::to_string(worldNumber);
  if (stageNumber != 0) text += " stage " + std::to_string(stageNumber);
  engine::Log::Warning(kTag, text + " in the catalogue");
}

}  // namespace

const GameDataManager::GameData& GameDataManager::gameData() {
  Catalogue& catalogue = Loaded();
  if (catalogue.data) return *catalogue.data;
  // A failed load isn't tried again; the same message is thrown until ResetForTests.
  if (catalogue.failure) throw GameDataError(*catalogue.failure);

  // Built apart and published only when whole, so no query sees half a catalogue.
  CatalogueLoad load = GameDataLoader::Load(GAME_DATA_PATH);
  // Warnings ahead of the first error are logged; that error is then stored and thrown, and later
  // problems aren't logged.
  for (const StageProblem& problem : load.problems) {
    if (problem.severity == ProblemSeverity::Error) {
      catalogue.failure = Describe(problem);
      engine::Log::Error(kTag, *catalogue.failure);
      throw GameDataError(*catalogue.failure);
    }
    engine::Log::Warning(kTag, Describe(problem));
  }
  // Getting here means no problem was an error, and in that case the loader has set gameData.
  catalogue.data = std::move(load.gameData);
  return *catalogue.data;
}

// Stages already handed out live on through their shared_ptr, but the next load creates new
// objects.
void GameDataManager::ResetForTests() { Loaded() = Catalogue{}; }

std::shared_ptr<StageData> GameDataManager::GetTitleStageData() { return gameData().titleStageData; }

std::shared_ptr<StageData> GameDataManager::GetMenuStageData() { return gameData().menuStageData; }

namespace {
// The mode is asked for on each call, so the same world number can mean another world once the
// mode changes.
const Worlds& Active(const GameDataManager::GameData& data) {
  return BoardServices::UseDemoWorlds() ? data.demoWorldDatas : data.worldDatas;
}
}  // namespace

std::int32_t GameDataManager::GetWorldCount() { return static_cast<std::int32_t>(Active(gameData()).size()); }

std::int32_t GameDataManager::GetNormalWorldCount() { return gameData().worldCount(); }

std::int32_t GameDataManager::GetStageCountForWorld(std::int32_t worldNumber) {
  const WorldData* world = World(Active(gameData()), worldNumber);
  if (!world) {
    WarnOutOfRange("GetStageCountForWorld", worldNumber);
    return 0;
  }
  return world->stageCount();
}

std::shared_ptr<StageData> GameDataManager::GetStageData(std::int32_t worldNumber, std::int32_t stageNumber) {
  std::shared_ptr<StageData> stage = Stage(Active(gameData()), worldNumber, stageNumber);
  if (!stage) WarnOutOfRange("GetStageData", worldNumber, stageNumber);
  return stage;
}

std::string GameDataManager::GetStageName(std::int32_t worldNumber, std::int32_t stageNumber) {
  // Reads the normal worlds even while the demo worlds are active, so the name may belong to
  // another stage than GetStageData returns for the same numbers.
  const std::shared_ptr<StageData> stage = Stage(gameData().worldDatas, worldNumber, stageNumber);
  if (!stage) {
    WarnOutOfRange("GetStageName", worldNumber, stageNumber);
    return {};
  }
  return stage->stageName;
}

std::vector<std::string> GameDataManager::GetStageNamesForWorld(std::int32_t worldNumber) {
  std::vector<std::string> names;
  const WorldData* world = World(gameData().worldDatas, worldNumber);
  if (!world) {
    WarnOutOfRange("GetStageNamesForWorld", worldNumber);
    return names;
  }
  for (const auto& stage : world->stageDatas) names.push_back(stage->stageName);
  return names;
}

std::vector<std::string> GameDataManager::GetAllStageNames() {
  std::vector<std::string> names;
  for (const WorldData& world : Active(gameData())) {
    for (const auto& stage : world.stageDatas) names.push_back(stage->stageName);
  }
  return names;
}

bool GameDataManager::GetStageAvailable(std::int32_t worldNumber, std::int32_t stageNumber) {
  // The list is chosen once, so the stage and its predecessors come from the same set of worlds.
  const Worlds& worlds = Active(gameData());
  const std::shared_ptr<StageData> stage = Stage(worlds, worldNumber, stageNumber);
  if (!stage) {
    WarnOutOfRange("GetStageAvailable", worldNumber, stageNumber);
    return false;
  }
  const bool kiosk = BoardServices::DemoModeIsActive();
  // Comes before the visited test: in the kiosk mode a stage left out of the demo stays closed
  // even if it was visited.
  if (kiosk && !stage->includedInDemo) return false;
  if (BoardServices::GetStageVisited(stage->stageName)) return true;

  // The deciding stage: the one just before, or in the kiosk mode the nearest
  // earlier one included in the demo; it opens this one once visited.
  auto decide = [&](std::int32_t world, std::int32_t fromStage) {
    // Outside the kiosk mode the first pass decides. In it, with stage 4 left out and stage 3
    // included, stage 5 depends on stage 3 alone; if that is unvisited, the search goes no further
    // back.
    for (std::int32_t s = fromStage; s >= 1; --s) {
      const std::shared_ptr<StageData> earlier = Stage(worlds, world, s);
      if (!earlier) return false;
      if (!kiosk || earlier->includedInDemo) return BoardServices::GetStageVisited(earlier->stageName);
    }
    // Reached when the world has no stage to decide by, either because it is empty or because none
    // is included in the demo; earlier worlds aren't searched.
    return false;
  };
  if (stageNumber != 1) return decide(worldNumber, stageNumber - 1);
  // Nothing comes before the first stage, so it needs no visit to open.
  if (worldNumber == 1) return true;
  const WorldData* previous = World(worlds, worldNumber - 1);
  // The first stage of a world depends on the end of the one before: if world 1 has 12 stages, the
  // search for world 2 starts at stage 12.
  return previous && decide(worldNumber - 1, previous->stageCount());
}
