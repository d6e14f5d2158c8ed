/*
 * Checks file reading and writing, above all that a write replaces a file completely or leaves the
 * old one alone. Faults are injected through hooks, and forked processes stand in for other
 * running instances. Hooks and the persistent data folder are global state, so tests that change
 * them put them back. Folder listings show whether temporaries were left behind or removed.
 */
#include "engine/core/files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class AtomicWriteTest : public ::testing::TestWithParam<WriteStep> {
 protected:
  // The hook is global and would make writes in later tests fail too.
  void TearDown() override { Files::SetFaultHookForTests({}); }
  testing_support::TempDir dir;
};

TEST_F(AtomicWriteTest, WritesAndReplacesWholeFile) {
  auto file = dir / "save";
  // The explicit length of 11 keeps the zero byte and what follows it; a plain literal would end
  // at "first".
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
  // Returning true makes that step fail. It is set only after the old contents are in place.
  Files::SetFaultHookForTests([failing](WriteStep step) { return step == failing; });

  LogCapture log;
  EXPECT_FALSE(Files::WriteAllAtomic(file, "new"));
  EXPECT_EQ(*Files::ReadAll(file), "old contents");
  EXPECT_FALSE(Files::Exists(dir / "save.tmp"));
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

// Runs the failure test once for each step of a write, from opening the temporary to renaming it
// over the target.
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

TEST(Files, AnythingButARegularFileIsAReadError) {
  testing_support::TempDir dir;
  // Opening a pipe for reading normally blocks until someone writes, so a reader that does not
  // guard against it would hang here.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  LogCapture log;
  EXPECT_FALSE(Files::ReadAll(dir.path()).has_value());
  EXPECT_FALSE(Files::ReadAll(dir / "pipe").has_value());  // and it does not wait for a writer
  EXPECT_EQ(log.Count(LogType::Error), 2u);
  EXPECT_TRUE(log.Contains(LogType::Error, "it is a folder"));
}

// Files in a folder other than those the test made.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  // Lists every entry, links included. Directory order is unspecified, so the names are sorted to
  // be compared with a fixed list.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicWrite, NeverWritesThroughALinkAtATemporaryName) {
  testing_support::TempDir dir;
  const auto file = dir / "save";
  ASSERT_TRUE(Files::WriteAllAtomic(file, "old"));
  ASSERT_TRUE(Files::WriteAllAtomic(dir / "victim", "precious"));
  std::filesystem::create_symlink(dir / "victim", dir / "save.tmp");  // the old fixed name
  std::filesystem::create_symlink(dir / "victim", dir / "save.tmp-AAAAAA");
  std::filesystem::create_symlink(dir / "nowhere", dir / "save.tmp-BBBBBB");  // dangling
  std::vector<std::string> suffixes{"AAAAAA", "BBBBBB", "CCCCCC"};
  std::size_t next = 0;
  // Hands out the suffixes in turn and then repeats the last. The first two are taken by links, so
  // the third call gives the first free name, which is why the count below is 3.
  Files::SetTemporarySuffixHookForTests([&] { return suffixes[std::min(next++, suffixes.size() - 1)]; });
  EXPECT_TRUE(Files::WriteAllAtomic(file, "new"));
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(*Files::ReadAll(file), "new");
  EXPECT_EQ(*Files::ReadAll(dir / "victim"), "precious");
  // Writing through the dangling link would have created its target.
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

  // Every name taken: the write fails and nothing changes.
  Files::SetTemporarySuffixHookForTests([] { return std::string("AAAAAA"); });
  LogCapture log;
  EXPECT_FALSE(Files::WriteAllAtomic(file, "newer"));
  // Clears the global hook as soon as the failing write is done.
  Files::SetTemporarySuffixHookForTests({});
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_EQ(*Files::ReadAll(file), "new");
  EXPECT_EQ(*Files::ReadAll(dir / "victim"), "precious");
  // The links are still there, and no save.tmp-CCCCCC remains because that temporary became the
  // file itself.
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"save", "save.tmp", "save.tmp-AAAAAA", "save.tmp-BBBBBB", "victim"}));
}

