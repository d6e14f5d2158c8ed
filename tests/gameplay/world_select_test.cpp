// The world-select view in the game scene: boxes filled from the progress,
// stepping through stages and worlds, the slides with their speed-up and
// braking, the automatic move after a completed world, and the stage buttons
// under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "achievements/analytics_services.h"
#include "achievements/dunmoor_analytics.h"
#include "board/game_data_manager.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "input/world_select_input_manager.h"
#include "platform/phone_build.h"
#include "platform/platform_capabilities.h"
#include "presentation/cinematic_controller.h"
#include "presentation/donut_box_view.h"
#include "presentation/world_button_controller.h"
#include "presentation/world_view_data_manager.h"
#include "save/save_manager.h"
#include "tests/achievements/analytics_fixture.h"
#include "tests/support/scene_harness.h"

namespace {

// This text differs from kDemoStage by the leading IncludedInDemo line alone, so the demo tests
// turn on that one line.
const std::string kStage = "WinOrder: 1; Plain\n'-\"\n";
const std::string kDemoStage = "IncludedInDemo:\nWinOrder: 1; Plain\n'-\"\n";

// World 1 has seven stages (two rows of four, the shipped looks' row length), worlds 2 to 4 three each.
testing_support::SceneHarness::World Stages(const std::string& prefix, int count) {
  // Names are the prefix and a number from 1, so Stages("A", 7) yields A1 to A7. The first stage
  // alone gets the demo text, which is why kiosk mode later finds A1 in the demo and A2 outside
  // it.
  testing_support::SceneHarness::World world;
  for (int i = 1; i <= count; ++i) world.push_back({prefix + std::to_string(i), i == 1 ? kDemoStage : kStage});
  return world;
}

// Shared setup for the view's tests. The constructor writes the small catalogue, so it is in place
// before LoadGameScene boots the game. A test calls LoadGameScene first, because manager is null
// until then and the other helpers go through it.
class WorldSelectTest : public ::testing::Test {
 protected:
  WorldSelectTest() {
    game.WriteCatalogue({Stages("A", 7), Stages("B", 3), Stages("C", 3), Stages("D", 3)});
  }
  // The cinematic state and the platform record are static and would outlive the fixture, so a
  // test that changes them would otherwise leak into the next one.
  ~WorldSelectTest() override {
    CinematicController::ResetForTests();
    KWB::PlatformSpecificProperties::SetActiveForTests(std::nullopt);
  }

  // Returns void because the ASSERT macros leave the enclosing function with a plain return. Boots
  // through the start scene instead of loading MobileScene directly, then gives the new scene two
  // frames before looking for the manager.
  void LoadGameScene() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrames(2);
    manager = WorldSelectionManager::instance();
    if (!manager) {
      // The view's object is inactive until shown: reach it through the view manager.
      manager = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
    }
    ASSERT_NE(manager, nullptr);
  }

  // Shows the view on world w, stage s, and waits until the box stands open.
  void ShowAt(std::int32_t world, std::int32_t stage) {
    // The view opens on whatever world and stage are current, so both are set before it is shown
    // or shown again.
    GameplayManager::SetCurrentWorldNumber(world);
    GameplayManager::SetCurrentStageNumber(stage);
    if (ViewManager::currentView() == View::WorldSelect) {
      // Shown again in place, as a return from the Game view does.
      manager->HideView(0.0f);
      // The hide and show in place also drops what an earlier request left behind: the target
      // world goes back to the current one, which lets one test run many cases in a row.
      manager->ShowView(0.0f);
    } else {
      ViewManager::instance()->GoToView(View::WorldSelect);
    }
    ASSERT_TRUE(Settle());
  }

  // True once the view has finished its transition and no box is sliding or waiting to open. A
  // world change starts on the frame after its request, so step one frame after asking for a move,
  // or this may see the old idle state and return at once.
  bool Settle() {
    return game.StepUntil([&] { return !manager->viewTransitioning() && !manager->loadingWorld(); });
  }

