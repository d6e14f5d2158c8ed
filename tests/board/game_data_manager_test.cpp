/*
 * Checks how a JSON catalogue of stages is loaded and how GameDataManager answers queries from it.
 * The fixture writes stage texts and the JSON into a temporary content folder and installs fakes
 * for visited stages and kiosk flags. The manager loads at its first query and keeps the result,
 * so a test that needs other content must write it before that query. Tests of problem lists call
 * GameDataLoader::Load directly, which reads the files at each call. Content root, services and
 * the kept catalogue are process-wide, so the fixture undoes them afterwards.
 */
#include "board/game_data_manager.h"

#include <gtest/gtest.h>

#include <set>

#include "board/board_services.h"
#include "board/game_data_loader.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "tests/support/temp_dir.h"

namespace {

struct FakeVisits : IStageVisitedQuery {
  std::set<std::string> visited;
  bool GetStageVisited(const std::string& stageId) const override { return visited.count(stageId) > 0; }
};

struct FakeKiosk : IKioskFlags {
  bool active = false;
  bool demoWorlds = false;
  bool isActive() const override { return active; }
  bool useDemoWorlds() const override { return active && demoWorlds; }
};

// A catalogue in a temporary content folder: stages "A1".."A3" (world 1),
// "B1", "B2" (world 2), an empty world 3 and "C1" (world 4); demo world 1
// holds A2 and B1. Stages whose name ends in "1" are included in the demo.
class CatalogueTest : public ::testing::Test {
 protected:
  // The old content root is saved before it is replaced, and a catalogue kept from an earlier test
  // is dropped, as queries would otherwise answer from that one. Nothing here queries the manager,
  // so the files can still be written after the reset.
  void SetUp() override {
    previous_ = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(dir.path());
    GameDataManager::ResetForTests();
    visits = std::make_shared<FakeVisits>();
    kiosk = std::make_shared<FakeKiosk>();
    BoardServices::SetStageVisitedQuery(visits);
    BoardServices::SetKioskFlags(kiosk);
    for (const char* name : {"A1", "A2", "A3", "B1", "B2", "C1"}) {
      // Flags A1, B1 and C1. That leaves two excluded stages, A2 and A3, between A1 and B1, which
      // the kiosk unlock test depends on.
      const bool demo = std::string(name).back() == '1';
      PutStage(name, std::string(demo ? "IncludedInDemo:\n" : "") + "WinOrder: 1; Plain\n'\"\n");
    }
    PutStage("Title", "ForceLandscape:\n'II\"\n");
    PutStage("Menu", "'II\"\n");
    PutCatalogue(R"({
      "titleData": "Data/Stages/Title", "menuData": "Data/Stages/Menu",
      "worldDatas": [
        {"worldName": "one", "stageData": ["Data/Stages/A1", "Data/Stages/A2", "Data/Stages/A3"]},
        {"stageData": ["Data/Stages/B1", "Data/Stages/B2"]},
        {"stageData": []},
        {"stageData": ["Data/Stages/C1"]}
      ],
      "demoDatas": [{"stageData": ["Data/Stages/A2", "Data/Stages/B1"]}]
    })");
  }
  void TearDown() override {
    BoardServices::SetStageVisitedQuery(nullptr);
    BoardServices::SetKioskFlags(nullptr);
    GameDataManager::ResetForTests();
    engine::Resources::SetContentRoot(previous_);
  }
  // ASSERT_TRUE in a helper returns from the helper alone, so after a failed write the calling
  // test goes on with the failure recorded.
  void PutStage(const std::string& name, const std::string& text) {
    ASSERT_TRUE(engine::Files::WriteAllAtomic(dir / ("Data/Stages/" + name + ".txt"), text));
  }
  void PutCatalogue(const std::string& json) {
    ASSERT_TRUE(engine::Files::WriteAllAtomic(dir / "Data/game-data.json", json));
  }

  testing_support::TempDir dir;
  // The tests change these fakes in place; the services were given the same objects, so the next
  // query sees the change.
  std::shared_ptr<FakeVisits> visits;
  std::shared_ptr<FakeKiosk> kiosk;

 private:
  std::filesystem::path previous_;
};

