#pragma once
// What glazeworks-save shows of a save container file, read with the game's
// own readers: the container's blobs, the preference blob and the progress
// record. Pure: nothing here writes.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kwb_data.h"
#include "platform/platform_types.h"

namespace save_tool {

// {"formatByte", "blobs": [{"slot", "blob", "length"}], "preferences", "progress"},
// "storedProgress", the stored text, when it differs from the record the
// game reads ("progress": corrected, or null when it does not parse), and
// "problems" (Check's list) when the file is damaged.
nlohmann::ordered_json Dump(const KWB::Bytes& file, const std::vector<KWB::SaveSlot>& slots);
// Everything the game would not read whole; empty when the file is sound.
std::vector<std::string> Check(const KWB::Bytes& file, const std::vector<KWB::SaveSlot>& slots);

}  // namespace save_tool
