#pragma once
// The credits roll's content record ("Data/Credits"): one camera node per
// entry, in roll order, each with its anchor (the camera's target, local to
// the credits), its speed (as a SpeedComponent holds it: the roll multiplies
// it by 35), an optional achievement unlocked on the way to it, and its lines
// as localisation terms.
//
//   {"nodes": [{"name": "Developers", "position": [0, 33, -18], "speed": 0.03,
//               "achievement": "HiDevs", "lines": ["UI/Credits/Developers"]}]}
//
// A node with an unknown achievement name or a negative speed is an error
// naming the node; it is left out and the roll runs with the others.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "platform/achievement_type.h"

struct CreditNodeRecord {
  std::string name;
  glm::vec3 position{0.0f};
  float speed = 0.01f;
  KWB::AchievementType achievement = KWB::AchievementType::_COUNT;
  std::vector<std::string> lines;
};

namespace CreditsRecord {

inline constexpr std::string_view PATH = "Data/Credits";

// The valid nodes; each invalid one is logged as an error and skipped.
std::vector<CreditNodeRecord> Parse(const nlohmann::json& record);
// Parse of the shipped record; none (logged) when it is missing.
std::vector<CreditNodeRecord> Load();
// The achievement of that name, or nullopt.
std::optional<KWB::AchievementType> AchievementNamed(std::string_view name);

}  // namespace CreditsRecord