  // Walks the objects of all loaded scenes instead of asking the manager, so a box that the
  // manager has forgotten but not destroyed would still be counted.
  std::vector<DonutBoxView*> Boxes() const {
    std::vector<DonutBoxView*> boxes;
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
      for (const auto& object : engine::SceneManager::GetSceneAt(i)->objects()) {
        // An object asked to be destroyed can still be in its scene's list, and counting it would
        // report a box that is already on its way out.
        if (object->destroyRequested()) continue;
        for (DonutBoxView* box : object->GetComponents<DonutBoxView>()) boxes.push_back(box);
      }
    }
    return boxes;
  }

  // The point where a box comes to rest; the slide tests measure distances from here.
  glm::vec3 MidPoint() const { return manager->_midPoint->transform().position(); }

  void Visit(const std::string& stage) { SaveManager::SetStageVisited(stage); }

  // How often the progress record went to storage so far.
  std::size_t Pushes() const {
    // Counts over the whole log so far, so tests take the number before an action and compare the
    // difference. Each search starts one character past the last hit, so the same line is not
    // found twice.
    const std::string lines = game.LogLines(engine::LogType::Info);
    std::size_t count = 0;
    for (std::size_t at = lines.find("Pushed Save File."); at != std::string::npos;
         at = lines.find("Pushed Save File.", at + 1)) {
      ++count;
    }
    return count;
  }

  testing_support::SceneHarness game;
  // Points into the loaded scene and is not owned here.
  WorldSelectionManager* manager = nullptr;
};

TEST_F(WorldSelectTest, FirstShowPlacesTheBoxAtTheMiddleAndOpensItAfterTheDelay) {
  LoadGameScene();
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  // Drops the events of the boot, so the later counts cover what showing the view posts.
  game.events.Clear();
  const std::size_t pushes = Pushes();
  ViewManager::instance()->GoToView(View::WorldSelect);
  // Checked before any frame runs: the push happens inside GoToView itself, and so does the
  // placing of the box.
  EXPECT_EQ(Pushes(), pushes + 1) << "pushed on show";
  ASSERT_EQ(Boxes().size(), 1u);
  DonutBoxView* box = manager->currentBox();
  ASSERT_NE(box, nullptr);
  EXPECT_LT(glm::distance(box->transform().position(), MidPoint()), 1e-4f);
  EXPECT_FALSE(box->closed());
  EXPECT_TRUE(manager->loadingWorld());
  // Together with the next step this brackets the opening delay: the box is still shut after 0.55
  // seconds and open by 0.65. The selection event, the end of loading and the enabled buttons all
  // come with the opening.
  game.StepSeconds(0.55);
  EXPECT_FALSE(box->closed());
  EXPECT_EQ(game.events.Count("EvStageSelected"), 0u);
  game.StepSeconds(0.1);
  EXPECT_TRUE(box->closed()) << "opened: the animator's Closed is true";
  EXPECT_EQ(game.events.Count("EvStageSelected"), 1u);
  EXPECT_FALSE(manager->loadingWorld());
  for (const auto& button : box->worldButtons()) EXPECT_TRUE(button->enabled());
  ASSERT_FALSE(box->worldButtons().empty());
  EXPECT_TRUE(box->worldButtons()[0]->highlighted());
  manager->HideView(0.0f);
  EXPECT_EQ(Pushes(), pushes + 2) << "pushed on hide";
}

// One row of the table below: where the view stands, the move to make, and the target world and
// current stage expected right after the call, before any frame has run.
struct MoveCase {
  const char* name;
  std::int32_t world, stage;
  std::function<void(WorldSelectionManager&)> move;
  std::int32_t wantTarget, wantStage;
};

