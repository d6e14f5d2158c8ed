#pragma once
// What the analytics log and relay ask of the rest of the game and of the
// machine, behind seams that tests replace:
//   - the play state: the kiosk flags and the stage being played (gameplay
//     fills these when it lands; until then the answer is "kiosk off, no stage");
//   - the engine's analytics call (posted entries outside the kiosk mode);
//   - the kiosk log files (called on the kiosk writer thread only);
//   - the HTTP sender of the relay (called on the relay's sender thread only).
// Clocks and machine facts come from engine::Application::systemFacts().
// The setters are for start-up and tests, on the main thread, while no
// writer or sender thread runs.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The kiosk analytics files, relative to the working directory.
class IKioskFileSink {
 public:
  virtual ~IKioskFileSink() = default;
  virtual bool CreateDirectory(const std::filesystem::path& path) = 0;
  // Appends the text, creating the file when needed.
  virtual bool Append(const std::filesystem::path& path, std::string_view text) = 0;
};

// The real file system. It reports failures by its result only: the writer
// decides how often to warn.
class WorkingDirectoryFileSink final : public IKioskFileSink {
 public:
  bool CreateDirectory(const std::filesystem::path& path) override;
  bool Append(const std::filesystem::path& path, std::string_view text) override;
};

// Where the relay sends to: https to any host, or http to a loopback address.
struct AnalyticsEndpoint {
  std::string scheme;
  std::string host;
  int port = 0;
  std::string path;

  // Nullopt for anything else (another scheme, plain http to a remote host,
  // user information, a malformed address).
  static std::optional<AnalyticsEndpoint> Parse(std::string_view text);
  std::string Origin() const;
};

class IAnalyticsHttpSender {
 public:
  virtual ~IAnalyticsHttpSender() = default;
  // Sends one JSON body; true when the service accepted it (a 2xx answer).
  // The write key goes in a request header only. On failure `error` says why,
  // without the key.
  virtual bool Post(const AnalyticsEndpoint& endpoint, const std::string& writeKey, const std::string& body,
                    std::string& error) = 0;
};

class AnalyticsServices {
 public:
  AnalyticsServices() = delete;

  // DemoMode::isActive and DemoMode::recordAnalytics.
  struct KioskFlags {
    bool isActive = false;
    bool recordAnalytics = false;
  };
  // GameplayManager's current stage object and its numbers (from 1).
  struct CurrentStage {
    std::optional<std::string> stageName;  // none without a current stage
    int worldNumber = 1;
    int stageNumber = 1;
  };
  using EngineEventSink = std::function<void(const std::string& name, const nlohmann::json& parameters)>;

  // Empty functions and null pointers restore the defaults.
  static void SetKioskQuery(std::function<KioskFlags()> query);
  static void SetCurrentStageQuery(std::function<CurrentStage()> query);
  static void SetEngineEventSink(EngineEventSink sink);
  static void SetKioskFileSink(std::shared_ptr<IKioskFileSink> sink);
  static void SetHttpSender(std::shared_ptr<IAnalyticsHttpSender> sender);

  static KioskFlags Kiosk();
  static CurrentStage Stage();
  static void PostEngineEvent(const std::string& name, const nlohmann::json& parameters);
  static std::shared_ptr<IKioskFileSink> KioskFileSink();
  static std::shared_ptr<IAnalyticsHttpSender> HttpSender();

  static void ResetForTests();
};
