#pragma once
// Facts about the running application and the system under it. Everything that
// comes from the machine (clocks, names, locale) sits behind ISystemFacts so
// tests can replace it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ISystemFacts {
 public:
  virtual ~ISystemFacts() = default;
  // UTC wall clock in 100 ns ticks since 0001-01-01 00:00.
  virtual std::int64_t UtcNowTicks() const = 0;
  // Seconds on a clock that never goes back.
  virtual double MonotonicSeconds() const = 0;
  virtual std::string TimeZoneName() const = 0;
  // For example "en_GB"; "C" when unknown.
  virtual std::string LocaleName() const = 0;
  virtual std::string HostName() const = 0;
  virtual std::string UserName() const = 0;
  virtual std::string MachineId() const = 0;
  virtual std::string DeviceModel() const = 0;
  virtual std::string SystemName() const = 0;
  virtual std::string SystemRelease() const = 0;
  virtual float ScreenDpi() const = 0;
};

// The real machine's facts.
class HostSystemFacts final : public ISystemFacts {
 public:
  std::int64_t UtcNowTicks() const override;
  double MonotonicSeconds() const override;
  std::string TimeZoneName() const override;
  std::string LocaleName() const override;
  std::string HostName() const override;
  std::string UserName() const override;
  std::string MachineId() const override;
  std::string DeviceModel() const override;
  std::string SystemName() const override;
  std::string SystemRelease() const override;
  float ScreenDpi() const override { return 96.0f; }
};

struct ApplicationInfo {
  std::string productName;
  std::string version;
  std::string identifier;
};

class Application {
 public:
  static const ApplicationInfo& info();
  static void SetInfo(ApplicationInfo info);

  static int targetFrameRate();
  static void SetTargetFrameRate(int framesPerSecond);  // <= 0: unpaced

  // Asks the running engine to stop after this frame.
  static void Quit();

  // The system language as a name of the system-language list ("English",
  // "ChineseTraditional", ...), from the locale; English when it is none of them.
  static std::string systemLanguage();

  // Screen sleep: -1 never sleeps, -2 the system setting, else seconds.
  static int sleepTimeout();
  static void SetSleepTimeout(int value);

  // Opening a page in the system browser goes through a handler the window
  // layer installs; without one the request is logged.
  static void OpenURL(const std::string& url);
  static void SetOpenURLHandler(std::function<void(const std::string&)> handler);
  static void SetSleepTimeoutHandler(std::function<void(int)> handler);

  static const ISystemFacts& systemFacts();
  static void SetSystemFacts(std::shared_ptr<ISystemFacts> facts);
};

}  // namespace engine
