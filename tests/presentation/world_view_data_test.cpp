// World look records: their defaults, the JSON reader and the registry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "presentation/world_view_data.h"
#include "presentation/world_view_data_json.h"
#include "presentation/world_view_data_manager.h"

namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogType;
using nlohmann::json;

// Compares channel by channel with a small tolerance, so that rounding in float does not matter.
// The text names the colour in the failure message.
void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what;
}

TEST(WorldViewDataDefaults, ANewRecordStartsWithTheAuthoredDefaults) {
  WorldViewData d;
  struct Case {
    const char* name;
    Color actual;
    Color expected;
  };
  // Fields with a default of their own are listed by name. colorCake stands for the colours
  // without one, which start as all zeros, transparent black.
  const Case cases[] = {
      {"colorUsedStationBrighten", d.colorUsedStationBrighten, {1, 1, 1, 0.7f}},
      {"emissiveUsedStationBrighten", d.emissiveUsedStationBrighten, {1, 1, 1, 0}},
      {"colorOffendingPoint", d.colorOffendingPoint, {1, 0, 0, 0.3f}},
      {"emissiveOffendingPoint", d.emissiveOffendingPoint, {1, 0, 0, 0.3f}},
      {"colorTutorialPointer", d.colorTutorialPointer, {1, 1, 1, 1}},
      {"colorUIButton", d.colorUIButton, {1, 1, 1, 1}},
      {"emissiveUIButton", d.emissiveUIButton, {1, 0.4f, 0.4f, 1}},
      {"scrimColor", d.scrimColor, {1, 239 / 255.0f, 254 / 255.0f, 10 / 255.0f}},
      {"fontOutline", d.fontOutline, {160 / 255.0f, 182 / 255.0f, 226 / 255.0f, 1}},
      {"fontSpecular", d.fontSpecular, {76 / 255.0f, 203 / 255.0f, 243 / 255.0f, 1}},
      {"fontEnvironmentOutline", d.fontEnvironmentOutline, {108 / 255.0f, 155 / 255.0f, 190 / 255.0f, 1}},
      {"fontBoldColor", d.fontBoldColor, {10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1}},
      {"colorClouds", d.colorClouds, {1, 1, 1, 1}},
      {"colorProgressClouds", d.colorProgressClouds, {1, 1, 1, 1}},
      {"colorFailPopupClouds", d.colorFailPopupClouds, {1, 1, 1, 1}},
      {"colorSucceedPopupClouds", d.colorSucceedPopupClouds, {1, 1, 1, 1}},
      {"colorBackClouds", d.colorBackClouds, {1, 1, 1, 1}},
      {"errorVignetteColor", d.errorVignetteColor, {1, 1, 1, 1}},
      {"colorMouseCursor", d.colorMouseCursor, {1, 1, 1, 1}},
      {"colorCake", d.colorCake, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) ExpectColor(c.actual, c.expected, c.name);
  // The same scrim values as rounded decimals: 239 / 255 is about 0.937 and 10 / 255 about 0.039.
  EXPECT_NEAR(d.scrimColor.g, 0.937f, 0.001f);
  EXPECT_NEAR(d.scrimColor.a, 0.039f, 0.001f);
  EXPECT_EQ(d.fixedDonutRotations, (std::vector<float>{0, 90, 180, 270}));
  EXPECT_EQ(d.minDonutRotation, 0.0f);
  EXPECT_EQ(d.maxDonutRotation, 360.0f);
  EXPECT_EQ(d.cloudDensity, 0.0f);
  EXPECT_EQ(d.particleType, ParticleType::None);
  EXPECT_EQ(d.donutsPerRow, 0);
  EXPECT_EQ(d.hatTemplate, nullptr);
  EXPECT_TRUE(d.thinkingMusic.empty());
}

TEST(WorldViewDataJson, EveryFieldIsListedOnceInTheRecordsOrder) {
  const auto& fields = WorldViewDataJson::Fields();
  EXPECT_EQ(fields.front().name, "worldNumber");
  EXPECT_EQ(fields.back().name, "fontBoldColor");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Compares each pair of names once, so a field listed twice fails wherever the two entries
    // stand.
    for (std::size_t j = i + 1; j < fields.size(); ++j) EXPECT_NE(fields[i].name, fields[j].name);
  }
  // Adding or removing a record field means changing this number as well.
  EXPECT_EQ(fields.size(), 119u);
}

