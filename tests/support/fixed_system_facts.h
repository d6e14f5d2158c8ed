#pragma once
// System facts a test sets by hand: a fixed clock and locale, fixed names.

#include <cstdint>
#include <string>

#include "engine/core/application.h"

namespace testing_support {

class FixedSystemFacts final : public engine::ISystemFacts {
 public:
  std::int64_t UtcNowTicks() const override { return ticks; }
  double MonotonicSeconds() const override { return 0; }
  std::string TimeZoneName() const override { return "UTC"; }
  std::string LocaleName() const override { return locale; }
  std::string HostName() const override { return "host"; }
  std::string UserName() const override { return "player"; }
  std::string MachineId() const override { return "id"; }
  std::string DeviceModel() const override { return "model"; }
  std::string SystemName() const override { return "Linux"; }
  std::string SystemRelease() const override { return "6"; }
  float ScreenDpi() const override { return 96; }

  // 2026-01-01 00:00 UTC in 100 ns ticks since 0001-01-01.
  std::int64_t ticks = 639'028'224'000'000'000;
  std::string locale = "C";
};

}  // namespace testing_support
