// The parade of completed stages on the manual clock, for an eight-stage
// world whose stored winning layouts differ: a huge step count, a layout
// without a count, none, and a damaged one.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "board/stage_data.h"
#include "engine/core/files.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "gameplay/world_selection_manager.h"
#include "save/save_data.h"
#include "save/save_manager.h"
#include "tests/gameplay/play_fixture.h"
#include "tests/save/container_bytes.h"

namespace play_test {
namespace {

constexpr int kStages = 8;
constexpr std::int32_t kDonutTotal = 7;

std::string Name(int stage) { return fmt::format("_p{}", stage); }

class Parade : public PlayTest {
 protected:
  Parade() {
    std::vector<std::pair<std::string, std::string>> world;
    for (int i = 1; i <= kStages; ++i) world.emplace_back(Name(i), kLineStage);
    game.WriteCatalogue({world, {{"_q1", kLineStage}}});
  }

  // Every stage completed before the game starts. Stage 1 stores a huge step
  // count, 2 a layout without a count, 3 no layout, 5 a layout that does
  // not parse; the others their layout and 4 steps.
  void WriteSave() {
    SaveData d;
    for (int i = 1; i <= kStages; ++i) {
      d.completedLevels.push_back(Name(i));
      d.completedLevelsLayouts.push_back(i == 3 ? "" : i == 5 ? "WinOrder: 1; Nonsense\n'III\"\n" : kLineWin);
      d.completedLevelsIterations.push_back(i == 1 ? 1000000 : i == 2 ? SaveData::UNSET_INDEX : 4);
    }
    d.totalNumberOfDonutsDelivered = kDonutTotal;
    d.completedAchievements = {1};
    const KWB::Bytes bytes = testing_support::ContainerBytes({}, d.ToJson());
    ASSERT_TRUE(engine::Files::WriteAllAtomic(game.dataPath() / "Dunmoor_Local_Save", std::string(bytes.begin(), bytes.end())));
  }

  void SetUp() override {
    WriteSave();
    Boot();
  }

  // The progress record as stored.
  SaveData Stored() {
    SaveManager::PushSaveData();
    const auto text = engine::Files::ReadAll(game.dataPath() / "Dunmoor_Local_Save");
    EXPECT_TRUE(text.has_value());
    if (!text) return {};
    // Format byte, then the preference blob and the progress text, each after its length.
    std::size_t at = 1;
    auto length = [&] {
      std::uint32_t n = 0;
      for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>((*text)[at + i])) << (8 * i);
      at += 4;
      return n;
    };
    at += length();
    const std::uint32_t progress = length();
    auto parsed = SaveData::FromJson(std::string_view(*text).substr(at, progress));
    EXPECT_TRUE(parsed.record.has_value()) << parsed.error;
    return parsed.record.value_or(SaveData{});
  }

  // One half board's crossing plus the spacing, as the parade spaces boards.
  float Pause() {
    GameplayManager& controller = instanceOfController();
    glm::vec3 start, end;
    StageManager::CalculateBoundaries(engine::Camera::main(), controller._stageContainer->transform(), 5, start, end);
    return 5 * 0.5f * StageManager::GetPlaybackUnitTime(start, end) + GameplayManager::PLAYBACK_SPACING;
  }

  struct Board {
    std::string name;
    double startTime;
    engine::Ref<StageManager> stage;
  };

  // Runs the parade from the completed stage to world select, noting when each board appears.
  std::vector<Board> RunParade(double& parade, double& end) {
    std::vector<Board> boards;
    parade = engine::Time::time();
    instanceOfController().StartPlayback();
    const bool reached = game.StepUntil(
        [&] {
          const auto& stages = instanceOfController().playbackStages();
          for (std::size_t i = boards.size() + 1; i < stages.size(); ++i) {
            boards.push_back({stages[i] ? stages[i]->stageData()->stageName : "?", engine::Time::time(), stages[i]});
          }
          return ViewManager::currentView() == View::WorldSelect;
        },
        60 * 60);
    EXPECT_TRUE(reached);
    end = engine::Time::time();
    return boards;
  }
};

TEST_F(Parade, CompletedAtTheLastStageBoardsSevenDownToOne) {
  Enter(1, 8);
  const float p = Pause();
  game.events.Clear();
  double start = 0.0, end = 0.0;
  const std::vector<Board> boards = RunParade(start, end);
  ASSERT_EQ(boards.size(), 7u);
  // Each wait resumes on a frame, so it may run up to a frame long.
  const double frame = 1.0 / 60.0;
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(boards[static_cast<std::size_t>(k)].name, Name(7 - k));
    const double expected = (2 * k + 1) * p;  // board 7 after its leading pause
    EXPECT_NEAR(boards[static_cast<std::size_t>(k)].startTime - start, expected, (2 * k + 2) * frame) << k;
  }
  // 7 s after the last board, the boards stop; 1 s later world select.
  EXPECT_NEAR(end - start, 13 * p + 7.0 + 1.0, 18 * frame);
  EXPECT_TRUE(WorldSelectionManager::nextWorldAutoTransitionQueued);
  EXPECT_FALSE(GameplayManager::isPlayingBack);
  // Every parade board with a stored layout lays it through the editor's path
  // (stages 3 and 5 have none that reads).
  EXPECT_EQ(game.events.Count("EvStageReset"), 5u);
  EXPECT_EQ(game.events.Count("EvConveyorCreated"), 15u);
  EXPECT_EQ(game.events.Count("EvLoadStage"), 0u);
  EXPECT_EQ(game.events.Count("EvStageLoaded"), 0u);
}

