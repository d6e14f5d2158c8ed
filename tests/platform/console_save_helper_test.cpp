/*
 * Checks how save data is turned into bytes and back, first on containers in memory and then
 * through ConsoleHelper on real files. Reading fills a table of blobs and a damage report, and
 * takes what it can instead of refusing the whole file. That report matters later: the first save
 * after a damaged read must put a copy of the old file aside before it may overwrite it. Write
 * faults are injected through a hook in engine::Files, which each test that sets it also removes.
 */
#include "platform/console_save_helper.h"

#include <gtest/gtest.h>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "platform/android_helper.h"
#include "tests/platform/platform_fixture.h"

namespace KWB {
namespace {

// One slot with two blobs, the layout that the byte lists below are written for.
const std::vector<SaveSlot> kBuildSlots{{2, false}};

// Nine bytes are the format byte and two four-byte lengths of 0. A length of 0 reads back as a
// null blob, so an empty blob and one never set look the same in the file.
TEST(SaveContainer, EmptyTableIsNineZeroBytesAndReadsBackEmpty) {
  BlobTable table = EmptyTable(kBuildSlots);
  Bytes bytes = WriteContainer(table, -1);
  EXPECT_EQ(bytes, Bytes(9, 0));
  BlobTable back = EmptyTable(kBuildSlots);
  bool any = false;
  ContainerReadReport report;
  ReadContainer(bytes, kBuildSlots, -1, true, back, &any, &report);
  EXPECT_FALSE(any);
  EXPECT_FALSE(report.damaged());
  EXPECT_EQ(back[0][0], nullptr);
  EXPECT_EQ(back[0][1], nullptr);
}

struct DamagedCase {
  // Also becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  Bytes bytes;
  std::string blob0;  // "-" for none
  std::string blob1;
  bool damaged;
};

class DamagedContainer : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedContainer, TakesTheBlobsThatFit) {
  const DamagedCase& c = GetParam();
  BlobTable table = EmptyTable(kBuildSlots);
  ContainerReadReport report;
  ReadContainer(c.bytes, kBuildSlots, -1, true, table, nullptr, &report);
  // Shows a null blob as "-", so that one string comparison covers both presence and content.
  auto text = [](const BlobPtr& b) { return b ? std::string(b->begin(), b->end()) : std::string("-"); };
  EXPECT_EQ(text(table[0][0]), c.blob0);
  EXPECT_EQ(text(table[0][1]), c.blob1);
  EXPECT_EQ(report.damaged(), c.damaged);
}

// A length of FF FF FF FF is -1: that blob is skipped and reading goes on, so "b" is still found.
// FF FF FF 7F is 2147483647, more than the bytes left, so reading stops and the second blob is
// lost too. A cut-off length, extra bytes at the end or a format byte other than 0 count as damage
// but keep the blobs already readable. No bytes, or the format byte alone, count as empty and not
// as damaged.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedContainer,
    ::testing::Values(
        DamagedCase{"empty", {}, "-", "-", false},
        DamagedCase{"formatByteOnly", {0}, "-", "-", false},
        DamagedCase{"whole", {0, 1, 0, 0, 0, 'a', 2, 0, 0, 0, 'b', 'c'}, "a", "bc", false},
        DamagedCase{"shortLength", {0, 1, 0, 0, 0, 'a', 2, 0}, "a", "-", true},
        DamagedCase{"negativeLength", {0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'b'}, "-", "b", true},
        DamagedCase{"lengthPastTheEnd", {0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 1, 0, 0, 0, 'b'}, "-", "-", true},
        DamagedCase{"trailingBytes", {0, 1, 0, 0, 0, 'a', 0, 0, 0, 0, 'x'}, "a", "-", true},
        DamagedCase{"nonZeroFormatByte", {7, 1, 0, 0, 0, 'a', 0, 0, 0, 0}, "a", "-", true}),
    [](const auto& info) { return std::string(info.param.name); });

// One character gives one question mark however many UTF-8 bytes it takes: two for ç, three for
// the euro sign. Further down the literal is split because a hex escape would swallow a following
// b or c as another digit.
TEST(SaveContainer, AsciiConversionsReplaceEachCharacterAboveAscii) {
  EXPECT_EQ(ConsoleSaveHelper::ConvertFromString(std::string("Gla\xC3\xA7ure \xE2\x82\xAC")),
            (Bytes{'G', 'l', 'a', '?', 'u', 'r', 'e', ' ', '?'}));
  EXPECT_TRUE(ConsoleSaveHelper::ConvertFromString(std::nullopt).empty());
  // Beyond the basic plane a character is two units; a stray byte is one.
  EXPECT_EQ(ConsoleSaveHelper::ConvertFromString(std::string("a\xF0\x9F\x8D\xA9" "b\x80" "c\xC3")),
            (Bytes{'a', '?', '?', 'b', '?', 'c', '?'}));
  // The way back works byte by byte, so the two bytes of ç become two question marks here.
  Bytes high{'a', 0xC3, 0xA7};
  EXPECT_EQ(ConsoleSaveHelper::ConvertToString(&high), "a??");
  EXPECT_EQ(ConsoleSaveHelper::ConvertToString(nullptr), "");
}

