#include "engine/core/online_services.h"

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct State {
  bool initialized = false;
  std::string environment;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void OnlineServices::InitializeAsync(const std::string& environmentName) {
  if (S().initialized) return;
  S().initialized = true;
  S().environment = environmentName;
  Log::Info("OnlineServices", "Started for environment " + environmentName);
}

bool OnlineServices::initialized() { return S().initialized; }
const std::string& OnlineServices::environmentName() { return S().environment; }
void OnlineServices::ResetForTests() { S() = State{}; }

void Analytics::CustomEvent(const std::string& name, const nlohmann::json& parameters) {
  nlohmann::json line = {{"event", name}, {"parameters", parameters}};
  Files::AppendText(Files::PersistentDataPath() / "analytics-events.jsonl", line.dump() + "\n");
}

}  // namespace engine
