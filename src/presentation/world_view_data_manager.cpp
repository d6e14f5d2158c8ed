/*
 * Fills the map of looks on the first lookup and answers later lookups from it. Templates are
 * registered before the records are read, because reading refuses a template name that is not
 * registered. Lookups go through Find, which logs nothing about a missing world; GetWorldViewData
 * adds the error and GetWorldViewDataOrTitle the fallback to world 0.
 */
#include "presentation/world_view_data_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "presentation/templates/board_templates.h"
#include "presentation/world_view_data_json.h"
#include "presentation/templates/donut_box_template.h"

namespace {
constexpr std::string_view kTag = "WorldViewData";
constexpr std::string_view kFolder = "Data/WorldViewData";
}  // namespace

void WorldViewDataManager::LoadWorldViewData() {
  // The records name the board templates and the world-select boxes.
  BoardTemplates::RegisterAll();
  DonutBoxTemplate::Register();
  auto records = _loader ? _loader() : engine::Resources::LoadAll(kFolder);
  // Stored before it is filled: a load stopped by a duplicate is never retried.
  worldViewData = std::make_unique<std::map<std::int32_t, WorldViewData>>();
  std::map<std::int32_t, std::string> files;
  for (const auto& [file, json] : records) {
    std::optional<WorldViewData> data = WorldViewDataJson::Read(json, file);
    // Read has logged the reason. A refused record does not claim its world number, so a later
    // file may supply it.
    if (!data) continue;
    std::int32_t world = data->worldNumber;
    // Looks stored before the repeat stay. With files for worlds 1, 2, 1, 3 in that order, worlds
    // 1 and 2 are kept and 3 is not reached.
    if (auto it = files.find(world); it != files.end()) {
      engine::Log::Error(kTag, fmt::format("World look {} repeats world {} of {}; the remaining looks are not loaded",
                                           file, world, it->second));
      return;
    }
    files.emplace(world, file);
    worldViewData->emplace(world, std::move(*data));
  }
}

const WorldViewData* WorldViewDataManager::Find(std::int32_t world) {
  // A null map means not tried yet; an empty one means tried, and is not loaded again.
  if (!worldViewData) LoadWorldViewData();
  auto it = worldViewData->find(world);
  return it == worldViewData->end() ? nullptr : &it->second;
}

const WorldViewData* WorldViewDataManager::GetWorldViewData(std::int32_t world) {
  const WorldViewData* data = Find(world);
  if (!data) engine::Log::Error(kTag, fmt::format("WORLD DEFINITION NOT FOUND FOR WORLD {0} ", world));
  return data;
}

const WorldViewData* WorldViewDataManager::GetWorldViewDataOrTitle(std::int32_t world) {
  if (const WorldViewData* data = GetWorldViewData(world)) return data;
  // Find rather than GetWorldViewData, so that asking for world 0 itself does not log the same
  // error twice.
  if (const WorldViewData* title = Find(0)) return title;
  if (!_reportedNoTitle) {
    _reportedNoTitle = true;
    engine::Log::Error(kTag, "World 0 has no look either; what needs a look is skipped");
  }
  return nullptr;
}

const WorldViewData* WorldViewDataManager::GetCurrentWorldViewData() {
  if (ViewManager::currentView() == View::StartScreen) return GetWorldViewDataOrTitle(0);
  return GetWorldViewDataOrTitle(GameplayManager::currentWorldNumber());
}

void WorldViewDataManager::SetLoaderForTests(Loader loader) {
  _loader = std::move(loader);
  // Frees the records, so pointers handed out earlier are no longer valid; the next lookup loads
  // again.
  worldViewData.reset();
  _reportedNoTitle = false;
}

void WorldViewDataManager::ResetForTests() { SetLoaderForTests(nullptr); }