// A row is four stages. In world 1, up from 7 gives 3, while up from 3 would give -1 and stops at
// 1. Down from 4 would give 8 and stops at 7. Only a move made from the very first or last stage
// changes the target world.
TEST_F(WorldSelectTest, StageMovesFollowTheStageCountAndTheRowLength) {
  LoadGameScene();
  const auto previous = [](WorldSelectionManager& m) { m.SelectPreviousStage(); };
  const auto next = [](WorldSelectionManager& m) { m.SelectNextStage(); };
  const auto up = [](WorldSelectionManager& m) { m.SelectPreviousStageUp(); };
  const auto down = [](WorldSelectionManager& m) { m.SelectNextStageDown(); };
  const std::vector<MoveCase> cases{
      {"previous from the first stage of world 1 does nothing", 1, 1, previous, 1, 1},
      {"previous", 1, 3, previous, 1, 2},
      {"previous from stage 1 goes back a world", 2, 1, previous, 1, 1},
      {"next", 1, 3, next, 1, 4},
      {"next from the last stage goes on a world", 1, 7, next, 2, 7},
      {"next from the last stage of the last world does nothing", 4, 3, next, 4, 3},
      {"up from stage 1 of world 1 does nothing", 1, 1, up, 1, 1},
      {"up a row", 1, 7, up, 1, 3},
      {"up stops at stage 1", 1, 3, up, 1, 1},
      {"up from stage 1 goes back a world", 3, 1, up, 2, 1},
      {"down a row", 1, 1, down, 1, 5},
      {"down stops at the last stage", 1, 4, down, 1, 7},
      {"down from the last stage goes on a world", 1, 7, down, 2, 7},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAt(c.world, c.stage);
    c.move(*manager);
    EXPECT_EQ(manager->targetWorld(), c.wantTarget);
    // When a move leaves the world, the stage number keeps its old value for now: next from stage
    // 7 of world 1 gives target 2 with stage 7, although world 2 has three stages.
    EXPECT_EQ(GameplayManager::currentStageNumber(), c.wantStage);
    EXPECT_EQ(GameplayManager::currentWorldNumber(), c.world) << "the move itself starts next frame";
  }
}

TEST_F(WorldSelectTest, ThreeQuickRequestsSlideThreeBoxesBackToBackAndBrakeOnlyOnTheLast) {
  LoadGameScene();
  ShowAt(1, 1);
  game.events.Clear();
  // No frame runs between the requests, so they add up: the target climbs from 1 to 4 while the
  // current world is still 1. The slides then have to pass through worlds 2, 3 and 4.
  manager->LoadNextWorld(true);
  manager->LoadNextWorld(true);
  manager->LoadNextWorld(true);
  EXPECT_EQ(manager->targetWorld(), 4);

  // What was measured while one world's box slid in. minStepRatio starts at 2, above the ratio of
  // 1 that a full-speed step gives, so the first measured step replaces it.
  struct Hop {
    std::int32_t world = 0;
    std::vector<float> goals;
    std::vector<int> modifiers;
    float minStepRatio = 2.0f;
    glm::vec3 end{0.0f};
  };
  std::vector<Hop> hops;
  // The speed before the first frame; recovering a frame's goal needs the speed of the frame
  // before it.
  float speed = manager->adjustedSpeed();
  const float dt = static_cast<float>(testing_support::SceneHarness::kFrameSeconds);
  glm::vec3 lastPosition{0.0f};
  DonutBoxView* lastBox = nullptr;
  // Runs for at most 20 seconds of frames. The hop count keeps the loop going before the first
  // slide starts, when loadingWorld is still false.
  for (int frame = 0; frame < 60 * 20 && (manager->loadingWorld() || hops.size() < 3); ++frame) {
    game.StepFrame();
    if (!manager->loadingWorld()) {
      // Keeps the previous speed current while nothing slides, so the first goal worked out in a
      // slide is not based on an old value.
      speed = manager->adjustedSpeed();
      continue;
    }
    DonutBoxView* box = manager->currentBox();
    ASSERT_NE(box, nullptr);
    // A change of the current world number marks a new hop. Forgetting the last box keeps a step
    // from being measured between two different boxes.
    if (hops.empty() || hops.back().world != GameplayManager::currentWorldNumber()) {
      hops.push_back({GameplayManager::currentWorldNumber()});
      lastBox = nullptr;
    }
    Hop& hop = hops.back();
    const float now = manager->adjustedSpeed();
    // The speed moves towards its goal by a fixed share r each frame: now = old * (1 - r) + goal *
    // r. Solving for the goal shows what the manager aimed at. If r were 0.1, going from 8 towards
    // 12 gives 8.4, and (8.4 - 7.2) / 0.1 is 12 again.
    hop.goals.push_back((now - speed * (1.0f - WorldSelectionManager::SPEED_RATE_OF_CHANGE)) /
                        WorldSelectionManager::SPEED_RATE_OF_CHANGE);
    hop.modifiers.push_back(manager->boxSpeedModifier());
    const glm::vec3 position = box->transform().position();
    // Compares the distance covered with what the current speed allows in one frame: 1 means full
    // speed, less means braking. Positions within 0.05 of the middle are left out, because the
    // arriving step may be cut short even without a brake.
    if (lastBox == box && glm::distance(position, MidPoint()) > 0.05f) {
      hop.minStepRatio = std::min(hop.minStepRatio, glm::distance(position, lastPosition) / (now * dt));
    }
    lastBox = box;
    lastPosition = position;
    speed = now;
  }
  ASSERT_EQ(hops.size(), 3u);
  ASSERT_FALSE(manager->loadingWorld());
  EXPECT_EQ(game.events.Count("EvWorldColorsSet"), 3u);
  for (std::size_t i = 0; i < hops.size(); ++i) {
    SCOPED_TRACE("hop " + std::to_string(i + 1));
    // The view started on world 1, so the hops are worlds 2, 3 and 4 in that order, with none
    // skipped.
    EXPECT_EQ(hops[i].world, static_cast<std::int32_t>(i + 2));
    const bool last = i + 1 == hops.size();
    // The first frame of a hop may still hold the previous hop's goal.
    for (std::size_t f = 1; f < hops[i].goals.size(); ++f) {
      // The goal is worked back from rounded speeds, hence the tolerance. It is 12 with modifier 2
      // while a further world is waiting, and 8 with modifier 1 on the last hop.
      EXPECT_NEAR(hops[i].goals[f], last ? 8.0f : 12.0f, 0.05f) << "frame " << f;
      EXPECT_EQ(hops[i].modifiers[f], last ? 1 : 2);
    }
    if (last) {
      EXPECT_LT(hops[i].minStepRatio, 0.8f) << "the last box brakes";
    } else {
      EXPECT_GT(hops[i].minStepRatio, 0.99f) << "no brake while a further world is asked for";
    }
  }
  // The boxes that slid out must be gone by now, not just out of sight.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_LT(glm::distance(manager->currentBox()->transform().position(), MidPoint()), 1e-5f);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 4);
  // Moving forward lands on stage 1 even though nothing in world 4 was visited. Moving back picks
  // the last available stage instead, as the test of going back to world 2 shows.
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
}

