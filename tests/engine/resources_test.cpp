/*
 * Loads text, JSON and typed records from a temporary content folder and checks what callers get
 * when something is missing or malformed: an empty result and a warning, not an exception. The
 * content root is static, so the fixture points it at the temporary folder before each test and
 * restores it afterwards. Later tests add the generated content root, which is searched after the
 * main one, and check where its default lies.
 */
#include "engine/core/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/files.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Resources::ContentRoot();
    Resources::SetContentRoot(dir.path());
  }
  void TearDown() override { Resources::SetContentRoot(previous_); }
  // ASSERT_TRUE can only be used in a function that returns void, so Put has no result to hand
  // back.
  void Put(const std::string& path, const std::string& text) { ASSERT_TRUE(Files::WriteAllAtomic(dir / path, text)); }

  testing_support::TempDir dir;

 private:
  std::filesystem::path previous_;
};

TEST_F(ResourcesTest, TextByPathWithoutExtensionAndByteOrderMarkStripped) {
  // The first three bytes are the UTF-8 byte order mark. They must not reach the caller, where
  // they would become part of the first key, but the final newline is kept.
  Put("Data/Hints/Stage1.txt", "\xEF\xBB\xBFWidth: 3\n");
  EXPECT_EQ(Resources::LoadText("Data/Hints/Stage1"), "Width: 3\n");
  EXPECT_TRUE(Resources::TextExists("Data/Hints/Stage1"));
}

TEST_F(ResourcesTest, MissingOrEscapingResourcesAreEmptyAndLogged) {
  // This file really exists beside the content folder, so the empty result for "../outside" comes
  // from the refused path and not from a missing file.
  Put("../outside.txt", "secret");
  LogCapture log;
  EXPECT_EQ(Resources::LoadText("Data/Hints/None"), "");
  EXPECT_EQ(Resources::LoadText("../outside"), "");
  EXPECT_EQ(Resources::LoadText("/etc/passwd"), "");
  EXPECT_FALSE(Resources::LoadJson("KWB/KWBData").has_value());
  // One warning for each of the four failed loads.
  EXPECT_EQ(log.Count(LogType::Warning), 4u);
}

struct Sample {
  int a = 0;
  std::string b;
};
// The JSON library finds this function by argument type. at() throws on a missing key and get_to()
// on a wrong type, and LoadRecord has to turn either into an empty result.
void from_json(const nlohmann::json& j, Sample& s) {
  j.at("a").get_to(s.a);
  j.at("b").get_to(s.b);
}

TEST_F(ResourcesTest, RecordsConvertOrFailSoftly) {
  Put("Rec/good.json", R"({"a": 3, "b": "x"})");
  // This one parses but fails in conversion, as text can't become an int. The next one already
  // fails in parsing. Each costs one warning.
  Put("Rec/wrong.json", R"({"a": "three"})");
  Put("Rec/broken.json", R"({"a": )");
  LogCapture log;
  auto good = Resources::LoadRecord<Sample>("Rec/good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->a, 3);
  EXPECT_EQ(good->b, "x");
  EXPECT_FALSE(Resources::LoadRecord<Sample>("Rec/wrong"));
  EXPECT_FALSE(Resources::LoadRecord<Sample>("Rec/broken"));
  EXPECT_EQ(log.Count(LogType::Warning), 2u);
}

TEST_F(ResourcesTest, LoadAllListsRecordsOfAFolderByName) {
  // Record 2 is written first, so getting 1 in front shows that the list is sorted by name. The
  // names keep the folder and drop the extension, ready to be passed to the other load calls.
  Put("Data/WorldViewData/2.json", "{\"w\":2}");
  Put("Data/WorldViewData/1.json", "{\"w\":1}");
  Put("Data/WorldViewData/readme.txt", "not a record");
  auto all = Resources::LoadAll("Data/WorldViewData");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, "Data/WorldViewData/1");
  EXPECT_EQ(all[1].second["w"], 2);
}

TEST_F(ResourcesTest, GeneratedContentIsFoundAfterTheMainRoot) {
  testing_support::TempDir generated;
  std::filesystem::path previous = Resources::GeneratedContentRoot();
  Resources::SetGeneratedContentRoot(generated.path());
  ASSERT_TRUE(Files::WriteAllAtomic(generated / "Audio/only.txt", "generated"));
  ASSERT_TRUE(Files::WriteAllAtomic(generated / "Audio/both.txt", "generated"));
  // The same name now exists under both roots, and the main one must win.
  Put("Audio/both.txt", "main");
  EXPECT_EQ(Resources::LoadText("Audio/only"), "generated");
  EXPECT_EQ(Resources::LoadText("Audio/both"), "main");
  EXPECT_EQ(Resources::FindFile("Audio/only", ".txt"), generated / "Audio/only.txt");
  EXPECT_FALSE(Resources::FindFile("Audio/none", ".txt"));
  EXPECT_FALSE(Resources::FindFile("../Audio/only", ".txt"));
  // The fixture restores only the main root, so this one is put back by hand.
  Resources::SetGeneratedContentRoot(previous);
}

// Without the override the generated root is the build tree's own folder,
// whether or not the build generated anything yet, and never the source
// content folder that sits above the build tree.
TEST_F(ResourcesTest, DefaultGeneratedRootIsTheBuildTreesOwnFolder) {
  // An override in the environment replaces the default, which would leave nothing to check. An
  // empty variable counts as unset.
  if (const char* set = std::getenv("GLAZEWORKS_GENERATED_CONTENT_DIR"); set && *set) GTEST_SKIP();
  std::filesystem::path root = Resources::FindDefaultGeneratedContentRoot();
  EXPECT_EQ(root.filename(), "content");
  // CMakeCache.txt marks the top of a build tree, so the root must be a direct child of it.
  EXPECT_TRUE(std::filesystem::is_regular_file(root.parent_path() / "CMakeCache.txt")) << root;
  std::error_code ec;
  // The walk starts one level above the build tree, because the build tree's own content folder is
  // the root itself, and goes up to the top of the file system.
  for (std::filesystem::path dir = root.parent_path().parent_path(); !dir.empty(); dir = dir.parent_path()) {
    // The overload with an error code returns false for a folder that doesn't exist, where the
    // other one would throw.
    EXPECT_FALSE(std::filesystem::equivalent(root, dir / "content", ec)) << root;
    // The top folder is its own parent, so the loop would never end without this.
    if (dir == dir.parent_path()) break;
  }
}

}  // namespace
}  // namespace engine
