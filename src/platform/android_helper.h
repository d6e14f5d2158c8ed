#pragma once
// The platform backend of this build. It reads the save container file once
// at start-up and rewrites it whole (atomically) on every accepted blob.

#include <filesystem>
#include <string>

#include "platform/platform_types.h"

namespace KWB {

class AndroidHelper {
 public:
  static constexpr const char* SaveFileName = "Dunmoor_Local_Save";
  static bool hasSucceededLocalRead;

  static std::filesystem::path SaveFilePath();
  // The backend's part of the platform start-up.
  static void OnGameStart();
  // Writes the whole container when saving is allowed and the start-up read is done.
  static void WriteData(const Bytes& container, int slot);

  // The file on disk is damaged: keep a copy of it before the next rewrite.
  // Only the first call between two rewrites makes a copy.
  static void PreserveDamagedFile(const std::string& reason);

  static void ResetForTests();
};

}  // namespace KWB