TEST_F(WorldSelectTest, HidingMidSlideAndShowingAgainLeavesOneBox) {
  LoadGameScene();
  ShowAt(1, 1);
  manager->LoadNextWorld(true);
  // Far enough in for two boxes to exist, the one leaving and the one arriving; the asserts below
  // make sure the hide really falls in the middle of a slide.
  game.StepFrames(10);
  ASSERT_TRUE(manager->loadingWorld());
  ASSERT_NE(manager->previousBox(), nullptr);
  manager->HideView(0.0f);
  game.StepFrame();
  manager->ShowView(0.0f);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(manager->previousBox(), nullptr);
}

TEST_F(WorldSelectTest, BackToAWorldWithNoAvailableStageSelectsNothingAndStartsNothing) {
  LoadGameScene();
  // Nothing visited: world 2 has no available stage.
  ShowAt(3, 1);
  manager->LoadPreviousWorld();
  // The move starts on this frame. Without it Settle could find the view still idle on world 3 and
  // return before anything had happened.
  game.StepFrame();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 2);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 0) << "not the save's 1";
  for (const auto& button : manager->currentBox()->worldButtons()) EXPECT_FALSE(button->highlighted());
  game.events.Clear();
  // With stage 0 there is nothing to start, so the call must leave the view alone and post no view
  // change.
  manager->StartGame();
  game.StepFrame();
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
  EXPECT_EQ(game.events.Count("EvViewChanged"), 0u);
}

TEST_F(WorldSelectTest, StartGameStartsOnlyAnAvailableStage) {
  LoadGameScene();
  ShowAt(1, 3);  // stage 3 is locked: stage 2 was never visited
  manager->StartGame();
  game.StepFrame();
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);
  // Stage 1 of world 1 is available with an empty save, so the same call that did nothing for
  // stage 3 now switches to the Game view at once, without a frame in between.
  manager->SelectStage(1);
  manager->StartGame();
  EXPECT_EQ(ViewManager::currentView(), View::Game);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
}

