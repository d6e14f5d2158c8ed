#pragma once
// The player's remapped controls live in the preference store as the engine's
// user mapping data (JSON text), so they travel in the save container with
// the other preferences.

#include "engine/input/input_system.h"

namespace GameInput {

inline constexpr const char* USER_MAPPING_DATA_KEY = "INPUT_USER_MAPPING_DATA";

// Loads the text stored under the key (none when absent or empty); saving
// writes it and saves the store at once, since a remap sends no settings event
// that would save it later.
engine::MappingDataStore PreferenceMappingDataStore();

}  // namespace GameInput
