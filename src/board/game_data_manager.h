#pragma once
// The catalogue of stages: the title stage, the menu stage, the numbered
// worlds and the demo worlds of the kiosk mode. The first query loads
// "Data/game-data", parses and validates every stage once and publishes the
// whole catalogue; afterwards every query is a lookup, and the records handed
// out are the catalogue's own (a change made to one stays in it).
//
// Callers: gameplay, world select, the title screen, menus, guidance, save.
// Main thread only. A catalogue that fails to load or validate throws
// GameDataError on that query and on every later one.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/stage_data.h"

class GameDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GameDataManager {
 public:
  GameDataManager() = delete;

  static constexpr std::string_view GAME_DATA_PATH = "Data/game-data";

  struct WorldData {
    std::vector<std::shared_ptr<StageData>> stageDatas;  // element 0 is stage 1
    std::int32_t stageCount() const { return static_cast<std::int32_t>(stageDatas.size()); }
  };

  struct GameData {
    std::shared_ptr<StageData> titleStageData;
    std::shared_ptr<StageData> menuStageData;
    std::vector<WorldData> worldDatas;
    std::vector<WorldData> demoWorldDatas;
    std::int32_t worldCount() const { return static_cast<std::int32_t>(worldDatas.size()); }
    std::int32_t demoWorldCount() const { return static_cast<std::int32_t>(demoWorldDatas.size()); }
  };

  static std::shared_ptr<StageData> GetTitleStageData();
  static std::shared_ptr<StageData> GetMenuStageData();
  // The queries below marked "active" answer from the demo worlds while the
  // kiosk mode uses them, else from the normal worlds. Numbers out of range
  // answer null, 0, empty or false and log a warning.
  static std::int32_t GetWorldCount();                                           // active
  static std::int32_t GetNormalWorldCount();                                     // normal worlds
  static std::int32_t GetStageCountForWorld(std::int32_t worldNumber);           // active
  static std::shared_ptr<StageData> GetStageData(std::int32_t worldNumber, std::int32_t stageNumber);  // active
  static std::string GetStageName(std::int32_t worldNumber, std::int32_t stageNumber);  // normal worlds
  static std::vector<std::string> GetStageNamesForWorld(std::int32_t worldNumber);      // normal worlds
  static std::vector<std::string> GetAllStageNames();                                   // active
  // The unlock rule: a stage opens once it or the stage before it was visited
  // (in the kiosk mode, the nearest earlier stage included in the demo).
  static bool GetStageAvailable(std::int32_t worldNumber, std::int32_t stageNumber);

  // Forgets the loaded catalogue (or its failure) so the next query loads again.
  static void ResetForTests();

 private:
  static const GameData& gameData();
};
