#pragma once
// The save container: every blob of every configured slot in one byte string,
//   byte 0: format (written 0); then per slot, per blob: length (32-bit LE,
//   signed; 0 for none) and the bytes.
// ConsoleSaveHelper keeps the last known bytes of each blob (held by reference)
// and converts between that table and container bytes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kwb_data.h"
#include "platform/platform_types.h"

namespace KWB {

using BlobPtr = std::shared_ptr<const Bytes>;
// One list per slot, one entry per blob; null for a blob without data.
using BlobTable = std::vector<std::vector<BlobPtr>>;

// What a read found wrong with container bytes; empty when they read whole.
struct ContainerReadReport {
  std::vector<std::string> problems;
  bool damaged() const { return !problems.empty(); }
};

// Pure forms, also used by the save tool. Reading never allocates before a
// length is known to fit, and takes the blobs that fit.
BlobTable EmptyTable(const std::vector<SaveSlot>& slots);
// Fills `table` (from EmptyTable) from bytes; slotNumber -1 reads every slot.
// Sets *anyData when a blob with data was read.
void ReadContainer(const Bytes& bytes, const std::vector<SaveSlot>& slots, int slotNumber, bool fromLocal,
                   BlobTable& table, bool* anyData, ContainerReadReport* report);
Bytes WriteContainer(const BlobTable& table, int slotNumber);

class ConsoleSaveHelper {
 public:
  static bool HasReadDataForCurrentUser;

  static void SetLastReadsFromRawData(const Bytes* bytes, int slotNumber, bool fromLocal);
  static Bytes ConcatinateDataSaves(int slotNumber);
  static void SetLastDataRead(BlobPtr bytes, int slot, int blob);
  static BlobPtr GetLastDataRead(int slot, int blob);

  // ASCII conversions: characters above 127 become "?".
  static Bytes ConvertFromString(const std::optional<std::string>& text);
  static std::string ConvertToString(const Bytes* bytes);

  // Problems found by the last raw read (empty when whole).
  static const ContainerReadReport& lastReadReport();
  static const std::vector<SaveSlot>& slots();

  static void ResetForTests();
};

}  // namespace KWB
