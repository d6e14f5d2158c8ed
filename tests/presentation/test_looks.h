#pragma once
// Look records written by a test, served through the registry's test loader.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "presentation/world_view_data.h"
#include "presentation/world_view_data_json.h"
#include "presentation/world_view_data_manager.h"

namespace presentation_test {

// The look fields this folder reads, as a look record's JSON.
inline nlohmann::json LookJson(const WorldViewData& r) {
  auto color = [](engine::Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
  return {{"worldNumber", r.worldNumber},
          {"colorBackgroundGradientTop", color(r.colorBackgroundGradientTop)},
          {"colorBackgroundGradientBottom", color(r.colorBackgroundGradientBottom)},
          {"colorProgressClouds", color(r.colorProgressClouds)},
          {"colorBackClouds", color(r.colorBackClouds)},
          {"cloudDensity", r.cloudDensity},
          {"particleType", std::string(WorldViewDataJson::ParticleTypeName(r.particleType))},
          {"scrimColor", color(r.scrimColor)}};
}

// Look records a test writes: the registry reads them again after each change
// made through operator[] (a record is read when it is next asked for).
class TestLooks {
 public:
  TestLooks() { Install(); }
  ~TestLooks() { WorldViewDataManager::SetLoaderForTests(nullptr); }
  TestLooks(const TestLooks&) = delete;
  TestLooks& operator=(const TestLooks&) = delete;

  WorldViewData& operator[](int world) {
    Install();
    WorldViewData& r = records_[world];
    r.worldNumber = world;
    return r;
  }
  void clear() {
    records_.clear();
    Install();
  }

 private:
  void Install() {
    WorldViewDataManager::SetLoaderForTests([this] {
      std::vector<std::pair<std::string, nlohmann::json>> out;
      for (const auto& [world, record] : records_) {
        out.emplace_back("Data/WorldViewData/World" + std::to_string(world), LookJson(record));
      }
      return out;
    });
  }
  std::map<int, WorldViewData> records_;
};

}  // namespace presentation_test