TEST_F(CatalogueTest, LoadsOnceAndHandsOutItsOwnRecords) {
  const auto first = GameDataManager::GetStageData(1, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->stageName, "A1");
  EXPECT_EQ(first->worldNumber, 1);
  EXPECT_EQ(first->stageNumber, 1);
  EXPECT_EQ(GameDataManager::GetStageData(2, 2)->stageName, "B2");
  EXPECT_EQ(GameDataManager::GetStageData(2, 2)->worldNumber, 2);
  // Changing the resource after the first query changes nothing.
  PutStage("A1", "---\n");
  // Compares pointers, so the same record must come back, not an equal one parsed again.
  EXPECT_EQ(GameDataManager::GetStageData(1, 1), first);
  first->notSkippable = true;
  EXPECT_TRUE(GameDataManager::GetStageData(1, 1)->notSkippable);

  const auto title = GameDataManager::GetTitleStageData();
  EXPECT_EQ(title->stageName, "Title Stage");
  EXPECT_EQ(title->worldNumber, 0);
  EXPECT_EQ(title->boardWidth, 4);  // kept landscape
  const auto menu = GameDataManager::GetMenuStageData();
  EXPECT_EQ(menu->stageName, "Menu Stage");
  EXPECT_EQ(menu->boardWidth, 1);  // turned: the resource's name "Menu" decides

  // Parse order: worlds, demo worlds, title, menu.
  EXPECT_LT(first->startPoints[0]->ID(), GameDataManager::GetStageData(4, 1)->startPoints[0]->ID());
  // Start point ids come from one rising counter, so a smaller id proves an earlier parse. C1 is
  // the last stage of the normal worlds.
  EXPECT_LT(GameDataManager::GetStageData(4, 1)->startPoints[0]->ID(), title->startPoints[0]->ID());
  EXPECT_LT(title->startPoints[0]->ID(), menu->startPoints[0]->ID());
}

