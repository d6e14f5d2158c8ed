/*
 * Hands the engine a load and a save callback that keep its mapping text under one preference key.
 */
#include "input/mapping_data_store.h"

#include "save/player_prefs_wrapper.h"

namespace GameInput {

// Neither lambda captures anything, so the returned store may outlive this call.
engine::MappingDataStore PreferenceMappingDataStore() {
  engine::MappingDataStore store;
  store.load = []() -> std::optional<std::string> {
    std::string text = KWB::PlayerPrefsWrapper::GetString(USER_MAPPING_DATA_KEY);
    if (text.empty()) return std::nullopt;
    return text;
  };
  store.save = [](const std::string& text) {
    KWB::PlayerPrefsWrapper::SetString(USER_MAPPING_DATA_KEY, text);
    KWB::PlayerPrefsWrapper::Save();
  };
  return store;
}

}  // namespace GameInput
