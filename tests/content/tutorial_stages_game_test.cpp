// The stage tutorials and stage-bound reminders of the guidance record, as the
// game builds them: each is bound to a shipped stage, its indicator's cell lies
// on that stage's board, and on that stage, loaded as the player reaches it
// with the factory stopped, every tutorial asks to be shown while no belt is
// laid. With the developer solution laid (as its key lays it) every tutorial
// that a layout ends has ended (each path walked, every oven fed, a winning
// layout under the splitter tutorial), the frosting path runs through the
// station's front as the indicator teaches, and no reminder of the stage asks
// to be shown. Run over the shipped record in the normal and the demo worlds,
// and over a tiny one whose faults it must find.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/game_data_manager.h"
#include "board/stage_data.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "guidance/guidance_record.h"
#include "guidance/guidance_services.h"
#include "guidance/stage_tutorial_base.h"
#include "guidance/stage_tutorials.h"
#include "guidance/tutorial_cells.h"
#include "input/developer_solution.h"
#include "scenes/game_scenes.h"
#include "tests/support/scene_harness.h"

namespace {

using testing_support::SceneHarness;

StageTutorialBase* TutorialOf(const std::string& id) {
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (const auto& go : engine::SceneManager::GetSceneAt(i)->objects()) {
      if (go->name() == "Narrative " + id) return go->GetComponent<StageTutorialBase>();
    }
  }
  return nullptr;
}

struct TutorialStages {
  int tutorials = 0;
  std::string faults;  // a line each
};

struct BoundNarrative {
  std::string id;
  std::string className;
  StageTutorialBase* narrative = nullptr;
  bool reminder() const { return className.find("Reminder") != std::string::npos; }
};

// Tutorials that the start of the factory or a press retires, never a layout.
bool EndedByALayout(const std::string& className) {
  static const std::set<std::string> notByLayout{"StartFactoryTutorial", "SpeedUpTutorial", "GenericExitTutorial",
                                                 "PusherTutorial", "ShowUntilMachineStartTutorial"};
  return !notByLayout.contains(className);
}

