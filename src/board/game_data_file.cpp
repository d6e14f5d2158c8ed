/*
 * Fills the catalogue structs from JSON; the file overload relies on the world overload for both
 * of its world lists.
 */
#include "board/game_data_file.h"

#include <nlohmann/json.hpp>

void from_json(const nlohmann::json& json, WorldDataFile& world) {
  // value() falls back to empty for an absent key, while at() throws.
  world.worldName = json.value("worldName", std::string());
  world.notes = json.value("notes", std::string());
  json.at("stageData").get_to(world.stageData);
  world.sideBoard = json.value("sideBoard", std::vector<std::string>());
}

void from_json(const nlohmann::json& json, GameDataFile& file) {
  json.at("titleData").get_to(file.titleData);
  json.at("menuData").get_to(file.menuData);
  json.at("worldDatas").get_to(file.worldDatas);
  json.at("demoDatas").get_to(file.demoDatas);
}