TEST_F(WorldSelectTest, TheAutomaticMoveWaitsForTheCameraThenCountsDownOnUnscaledTime) {
  LoadGameScene();
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  WorldSelectionManager::QueueNextWorldAutoTransition();
  ViewManager::instance()->GoToView(View::WorldSelect);
  // Counts frames from the moment of showing. The camera move has to last more than 60 of them,
  // longer than the countdown itself, or the check that the target is still 1 would prove little.
  const int shown = game.frames();
  ASSERT_TRUE(game.StepUntil([&] { return !manager->viewTransitioning(); }));
  EXPECT_GT(game.frames() - shown, 60) << "the camera moved in for a while";
  EXPECT_EQ(manager->targetWorld(), 1) << "nothing counted down while the camera moved";
  // With the time scale at 0 a countdown on scaled time would stand still. This one still runs
  // out, between 0.5 and 0.65 seconds after the camera stops.
  engine::Time::SetTimeScale(0.0f);
  game.StepSeconds(0.5);
  EXPECT_EQ(manager->targetWorld(), 1);
  game.StepSeconds(0.15);
  EXPECT_EQ(manager->targetWorld(), 2);
  EXPECT_FALSE(WorldSelectionManager::nextWorldAutoTransitionQueued);
  // The time scale is global state, so it is put back before the test ends.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(WorldSelectTest, AfterTheLastWorldTheOutroPlaysOnceAndThenTheFlagJustClears) {
  // The kiosk log writes every posted entry as a line: read "GameCompleted" there.
  auto files = std::make_shared<analytics_testing::RecordingFileSink>();
  AnalyticsServices::SetKioskFileSink(files);
  DemoMode kiosk;
  kiosk.isActive = true;
  kiosk._recordAnalytics = true;
  GameplayManager::SetDemoMode(kiosk);
  auto gameCompletedLines = [&] {
    // Stopping first matters: without it an entry could still sit in the queue and be missed by
    // the count. The entry's name is compared in the fourth field, after checking that the line
    // has that many.
    DunmoorAnalytics::Stop();  // the writer writes what is queued
    std::size_t count = 0;
    for (const analytics_testing::FileCall& call : files->appends()) {
      const std::vector<std::string> fields = analytics_testing::Fields(call.text);
      if (fields.size() > 3 && fields[3] == DunmoorAnalytics::GameCompleted) ++count;
    }
    return count;
  };
  LoadGameScene();
  // The outro depends on the whole game being completed, so each stage of all four worlds is
  // marked.
  for (std::int32_t w = 1; w <= GameDataManager::GetWorldCount(); ++w) {
    for (const std::string& name : GameDataManager::GetStageNamesForWorld(w)) SaveManager::SetStageCompleted(name);
  }
  ASSERT_TRUE(SaveManager::IsEveryStageInGameCompleted());
  ShowAt(4, 3);
  DonutBoxView* box = manager->currentBox();
  ASSERT_TRUE(box->closed());
  WorldSelectionManager::QueueNextWorldAutoTransition();
  // Longer than the countdown, which ends by 0.65 seconds. No world follows the fourth, so the
  // target stays 4 and the outro takes the place of a slide.
  game.StepSeconds(0.7);
  EXPECT_FALSE(WorldSelectionManager::nextWorldAutoTransitionQueued);
  EXPECT_FALSE(box->closed()) << "the box shut for the outro";
  EXPECT_TRUE(CinematicController::outroCinematicIsPlaying);
  EXPECT_EQ(manager->targetWorld(), 4);
  EXPECT_EQ(gameCompletedLines(), 1u);
  // Clears the playing flag, so the second half can tell that no new outro started.
  CinematicController::ResetForTests();

  // With the outro already seen, the same queued move just clears its flag: the box stays open,
  // nothing plays and no entry is added.
  SaveManager::SetHasSeenOutro(true);
  ShowAt(4, 3);
  WorldSelectionManager::QueueNextWorldAutoTransition();
  game.StepSeconds(0.7);
  EXPECT_FALSE(WorldSelectionManager::nextWorldAutoTransitionQueued);
  EXPECT_TRUE(manager->currentBox()->closed());
  EXPECT_FALSE(CinematicController::outroCinematicIsPlaying);
  EXPECT_EQ(manager->targetWorld(), 4);
  EXPECT_EQ(gameCompletedLines(), 1u) << "no second entry once the outro was seen";
}

// ---- The box --------------------------------------------------------------------

