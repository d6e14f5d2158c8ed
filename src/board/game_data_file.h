#pragma once
// The catalogue resource "Data/game-data" (content/Data/game-data.json): the
// title and menu stage texts, the worlds and the demo worlds, each stage
// named by its text resource path ("Data/Stages/Stage_1_1"). Order matters:
// element 0 is world 1 and stage 1.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct WorldDataFile {
  std::string worldName;  // for authors; the game does not read it
  std::string notes;      // for authors
  std::vector<std::string> stageData;
  std::vector<std::string> sideBoard;  // kept with the world; the game does not read them

  std::int32_t stageCount() const { return static_cast<std::int32_t>(stageData.size()); }
};

struct GameDataFile {
  std::string titleData;
  std::string menuData;
  std::vector<WorldDataFile> worldDatas;
  std::vector<WorldDataFile> demoDatas;

  std::int32_t worldCount() const { return static_cast<std::int32_t>(worldDatas.size()); }
  std::int32_t demoWorldCount() const { return static_cast<std::int32_t>(demoDatas.size()); }
};

// A demo stage named by path and world. Nothing in the game makes or reads
// one: the demo worlds come from the catalogue resource.
struct DemoStageDefinition {
  DemoStageDefinition(std::string stageDefinitionPath, std::int32_t worldNumber)
      : StageDefinitionPath(std::move(stageDefinitionPath)), WorldNumber(worldNumber) {}

  std::string StageDefinitionPath;
  std::int32_t WorldNumber;
};

// "worldName", "notes" and "sideBoard" may be left out; the rest is required.
void from_json(const nlohmann::json& json, WorldDataFile& world);
void from_json(const nlohmann::json& json, GameDataFile& file);
