#pragma once
// A clean save subsystem over a temporary data folder, a fixed clock and a
// small catalogue: world 1 holds "A1" (5 x 5) and "A2", world 2 holds "B1";
// the kiosk's one demo world holds "B1".

#include <gtest/gtest.h>

#include "board/board_services.h"
#include "board/game_data_manager.h"
#include "engine/core/application.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "platform/console_helper.h"
#include "platform/game_operations.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"
#include "save/save_services.h"
#include "tests/platform/platform_fixture.h"
#include "tests/support/fixed_system_facts.h"

namespace KWB {

using FixedClock = testing_support::FixedSystemFacts;

class SaveTest : public PlatformTest {
 protected:
  SaveTest() {
    clock = std::make_shared<FixedClock>();
    engine::Application::SetSystemFacts(clock);
    PlayerPrefsWrapper::ResetForTests();
    SaveManager::ResetForTests();
    SaveServices::SetBlockSavingQuery({});
    SaveServices::SetAnalyticsWriter({});
    GameDataManager::ResetForTests();
    WriteContent();
  }
  ~SaveTest() override {
    PlayerPrefsWrapper::ResetForTests();
    SaveManager::ResetForTests();
    SaveServices::SetBlockSavingQuery({});
    SaveServices::SetAnalyticsWriter({});
    GameDataManager::ResetForTests();
    BoardServices::SetKioskFlags(nullptr);
    engine::Application::SetSystemFacts(nullptr);
  }

  // The boot's order: the store's slot, saving off, then the platform start-up.
  void Boot() {
    PlayerPrefsWrapper::saveSlot = BaseGameOperations::PLAYER_PREFS_SLOT_REF;
    SaveManager::InstallPlatformHook();
    ConsoleHelper::AllowSavingGame = false;
    ConsoleHelper::OnGameStart(std::make_shared<GameOperations>());
  }
  // As a new process over the same data folder.
  void Restart() {
    ConsoleHelper::ResetForTests();
    PlayerPrefsWrapper::ResetForTests();
    SaveManager::ResetForTests();
    Boot();
  }

  // The progress text stored in the file, or "-" for none.
  std::string StoredProgress() {
    std::optional<Bytes> file = ReadSaveFile();
    if (!file) return "-";
    BlobTable table = EmptyTable({{2, false}});
    ReadContainer(*file, {{2, false}}, -1, true, table, nullptr, nullptr);
    return table[0][1] ? std::string(table[0][1]->begin(), table[0][1]->end()) : "-";
  }

  std::shared_ptr<FixedClock> clock;
  testing_support::TempDir content;

 private:
  void WriteContent() {
    engine::Resources::SetContentRoot(content.path());
    auto put = [&](const std::string& path, const std::string& text) {
      ASSERT_TRUE(engine::Files::WriteAllAtomic(content / path, text));
    };
    put("KWB/KWBData.json", R"({"RuntimeConfig": "KWB/Cfg"})");
    put("KWB/Cfg.json", R"({"EnableCustomSaveSystem": true, "SaveSlots": [{"BlobCount": 2}]})");
    put("Data/Stages/A1.txt", "WinOrder: 1; Plain\n-----\n-----\n'---\"\n-----\n-----\n");
    put("Data/Stages/A2.txt", "WinOrder: 1; Plain\n'-\"\n");
    put("Data/Stages/B1.txt", "WinOrder: 1; Plain\n'-\"\n");
    put("Data/Stages/Title.txt", "'-\"\n");
    put("Data/Stages/Menu.txt", "'-\"\n");
    put("Data/game-data.json", R"({
      "titleData": "Data/Stages/Title", "menuData": "Data/Stages/Menu",
      "worldDatas": [
        {"stageData": ["Data/Stages/A1", "Data/Stages/A2"]},
        {"stageData": ["Data/Stages/B1"]}
      ],
      "demoDatas": [{"stageData": ["Data/Stages/B1"]}]
    })");
  }
};

}  // namespace KWB
