/*
 * Moves the engine's process-wide folder settings to a temporary place for one test and puts them
 * back afterwards, so that tests do not see each other's saves. SaveFile, WriteSaveFile and
 * ReadSaveFile let a test prepare or inspect the save on disk directly, as raw bytes.
 */
#pragma once
// A clean platform layer over a temporary data folder and the shipped content.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "platform/console_helper.h"
#include "tests/support/temp_dir.h"

namespace KWB {

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() {
    previousData_ = engine::Files::PersistentDataPath();
    previousContent_ = engine::Resources::ContentRoot();
    previousGenerated_ = engine::Resources::GeneratedContentRoot();
    engine::Files::SetPersistentDataPath(dir.path());
    // Only what a test writes: no generated file of the build answers for it.
    engine::Resources::SetGeneratedContentRoot(dir / "generated");
    ConsoleHelper::ResetForTests();
  }
  ~PlatformTest() override {
    // The reset comes first, while the paths still lead to the test's own folder.
    ConsoleHelper::ResetForTests();
    engine::Files::SetPersistentDataPath(previousData_);
    engine::Resources::SetContentRoot(previousContent_);
    engine::Resources::SetGeneratedContentRoot(previousGenerated_);
  }

  std::filesystem::path SaveFile() const { return dir / "Dunmoor_Local_Save"; }
  void WriteSaveFile(const Bytes& bytes) {
    ASSERT_TRUE(engine::Files::WriteAllAtomic(SaveFile(), std::string(bytes.begin(), bytes.end())));
  }
  std::optional<Bytes> ReadSaveFile() const {
    auto text = engine::Files::ReadAll(SaveFile());
    if (!text) return std::nullopt;
    return Bytes(text->begin(), text->end());
  }

  // Members outlive the destructor body, so the earlier paths are back before this folder goes.
  testing_support::TempDir dir;
  engine::Engine engine;

 private:
  std::filesystem::path previousData_;
  std::filesystem::path previousContent_;
  std::filesystem::path previousGenerated_;
};

inline BlobPtr Blob(std::string_view text) { return std::make_shared<const Bytes>(text.begin(), text.end()); }

}  // namespace KWB