std::string CellName(GridCell c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// The frosting tutorial's indicator stands on the station's front: the walk
// from the first oven must pass it before the cell the tutorial waits for,
// not reach that cell around the station.
std::string FrostingPathFault(const StageManager& stage, const StageData& record) {
  const std::optional<GridCell> oven = TutorialCells::FirstOvenFront(record);
  const std::optional<GridCell> station = TutorialCells::StationCell(record, StationType::Frosting);
  const std::optional<GridCell> front = TutorialCells::StationFront(record, StationType::Frosting);
  if (!oven || !station || !front) return "its stage has no oven or no frosting station";
  const std::optional<GridCell> target = TutorialCells::Offset(record, *station, 1, -1);
  if (!target) return "the cell it waits for is off the board";
  if (stage.CheckPathForTutorial({*oven, *front, *target})) return {};
  return "the solution's walk from " + CellName(*oven) + " does not pass the station's front " + CellName(*front) +
         " before " + CellName(*target);
}

// Loads world-stage as world select does; false when it does not load.
bool LoadStage(SceneHarness& game, std::int32_t world, std::int32_t stageNumber) {
  ViewManager::instance()->GoToView(View::WorldSelect);
  game.StepSeconds(2.0);
  GameplayManager::SetCurrentWorldNumber(world);
  GameplayManager::SetCurrentStageNumber(stageNumber);
  const std::size_t loads = game.events.Count("EvStageLoaded");
  ViewManager::instance()->GoToView(View::Game);
  if (!game.StepUntil([&] { return game.events.Count("EvStageLoaded") > loads; }, 60 * 10)) return false;
  game.StepSeconds(1.0);
  return true;
}

// One stage's narratives, first with no belt laid, then with its solution.
void CheckStage(SceneHarness& game, const std::string& name, const std::vector<BoundNarrative>& narratives,
                TutorialStages& report) {
  StageManager* stage = GameplayManager::currentStage.get();
  const std::shared_ptr<StageData> record = stage ? stage->stageData() : nullptr;
  if (!stage || !record) {
    report.faults += "stage " + name + " has no board\n";
    return;
  }
  for (const BoundNarrative& n : narratives) {
    if (n.reminder()) continue;
    if (!n.narrative->ShouldShowNarrative()) {
      report.faults += n.id + ": does not ask to be shown on stage " + name + " with no belt laid\n";
    }
    // The splitter tutorial watches edits only from its first showing on.
    if (n.className == "TogglerTutorial" && !game.StepUntil([&] { return n.narrative->isShown; }, 60 * 60)) {
      report.faults += n.id + ": is never shown on stage " + name + "\n";
    }
  }
  if (!GameInput::LayDeveloperSolution()) {
    report.faults += "stage " + name + ": its developer solution could not be laid\n";
    return;
  }
  game.StepFrames(2);
  for (const BoundNarrative& n : narratives) {
    if (n.reminder()) {
      if (n.narrative->ShouldShowNarrative()) {
        report.faults += n.id + ": asks to be shown on stage " + name + " with the solution laid\n";
      }
      continue;
    }
    if (EndedByALayout(n.className) && n.narrative->ShouldShowNarrative()) {
      report.faults += n.id + ": still asks to be shown on stage " + name + " with the solution laid\n";
    }
    if (n.className == "FrostingTutorial") {
      if (std::string fault = FrostingPathFault(*stage, *record); !fault.empty()) {
        report.faults += n.id + ": on stage " + name + " " + fault + "\n";
      }
    }
  }
}

// Boots the game (the kiosk's demo worlds with `demo`), then visits the
// stage of every stage-bound narrative of the record. In the demo worlds a
// narrative bound past them is one the kiosk never reaches.
TutorialStages CheckStageTutorials(SceneHarness& game, bool demo = false) {
  TutorialStages report;
  game.LoadScene(demo ? GameScenes::DEMO_BOOT : GameScenes::BOOT_NO_VIDEO);
  if (!game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); })) {
    report.faults = "the game scene did not load\n";
    return report;
  }
  game.StepFrame();
  const GuidanceRecord record = GuidanceRecordLoader::Load();
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<BoundNarrative>> byStage;
  for (const GuidanceEntry& entry : record.entries) {
    StageTutorialBase* tutorial = TutorialOf(entry.id);
    if (!tutorial) continue;
    const std::int32_t world = tutorial->worldNumber();
    const std::int32_t stageNumber = tutorial->stageNumber();
    const std::shared_ptr<StageData> stage = GameDataManager::GetStageData(world, stageNumber);
    if (!stage) {
      if (!demo) {
        report.faults += entry.id + ": bound to stage " + std::to_string(world) + "-" + std::to_string(stageNumber) +
                         ", which is not shipped\n";
      }
      continue;
    }
    ++report.tutorials;
    if (entry.indicator && entry.indicator->cell) {
      const auto [x, y] = *entry.indicator->cell;
      if (x < 0 || y < 0 || x >= stage->boardWidth || y >= stage->boardHeight) {
        report.faults += entry.id + ": indicator cell (" + std::to_string(x) + ", " + std::to_string(y) + ") off the " +
                         std::to_string(stage->boardWidth) + " x " + std::to_string(stage->boardHeight) + " board of " +
                         stage->stageName + "\n";
      }
    }
    byStage[{world, stageNumber}].push_back({entry.id, entry.className, tutorial});
  }
  for (const auto& [place, narratives] : byStage) {
    const std::string name = std::to_string(place.first) + "-" + std::to_string(place.second);
    if (!LoadStage(game, place.first, place.second)) {
      report.faults += "stage " + name + " did not load\n";
      continue;
    }
    CheckStage(game, name, narratives, report);
  }
  return report;
}

TEST(ShippedStageTutorials, EachIsBoundToAShippedStageShowsThereWithNoBeltLaidAndEndsWithTheSolution) {
  SceneHarness game;
  const TutorialStages report = CheckStageTutorials(game);
  EXPECT_TRUE(report.faults.empty()) << report.faults;
  EXPECT_GT(report.tutorials, 0) << "the guidance record holds no stage tutorials";
}

TEST(ShippedStageTutorials, TheSameOnTheDemoStagesTheyBindTo) {
  SceneHarness game;
  const TutorialStages report = CheckStageTutorials(game, true);
  EXPECT_TRUE(report.faults.empty()) << report.faults;
  EXPECT_GT(report.tutorials, 0) << "no stage tutorial binds to a demo stage";
}

// A stage tutorial bound where its values say: it shows until the player lays
// a belt (with `stays`, even then), or never (`shows` false).
class BoundTutorial : public StageTutorialBase {
 public:
  std::int32_t world = 0;
  std::int32_t stage = 0;
  bool shows = true;
  bool stays = false;
  std::int32_t worldNumber() const override { return world; }
  std::int32_t stageNumber() const override { return stage; }
  bool allowManualAdvancement() const override { return false; }