struct SlotCase {
  const char* name;
  // Counted from 0, so slot 0 holds stage 1.
  int slot;
  // When donutShown is false, emptyCake and topped are not checked, since nothing of the donut is
  // visible.
  bool donutShown, emptyCake, topped, lockShown, buttonEnabled;
};

TEST_F(WorldSelectTest, TheBoxIsFilledFromTheProgress) {
  LoadGameScene();
  // A visit opens the stage after it. A1 and A2 are visited, so A3 in slot 2 is available, while
  // A4 in slot 3 is not because A3 was never visited. Slot 7 would be an eighth stage, and world 1
  // has seven.
  SaveManager::SetStageCompleted("A1");
  Visit("A1");
  Visit("A2");
  auto check = [&](const std::vector<SlotCase>& cases) {
    ShowAt(1, 1);
    DonutBoxView* box = manager->currentBox();
    ASSERT_NE(box, nullptr);
    // The box's buttons become enabled on arrival; look at the filling itself.
    box->InitializeWorld(1);
    for (const SlotCase& c : cases) {
      SCOPED_TRACE(c.name);
      DonutView* donut = box->donuts()[static_cast<std::size_t>(c.slot)].get();
      EXPECT_EQ(donut->gameObject().activeSelf(), c.donutShown);
      EXPECT_EQ(box->lockVisuals[static_cast<std::size_t>(c.slot)]->gameObject().activeSelf(), c.lockShown);
      EXPECT_EQ(box->worldButtons()[static_cast<std::size_t>(c.slot)]->enabled(), c.buttonEnabled);
      if (!c.donutShown) continue;
      // Compares the material object itself, which tells the empty cake from a filled one without
      // looking at colours.
      EXPECT_EQ(donut->_cakeRenderer->sharedMaterial() == donut->_emptyCakeMaterial, c.emptyCake);
      EXPECT_EQ(donut->_frostingView->activeSelf(), c.topped);
    }
  };
  check({
      {"completed: the world's toppings", 0, true, false, true, false, true},
      {"available: a plain donut", 1, true, false, false, false, true},
      {"available after a visit", 2, true, false, false, false, true},
      {"unavailable: an empty cake", 3, true, true, false, false, false},
      {"beyond the world's stages: hidden", 7, false, false, false, false, false},
  });
  // Kiosk mode: only A1 is in the demo.
  DemoMode kiosk;
  kiosk.isActive = true;
  // The check that follows shows the view again, so the box is filled under the new mode. A2 was
  // visited but is outside the demo, and it now gets a lock. The unavailable A4 had an empty cake
  // without one.
  GameplayManager::SetDemoMode(kiosk);
  check({
      {"in the demo and completed", 0, true, false, true, false, true},
      {"outside the demo: locked", 1, true, true, false, true, false},
  });
}

TEST_F(WorldSelectTest, OpenAndCloseSetTheAnimatorsParameters) {
  LoadGameScene();
  ShowAt(1, 1);
  DonutBoxView* box = manager->currentBox();
  // The parameter reads the other way round from its name: closing sets Closed to false and
  // opening sets it to true. The argument ends up in Time.
  box->CloseBox(2.0f);
  EXPECT_FALSE(box->_animator->GetBool("Closed"));
  EXPECT_FLOAT_EQ(box->_animator->GetFloat("Time"), 2.0f);
  box->OpenBox(1.0f);
  EXPECT_TRUE(box->_animator->GetBool("Closed"));
  EXPECT_FLOAT_EQ(box->_animator->GetFloat("Time"), 1.0f);
}

// ---- Buttons under the pointer ------------------------------------------------------

class WorldButtonTest : public WorldSelectTest {
 protected:
  // Copies the active record and changes the one field, so the rest of the platform stays as it
  // was. The tests call this before loading the scene, and the fixture's destructor takes it back.
  void UseMousePlatform() {
    KWB::PlatformSpecificProperties record = KWB::PlatformSpecificProperties::Active();
    record.SupportsMouse = true;
    KWB::PlatformSpecificProperties::SetActiveForTests(record);
  }

  // The window point over a slot's donut.
  glm::vec2 Over(int slot) {
    WorldButtonController* button = manager->currentBox()->worldButtons()[static_cast<std::size_t>(slot)].get();
    const glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(button->transform().position());
    // The camera counts y up from the bottom and the pointer counts it down from the top, so y is
    // turned over in the 960-high window: a screen y of 200 becomes 760.
    return {screen.x, 960.0f - screen.y};
  }

