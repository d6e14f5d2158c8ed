#pragma once
// The engine's online services and analytics service. No hosted service is
// configured in this build: starting is recorded and logged, and custom events
// are appended as JSON lines to "analytics-events.jsonl" in the persistent data
// path, so a person can read what would be sent.
//
// Custom events are called on the main thread, which must never wait on the
// disk: the line is queued under a lock and one background thread appends it.
// The engine's shutdown (and Flush) writes everything queued and joins that
// thread; the next event starts it again.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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
  // Queues the event; returns without touching the disk.
  static void CustomEvent(const std::string& name, const nlohmann::json& parameters);
  // Writes every queued event, then stops the writer thread.
  static void Flush();

  // Test seam: what the writer thread calls to append text to a file. An
  // empty function restores Files::AppendText. Set it while no event is queued.
  using AppendFunction = std::function<bool(const std::filesystem::path&, std::string_view)>;
  static void SetAppendForTests(AppendFunction append);
};

}  // namespace engine
