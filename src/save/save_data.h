#pragma once
// SaveData, the player's progress record, and its JSON form: one compact
// object with the ten members in declaration order (the order is part of the
// format). The save container stores the text as ASCII, "saveFile.json" as UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SaveData {
  static constexpr std::int32_t UNSET_INDEX = -1;
  // AchievementType numbers run from 0 to this.
  static constexpr std::int32_t LastAchievement = 77;

  std::vector<std::string> visitedLevels;
  std::vector<std::string> completedLevels;
  // Parallel to completedLevels and possibly shorter; "" where no layout was recorded.
  std::vector<std::string> completedLevelsLayouts;
  // Parallel to completedLevels and possibly shorter; UNSET_INDEX where none was recorded.
  std::vector<std::int32_t> completedLevelsIterations;
  std::int32_t currentWorld = 1;
  std::int32_t currentStage = 1;
  std::int32_t totalNumberOfDonutsDelivered = 0;
  std::vector<std::int32_t> completedAchievements;
  bool isNewSave = true;
  bool hasSeenOutro = false;

  friend bool operator==(const SaveData&, const SaveData&) = default;

  std::string ToJson() const;

  struct Parsed;
  // Missing members keep their fresh values and unknown ones are ignored; a
  // text that is not JSON, or a member of the wrong type, gives none.
  static Parsed FromJson(std::string_view text);
};

struct SaveData::Parsed {
  std::optional<SaveData> record;
  // Why the text did not parse (when record is none).
  std::string error;
  // What reading corrected: achievement numbers out of range, dropped.
  std::vector<std::string> corrections;
};
