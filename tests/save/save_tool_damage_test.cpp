// The save tool on damage that a reader can pass over: dump carries the same
// report as check, and nested records don't bring either down.
#include <gtest/gtest.h>

#include "save/preference_blob.h"
#include "save/save_data.h"
#include "tools/save_report.h"
#include "tests/save/container_bytes.h"

namespace {

using KWB::Bytes;
const std::vector<KWB::SaveSlot> kSlots{{2, false}};

using testing_support::ContainerBytes;

TEST(SaveToolDamage, CheckAndDumpReportWhatReadingPassedOver) {
  KWB::PreferenceBlob prefs;
  prefs.ints = {{"Vol", 3}};
  const Bytes blob = KWB::WritePreferenceBlob(prefs);
  // The two bytes are added before the blob is wrapped, so its length includes them. The container
  // is sound and only the preference reader can notice.
  Bytes trailing = blob;
  trailing.insert(trailing.end(), {1, 2});
  Bytes format = blob;
  format[0] = 1;
  // Every bracket is closed, so this is valid JSON and only a depth limit can refuse it. A reader
  // that recursed through 50,000 levels could run out of stack.
  std::string deep = "{\"visitedLevels\":" + std::string(50'000, '[') + std::string(50'000, ']') + "}";
  struct Case {
    const char* name;
    Bytes file;
    const char* problem;
  };
  const Case cases[] = {
      {"trailing bytes in the preference blob", ContainerBytes(trailing, "{}"),
       "preference blob damaged: 2 bytes follow the last section"},
      {"unknown preference format", ContainerBytes(format, "{}"), "preference blob damaged: format byte is 1, not 0"},
      {"deeply nested progress", ContainerBytes(blob, deep), "progress record does not parse: nested deeper than"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = save_tool::Check(c.file, kSlots);
    // Exactly one, so a single fault isn't reported twice or followed by others it caused.
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.name << ": " << problems[0];
    const auto dump = save_tool::Dump(c.file, kSlots);
    ASSERT_TRUE(dump.contains("problems")) << c.name;
    EXPECT_EQ(dump["problems"], problems) << c.name;
  }
  // A sound file has no such member at all, not an empty list.
  EXPECT_FALSE(save_tool::Dump(ContainerBytes(blob, SaveData().ToJson()), kSlots).contains("problems"));
}

}  // namespace
