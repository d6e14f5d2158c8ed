// The game-data catalogue record, read as the catalogue reads it (the
// resource's nesting limit, then the record conversion), and built over the
// shipped stage texts: every stage parsed and validated.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "board/game_data_loader.h"
#include "engine/core/json_excerpt.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](const engine::LogEntry&) {});
  engine::Resources::SetContentRoot(GLAZEWORKS_CONTENT_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!engine::JsonNestingWithin(text, 64)) return 0;
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (record.is_discarded()) return 0;
  GameDataFile file;
  try {
    file = record.get<GameDataFile>();
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
  GameDataLoader::Build(file);
  return 0;
}
