/*
 * Reads a combination of three audio levels from the environment once, keeps it in a
 * function-local state and compares given levels with it. Combination and Matches both go through
 * ReadOnce, so the first query settles the answer and a later change of the variable goes
 * unnoticed until ResetForTests.
 */
#include "input/developer_unlock.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace GameInput {
namespace {

constexpr const char* kTag = "Input";

struct UnlockState {
  bool read = false;
  std::optional<AudioLevels> combination;
};

UnlockState& State() {
  static UnlockState state;
  return state;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void ReadOnce() {
  UnlockState& s = State();
  if (s.read) return;
  // Marked before the outcome is known, so a missing or malformed value is logged once and not at
  // each query.
  s.read = true;
  const char* value = std::getenv(DeveloperUnlock::ENVIRONMENT_VARIABLE);
  if (!value || !*value) {
    engine::Log::Info(kTag, fmt::format("Developer unlock off: {} is not set", DeveloperUnlock::ENVIRONMENT_VARIABLE));
    return;
  }
  s.combination = DeveloperUnlock::Parse(value);
  if (!s.combination)
    engine::Log::Warning(kTag, fmt::format("Developer unlock off: {} is \"{}\", not three levels 0 to 11 such as \"0,11,0\"",
                                           DeveloperUnlock::ENVIRONMENT_VARIABLE, value));
}

}  // namespace

std::optional<AudioLevels> DeveloperUnlock::Parse(std::string_view text) {
  AudioLevels levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::size_t comma = text.find(',');
    const bool last = i + 1 == levels.size();
    // The first two parts must be followed by a comma and the third must not. "0,11" fails at the
    // second part and "0,11,0,5" at the third.
    if (last != (comma == std::string_view::npos)) return std::nullopt;
    std::string_view part = Trim(text.substr(0, comma));
    text = last ? std::string_view{} : text.substr(comma + 1);
    int level = -1;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), level);
    // Parsing must use up the whole part, so "5x" is refused, as is an empty part in "1,,3".
    // Spaces were trimmed before, so "1, 2 ,3" passes.
    if (part.empty() || error != std::errc{} || end != part.data() + part.size() || level < 0 || level > 11)
      return std::nullopt;
    levels[i] = level;
  }
  return levels;
}

std::optional<AudioLevels> DeveloperUnlock::Combination() {
  ReadOnce();
  return State().combination;
}

bool DeveloperUnlock::Matches(const AudioLevels& levels) {
  const std::optional<AudioLevels> combination = Combination();
  // Without a combination nothing matches, whatever the levels.
  return combination && *combination == levels;
}

void DeveloperUnlock::SetCombinationForTests(std::optional<AudioLevels> combination) {
  UnlockState& s = State();
  // Marking the state as read keeps the environment from replacing the test's value.
  s.read = true;
  s.combination = combination;
  if (!combination) engine::Log::Info(kTag, "Developer unlock off: no combination configured");
}

// Clears the read mark along with the combination.
void DeveloperUnlock::ResetForTests() { State() = {}; }

}  // namespace GameInput
