#pragma once
// Leaderboards as far as the game uses them: an empty result cache, made only
// when the runtime configuration names a leaderboard catalogue.

#include <map>
#include <optional>
#include <string>

namespace KWB {

class LeaderboardHelper {
 public:
  static void Initialize();
  static bool HasCache() { return cache().has_value(); }
  static void ResetForTests() { cache().reset(); }

 private:
  static std::optional<std::map<std::string, std::string>>& cache();
};

}  // namespace KWB
