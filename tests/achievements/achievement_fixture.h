#pragma once
// The achievement rules over recording services: a clock the test sets, the
// play state and the two settings as plain fields, and every call to the two
// unlock sinks written down in order.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "achievements/achievement_manager.h"
#include "achievements/achievement_services.h"
#include "platform/achievement_type.h"

namespace achievement_test {

using KWB::AchievementType;
using Kind = AchievementManager::ConveyorChangedType;

class RecordingServices final : public IAchievementServices {
 public:
  struct Call {
    // "platform", "progress" or "record"
    std::string sink;
    AchievementType achievement;
    float percentage = 0.0f;
  };

  double RealtimeSinceStartup() override { return now; }
  bool IsFactoryRunning() override { return factoryRunning; }
  bool IsStageCurrent() override { return stageCurrent; }
  bool GetFastMode() override { return fastMode; }
  std::int32_t GetMusicLevel() override { return musicLevel; }
  void OnPlatformAchievementUnlocked(AchievementType a) override { calls.push_back({"platform", a}); }
  void OnPlatformAchievementProgressMade(AchievementType a, float p) override { calls.push_back({"progress", a, p}); }
  void OnRecordAchievementUnlocked(AchievementType a) override { calls.push_back({"record", a}); }

  // Recorded in the progress record (by an unlock or by full progress).
  bool Recorded(AchievementType a) const {
    return std::any_of(calls.begin(), calls.end(), [&](const Call& c) { return c.sink == "record" && c.achievement == a; });
  }
  std::size_t Count(const std::string& sink) const {
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.sink == sink; }));
  }

  double now = 0.0;
  bool factoryRunning = false;
  bool stageCurrent = false;
  bool fastMode = false;
  std::int32_t musicLevel = 7;
  std::vector<Call> calls;
};

class AchievementTest : public ::testing::Test {
 protected:
  AchievementTest() {
    AchievementManager::ResetForTests();
    AchievementManager::SetServices(services);
  }
  ~AchievementTest() override {
    AchievementManager::ResetForTests();
    AchievementManager::SetServices(nullptr);
  }

  // Frames of 1/8 s of real time (exact in binary), then the remainder,
  // until `seconds` more have passed.
  void RunFor(double seconds) {
    constexpr double kFrame = 0.125;
    const double end = services->now + seconds;
    while (services->now + kFrame <= end) {
      services->now += kFrame;
      AchievementManager::OnUpdate();
    }
    if (services->now < end) {
      services->now = end;
      AchievementManager::OnUpdate();
    }
  }

  std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
};

}  // namespace achievement_test
