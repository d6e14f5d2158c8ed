#pragma once
// The progress record of the harness's save file, read as glazeworks-save dump reads it.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "platform/kwb_data.h"
#include "tools/save_report.h"

namespace menus_test {

// Null when there is no save file yet.
inline nlohmann::ordered_json ProgressInFile(const std::filesystem::path& dataPath) {
  std::optional<std::string> file = engine::Files::ReadAll(dataPath / "Dunmoor_Local_Save");
  if (!file) return nullptr;
  const KWB::BaseRuntimeConfig* config = KWB::BaseRuntimeConfig::Get();
  KWB::Bytes bytes(file->begin(), file->end());
  return save_tool::Dump(bytes, config ? config->SaveSlots : KWB::BaseRuntimeConfig::BuildDefault().SaveSlots)["progress"];
}

}  // namespace menus_test