  void HoverOver(int slot) {
    const glm::vec2 at = Over(slot);
    // Moving the pointer just sets the input; the selection follows in the frames stepped after
    // it.
    game.input.MovePointer(at.x, at.y);
    game.StepFrames(2);
  }

  WorldButtonController& Button(int slot) {
    return *manager->currentBox()->worldButtons()[static_cast<std::size_t>(slot)].get();
  }
};

TEST_F(WorldButtonTest, WithAMouseHoverSelectsAndAClickStartsOnlyAnAvailableStage) {
  UseMousePlatform();
  LoadGameScene();
  ShowAt(1, 1);
  // The view can be idle before it takes input, so the pointer waits until the input manager has
  // control, for up to 120 frames.
  ASSERT_TRUE(game.StepUntil([] { return DMInput::WorldSelectInputManager::hasControl; }, 120));
  HoverOver(4);  // stage 5: locked
  EXPECT_EQ(GameplayManager::currentStageNumber(), 5);
  EXPECT_TRUE(Button(4).highlighted());
  EXPECT_FALSE(Button(0).highlighted());
  // Hovering may select a locked stage, but clicking on it must not start it. The full press and
  // release makes sure neither half does.
  game.input.PressPointer();
  game.StepFrames(2);
  game.input.ReleasePointer();
  game.StepFrame();
  EXPECT_EQ(ViewManager::currentView(), View::WorldSelect);

  HoverOver(0);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
  EXPECT_TRUE(Button(0).highlighted());
  EXPECT_FALSE(Button(4).highlighted());
  // The pointer is still down when the view changes, so the start comes from the press and not
  // from the release.
  game.input.PressPointer();
  game.StepFrames(2);
  EXPECT_EQ(ViewManager::currentView(), View::Game);
}

TEST_F(WorldButtonTest, WithAControllerNothingSelectsItself) {
  UseMousePlatform();
  LoadGameScene();
  ShowAt(1, 1);
  ASSERT_TRUE(game.StepUntil([] { return DMInput::WorldSelectInputManager::hasControl; }, 120));
  const glm::vec2 at = Over(4);
  // No frame runs between moving the pointer and pressing the pad. The next frame therefore sees
  // both, with the controller as the latest device, and the donut under the resting pointer must
  // not be selected even though the platform supports a mouse.
  game.input.MovePointer(at.x, at.y);
  const int pad = game.input.ConnectPad("Pad", engine::ControllerHardwareType::XboxOne, 2);
  game.input.PressPad(pad, engine::PadButton::Misc);
  game.StepFrame();
  game.input.ReleasePad(pad, engine::PadButton::Misc);
  game.StepFrames(3);
  EXPECT_NE(GameplayManager::currentStageNumber(), 5);
  EXPECT_FALSE(Button(4).highlighted());
}

TEST_F(WorldButtonTest, ASlidingBoxDropsTheHighlightAndTheSameStageTwiceKeepsIt) {
  LoadGameScene();
  ShowAt(1, 1);
  ASSERT_TRUE(game.StepUntil([] { return DMInput::WorldSelectInputManager::hasControl; }, 120));
  manager->SelectStage(2);
  // Selecting the selected stage again must not switch its highlight off.
  manager->SelectStage(2);
  EXPECT_TRUE(Button(1).highlighted());
  EXPECT_FALSE(Button(0).highlighted());
  // Taken before the move, because Button looks in the current box and would return the new box's
  // button once the slide has begun.
  WorldButtonController& old = Button(1);
  manager->LoadNextWorld(true);
  game.StepFrames(2);
  ASSERT_TRUE(manager->loadingWorld());
  EXPECT_FALSE(old.highlighted());
}

}  // namespace

// ---- A player's run on the shipped catalogue ------------------------------------------

