// The game scene built from a broken copy of the shipped content: a world
// without its look, a look naming a template that does not exist, a sound
// effect and an interruption line naming missing clips. Each is one error
// naming it while the scene is built, and the game goes on: the title
// answers, and stage 1-1 (in the world without a look) is played to its win.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_data_manager.h"
#include "engine/core/resources.h"
#include "menus/result_popups.h"
#include "tests/scenarios/shipped_road.h"
#include "tests/support/temp_dir.h"

namespace scenarios {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the one occurrence of `from` in the file.
void Replace(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = ReadFile(path);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << path;
  text.replace(at, from.size(), to);
  std::ofstream(path, std::ios::trunc) << text;
}

struct Fault {
  const char* what;
  // A piece of its one error line.
  const char* error;
};

const std::vector<Fault> kFaults = {
    {"world 1 has no look file", "No look record in Data/WorldViewData is for world 1"},
    {"world 2's look names a missing hat", "names no template (\"Board/NoSuchHat\")"},
    {"a sound effect names a missing clip", "Audio/Effects/NoSuchHover"},
    {"an interruption line names a missing clip", "Audio/Voice/NoSuchInterrupt"},
};

std::size_t ErrorsContaining(const testing_support::SceneHarness& game, const std::string& piece) {
  std::size_t n = 0;
  for (const engine::LogEntry& e : game.log.entries()) {
    n += e.type == engine::LogType::Error && e.message.find(piece) != std::string::npos;
  }
  return n;
}

TEST(FailureContent, EachMissingPieceIsOneErrorNamingItAndTheGameGoesOn) {
  ScenarioGame s;
  testing_support::SceneHarness& game = s.game;
  testing_support::TempDir broken;
  fs::copy(game.contentRoot(), broken.path(), fs::copy_options::recursive);
  fs::remove(broken / "Data/WorldViewData/World01.json");
  Replace(broken / "Data/WorldViewData/World02.json", "\"Board/Hat\"", "\"Board/NoSuchHat\"");
  Replace(broken / "Audio/SoundEffects.json", "\"Audio/Effects/Hover\"", "\"Audio/Effects/NoSuchHover\"");
  Replace(broken / "Audio/NarrationInterrupts.json", "\"Audio/Voice/InterruptOh\"", "\"Audio/Voice/NoSuchInterrupt\"");
  engine::Resources::SetContentRoot(broken.path());
  GameDataManager::ResetForTests();

  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(s.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  std::size_t errors = 0;
  for (const engine::LogEntry& e : game.log.entries()) errors += e.type == engine::LogType::Error;
  for (const Fault& fault : kFaults) EXPECT_EQ(ErrorsContaining(game, fault.error), 1u) << fault.what;
  EXPECT_EQ(errors, kFaults.size()) << "one error for each fault, no more:\n" << game.LogLines(engine::LogType::Error);

  // The title, then stage 1-1 in world 0's look, laid and won.
  ASSERT_TRUE(s.StepUntil(TitleAnswers, 60 * 20));
  TapTitleEntry(s, StartAreaType::Menu, "Play");
  ASSERT_TRUE(s.StepUntil(BoardTakesInput, 60 * 30)) << game.LogLines(engine::LogType::Error);
  StageManager& stage = *GameplayManager::currentStage;
  ASSERT_EQ(stage.stageData()->worldNumber, 1);
  ASSERT_TRUE(s.StepUntil(BoardHasInput, 60 * 60));
  s.TapKey(engine::Key::K);
  ASSERT_TRUE(stage.WillResultInWin());
  s.StepSeconds(0.3);
  TapStripButton(s, &MouseControlsController::playButton);
  auto& win = *engine::SceneManager::FindFirstObjectOfType<WinPopupController>(engine::FindObjects::IncludeInactive);
  EXPECT_TRUE(s.StepUntil([&] { return win.isOpen(); }, 60 * 60))
      << "result " << static_cast<int>(stage.activeSimulationResult());
}

}  // namespace
}  // namespace scenarios
