/*
 * Formats a save slot reference as text; INVALID gives "slot=-1 blob=-1".
 */
#include "platform/platform_types.h"

namespace KWB {

std::string SaveSlotRef::ToString() const {
  return "slot=" + std::to_string(SlotIndex) + " blob=" + std::to_string(BlobIndex);
}

}  // namespace KWB
