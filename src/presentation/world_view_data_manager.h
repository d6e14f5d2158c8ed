#pragma once
// WorldViewDataManager: the static registry of world look records by world
// number. The records are read once per process, on the first query, from
// "Data/WorldViewData" (in file-name order) and never reloaded. Main thread.
//
// Whoever shows a board takes the record of the stage's own world; screens and
// effects not tied to a board take GetCurrentWorldViewData.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "presentation/world_view_data.h"

class WorldViewDataManager {
 public:
  // The record of `world`; null, after the error "WORLD DEFINITION NOT FOUND
  // FOR WORLD {0} ", when it has none.
  static const WorldViewData* GetWorldViewData(std::int32_t world);
  // For readers that must show something: the record of `world`, else (after
  // the error above) world 0's; null only when world 0 has none either, which
  // is logged once.
  static const WorldViewData* GetWorldViewDataOrTitle(std::int32_t world);
  // The look of the screen shown now: world 0's on the start screen, else the
  // current world's (world 0's, after the error, when it has none).
  static const WorldViewData* GetCurrentWorldViewData();
  // Whether `world` has a record, without a word in the log (the game
  // scene's start-up check asks it for every world of the catalogue).
  static bool HasWorldViewData(std::int32_t world) { return Find(world) != nullptr; }

  // The records as the resource loader returns them: (resource path, record).
  using Loader = std::function<std::vector<std::pair<std::string, nlohmann::json>>()>;
  // Tests: replaces the loader and forgets the registry (null: the resources).
  static void SetLoaderForTests(Loader loader);
  static void ResetForTests();

 private:
  static void LoadWorldViewData();
  static const WorldViewData* Find(std::int32_t world);

  // Null until the first query.
  static inline std::unique_ptr<std::map<std::int32_t, WorldViewData>> worldViewData;
  static inline Loader _loader;
  static inline bool _reportedNoTitle = false;
};