TEST_F(CatalogueTest, CountsNamesAndRanges) {
  EXPECT_EQ(GameDataManager::GetWorldCount(), 4);
  EXPECT_EQ(GameDataManager::GetNormalWorldCount(), 4);
  EXPECT_EQ(GameDataManager::GetStageCountForWorld(1), 3);
  EXPECT_EQ(GameDataManager::GetStageCountForWorld(3), 0);
  EXPECT_EQ(GameDataManager::GetStageName(1, 3), "A3");
  EXPECT_EQ(GameDataManager::GetStageNamesForWorld(2), (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(GameDataManager::GetAllStageNames(), (std::vector<std::string>{"A1", "A2", "A3", "B1", "B2", "C1"}));

  // The capture starts after the valid queries. Eight refused queries follow, and eight warnings
  // are expected.
  engine::LogCapture log;
  EXPECT_EQ(GameDataManager::GetStageData(0, 1), nullptr);
  EXPECT_EQ(GameDataManager::GetStageData(1, 0), nullptr);
  EXPECT_EQ(GameDataManager::GetStageData(5, 1), nullptr);
  EXPECT_EQ(GameDataManager::GetStageData(1, 4), nullptr);
  EXPECT_EQ(GameDataManager::GetStageCountForWorld(0), 0);
  EXPECT_EQ(GameDataManager::GetStageName(1, 9), "");
  EXPECT_TRUE(GameDataManager::GetStageNamesForWorld(-3).empty());
  EXPECT_FALSE(GameDataManager::GetStageAvailable(9, 1));
  EXPECT_EQ(log.Count(engine::LogType::Warning), 8u);
}

TEST_F(CatalogueTest, DemoWorldsSwitchTheActiveList) {
  kiosk->active = true;
  kiosk->demoWorlds = true;
  EXPECT_EQ(GameDataManager::GetWorldCount(), 1);
  EXPECT_EQ(GameDataManager::GetNormalWorldCount(), 4);
  EXPECT_EQ(GameDataManager::GetStageCountForWorld(1), 2);
  // B1 is world 2, stage 1 in the normal list but is numbered here by its place in the demo world.
  const auto demo = GameDataManager::GetStageData(1, 2);
  EXPECT_EQ(demo->stageName, "B1");
  EXPECT_EQ(demo->worldNumber, 1);
  EXPECT_EQ(demo->stageNumber, 2);
  EXPECT_EQ(GameDataManager::GetAllStageNames(), (std::vector<std::string>{"A2", "B1"}));
  // Names by number still come from the normal worlds.
  EXPECT_EQ(GameDataManager::GetStageName(1, 2), "A2");
  EXPECT_EQ(GameDataManager::GetStageNamesForWorld(2), (std::vector<std::string>{"B1", "B2"}));
  // The demo flag alone does nothing while the kiosk mode is off.
  kiosk->active = false;
  // The flags are read at query time, so the count goes from 1 back to 4 without a reset.
  EXPECT_EQ(GameDataManager::GetWorldCount(), 4);
}

// A stage is open if it is the first of world 1, was visited itself, or directly follows a visited
// stage, where the last stage of a world precedes the first of the next.
TEST_F(CatalogueTest, UnlockRuleOutsideTheKiosk) {
  EXPECT_TRUE(GameDataManager::GetStageAvailable(1, 1));
  EXPECT_FALSE(GameDataManager::GetStageAvailable(1, 2));
  EXPECT_FALSE(GameDataManager::GetStageAvailable(2, 1));
  visits->visited.insert("A1");
  EXPECT_TRUE(GameDataManager::GetStageAvailable(1, 2));
  EXPECT_FALSE(GameDataManager::GetStageAvailable(1, 3));
  visits->visited.insert("A3");  // visiting the last stage opens the next world
  EXPECT_TRUE(GameDataManager::GetStageAvailable(2, 1));
  EXPECT_TRUE(GameDataManager::GetStageAvailable(1, 3));  // visited itself
  // After an empty world nothing decides.
  visits->visited.insert("B2");
  // B2 is the last stage before the empty world 3, but its visit does not carry across that world
  // to C1.
  EXPECT_FALSE(GameDataManager::GetStageAvailable(4, 1));
  visits->visited.insert("C1");
  EXPECT_TRUE(GameDataManager::GetStageAvailable(4, 1));
}

// With the kiosk active a stage must also be included in the demo, and the search for the stage
// before it steps over excluded ones.
TEST_F(CatalogueTest, UnlockRuleInTheKiosk) {
  kiosk->active = true;  // normal worlds, demo restriction on
  EXPECT_TRUE(GameDataManager::GetStageAvailable(1, 1));
  visits->visited.insert("A2");
  EXPECT_FALSE(GameDataManager::GetStageAvailable(1, 2));  // not in the demo, even when visited
  // A3 is decided by the nearest earlier demo stage, A1.
  visits->visited.insert("A1");
  EXPECT_FALSE(GameDataManager::GetStageAvailable(1, 3));  // A3 itself is not in the demo
  EXPECT_TRUE(GameDataManager::GetStageAvailable(2, 1));  // decided by A1: A3 and A2 are excluded
  // Leaves A2 as the one visited stage. B1 closes again, so a visit to an excluded stage does not
  // open what follows.
  visits->visited.erase("A1");
  EXPECT_FALSE(GameDataManager::GetStageAvailable(2, 1));
  visits->visited.insert("A1");
  EXPECT_TRUE(GameDataManager::GetStageAvailable(2, 1));
  // World 4 follows the empty world 3: nothing decides, so only its own visit opens it.
  visits->visited.insert("B1");
  EXPECT_FALSE(GameDataManager::GetStageAvailable(4, 1));
  visits->visited.insert("C1");
  EXPECT_TRUE(GameDataManager::GetStageAvailable(4, 1));
}

TEST_F(CatalogueTest, ABrokenCatalogueFailsEveryQueryWithOneClearError) {
  PutStage("B2", "WinOrder: 1\n'\"\n");
  engine::LogCapture log;
  std::string message;
  try {
    GameDataManager::GetWorldCount();
    FAIL();
  } catch (const GameDataError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("Data/game-data"), std::string::npos) << message;
  EXPECT_NE(message.find("\"B2\""), std::string::npos) << message;
  EXPECT_NE(message.find("Data/Stages/B2"), std::string::npos) << message;
  EXPECT_NE(message.find("does not parse"), std::string::npos) << message;
  // Nothing half-filled is published: later queries fail alike, without reloading.
  PutStage("B2", "'\"\n");
  // The text of B2 is valid again by now, so a reload would succeed; the equal message shows that
  // the failure itself is kept.
  try {
    GameDataManager::GetStageData(1, 1);
    FAIL();
  } catch (const GameDataError& e) {
    EXPECT_EQ(message, e.what());
  }
  // Two failing queries but one logged error: the second throws without logging again.
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

// Load does not throw for these faults or stop at the first one. It collects them in load order,
// and gameData stays null when errors are among them.
TEST_F(CatalogueTest, LoaderReportsEveryProblem) {
  // With a first row of 3, the second row of 4 is too long and its exit at x 3 falls off the
  // board: two errors from one stage.
  PutStage("A2", "---\n---\"\n");
  PutStage("Menu", "WinOrder: 1; Any\n'\"\n");
  PutCatalogue(R"({
      "titleData": "Data/Stages/Title", "menuData": "Data/Stages/Menu",
      "worldDatas": [{"stageData": ["Data/Stages/A1", "Data/Stages/A2", "Data/Stages/A1", "Data/Stages/None"]}],
      "demoDatas": [{"stageData": ["Data/Stages/A1"]}]
    })");
  engine::LogCapture log;
  const CatalogueLoad load = GameDataLoader::Load(GameDataManager::GAME_DATA_PATH);
  EXPECT_FALSE(load.gameData);
  std::vector<std::string> seen;
  for (const StageProblem& p : load.problems) seen.push_back(p.stage + " " + std::string(SeverityName(p.severity)));
  // A2's long row and the exit on it, the second A1, the missing text, the menu's win order.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"A2 error", "A2 error", "A1 error", "None error", "Menu Stage warning"}));
  EXPECT_EQ(load.problems[4].resource, "Data/Stages/Menu");

  PutCatalogue(R"({"titleData": "Data/Stages/Title"})");
  const CatalogueLoad malformed = GameDataLoader::Load(GameDataManager::GAME_DATA_PATH);
  ASSERT_EQ(malformed.problems.size(), 1u);
  EXPECT_NE(malformed.problems[0].text.find("missing or malformed"), std::string::npos);
}

// A stage of a world that a demo world lists too is validated for each use.
TEST_F(CatalogueTest, AStageListedTwiceHasItsProblemsOnceNamingItsWorlds) {
  PutStage("A2", "WinOrder: 1; Any\n'\"\n");
  // The row has an oven but no exit, so nothing can be delivered and even a count of 1 is too
  // high.
  PutStage("B2", "WinOrder: 1; Plain\n'-\n");
  PutCatalogue(R"({
      "titleData": "Data/Stages/Title", "menuData": "Data/Stages/Menu",
      "worldDatas": [{"stageData": ["Data/Stages/A2", "Data/Stages/B2"]}],
      "demoDatas": [{"stageData": ["Data/Stages/A1"]}, {"stageData": ["Data/Stages/A2"]}]
    })");
  const CatalogueLoad load = GameDataLoader::Load(GameDataManager::GAME_DATA_PATH);
  std::vector<std::string> seen;
  for (const StageProblem& p : load.problems) seen.push_back(p.stage + ": " + p.text);
  // A2 is used by world 1 and by demo world 2; the equal problems of both uses are joined into one
  // text that names both.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "A2: WinOrder mask 255 is not one a donut can carry (1, 3, 7, 15 or 31) (listed by world 1 "
                      "and demo world 2)",
                      "B2: WinOrder count 1 for mask 1 exceeds the 0 deliveries its counter can count with this "
                      "stage's ovens and exits (listed by world 1)"}));
}