 protected:
  bool ShouldShowStageTutorial() override {
    const StageManager* board = GameplayManager::currentStage.get();
    return shows && (stays || (board && !board->HasPlayerPlacedConveyorBeltOnStage()));
  }
};

// World 1: a plain line (1-1 and 1-3) and, on 1-2, a frosting stage whose
// solution runs straight down beside the station and turns into its front
// from the far side: it frosts and wins, but not as the tutorial teaches.
constexpr const char* kLine = "WinOrder: 1; Plain\n'---\n----\nL---\n";
constexpr const char* kLineSolution = "-J--\n-J--\n-U--\n";
constexpr const char* kAroundTheStation = "WinOrder: 1; Frosting\n--/--\n-----\n-s---\n-----\n-----\n-?---\n";
constexpr const char* kAroundTheStationSolution = "-----\n--J--\n--J--\n-JU--\n-J---\n-----\n";

constexpr const char* kRecord = R"({"narratives": [
  {"id": "sound", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "oven", "cell": [0, 1]}, "values": {"world": 1, "stage": 3}},
  {"id": "unbound", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "values": {"world": 1, "stage": 7}},
  {"id": "off-board", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "far", "cell": [4, 1]}, "values": {"world": 1, "stage": 3}},
  {"id": "quiet", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "values": {"world": 1, "stage": 1, "shows": false}},
  {"id": "stays", "class": "BoundTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "values": {"world": 1, "stage": 3, "stays": true}},
  {"id": "nags", "class": "BoundReminder", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "values": {"world": 1, "stage": 3, "stays": true}},
  {"id": "frosting", "class": "FrostingTutorial", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "frosting-front", "anchor": "stationFront", "station": "Frosting"}},
  {"id": "around", "class": "AroundFrostingStationReminder", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "frosting-front", "anchor": "stationFront", "station": "Frosting"}},
  {"id": "through", "class": "ThroughFrostingStationReminder", "segments": {"Default": [{"term": "UI/Dialog/Ok"}]},
   "indicator": {"id": "frosting-front", "anchor": "stationFront", "station": "Frosting"}}
]})";

TEST(StageTutorialsCheck, FindsATutorialUnboundOffItsBoardSilentOnItsStageOrNotEndedByTheSolution) {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string&) -> NarrativeBase* {
    auto& t = object.AddComponent<BoundTutorial>();
    t.world = entry.values.value("world", 0);
    t.stage = entry.values.value("stage", 0);
    t.shows = entry.values.value("shows", true);
    t.stays = entry.values.value("stays", false);
    return &t;
  };
  NarrativeRegistry::Register("BoundTutorial", info);
  NarrativeRegistry::Register("BoundReminder", info);
  TutorialStages report;
  {
    SceneHarness game;
    game.UseTestContent();
    game.WriteCatalogue({{{"A1", kLine}, {"A2", kAroundTheStation}, {"A3", kLine}}});
    game.WriteContent("Data/StageSolutions/A1.txt", kLineSolution);
    game.WriteContent("Data/StageSolutions/A2.txt", kAroundTheStationSolution);
    game.WriteContent("Data/StageSolutions/A3.txt", kLineSolution);
    game.WriteContent("Data/Guidance.json", kRecord);
    report = CheckStageTutorials(game);
  }
  GuidanceServices::ResetForTests();
  NarrativeRegistry::Unregister("BoundTutorial");
  NarrativeRegistry::Unregister("BoundReminder");

  EXPECT_EQ(report.tutorials, 8);
  for (const char* fault : {"unbound: bound to stage 1-7, which is not shipped",
                            "off-board: indicator cell (4, 1) off the 3 x 4 board of A3",
                            "quiet: does not ask to be shown on stage 1-1 with no belt laid",
                            "stays: still asks to be shown on stage 1-3 with the solution laid",
                            "nags: asks to be shown on stage 1-3 with the solution laid",
                            "around: asks to be shown on stage 1-2 with the solution laid",
                            "frosting: on stage 1-2 the solution's walk from (2, 4) does not pass the station's front "
                            "(1, 2) before (2, 2)"}) {
    EXPECT_NE(report.faults.find(fault), std::string::npos) << fault << "\n" << report.faults;
  }
  for (const char* sound : {"sound", "through", "frosting: still", "could not be laid"}) {
    EXPECT_EQ(report.faults.find(sound), std::string::npos) << sound << "\n" << report.faults;
  }
}

}  // namespace