TEST(WorldSelectScenario, APlayerStepsThroughStagesAndWorldsByKeyAndStartsStageOne) {
  testing_support::SceneHarness game;  // the shipped content
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  game.StepFrames(2);
  GameplayManager::SetCurrentWorldNumber(1);
  GameplayManager::SetCurrentStageNumber(1);
  ViewManager::instance()->GoToView(View::WorldSelect);
  auto* manager = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
  ASSERT_NE(manager, nullptr);
  auto idle = [&] { return !manager->viewTransitioning() && !manager->loadingWorld(); };
  ASSERT_TRUE(game.StepUntil(idle));
  ASSERT_TRUE(game.StepUntil([] { return DMInput::WorldSelectInputManager::hasControl; }, 120));
  // Holds the key for one frame and then steps two more after the release, so a world move asked
  // for by a key has already started when this returns, and waiting for idle cannot end too early.
  auto press = [&](engine::Key key) {
    game.input.PressKey(key);
    game.StepFrame();
    game.input.ReleaseKey(key);
    game.StepFrames(2);
  };

  press(engine::Key::D);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 2);
  press(engine::Key::A);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);

  press(engine::Key::E);  // the next world slides in
  EXPECT_TRUE(manager->loadingWorld());
  ASSERT_TRUE(game.StepUntil(idle));
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 2);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);

  press(engine::Key::Q);  // and back
  ASSERT_TRUE(game.StepUntil(idle));
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1) << "the last available stage of world 1";

  // Leaves only the events that pressing Return sets off, so the single EvLoadStage below shows
  // that the stage was asked for once.
  game.events.Clear();
  press(engine::Key::Return);
  EXPECT_EQ(ViewManager::currentView(), View::Game);
  EXPECT_EQ(GameplayManager::currentWorldNumber(), 1);
  EXPECT_EQ(GameplayManager::currentStageNumber(), 1);
  // The Game view builds the chosen stage.
  ASSERT_TRUE(game.StepUntil([&] { return game.events.Count("EvStageLoaded") > 0; }, 5 * 60));
  EXPECT_EQ(game.events.Of("EvStageLoaded").front().fields, "stageData=Stage_1_1");
  EXPECT_EQ(game.events.Count("EvLoadStage"), 1u);
  StageManager* stage = GameplayManager::currentStage.get();
  ASSERT_NE(stage, nullptr);
  ASSERT_NE(stage->stageData(), nullptr);
  EXPECT_EQ(stage->stageData()->stageName, "Stage_1_1");
  EXPECT_FALSE(stage->stageLoading());
  EXPECT_TRUE(stage->gameObject().activeInHierarchy());
}

// A box shows one donut per stage: no world of the shipped catalogue, nor of
// its kiosk demo, may have more stages than its box has slots.
TEST(WorldSelectContent, EveryWorldsBoxHasASlotForEachOfItsStages) {
  testing_support::SceneHarness game;  // the shipped content
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
  // Demo mode can change both the number of worlds and their stages, so the whole check runs once
  // for each catalogue, and the world count is read after the mode is set.
  for (const bool demoWorlds : {false, true}) {
    SCOPED_TRACE(demoWorlds ? "the demo worlds" : "the worlds");
    DemoMode mode;
    mode.isActive = demoWorlds;
    mode._useDemoWorlds = demoWorlds;
    GameplayManager::SetDemoMode(mode);
    ASSERT_GT(GameDataManager::GetWorldCount(), 0);
    for (std::int32_t world = 1; world <= GameDataManager::GetWorldCount(); ++world) {
      SCOPED_TRACE("world " + std::to_string(world));
      const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(world);
      ASSERT_NE(look, nullptr);
      ASSERT_NE(look->donutBox, nullptr);
      engine::GameObject& object = engine::Instantiate(*look->donutBox, nullptr);
      DonutBoxView* box = object.GetComponent<DonutBoxView>();
      ASSERT_NE(box, nullptr);
      // Fills a fresh box directly, without showing the view, so no slide or opening delay has to
      // be waited for.
      box->InitializeWorld(world);
      const std::size_t stages = static_cast<std::size_t>(GameDataManager::GetStageCountForWorld(world));
      // Spare slots are allowed, as a slot beyond the world's stages is simply hidden. Too few
      // would leave a stage with no donut or no button.
      EXPECT_GE(box->donuts().size(), stages);
      EXPECT_GE(box->worldButtons().size(), stages);
      // Removes the box at once, so boxes do not pile up in the scene while no frames are being
      // stepped.
      engine::DestroyImmediate(object);
    }
  }
}
