#include "scenes/startup_check.h"

#include <set>
#include <string>

#include <fmt/format.h>

#include "board/game_data_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "gameplay/i_view.h"
#include "presentation/world_view_data_manager.h"

namespace GameScenes {
namespace {

constexpr const char* kTag = "Scenes";
constexpr const char* kLookFolder = "Data/WorldViewData";

void CheckViews(const std::vector<engine::Ref<engine::GameObject>>& viewObjects) {
  std::set<View> answered;
  for (const engine::Ref<engine::GameObject>& object : viewObjects) {
    // An object without a controller is the view manager's to report.
    if (!object) continue;
    if (const IView* view = object->GetComponentInChildren<IView>(true)) answered.insert(view->view());
  }
  for (View view : {View::StartScreen, View::WorldSelect, View::Game}) {
    if (!answered.contains(view)) {
      engine::Log::Error(kTag, fmt::format("No view controller answers the {} view: the game can't go there",
                                           ViewName(view)));
    }
  }
}

// The world numbers the look files declare, readable or not: a file that
// the registry refused has already been reported with its reason.
std::set<std::int32_t> DeclaredLookWorlds() {
  std::set<std::int32_t> worlds;
  for (const auto& [file, record] : engine::Resources::LoadAll(kLookFolder)) {
    if (!record.is_object()) continue;
    auto it = record.find("worldNumber");
    if (it != record.end() && it->is_number_integer()) worlds.insert(it->get<std::int32_t>());
  }
  return worlds;
}

void CheckWorldLooks() {
  std::set<std::int32_t> missing;
  // World 0 dresses the title; worlds 1 to N those the catalogue serves now.
  for (std::int32_t world = 0; world <= GameDataManager::GetWorldCount(); ++world) {
    if (!WorldViewDataManager::HasWorldViewData(world)) missing.insert(world);
  }
  if (missing.empty()) return;
  const std::set<std::int32_t> declared = DeclaredLookWorlds();
  for (std::int32_t world : missing) {
    if (declared.contains(world)) continue;
    if (world == 0) {
      engine::Log::Error(kTag, fmt::format("No look record in {} is for world 0 (the title): what needs it goes "
                                           "without colours", kLookFolder));
    } else {
      engine::Log::Error(kTag, fmt::format("No look record in {} is for world {}: its boards take world 0's look",
                                           kLookFolder, world));
    }
  }
}

}  // namespace

void CheckGameSceneContent(const std::vector<engine::Ref<engine::GameObject>>& viewObjects) {
  CheckViews(viewObjects);
  CheckWorldLooks();
}

}  // namespace GameScenes