TEST(WorldViewDataJson, ReadsEachKindOfFieldAndKeepsTheDefaultsOfMissingOnes) {
  // The reader turns template names into registered templates and refuses unknown ones, so the
  // name must be registered before the record is read.
  engine::Templates::Register({"Test/HatForLookRecord", [](engine::GameObject&) {}, true});
  LogCapture log;
  // Covers each kind of value once and adds three special cases: an empty list, a null clip and a
  // field the reader does not know. Most other fields are left out on purpose, to check that their
  // defaults survive.
  json record = json::parse(R"({
    "worldNumber": 3, "donutsPerRow": 4, "hatTemplate": "Test/HatForLookRecord", "donuts": [],
    "fixedDonutRotations": [10, 20.5], "colorCake": [0.5, 0.25, 1, 1],
    "colorsTeleportStationBase": [[1, 0, 0, 1], [0, 1, 0, 1]], "cloudDensity": 0.5,
    "particleType": "WinterSnow", "donutToppings": ["Plain", "Frosting", "Cherries"],
    "thinkingMusic": null, "colorFancy": [1, 1, 1, 1]
  })");
  std::optional<WorldViewData> d = WorldViewDataJson::Read(record, "Data/WorldViewData/World03");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->worldNumber, 3);
  EXPECT_EQ(d->donutsPerRow, 4);
  ASSERT_NE(d->hatTemplate, nullptr);
  EXPECT_EQ(d->hatTemplate->name, "Test/HatForLookRecord");
  // Whole numbers and fractions may be mixed in one list; 10 and 20.5 are both exact in float, so
  // they can be compared directly.
  EXPECT_EQ(d->fixedDonutRotations, (std::vector<float>{10, 20.5f}));
  ExpectColor(d->colorCake, {0.5f, 0.25f, 1, 1}, "colorCake");
  ASSERT_EQ(d->colorsTeleportStationBase.size(), 2u);
  ExpectColor(d->colorsTeleportStationBase[1], {0, 1, 0, 1}, "teleport base 2");
  EXPECT_EQ(d->particleType, ParticleType::WinterSnow);
  EXPECT_EQ(d->donutToppings,
            (std::vector<StationType>{StationType::Plain, StationType::Frosting, StationType::Cherries}));
  // This field is missing from the record and must still hold the default of a new one.
  ExpectColor(d->colorOffendingPoint, {1, 0, 0, 0.3f}, "default kept");
  EXPECT_EQ(log.Count(LogType::Error), 0u);
  // An unknown field is only a warning: the record is read all the same and no error is logged.
  EXPECT_TRUE(log.Contains(LogType::Warning, "World03: unknown field colorFancy"));
}

TEST(WorldViewDataJson, RefusesAMalformedRecordNamingItsFileAndField) {
  struct Case {
    const char* record;
    const char* message;
  };
  // Each record breaks one rule, and the message must name the field and, in a list, the entry
  // counted from 0: in [[1, 1, 1, 1], [1]] the bad colour is entry 1. The first and last rows also
  // check the opening of the message with the record's path.
  const Case cases[] = {
      {R"({"worldNumber": "two"})", "World look Data/WorldViewData/Bad refused: field worldNumber"},
      {R"({"worldNumber": 1.5})", "field worldNumber is not a whole number"},
      {R"({"colorWalls": [1, 1, 1]})", "field colorWalls is not a colour of four numbers"},
      {R"({"colorWalls": [1, 1, 1, 1, 1]})", "field colorWalls is not a colour of four numbers"},
      {R"({"colorWalls": [1, "x", 1, 1]})", "field colorWalls is not a colour of four numbers"},
      {R"({"emissivesTeleportStationBase": [[1, 1, 1, 1], [1]]})", "field emissivesTeleportStationBase entry 1"},
      {R"({"cloudDensity": true})", "field cloudDensity is not a number"},
      {R"({"particleType": "Fireworks"})", "field particleType names no particle type"},
      {R"({"donutToppings": ["Sprinkles", "Ketchup"]})", "field donutToppings entry 1 names no topping"},
      {R"({"stageOverride": "No/SuchTemplate"})", "field stageOverride names no template"},
      {R"({"donuts": ["No/SuchTemplate"]})", "field donuts entry 0 names no template"},
      {R"({"partyMusic": "Audio/Music/NoSuchTrack"})", "field partyMusic names no clip"},
      {R"({"uiCancel": "../../etc/passwd"})", "field uiCancel names no clip"},
      {R"([1, 2])", "World look Data/WorldViewData/Bad refused: it is not an object"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so that the count of one error covers this record only.
    LogCapture log;
    EXPECT_FALSE(WorldViewDataJson::Read(json::parse(c.record), "Data/WorldViewData/Bad")) << c.record;
    EXPECT_EQ(log.Count(LogType::Error), 1u) << c.record;
    EXPECT_TRUE(log.Contains(LogType::Error, c.message)) << c.record;
  }
}

// ---- The registry ---------------------------------------------------------

json Look(int world, std::vector<float> cake = {0, 0, 0, 0}) {
  // Only the number and one colour are given; the rest keep their defaults. The cake colour is
  // what tells the records apart in the tests below.
  return json{{"worldNumber", world}, {"colorCake", cake}};
}

class WorldViewDataRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader returns the records as they are when the registry first asks, so a test may
    // change the list until its first lookup. It refers to this fixture, which is why TearDown
    // resets the registry before the fixture goes away.
    WorldViewDataManager::SetLoaderForTests([this] {
      ++loads;
      return records;
    });
  }
  void TearDown() override { WorldViewDataManager::ResetForTests(); }

  int loads = 0;
  std::vector<std::pair<std::string, json>> records{
      {"Data/WorldViewData/World00", Look(0, {1, 0, 0, 1})},
      {"Data/WorldViewData/World01", Look(1, {0, 1, 0, 1})},
      {"Data/WorldViewData/World02", Look(2, {0, 0, 1, 1})},
  };
  LogCapture log;
};

