/*
 * Runs the game's scenes frame by frame inside a test and keeps the game's global state from
 * leaking between tests. The constructor points saves at a temporary folder, resets the static
 * managers and installs the services; the destructor resets again and restores the earlier paths.
 * UseTestContent replaces the shipped content with a temporary copy of part of it, to which
 * WriteContent and WriteCatalogue add a test's own files. StepFrame runs one frame, and the other
 * Step methods build on it.
 */
#include "tests/support/scene_harness.h"

#include <gtest/gtest.h>

#include "achievements/achievement_manager.h"
#include "achievements/analytics_relay.h"
#include "achievements/analytics_services.h"
#include "achievements/dunmoor_analytics.h"
#include "board/board_services.h"
#include "board/game_data_manager.h"
#include "engine/core/application.h"
#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/localization/localization.h"
#include "engine/render/screen.h"
#include "engine/ui/ui_types.h"
#include "input/board_input_seams.h"
#include "input/game_input_manager.h"
#include "input/glyph_manager.h"
#include "input/input_manager.h"
#include "input/developer_unlock.h"
#include "input/pointer_strip_seams.h"
#include "input/world_select_input_manager.h"
#include "menus/game_menu_controller.h"
#include "menus/game_view_services.h"
#include "menus/start_manager.h"
#include "platform/phone_build.h"
#include "gameplay/boot.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/gameplay_services.h"
#include "gameplay/quality_hooks.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "platform/console_helper.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/shared_materials.h"
#include "presentation/world_view_data_manager.h"
#include "save/player_prefs_wrapper.h"
#include "save/save_manager.h"
#include "save/save_services.h"
#include "scenes/game_scenes.h"
#include "settings/settings_manager.h"

