// The save tool's dump and check, over containers built in the test.
#include <gtest/gtest.h>

#include "save/preference_blob.h"
#include "save/save_data.h"
#include "tools/save_report.h"
#include "tests/save/container_bytes.h"

namespace {

using KWB::Bytes;
// One slot of two blobs, which the dump numbers 0 and 1: preferences, then progress.
const std::vector<KWB::SaveSlot> kSlots{{2, false}};

using testing_support::ContainerBytes;

Bytes SomePreferences() {
  KWB::PreferenceBlob blob;
  // Out of alphabetical order, so a dump that sorted its keys would fail the comparison.
  blob.times = {{"Vol", 100}, {"Name", 200}};
  blob.strings = {{"Name", "Ann"}};
  blob.ints = {{"Vol", -3}};
  // 0.7f widened to double is about 0.69999999, yet the dump must show 0.7.
  blob.floats = {{"Speed", 0.7f, {}}};
  return KWB::WritePreferenceBlob(blob);
}

TEST(SaveTool, DumpShowsBlobsPreferencesInStoredOrderAndProgress) {
  SaveData progress;
  progress.visitedLevels = {"A1"};
  const Bytes file = ContainerBytes(SomePreferences(), progress.ToJson());
  const std::string expected =
      R"({"formatByte":0,"blobs":[{"slot":0,"blob":0,"length":)" + std::to_string(SomePreferences().size()) +
      R"(},{"slot":0,"blob":1,"length":)" + std::to_string(progress.ToJson().size()) +
      R"(}],"preferences":{"times":{"Vol":100,"Name":200},"strings":{"Name":"Ann"},"ints":{"Vol":-3},)"
      R"("floats":{"Speed":0.7}},"progress":)" + progress.ToJson() + "}";
  EXPECT_EQ(save_tool::Dump(file, kSlots).dump(), expected);
  EXPECT_TRUE(save_tool::Check(file, kSlots).empty());
}

TEST(SaveTool, DumpOfNothingStoredIsNulls) {
  // Here the nine zeros are a whole container: the format byte and two lengths of zero. Empty
  // blobs are shown as null, not as empty objects.
  EXPECT_EQ(save_tool::Dump(Bytes(9, 0), kSlots).dump(),
            R"({"formatByte":0,"blobs":[{"slot":0,"blob":0,"length":0},{"slot":0,"blob":1,"length":0}],)"
            R"("preferences":null,"progress":null})");
  // With no bytes at all there isn't even a format byte, so it is null and not 0.
  EXPECT_EQ(save_tool::Dump(Bytes{}, kSlots)["formatByte"], nullptr);
}

// A record the game corrects or cannot read is shown as stored as well.
TEST(SaveTool, DumpShowsTheStoredProgressTextWhenItDiffers) {
  struct Case {
    const char* name;
    std::string stored;
    bool parses;
  };
  // The first two parse but would be written back differently: achievement 80 is dropped and the
  // missing members are filled in. The third gives no record, so the stored text is all there is
  // to show.
  const Case cases[] = {
      {"unknown achievement", R"({"completedAchievements":[80]})", true},
      {"missing members", R"({"visitedLevels":["A1"]})", true},
      {"not JSON", "{\"visitedLevels\":", false},
  };
  for (const Case& c : cases) {
    const nlohmann::ordered_json dump = save_tool::Dump(ContainerBytes({}, c.stored), kSlots);
    EXPECT_EQ(dump["progress"].is_null(), !c.parses) << c.name;
    ASSERT_TRUE(dump.contains("storedProgress")) << c.name;
    EXPECT_EQ(dump["storedProgress"], c.stored) << c.name;
  }
  EXPECT_FALSE(save_tool::Dump(ContainerBytes({}, SaveData().ToJson()), kSlots).contains("storedProgress"));
}

TEST(SaveTool, CheckNamesWhatIsDamaged) {
  Bytes prefs = SomePreferences();
  // The floats are the last section, so cutting three bytes from the end damages only them. The
  // container's length is taken from the cut blob and still fits.
  Bytes cutPrefs(prefs.begin(), prefs.end() - 3);
  struct Case {
    const char* name;
    Bytes file;
    const char* problem;  // null: sound
  };
  // A file that ends after its format byte counts as sound. In the case past the end, the length
  // bytes 9, 0, 0, 0 claim nine bytes and one follows.
  const Case cases[] = {
      {"fresh", ContainerBytes(prefs, SaveData().ToJson()), nullptr},
      {"format byte only", Bytes{0}, nullptr},
      {"non-zero format byte", [] { Bytes f = ContainerBytes({}, "{}"); f[0] = 3; return f; }(), "format byte is 3"},
      {"length past the end", Bytes{0, 9, 0, 0, 0, 1}, "claims 9 bytes"},
      {"trailing bytes", [] { Bytes f = ContainerBytes({}, "{}"); f.push_back(1); return f; }(), "follow the last blob"},
      {"cut preferences", ContainerBytes(cutPrefs, "{}"), "preference blob damaged in the floats"},
      {"progress not JSON", ContainerBytes({}, "{\"visitedLevels\":"), "progress record does not parse"},
      {"unknown achievement", ContainerBytes({}, R"({"completedAchievements":[80]})"), "achievement 80"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems = save_tool::Check(c.file, kSlots);
    if (!c.problem) {
      EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems[0]);
      continue;
    }
    // Guards problems[0] below, which would be out of range on an empty list.
    ASSERT_FALSE(problems.empty()) << c.name;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.name << ": " << problems[0];
  }
}

}  // namespace