TEST_F(WorldViewDataRegistry, TheFirstQueryLoadsEveryRecordOnceAndLaterOnesNeverLoad) {
  // Installing the loader must not read anything yet.
  EXPECT_EQ(loads, 0);
  const WorldViewData* two = WorldViewDataManager::GetWorldViewData(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(loads, 1);
  ExpectColor(two->colorCake, {0, 0, 1, 1}, "world 2");
  // World 7 has no record. Asking for it logs an error but must not start another load.
  for (int world : {0, 1, 2, 7, 1}) WorldViewDataManager::GetWorldViewData(world);
  EXPECT_EQ(loads, 1);
  // Callers may hold on to the pointer, as later lookups do not replace the record.
  EXPECT_EQ(WorldViewDataManager::GetWorldViewData(2), two) << "the same record every time";
  ExpectColor(WorldViewDataManager::GetWorldViewData(0)->colorCake, {1, 0, 0, 1}, "world 0");
}

TEST_F(WorldViewDataRegistry, AMissingWorldLogsTheExactTextAndItsReadersFallBackToWorldZero) {
  EXPECT_EQ(WorldViewDataManager::GetWorldViewData(9), nullptr);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, LogType::Error);
  // The whole text is compared, including the space at its end.
  EXPECT_EQ(log.entries()[0].message, "WORLD DEFINITION NOT FOUND FOR WORLD 9 ");

  log.Clear();
  // The fallback does not hide the problem: the missing world is still logged once, and world 0 is
  // returned in its place.
  const WorldViewData* fallback = WorldViewDataManager::GetWorldViewDataOrTitle(9);
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->worldNumber, 0);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "WORLD DEFINITION NOT FOUND FOR WORLD 9 ");
}

TEST_F(WorldViewDataRegistry, WithoutWorldZeroTheFallbackGivesNoneAndSaysSoOnce) {
  // Removes world 0 before the first lookup, so the registry never sees it.
  records.erase(records.begin());
  EXPECT_EQ(WorldViewDataManager::GetWorldViewDataOrTitle(9), nullptr);
  EXPECT_EQ(WorldViewDataManager::GetWorldViewDataOrTitle(8), nullptr);
  std::size_t skipped = 0;
  // The comparison adds 1 for each matching message. Two failed fallbacks, for 9 and 8, must leave
  // just one.
  for (const auto& e : log.entries()) skipped += e.message.find("World 0 has no look") != std::string::npos;
  EXPECT_EQ(skipped, 1u);
  // A world that has its own look does not need the fallback and is still found.
  EXPECT_EQ(WorldViewDataManager::GetWorldViewDataOrTitle(1)->worldNumber, 1);
}

TEST_F(WorldViewDataRegistry, ADuplicateNumberStopsTheLoadAndKeepsTheRecordsBeforeIt) {
  // The order is now 0, 1, 01b, 2, so the duplicate comes after the record it repeats and before
  // world 2.
  records.insert(records.begin() + 2, {"Data/WorldViewData/World01b", Look(1, {1, 1, 1, 1})});
  EXPECT_NE(WorldViewDataManager::GetWorldViewData(0), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error,
                           "World look Data/WorldViewData/World01b repeats world 1 of Data/WorldViewData/World01"));
  ExpectColor(WorldViewDataManager::GetWorldViewData(1)->colorCake, {0, 1, 0, 1}, "the first world 1 stays");
  // World 2 is valid but stands behind the duplicate, so it was never taken in.
  EXPECT_EQ(WorldViewDataManager::GetWorldViewData(2), nullptr) << "the load stopped at the duplicate";
  EXPECT_EQ(loads, 1) << "and is never tried again";
}

TEST_F(WorldViewDataRegistry, AMalformedRecordIsRefusedAndTheOthersLoad) {
  // Two numbers do not make a colour. The change is made before the first lookup, so the load
  // already meets the bad record.
  records[1].second["colorCake"] = {1, 1};
  EXPECT_EQ(WorldViewDataManager::GetWorldViewData(1), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "World look Data/WorldViewData/World01 refused: field colorCake"));
  // A malformed record is skipped alone, unlike a repeated number, which ends the load: world 2
  // comes after it and is still there.
  EXPECT_NE(WorldViewDataManager::GetWorldViewData(2), nullptr);
}

}  // namespace