namespace testing_support {

// These classes keep static state that would pass from one test to the next, so a new class with
// such state needs a line here. Running it at both ends of a harness's life also clears what a
// test without a harness left behind.
void ResetGameState() {
  GameplayManager::ResetForTests();
  ViewManager::ResetForTests();
  NoVideoStarter::ResetForTests();
  PlatformBoot::ResetForTests();
  AntialiasingOverrideManager::ResetForTests();
  AutoShadowToggler::ResetForTests();
  GameplayServices::Uninstall();
  AchievementManager::ResetForTests();
  KWB::ConsoleHelper::ResetForTests();
  KWB::ConsoleHelper::OnForceReturnToPressAScreen.Clear();
  KWB::PlayerPrefsWrapper::ResetForTests();
  SaveManager::ResetForTests();
  SaveServices::SetAnalyticsWriter({});
  BoardServices::SetStageVisitedQuery(nullptr);
  BoardServices::SetCurrentStage(nullptr);
  GameDataManager::ResetForTests();
  DunmoorAnalytics::ResetForTests();
  AnalyticsServices::ResetForTests();
  AnalyticsRelay::ResetForTests();
  SettingsManager::ResetForTests();
  engine::Localization::Reset();
  GameInput::InputManager::ResetForTests();
  GameInput::GlyphManager::ResetForTests();
  GameInput::InputSeams::ResetForTests();
  GameInput::PointerStripSeams::ResetForTests();
  GameInput::DeveloperUnlock::ResetForTests();
  GameInput::GameInputManager::ResetForTests();
  GameViewServices::ResetForTests();
  GameMenuController::menuOpen = false;
  DMInput::WorldSelectInputManager::ResetForTests();
  WorldSelectionManager::ResetForTests();
  KWB::SetPhoneBuildForTests(std::nullopt);
  StartManager::titleStageManager = nullptr;
  Pooling::InstancePool::ResetForTests();
  SharedMaterials::ResetForTests();
  WorldViewDataManager::ResetForTests();
}

SceneHarness::SceneHarness() {
  // Both paths are read before they are redirected, since the destructor puts them back.
  previousContent_ = engine::Resources::ContentRoot();
  previousData_ = engine::Files::PersistentDataPath();
  // Comes before the reset and the install, so whatever they read or write under the data path
  // lies in the temporary folder.
  engine::Files::SetPersistentDataPath(data_.path());
  engine::Application::SetSystemFacts(facts);
  ResetGameState();
  // Must follow ResetGameState, which uninstalls the services.
  GameplayServices::Install();
  // Reads from the content root in force now. UseTestContent can only run later, so this load does
  // not see a test's own content.
  inputSystem.LoadDefaultMapsFromContent();
  // The window's size, so a touch in window points lands where it would on screen.
  engine::UiScreen::Set({static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
  audio.mixer().LoadLayout("Audio/GameMixer");
  audio.AttachTo(engine);
  inputHook_ = std::make_unique<engine::InputFrameHook>(engine, inputSystem);
}

SceneHarness::~SceneHarness() {
  // Goes first, while the temporary data path and the test's system facts are still in place.
  ResetGameState();
  engine::Application::SetSystemFacts(nullptr);
  engine::Resources::SetContentRoot(previousContent_);
  engine::Files::SetPersistentDataPath(previousData_);
}

// Copies only the listed folders. Data/Stages and Data/game-data.json are not among them, so a
// test that needs stages writes them itself, for instance with WriteCatalogue.
void SceneHarness::UseTestContent() {
  const std::filesystem::path shipped = engine::Resources::ContentRoot();
  testContent_ = std::make_unique<TempDir>();
  for (const char* folder : {"Audio", "Input", "Localization", "Data/WorldViewData"}) {
    std::error_code ec;
    // The copy creates the last folder but not its parents: Data/WorldViewData needs Data to exist
    // first.
    std::filesystem::create_directories((testContent_->path() / folder).parent_path(), ec);
    // With ec a failed copy does not throw; it is recorded as a test failure and the remaining
    // folders are still tried.
    std::filesystem::copy(shipped / folder, testContent_->path() / folder, std::filesystem::copy_options::recursive, ec);
    if (ec) ADD_FAILURE() << "Could not copy the shipped " << folder << " folder: " << ec.message();
  }
  engine::Resources::SetContentRoot(testContent_->path());
  // Game data read from the earlier root must not be used with the new one.
  GameDataManager::ResetForTests();
}

void SceneHarness::WriteContent(const std::string& relativePath, const std::string& text) {
  // The first write switches to the temporary content, so the shipped folder is not written to;
  // later writes add to the same folder.
  if (!testContent_) UseTestContent();
  // A failed ASSERT leaves only this method; the caller carries on with its next write.
  ASSERT_TRUE(engine::Files::WriteAllAtomic(testContent_->path() / relativePath, text)) << relativePath;
}

void SceneHarness::WriteCatalogue(const std::vector<World>& worlds, const std::vector<World>& demoWorlds) {
  WriteContent("KWB/KWBData.json", R"({"RuntimeConfig": "KWB/Cfg"})");
  WriteContent("KWB/Cfg.json", R"({"EnableCustomSaveSystem": true, "SaveSlots": [{"BlobCount": 2}]})");
  WriteContent("Data/Stages/Title.txt", "'-\"\n");
  WriteContent("Data/Stages/Menu.txt", "'-\"\n");
  // Writes the stage files and returns the JSON of their worlds. One world with stages A and B
  // gives {"stageData": ["Data/Stages/A", "Data/Stages/B"]}; no worlds give an empty string and so
  // an empty array. Names are not escaped, so they must not contain quotes or backslashes.
  auto list = [&](const std::vector<World>& ws) {
    std::string out;
    for (const World& world : ws) {
      std::string stages;
      for (const auto& [name, text] : world) {
        WriteContent("Data/Stages/" + name + ".txt", text);
        stages += (stages.empty() ? "\"" : ", \"") + std::string("Data/Stages/") + name + "\"";
      }
      out += (out.empty() ? "" : ", ") + std::string("{\"stageData\": [") + stages + "]}";
    }
    return out;
  };
  // The two list calls run in no fixed order, so a stage name used in both lists should have the
  // same text in both.
  WriteContent("Data/game-data.json", "{\"titleData\": \"Data/Stages/Title\", \"menuData\": \"Data/Stages/Menu\", "
                                      "\"worldDatas\": [" + list(worlds) + "], \"demoDatas\": [" + list(demoWorlds) +
                                          "]}");
  GameDataManager::ResetForTests();
}

// Matches the type exactly and returns an empty string when nothing was logged, which a test can
// compare directly.
std::string SceneHarness::LogLines(engine::LogType type) const {
  std::string lines;
  for (const engine::LogEntry& e : log.entries()) {
    if (e.type == type) lines += e.tag + ": " + e.message + "\n";
  }
  return lines;
}

std::filesystem::path SceneHarness::contentRoot() const { return engine::Resources::ContentRoot(); }

void SceneHarness::LoadScene(const std::string& name) {
  // Scenes are loaded by name, so they are registered first.
  GameScenes::RegisterAll();
  engine::SceneManager::LoadScene(name);
}

bool SceneHarness::ActiveSceneIs(const std::string& name) const {
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  // Without an active scene the answer is false for every name.
  return active && active->name() == name;
}

void SceneHarness::StepFrame() {
  // The frame length is fixed, so a run does not depend on how fast the machine is.
  engine.StepFrame(kFrameSeconds);
  ++frames_;
}

void SceneHarness::StepFrames(int count) {
  for (int i = 0; i < count; ++i) StepFrame();
}

// Less than half a frame runs nothing: 0.008 s is 0.48 frames, plus 0.5 makes 0.98, cut to 0,
// while 0.009 s gives 1.04 and one frame.
void SceneHarness::StepSeconds(double seconds) {
  // Whole frames, rounded to the nearest, so 1.0 s is exactly 60 frames.
  StepFrames(static_cast<int>(seconds / kFrameSeconds + 0.5));
}

// Checks before each frame, so a condition that already holds costs no frame. The last check comes
// after the final frame, so success in that frame still counts; a limit of 0 just checks once.
bool SceneHarness::StepUntil(const std::function<bool()>& condition, int frameLimit) {
  for (int i = 0; i < frameLimit; ++i) {
    if (condition()) return true;
    StepFrame();
  }
  return condition();
}

}  // namespace testing_support
