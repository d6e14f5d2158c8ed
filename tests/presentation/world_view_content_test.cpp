// The shipped world looks: one per world of the catalogue and world 0, every
// field in the record's order, palettes that keep the board readable, and
// every named template and clip found.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "presentation/world_view_data_json.h"
#include "presentation/world_view_data_manager.h"

namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogType;

// The registry is static and keeps what it has loaded, so it is reset on both sides of each test:
// before, to read the shipped files, and after, to leave nothing behind for other tests.
struct ShippedLooks : ::testing::Test {
  ShippedLooks() { WorldViewDataManager::ResetForTests(); }
  ~ShippedLooks() override { WorldViewDataManager::ResetForTests(); }

  // The raw records with their file names, read past the registry, so that the tests can also see
  // records the registry would refuse.
  static std::vector<std::pair<std::string, nlohmann::json>> Files() {
    return engine::Resources::LoadAll("Data/WorldViewData");
  }
  // The catalogue's world count, normal and demo, read from its file.
  static int CatalogueWorlds() {
    auto catalogue = engine::Resources::LoadJson("Data/game-data");
    // A missing catalogue counts as 0 worlds. The first test asserts more than 0, so the failure
    // shows there rather than as a loop that checks almost nothing.
    if (!catalogue) return 0;
    return static_cast<int>(std::max((*catalogue)["worldDatas"].size(), (*catalogue)["demoDatas"].size()));
  }
};

TEST_F(ShippedLooks, EveryWorldOfTheCatalogueAndWorldZeroHasExactlyOneLook) {
  // Capturing starts before the first lookup, because the registry loads once and reports its
  // complaints during that load.
  LogCapture log;
  std::set<int> numbers;
  for (const auto& [file, json] : Files()) {
    int world = json.value("worldNumber", -1);
    // A record without a number counts as -1, so two of them are also reported as a repeat.
    EXPECT_TRUE(numbers.insert(world).second) << file << " repeats world " << world;
  }
  int worlds = CatalogueWorlds();
  ASSERT_GT(worlds, 0);
  // The upper bound is included because world 0 comes on top of the catalogue: 3 worlds need looks
  // 0 to 3.
  for (int world = 0; world <= worlds; ++world) {
    EXPECT_NE(WorldViewDataManager::GetWorldViewData(world), nullptr) << "world " << world;
  }
  EXPECT_EQ(log.Count(LogType::Error), 0u);
  EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(ShippedLooks, EachRecordHasEveryFieldInTheRecordsOrder) {
  const auto& fields = WorldViewDataJson::Fields();
  for (const auto& [file, unused] : Files()) {
    auto path = engine::Resources::FindFile(file, ".json");
    ASSERT_TRUE(path) << file;
    std::ifstream in(*path);
    // The ordered type keeps the keys as they stand in the file. The plain json type used by Files
    // sorts them by name, which would hide a wrong order.
    nlohmann::ordered_json record = nlohmann::ordered_json::parse(in);
    std::vector<std::string> keys;
    for (const auto& item : record.items()) keys.push_back(item.key());
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(keys.size(), fields.size()) << file;
    for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(keys[i], fields[i].name) << file;
  }
}

TEST_F(ShippedLooks, ListsAreFilledAndEveryNamedTemplateAndClipIsFound) {
  for (const auto& [file, json] : Files()) {
    const WorldViewData* look = WorldViewDataManager::GetWorldViewData(json.value("worldNumber", -1));
    ASSERT_NE(look, nullptr) << file;
    EXPECT_FALSE(look->fixedDonutRotations.empty()) << file;
    EXPECT_FALSE(look->colorsTeleportStationBase.empty()) << file;
    EXPECT_FALSE(look->emissivesTeleportStationBase.empty()) << file;
    EXPECT_FALSE(look->colorsTeleportStationPortal.empty()) << file;
    EXPECT_FALSE(look->emissivesTeleportStationPortal.empty()) << file;
    EXPECT_FALSE(look->colorsTeleportStationConveyor.empty()) << file;
    EXPECT_FALSE(look->emissivesTeleportStationConveyor.empty()) << file;
    // A new record starts with 0 here, so each shipped record has to set this field itself.
    EXPECT_GE(look->donutsPerRow, 1) << file;
    EXPECT_GE(look->cloudDensity, 0.0f) << file;
    EXPECT_LE(look->cloudDensity, 1.0f) << file;
    // The reader refuses a record naming what does not exist; here each named one also loads.
    for (const ClipRef* clip : {&look->thinkingMusic, &look->partyMusic, &look->winStinger, &look->finalWinStinger,
                                &look->uiConfirm, &look->uiCancel}) {
      // A look may leave a clip empty; only a clip that is named has to load.
      if (!clip->empty()) {
        EXPECT_NE(clip->Load(), nullptr) << file << " " << clip->path();
      }
    }
    for (const auto* t : look->donuts) EXPECT_NE(t, nullptr) << file;
  }
}

// Gives the hue in degrees from 0 up to 360. Orange (1, 0.5, 0) has red as its largest channel:
// (0.5 - 0) / 1 * 60 = 30. Greys have no hue and return 0, the same as pure red, which also avoids
// a division by zero.
float Hue(const Color& c) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  if (mx - mn < 1e-6f) return 0;
  float h = mx == c.r ? std::fmod((c.g - c.b) / (mx - mn), 6.0f) : mx == c.g ? (c.b - c.r) / (mx - mn) + 2
                                                                               : (c.r - c.g) / (mx - mn) + 4;
  h *= 60;
  // std::fmod keeps the sign, so a red with more blue than green comes out negative: (1, 0, 0.5)
  // gives -30, which becomes 330.
  return h < 0 ? h + 360 : h;
}

