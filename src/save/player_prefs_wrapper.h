#pragma once
// KWB::PlayerPrefsWrapper, the game's key/value preference store: integers,
// texts and floats under text keys, each key with the UTC time it was last
// set. Its binary form (preference_blob.h) lives in blob (0, 0) of the save
// container; Save hands it to the platform facade, LoadBinary merges it back
// key by key under each key's MergeType. Settings are its main user.
// Process-wide, main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_save_helper.h"
#include "platform/platform_types.h"
#include "save/ordered_table.h"

namespace KWB {

enum class MergeType : std::uint8_t {
  Override = 0,
  IgnoreWhenImportingFromNetworkElseOverride = 1,
  TakeSmallest = 2,
  TakeLargest = 3,
  TakeNewest = 4,
  TakeOldest = 5,
};

class PlayerPrefsWrapper {
 public:
  // The blob's section counts are 16-bit.
  static constexpr std::size_t MaxKeys = 65535;

  // The store's blob; INVALID until the boot components point it at (0, 0).
  static SaveSlotRef saveSlot;

  static std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  // Each sets the key's time to now. A new key beyond MaxKeys, and a float
  // that is not finite or too large for the stored form, is refused with an
  // error; -0 is stored as 0.
  static void SetInt(const std::string& key, std::int32_t value);
  static void SetString(const std::string& key, const std::string& value);
  static void SetFloat(const std::string& key, float value);
  // Empties the values and times; merge rules stay.
  static void DeleteAll();
  static void SetMergeType(const std::string& key, MergeType mergeType);

  // Hands the blob to the save container (which rewrites the file when saving is allowed).
  static void Save();
  // Merges the container's blob into the store, once data has been read.
  static void LoadBinary();
  static Bytes GetBinary();
  // Stops at the first damage; the keys merged before it stay.
  static void SetBinary(const Bytes& blob, bool importingFromNetwork = false);

  // Raised by DeleteAll, LoadBinary and SetBinary, so caches built on the store know to refill.
  static std::uint64_t generation();
  // The container's blob is the one the store last loaded or saved, so
  // reloading it would only drop what was set since.
  static bool StoredBlobIsCurrent();

  static const OrderedTable<std::string>& AllStrings();
  static const OrderedTable<std::int32_t>& AllInts();
  static const OrderedTable<float>& AllFloats();
  // UTC ticks (100 ns since 0001-01-01).
  static const OrderedTable<std::int64_t>& AllRecordTimes();

  static void ResetForTests();
};

}  // namespace KWB
