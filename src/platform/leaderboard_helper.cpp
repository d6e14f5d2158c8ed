#include "platform/leaderboard_helper.h"

#include "platform/kwb_data.h"

namespace KWB {

std::optional<std::map<std::string, std::string>>& LeaderboardHelper::cache() {
  static std::optional<std::map<std::string, std::string>> results;
  return results;
}

void LeaderboardHelper::Initialize() {
  // Without a configuration leaderboards count as disabled.
  const BaseRuntimeConfig* config = BaseRuntimeConfig::Get();
  if (config && config->IsLeaderboardEnabled()) cache().emplace();
}

}  // namespace KWB
