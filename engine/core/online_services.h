#pragma once
// The engine's online services and analytics service. No hosted service is
// configured in this build: starting is recorded and logged, and custom events
// are appended as JSON lines to "analytics-events.jsonl" in the persistent data
// path, so a person can read what would be sent.

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class OnlineServices {
 public:
  // Not awaited by the caller; a second start is ignored.
  static void InitializeAsync(const std::string& environmentName);
  static bool initialized();
  static const std::string& environmentName();
  static void ResetForTests();
};

class Analytics {
 public:
  static void CustomEvent(const std::string& name, const nlohmann::json& parameters);
};

}  // namespace engine
