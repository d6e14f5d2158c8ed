#pragma once
// The studio data asset ("KWB/KWBData") and the runtime configuration it names.
// Both are content; when either is missing or malformed the build's own
// configuration is used and an error is logged, so start-up never reads a
// missing record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_types.h"

namespace KWB {

struct SaveSlot {
  std::int32_t BlobCount = 1;
  bool IgnoreCloudReads = false;
};

struct BaseRuntimeConfig {
  bool EnableCustomSaveSystem = false;
  std::vector<SaveSlot> SaveSlots;
  bool UseGarbageCollectionManager = false;
  float GarbageCollectionManagerInterval = 60.0f;
  float GarbageCollectionManagerIntervalFirstStart = 60.0f;
  std::int32_t MaxLeaderboardCacheAge = 120;
  std::string SaveName;
  // Only whether a leaderboard catalogue is named is read.
  std::optional<std::string> LeaderboardConfig;

  bool IsLeaderboardEnabled() const { return LeaderboardConfig.has_value(); }

  static bool IsLoaded;
  static void TryLoadAsset();
  // The loaded configuration, or null when the studio asset names none.
  static const BaseRuntimeConfig* Get();
  // This build's configuration: custom save system on, one slot of two blobs.
  static BaseRuntimeConfig BuildDefault();
};

struct KWBData {
  std::string BuildName;
  // Resource path of the runtime configuration record.
  std::string RuntimeConfig;
  KWB::Platform PlatformOverride = KWB::Platform::None;
  // Addresses the title screen's link buttons open, by name ("home", ...).
  std::vector<std::pair<std::string, std::string>> Links;

  static bool IsLoaded;
  static void TryLoadAsset();
  static const KWBData* Get();
  std::string Link(const std::string& name) const;

  // Forgets the loaded assets (tests).
  static void ResetForTests();
};

}  // namespace KWB