TEST_F(ShippedLooks, PalettesKeepThePiecesApartAndTheToppingsRecognisable) {
  const WorldViewData* title = WorldViewDataManager::GetWorldViewData(0);
  ASSERT_NE(title, nullptr);
  for (const auto& [file, json] : Files()) {
    const WorldViewData& look = *WorldViewDataManager::GetWorldViewData(json.value("worldNumber", -1));
    const std::pair<const char*, Color> pieces[] = {
        {"belt", look.colorConveyorBelt},       {"floor", look.colorFloorGeneric},
        {"walls", look.colorWalls},              {"exit", look.colorEndStationLight},
        {"oven", look.colorStartStationBase},    {"splitter", look.colorToggleStation},
        {"turntable", look.colorIntersectionStation}, {"cake", look.colorCake},
        {"frosting", look.colorFrosting},        {"sprinkles", look.colorSprinkles},
        {"whipped cream", look.colorWhippedCream}, {"cherries", look.colorCherryLight},
    };
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
      // Starting at i + 1 compares each pair once and no piece with itself.
      for (std::size_t j = i + 1; j < std::size(pieces); ++j) {
        const Color& a = pieces[i].second;
        const Color& b = pieces[j].second;
        // Plain distance in RGB, without alpha. A difference of 0.1 in all three channels gives
        // 0.173 and passes; 0.1 in only two gives 0.141 and fails.
        float distance = std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
        EXPECT_GE(distance, 0.15f) << file << ": " << pieces[i].first << " and " << pieces[j].first;
      }
    }
    // Frosting, sprinkles and cherries keep the title's hue within 20 degrees.
    for (auto [mine, titles] : {std::pair{look.colorFrosting, title->colorFrosting},
                                std::pair{look.colorSprinkles, title->colorSprinkles},
                                std::pair{look.colorCherryLight, title->colorCherryLight}}) {
      float difference = std::abs(Hue(mine) - Hue(titles));
      // Hue is a circle, so the shorter way round counts: 350 and 5 differ by 345 one way and 15
      // the other, which passes. World 0 is compared with itself and gives 0.
      EXPECT_LE(std::min(difference, 360 - difference), 20.0f) << file;
    }
  }
}

}  // namespace