// Every shipped stage validates; the title's factory must never win, so its
// win order counts more than its counters can.
TEST(ShippedCatalogueTest, EveryStageValidates) {
  // Runs without the fixture, against the content root already in force; after the reset the query
  // further down has to load from there too.
  GameDataManager::ResetForTests();
  const CatalogueLoad load = GameDataLoader::Load(GameDataManager::GAME_DATA_PATH);
  for (const StageProblem& p : load.problems) {
    // The exemption is narrow: a different problem on the title, or this warning on another stage,
    // still fails the test.
    if (p.stage == "Title Stage" && p.severity == ProblemSeverity::Warning && p.text.starts_with("WinOrder count")) continue;
    ADD_FAILURE() << p.stage << " (" << p.resource << "): " << SeverityName(p.severity) << ": " << p.text;
  }
  ASSERT_TRUE(load.gameData);
  EXPECT_GE(load.gameData->worldCount(), 1);
  EXPECT_GE(load.gameData->demoWorldCount(), 1);
  EXPECT_FALSE(load.gameData->titleStageData->startingConveyorBelts.empty());
  // Query numbers start at 1, list indexes at 0. Names are compared because the manager does its
  // own load and so holds other records.
  EXPECT_EQ(GameDataManager::GetStageData(1, 1)->stageName, load.gameData->worldDatas[0].stageDatas[0]->stageName);
  GameDataManager::ResetForTests();
}

}  // namespace
