// A resource that can't be loaded is logged with its path and the reason.
#include <gtest/gtest.h>

#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Builds one folder tree that holds each kind of failure, then points the content root at a
// different part of it for each case. The root is static, so the previous one is saved and put
// back.
TEST(ResourceProblems, NameThePathAndTheReason) {
  testing_support::TempDir dir;
  const std::filesystem::path previous = Resources::ContentRoot();
  ASSERT_TRUE(Files::WriteAllAtomic(dir / "file", "x"));
  ASSERT_TRUE(Files::WriteAllAtomic(dir / "content/KWB/KWBData.json", "{}"));
  // A folder that carries a record's file name separates "is a folder" from "does not exist".
  std::filesystem::create_directories(dir / "content/KWB/Folder.json");
  // The link points to itself, so resolving it can never end.
  std::filesystem::create_symlink(dir / "loop", dir / "loop");
  struct Case {
    std::filesystem::path root;
    const char* resource;
    std::string message;
  } const cases[] = {
      {dir / "missing", "KWB/KWBData", "the content folder " + (dir / "missing").string() + " does not exist"},
      {dir / "file", "KWB/KWBData", "the content folder " + (dir / "file").string() + " is not a folder"},
      {dir / "loop", "KWB/KWBData", "the content folder " + (dir / "loop").string() + " is a loop of symbolic links"},
      {dir / "content", "KWB/Other", (dir / "content/KWB/Other.json").string() + " does not exist"},
      {dir / "content", "KWB/Folder", (dir / "content/KWB/Folder.json").string() + " is a folder"},
      {dir / "content", "../file", "the path is refused: it is absolute or climbs out of the content folder"},
      {dir / "content", "KWB/KWBData", ""},
  };
  // An empty message means that the resource can be loaded. The "../file" case names a JSON file
  // that doesn't exist either, yet the refusal is reported, so the path is judged before the disk
  // is looked at.
  for (const Case& c : cases) {
    Resources::SetContentRoot(c.root);
    EXPECT_EQ(Resources::ProblemWith(c.resource, ".json"), c.message) << c.resource;
  }
  Resources::SetContentRoot(dir / "missing");
  LogCapture log;
  // LoadJson passes the same reason on to the log, behind the name of the record.
  EXPECT_FALSE(Resources::LoadJson("KWB/KWBData").has_value());
  EXPECT_TRUE(log.Contains(LogType::Warning, "Missing record KWB/KWBData: the content folder " +
                                                 (dir / "missing").string() + " does not exist"));
  Resources::SetContentRoot(previous);
}

TEST(ResourceProblems, ARecordNestedFarDeeperThanAnyIsRefused) {
  testing_support::TempDir dir;
  const std::filesystem::path previous = Resources::ContentRoot();
  Resources::SetContentRoot(dir.path());
  ASSERT_TRUE(Files::WriteAllAtomic(dir / "Deep.json", "{\"a\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}"));
  // The outer object counts as one level, so 63 arrays inside it make exactly the 64 that are
  // allowed. The deep record has 100,001 levels and must be refused with a warning, not exhaust
  // the stack.
  ASSERT_TRUE(Files::WriteAllAtomic(dir / "Fine.json", "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}"));
  LogCapture log;
  EXPECT_FALSE(Resources::LoadJson("Deep").has_value());
  EXPECT_TRUE(log.Contains(LogType::Warning, "Record Deep nests deeper than 64 levels"));
  EXPECT_TRUE(Resources::LoadJson("Fine").has_value());
  Resources::SetContentRoot(previous);
}

}  // namespace
}  // namespace engine
