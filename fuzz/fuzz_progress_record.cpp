// The progress record's JSON form: a record that reads writes a text that
// reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "save/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SaveData::Parsed parsed = SaveData::FromJson(text);
  if (!parsed.record) return 0;
  const SaveData::Parsed back = SaveData::FromJson(parsed.record->ToJson());
  if (!back.record || !(*back.record == *parsed.record) || !back.corrections.empty()) __builtin_trap();
  return 0;
}