// Runs `child` in a forked process; its exit code.
template <typename F>
int InChild(F child) {
  const pid_t pid = ::fork();
  // _exit skips destructors and exit handlers, so the child neither deletes the parent's temporary
  // folder nor carries on with the test run.
  if (pid == 0) ::_exit(child());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code; 100 stands for that, so it cannot pass for
  // success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(AtomicWrite, TwoProcessesWritingOneFileNeverPublishACutOne) {
  testing_support::TempDir dir;
  const auto file = dir / "save";
  constexpr std::size_t kSize = 256 * 1024;
  constexpr int kWrites = 150;
  // Whole means one letter throughout, at full length.
  auto whole = [&](const std::string& text) {
    // The size is compared first, so text[0] is read only when the text is not empty.
    return text.size() == kSize && text.find_first_not_of(text[0]) == std::string::npos;
  };
  // Written before the fork, so both processes find a complete file from their first read.
  ASSERT_TRUE(Files::WriteAllAtomic(file, std::string(kSize, 'a')));
  const pid_t pid = ::fork();
  if (pid == 0) {
    int bad = 0;
    for (int i = 0; i < kWrites; ++i) {
      // The child writes b and the parent a. Either letter may be read back, since the other
      // process can write in between; only a mixture or a wrong length counts as bad.
      if (!Files::WriteAllAtomic(file, std::string(kSize, 'b'))) ++bad;
      std::optional<std::string> seen = Files::ReadAll(file);
      if (!seen || !whole(*seen)) ++bad;
    }
    ::_exit(bad == 0 ? 0 : 1);
  }
  int cut = 0;
  for (int i = 0; i < kWrites; ++i) {
    EXPECT_TRUE(Files::WriteAllAtomic(file, std::string(kSize, 'a')));
    std::optional<std::string> seen = Files::ReadAll(file);
    if (!seen || !whole(*seen)) ++cut;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child has ended by now, so its result is in and the last checks see a file nobody is
  // writing.
  EXPECT_EQ(cut, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(whole(*Files::ReadAll(file)));
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"save"});  // no temporary left behind
}

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() : previous_(Files::PersistentDataPath()) {}
  // Runs before the members are destroyed, so the data path has moved away before the temporary
  // folder is deleted.
  ~DataFolderTest() override { Files::SetPersistentDataPath(previous_); }
  testing_support::TempDir dir;

 private:
  std::filesystem::path previous_;
};

TEST_F(DataFolderTest, ASecondInstancePlaysWithoutSaving) {
  Files::SetPersistentDataPath(dir.path());
  ASSERT_TRUE(Files::HoldsPersistentDataPath());
  // Expectations that fail in the child would not reach the parent's results, so everything is
  // folded into the exit code.
  const int child = InChild([&] {
    Files::SetPersistentDataPath(dir.path());  // as a process of its own, without this one's lock
    LogCapture log;
    const bool holds = Files::HoldsPersistentDataPath();
    const bool first = Files::WriteAllAtomic(dir / "Dunmoor_Local_Save", "second");
    const bool second = Files::WriteAllAtomic(dir / "sub/other", "second");
    // A sibling whose name is the folder's name plus "-x". It must be writable, which a plain
    // comparison of leading text would get wrong.
    const bool outside = Files::WriteAllAtomic(dir.path().parent_path() / (dir.path().filename().string() + "-x"), "ok");
    std::filesystem::remove(dir.path().parent_path() / (dir.path().filename().string() + "-x"));
    // Two writes are refused but only one warning is logged.
    const bool loggedOnce = log.Count(LogType::Warning) == 1 && log.Contains(LogType::Warning, "without saving");
    return !holds && !first && !second && outside && loggedOnce ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
  EXPECT_FALSE(Files::Exists(dir / "Dunmoor_Local_Save"));
  EXPECT_TRUE(Files::WriteAllAtomic(dir / "Dunmoor_Local_Save", "first"));
  EXPECT_EQ(*Files::ReadAll(dir / "Dunmoor_Local_Save"), "first");
}

TEST_F(DataFolderTest, TakingTheFolderClearsStaleTemporariesOnly) {
  // The first two end in .tmp- and six characters, the form of a temporary. "short" has only five,
  // so that file stays, as do the ordinary names.
  for (const char* name : {"Dunmoor_Local_Save.tmp-x1Y2z3", "saveFile.json.tmp-AAAAAA", "keep.tmp-short",
                           "keep.txt", "Dunmoor_Local_Save"}) {
    ASSERT_TRUE(Files::WriteAllAtomic(dir / name, "x"));
  }
  ASSERT_TRUE(Files::WriteAllAtomic(dir / "victim", "precious"));
  // The link matches the form too: it goes, while the file it points to must remain.
  std::filesystem::create_symlink(dir / "victim", dir / "link.tmp-BBBBBB");
  Files::SetPersistentDataPath(dir.path());
  EXPECT_EQ(Files::PersistentDataPath(), dir.path());
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"Dunmoor_Local_Save", "keep.tmp-short", "keep.txt", "victim"}));
  EXPECT_EQ(*Files::ReadAll(dir / "victim"), "precious");
}

TEST(Files, TheSuiteRunsOnATemporaryDataFolder) {
  const std::filesystem::path data = Files::PersistentDataPath();
  EXPECT_NE(data, Files::DefaultPersistentDataPath());
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  // Compares the paths part by part; reaching the end of temp means that data lies under it.
  EXPECT_EQ(std::mismatch(temp.begin(), temp.end(), data.begin(), data.end()).first, temp.end()) << data;
}

TEST(Files, PersistentDataPathOverride) {
  testing_support::TempDir dir;
  auto previous = Files::PersistentDataPath();
  // The folder does not exist yet, and setting the path has to create it.
  Files::SetPersistentDataPath(dir / "data");
  EXPECT_EQ(Files::PersistentDataPath(), dir / "data");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data"));
  // Put back before the temporary folder is deleted at the end of the scope.
  Files::SetPersistentDataPath(previous);
}

}  // namespace
}  // namespace engine
