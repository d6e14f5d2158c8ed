// Hostile save files: records nested far deeper than the format, damage the
// preference blob reader used to pass over, and stored layouts far larger
// than any board. None crashes or stalls the start-up; each is reported.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "events/event_manager.h"
#include "save/preference_blob.h"
#include "save/save_data.h"
#include "tests/save/container_bytes.h"
#include "tests/save/save_fixture.h"

namespace KWB {
namespace {

using testing_support::ContainerBytes;

std::string Nested(const std::string& member, const std::string& open, const std::string& close, int depth) {
  std::string text = "{\"" + member + "\":";
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text + "}";
}

// About 100,000 levels: far beyond what a recursive dump survives.
const std::string kDeepRecords[] = {
    Nested("visitedLevels", "[", "]", 100'000),
    Nested("currentWorld", "[", "]", 100'000),
    Nested("isNewSave", "{\"a\":", "}", 100'000),
};

TEST(SaveDataJson, DeeplyNestedRecordsAreDamageNotACrash) {
  for (const std::string& text : kDeepRecords) {
    SaveData::Parsed parsed = SaveData::FromJson(text);
    EXPECT_FALSE(parsed.record.has_value());
    EXPECT_NE(parsed.error.find("nested deeper than"), std::string::npos) << parsed.error;
  }
  // Within the limit, a value of the wrong kind is named by its kind, not printed.
  struct Case {
    const char* json;
    const char* error;
  } const cases[] = {
      {R"({"visitedLevels":[[["x"]]]})", "visitedLevels holds a list of 1 item, not a text"},
      {R"({"currentWorld":{"a":{"b":1},"c":2}})", "currentWorld holds an object of 2 members, not a 32-bit integer"},
      {R"({"isNewSave":"yes"})", "isNewSave holds \"yes\", not true or false"},
      {R"({"completedLevelsIterations":[1e3]})", "holds 1000.0, not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    SaveData::Parsed parsed = SaveData::FromJson(c.json);
    EXPECT_FALSE(parsed.record.has_value()) << c.json;
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
  }
  // A long text is cut in the message.
  const std::string longText = "{\"isNewSave\":\"" + std::string(10'000, 'x') + "\"}";
  EXPECT_LT(SaveData::FromJson(longText).error.size(), 100u);
}

class SaveHardeningTest : public SaveTest {
 protected:
  ~SaveHardeningTest() override { EventBus::EventManager::ResetGlobal(); }

  std::vector<std::filesystem::path> DamagedCopies() const {
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with("Dunmoor_Local_Save.damaged-")) copies.push_back(entry.path());
    }
    return copies;
  }
};

TEST_F(SaveHardeningTest, ADeeplyNestedRecordIsCopiedAsideAndPlayStartsAfresh) {
  PreferenceBlob prefs;
  prefs.strings = {{"name", "kept"}};
  const Bytes damaged = ContainerBytes(WritePreferenceBlob(prefs), kDeepRecords[0]);
  WriteSaveFile(damaged);
  engine::LogCapture log;
  Boot();
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "nested deeper than"));
  EXPECT_TRUE(SaveManager::GetIsNewSave());
  EXPECT_EQ(PlayerPrefsWrapper::GetString("name"), "kept");
  SaveManager::SetStageVisited("A1");
  SaveManager::PushSaveData();
  const auto copies = DamagedCopies();
  ASSERT_EQ(copies.size(), 1u);
  const auto kept = engine::Files::ReadAll(copies[0]);
  EXPECT_EQ(Bytes(kept->begin(), kept->end()), damaged);
  Restart();  // the next start reads the sound file the first one wrote
  EXPECT_TRUE(SaveManager::GetStageVisited("A1"));
}

TEST_F(SaveHardeningTest, APreferenceBlobWithTrailingBytesOrAnUnknownFormatLoadsAndIsKept) {
  PreferenceBlob prefs;
  prefs.ints = {{"SETTINGS_KEY_UISIZE", 4}};
  Bytes blob = WritePreferenceBlob(prefs);
  Bytes trailing = blob;
  trailing.push_back(0x2A);
  Bytes format = blob;
  format[0] = 5;
  for (const Bytes& bytes : {trailing, format}) {
    const PreferenceBlob read = ReadPreferenceBlob(bytes);
    EXPECT_FALSE(read.error.has_value());
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_EQ(read.ints, prefs.ints);

    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    WriteSaveFile(ContainerBytes(bytes, SaveData().ToJson()));
    engine::LogCapture log;
    Restart();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Preference blob is damaged: "));
    EXPECT_EQ(PlayerPrefsWrapper::GetInt("SETTINGS_KEY_UISIZE"), 4);  // the game still takes every key
    SaveManager::PushSaveData();
    EXPECT_EQ(DamagedCopies().size(), 1u);
  }
  EXPECT_EQ(ReadPreferenceBlob(trailing).warnings[0], "1 byte follow the last section");
  EXPECT_EQ(ReadPreferenceBlob(format).warnings[0], "format byte is 5, not 0");
  EXPECT_TRUE(ReadPreferenceBlob(blob).warnings.empty());
}

TEST_F(SaveHardeningTest, AStoredLayoutLongerThanTheLargestBoardIsIgnoredUnparsed) {
  SaveData d;
  d.completedLevels = {"A1", "A2"};
  const std::string row = std::string(63, '-') + "\n";
  std::string largest = "BlankSpacesBetweenNewDonuts: 0\n";
  for (int y = 0; y < 101; ++y) largest += row;
  largest.back() = 'I';  // a belt at (62, 0)
  // A mebibyte of one row: refused by its length alone.
  d.completedLevelsLayouts = {largest, std::string(1 << 20, 'I')};
  WriteSaveFile(ContainerBytes({}, d.ToJson()));
  Boot();
  engine::LogCapture log;
  std::shared_ptr<StageData> layout;
  EXPECT_TRUE(SaveManager::TryGetCompletedLayoutForStage("A1", layout));  // a full-size board still reads
  EXPECT_FALSE(SaveManager::TryGetCompletedLayoutForStage("A2", layout));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "longer than the largest board's"));
  EXPECT_FALSE(log.Contains(engine::LogType::Warning, "does not parse"));
}

}  // namespace
}  // namespace KWB