// No start has run, so the blob is neither kept in memory nor written. Otherwise it could replace
// a file that has not been read yet.
TEST_F(PlatformTest, BlobsHandedInBeforeTheStartUpReadAreDropped) {
  ConsoleHelper::OnSaveGameData(Blob("early"), BaseGameOperations::MAIN_DATA_SLOT_REF);
  EXPECT_EQ(ConsoleHelper::GetSaveData(BaseGameOperations::MAIN_DATA_SLOT_REF), nullptr);
  EXPECT_FALSE(ReadSaveFile().has_value());
}

// The second length claims 50 bytes where one is left, so "p" survives and the progress blob is
// null. The first save copies the file aside and rewrites it; the second finds the damage dealt
// with and makes no further copy.
TEST_F(PlatformTest, ADamagedFileIsCopiedOnceBeforeItIsRewritten) {
  Bytes damaged{0, 1, 0, 0, 0, 'p', 50, 0, 0, 0, '{'};
  WriteSaveFile(damaged);
  engine::LogCapture log;
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  EXPECT_EQ(ConsoleSaveHelper::ConvertToString(ConsoleHelper::GetSaveData({0, 0}).get()), "p");
  EXPECT_EQ(ConsoleHelper::GetSaveData({0, 1}), nullptr);

  ConsoleHelper::OnSaveGameData(Blob("q"), {0, 0});
  ConsoleHelper::OnSaveGameData(Blob("{}"), {0, 1});
  std::vector<std::filesystem::path> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Only the start of the copy's name is compared, since the rest is not fixed.
    if (entry.path().filename().string().starts_with("Dunmoor_Local_Save.damaged-")) copies.push_back(entry.path());
  }
  ASSERT_EQ(copies.size(), 1u);
  auto kept = engine::Files::ReadAll(copies[0]);
  EXPECT_EQ(Bytes(kept->begin(), kept->end()), damaged);
  EXPECT_EQ(*ReadSaveFile(), (Bytes{0, 1, 0, 0, 0, 'q', 2, 0, 0, 0, '{', '}'}));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "kept a copy"));
}

// The copy comes first, and if it fails the save is given up, because overwriting would destroy
// the only trace of the damaged data. The damage stays noted, so the next save tries the copy
// again.
TEST_F(PlatformTest, ADamagedFileThatCannotBeCopiedIsNotOverwritten) {
  Bytes damaged{0, 9, 0, 0, 0, 'p'};
  WriteSaveFile(damaged);
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  int writes = 0;
  // Each write begins with an Open step, so the counter numbers the writes, and returning true
  // makes a step fail. All steps of write 1 fail; later writes go through.
  engine::Files::SetFaultHookForTests([&](engine::WriteStep step) {
    if (step == engine::WriteStep::Open) ++writes;
    return writes == 1;  // the first write (the copy) fails
  });
  engine::LogCapture log;
  ConsoleHelper::OnSaveGameData(Blob("q"), {0, 0});
  EXPECT_EQ(*ReadSaveFile(), damaged);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "could not be copied aside"));
  ConsoleHelper::OnSaveGameData(Blob("r"), {0, 0});  // the copy works now, then the save
  // Removed before the local counter it refers to goes out of scope.
  engine::Files::SetFaultHookForTests({});
  EXPECT_EQ(*ReadSaveFile(), (Bytes{0, 1, 0, 0, 0, 'r', 0, 0, 0, 0}));
}

TEST_F(PlatformTest, AFailedRewriteLeavesThePreviousFile) {
  ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  ConsoleHelper::OnSaveGameData(Blob("one"), {0, 0});
  Bytes before = *ReadSaveFile();
  // Failing at the rename keeps the new content from taking the old file's place, so "one" must
  // still be there in full.
  engine::Files::SetFaultHookForTests([](engine::WriteStep step) { return step == engine::WriteStep::Rename; });
  engine::LogCapture log;
  ConsoleHelper::OnSaveGameData(Blob("two"), {0, 0});
  engine::Files::SetFaultHookForTests({});
  EXPECT_EQ(*ReadSaveFile(), before);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

// The container does not mark where a slot ends; the configured blob counts of 2 and 1 decide it.
// The 15 bytes become 10 for slot 0, including its empty second blob, and 6 for slot 1. Each part
// gets a format byte of its own and so is a complete container.
TEST_F(PlatformTest, MigrateSplitsTheContainerBySlot) {
  testing_support::TempDir content;
  engine::Resources::SetContentRoot(content.path());
  ASSERT_TRUE(engine::Files::WriteAllAtomic(content / "KWB/KWBData.json", R"({"RuntimeConfig": "KWB/Cfg"})"));
  ASSERT_TRUE(engine::Files::WriteAllAtomic(
      content / "KWB/Cfg.json", R"({"EnableCustomSaveSystem": true, "SaveSlots": [{"BlobCount": 2}, {"BlobCount": 1}]})"));
  GameOperations ops;
  auto parts = ops.MigrateSaveData({0, 1, 0, 0, 0, 'a', 0, 0, 0, 0, 1, 0, 0, 0, 'c'});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], (Bytes{0, 1, 0, 0, 0, 'a', 0, 0, 0, 0}));
  EXPECT_EQ(parts[1], (Bytes{0, 1, 0, 0, 0, 'c'}));
}

}  // namespace
}  // namespace KWB
