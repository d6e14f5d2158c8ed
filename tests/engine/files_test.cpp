#include "engine/core/files.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class AtomicWriteTest : public ::testing::TestWithParam<WriteStep> {
 protected:
  void TearDown() override { Files::SetFaultHookForTests({}); }
  testing_support::TempDir dir;
};

TEST_F(AtomicWriteTest, WritesAndReplacesWholeFile) {
  auto file = dir / "save";
  ASSERT_TRUE(Files::WriteAllAtomic(file, std::string("first\0bytes", 11)));
  EXPECT_EQ(*Files::ReadAll(file), std::string("first\0bytes", 11));
  ASSERT_TRUE(Files::WriteAllAtomic(file, "2"));
  EXPECT_EQ(*Files::ReadAll(file), "2");
  EXPECT_FALSE(Files::Exists(dir / "save.tmp"));
}

TEST_P(AtomicWriteTest, FailureAtAnyStepKeepsTheOldFile) {
  auto file = dir / "save";
  ASSERT_TRUE(Files::WriteAllAtomic(file, "old contents"));
  WriteStep failing = GetParam();
  Files::SetFaultHookForTests([failing](WriteStep step) { return step == failing; });

  LogCapture log;
  EXPECT_FALSE(Files::WriteAllAtomic(file, "new"));
  EXPECT_EQ(*Files::ReadAll(file), "old contents");
  EXPECT_FALSE(Files::Exists(dir / "save.tmp"));
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, AtomicWriteTest,
                         ::testing::Values(WriteStep::Open, WriteStep::Write, WriteStep::Sync, WriteStep::Rename));

TEST(Files, MissingFileReadsAsNothing) {
  testing_support::TempDir dir;
  EXPECT_FALSE(Files::ReadAll(dir / "absent").has_value());
  EXPECT_FALSE(Files::Exists(dir / "absent"));
  EXPECT_FALSE(Files::Exists(dir.path()));  // a folder is not a file
}

TEST(Files, AppendCreatesFoldersAndKeepsEarlierText) {
  testing_support::TempDir dir;
  auto file = dir / "Analytics/log.txt";
  ASSERT_TRUE(Files::AppendText(file, "a\n"));
  ASSERT_TRUE(Files::AppendText(file, "b\n"));
  EXPECT_EQ(*Files::ReadAll(file), "a\nb\n");
}

TEST(Files, PersistentDataPathOverride) {
  testing_support::TempDir dir;
  auto previous = Files::PersistentDataPath();
  Files::SetPersistentDataPath(dir / "data");
  EXPECT_EQ(Files::PersistentDataPath(), dir / "data");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
  Files::SetPersistentDataPath(previous);
}

}  // namespace
}  // namespace engine