TEST_F(Parade, CompletedAtStageFourSkipsItAndBoardEightLeadsWithoutAPause) {
  Enter(1, 4);
  const float p = Pause();
  double start = 0.0, end = 0.0;
  const std::vector<Board> boards = RunParade(start, end);
  const std::vector<int> order{8, 7, 6, 5, 3, 2, 1};
  ASSERT_EQ(boards.size(), order.size());
  const double frame = 1.0 / 60.0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    EXPECT_EQ(boards[k].name, Name(order[k]));
    EXPECT_NEAR(boards[k].startTime - start, 2.0 * static_cast<double>(k) * p, (2 * k + 2) * frame) << k;
  }
}

TEST_F(Parade, TheCompletedStageLeavesInSevenSeconds) {
  Enter(1, 8);
  engine::Ref<StageManager> completed(GameplayManager::currentStage.get());
  const double start = engine::Time::time();
  instanceOfController().StartPlayback();
  ASSERT_TRUE(game.StepUntil([&] { return !completed; }, 60 * 10));
  EXPECT_NEAR(engine::Time::time() - start, 7.0, 3.0 / 60.0);
}

TEST_F(Parade, StoredLayoutsAndCountsAreReplayedSilentlyAndSafely) {
  Enter(1, 8);
  game.log.Clear();
  instanceOfController().StartPlayback();
  std::map<std::string, std::int32_t> belts;
  std::map<std::string, bool> running;
  ASSERT_TRUE(game.StepUntil(
      [&] {
        const auto& stages = instanceOfController().playbackStages();
        // The first is the completed stage itself, which only leaves.
        for (std::size_t i = 1; i < stages.size(); ++i) {
          const engine::Ref<StageManager>& stage = stages[i];
          if (!stage || belts.count(stage->stageData()->stageName)) continue;
          belts[stage->stageData()->stageName] = stage->conveyorCount();
          running[stage->stageData()->stageName] = stage->isSimulating();
          EXPECT_TRUE(stage->stageSimulation()->reportingSilenced()) << stage->stageData()->stageName;
        }
        return ViewManager::currentView() == View::WorldSelect;
      },
      60 * 60));
  // With a layout (counted or not): the three belts. Without one, or with a damaged one: none.
  EXPECT_EQ(belts["_p1"], 3);
  EXPECT_EQ(belts["_p2"], 3);
  EXPECT_EQ(belts["_p3"], 0);
  EXPECT_EQ(belts["_p5"], 0);
  EXPECT_EQ(belts["_p6"], 3);
  for (const auto& [name, on] : running) EXPECT_TRUE(on) << name;
  // The huge count is clamped once, with one log line.
  std::size_t clamps = 0;
  for (const engine::LogEntry& e : game.log.entries()) {
    if (e.message.find("clamped to 20000") != std::string::npos) ++clamps;
  }
  EXPECT_EQ(clamps, 1u);
  // Nothing the parade ran reached the player's totals or achievements.
  const SaveData stored = Stored();
  EXPECT_EQ(stored.totalNumberOfDonutsDelivered, kDonutTotal);
  EXPECT_EQ(stored.completedAchievements, (std::vector<std::int32_t>{1}));
}

TEST_F(Parade, ACancelReachesWorldSelectAtOnceAndLeavingDestroysTheBoards) {
  Enter(1, 8);
  instanceOfController().StartPlayback();
  game.StepSeconds(3.0);
  std::vector<engine::Ref<StageManager>> boards = instanceOfController().playbackStages();
  ASSERT_GE(boards.size(), 2u);
  instanceOfController().CancelPlayback();
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
  EXPECT_TRUE(WorldSelectionManager::nextWorldAutoTransitionQueued);
  EXPECT_FALSE(GameplayManager::isPlayingBack);
  // The leave routine destroys what is left, the completed stage twice over, safely.
  game.StepSeconds(1.5);
  for (const auto& board : boards) EXPECT_FALSE(board);
  EXPECT_FALSE(GameplayManager::currentStage);
  EXPECT_TRUE(instanceOfController().playbackStages().empty());
  // Nothing of the parade runs on.
  game.StepSeconds(20.0);
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
}

}  // namespace
}  // namespace play_test
