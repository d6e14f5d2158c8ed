#pragma once
// The progress record as the game last stored it: pushed, then read back out
// of the save container in the data folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/files.h"
#include "save/save_data.h"
#include "save/save_manager.h"

namespace play_test {

inline SaveData StoredProgress(const std::filesystem::path& dataPath) {
  SaveManager::PushSaveData();
  const auto text = engine::Files::ReadAll(dataPath / "Dunmoor_Local_Save");
  EXPECT_TRUE(text.has_value());
  if (!text) return {};
  // Format byte, then the preference blob and the progress text, each after its 32-bit LE length.
  std::size_t at = 1;
  auto length = [&] {
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < 4 && at + i < text->size(); ++i) {
      n |= static_cast<std::uint32_t>(static_cast<unsigned char>((*text)[at + i])) << (8 * i);
    }
    at += 4;
    return n;
  };
  at += length();
  const std::uint32_t progress = length();
  if (at > text->size()) return {};
  auto parsed = SaveData::FromJson(std::string_view(*text).substr(at, progress));
  EXPECT_TRUE(parsed.record.has_value()) << parsed.error;
  return parsed.record.value_or(SaveData{});
}

}  // namespace play_test
