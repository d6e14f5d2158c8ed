#pragma once
// Builds the catalogue from its resource without throwing: every stage is
// parsed and validated, and every problem is collected with the stage it
// belongs to. The catalogue uses it on first query; the stage tool and the
// content tests use it to report everything at once.

#include <optional>
#include <string_view>
#include <vector>

#include "board/game_data_file.h"
#include "board/game_data_manager.h"
#include "board/stage_validation.h"

struct CatalogueLoad {
  // Set when the catalogue was built and no problem is an error.
  std::optional<GameDataManager::GameData> gameData;
  std::vector<StageProblem> problems;

  bool HasErrors() const;
};

class GameDataLoader {
 public:
  GameDataLoader() = delete;

  static CatalogueLoad Load(std::string_view resourcePath);
  // The same from the catalogue record already read; its stage texts are resources.
  static CatalogueLoad Build(const GameDataFile& file);
};
