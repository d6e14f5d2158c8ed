// The fault markers: the set of cells, the instance rule, the edit and view
// events that clear them, and a start or resume clearing the old ones.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/offending_point_manager.h"
#include "tests/support/scene_harness.h"

namespace {

using EventBus::EventManager;

class OffendingPointManagerTest : public ::testing::Test {
 protected:
  // The harness member is declared first, so it is already built when this body creates the scene.
  OffendingPointManagerTest() {
    scene = &engine::SceneManager::CreateScene("Markers");
    markers = &scene->CreateGameObject("FaultMarkers").AddComponent<OffendingPointManager>();
  }
  // Taken by value because TakeOver empties the list it is given. The copy lets a caller mark the
  // same cells again, as the table of belt events does.
  void Mark(std::vector<GridCell> cells) { markers->TakeOver(cells); }

  testing_support::SceneHarness game;
  engine::Scene* scene = nullptr;
  OffendingPointManager* markers = nullptr;
};

TEST_F(OffendingPointManagerTest, TheFirstManagerIsTheInstanceAndALaterOneRemovesItself) {
  EXPECT_EQ(OffendingPointManager::instance.get(), markers);
  engine::GameObject& second = scene->CreateGameObject("More");
  second.AddComponent<OffendingPointManager>();
  // The surplus component is gone only after a frame has run, so the check waits for one. Its game
  // object stays; only the component is removed.
  game.StepFrame();
  EXPECT_EQ(second.GetComponent<OffendingPointManager>(), nullptr);
  EXPECT_EQ(OffendingPointManager::instance.get(), markers);
  engine::Destroy(markers->gameObject());
  game.StepFrame();
  EXPECT_FALSE(OffendingPointManager::instance);
  // The static query has to work with no manager alive, and then reports no cell as marked.
  EXPECT_FALSE(OffendingPointManager::IsOffendingPoint({0, 0}));
}

TEST_F(OffendingPointManagerTest, ACellListedTwiceIsMarkedOnceAndTheListIsEmptied) {
  std::vector<GridCell> listed{{2, 3}, {2, 3}, {4, 1}};
  markers->TakeOver(listed);
  EXPECT_TRUE(listed.empty());
  // Three entries name two different cells, so the count is 2.
  EXPECT_EQ(markers->count(), 2u);
  EXPECT_TRUE(OffendingPointManager::IsOffendingPoint({2, 3}));
  EXPECT_FALSE(OffendingPointManager::IsOffendingPoint({3, 3}));
}

TEST_F(OffendingPointManagerTest, BeltEventsClearTheCellAndItsFourNeighboursOnly) {
  struct Case {
    const char* name;
    std::function<void()> send;
    std::size_t left;
  };
  // Marked: the centre (5, 5), its four neighbours and its four diagonals.
  const std::vector<GridCell> around{{5, 5}, {5, 6}, {6, 5}, {5, 4}, {4, 5}, {4, 4}, {6, 6}, {4, 6}, {6, 4}};
  // Nine cells are marked. An event on (5, 5) clears it and its four neighbours, leaving the 4
  // diagonals. One on (7, 7) reaches only (6, 7), (8, 7), (7, 6) and (7, 8), none of them marked,
  // so all 9 stay. One on (5, 7) reaches (5, 6) and leaves 8.
  const Case cases[] = {
      {"created on the cell", [] { EventManager::SendEvent(EvConveyorCreated{{5, 5}}); }, 4},
      {"changed on the cell", [] { EventManager::SendEvent(EvConveyorChanged{{5, 5}}); }, 4},
      {"destroyed on the cell", [] { EventManager::SendEvent(EvConveyorDestroyed{{5, 5}, false}); }, 4},
      {"laid two cells off", [] { EventManager::SendEvent(EvConveyorCreated{{7, 7}}); }, 9},
      {"laid beside a neighbour", [] { EventManager::SendEvent(EvConveyorCreated{{5, 7}}); }, 8},
      {"a reset", [] { EventManager::SendEvent(EvStageReset(true)); }, 0},
      {"a view change", [] { EventManager::SendEvent(EvViewChanged(View::WorldSelect)); }, 0},
      {"a stage load", [] { EventManager::SendEvent(EvLoadStage(nullptr)); }, 0},
  };
  for (const Case& c : cases) {
    markers->Clear();
    Mark(around);
    // No frame is stepped before the count, so the markers must be cleared while the event is
    // being sent.
    c.send();
    EXPECT_EQ(markers->count(), c.left) << c.name;
  }
  // Laid diagonally next to a single marked cell: it stays; beside it: it goes.
  markers->Clear();
  Mark({{5, 5}});
  EventManager::SendEvent(EvConveyorCreated{{6, 6}});
  EXPECT_TRUE(OffendingPointManager::IsOffendingPoint({5, 5}));
  EventManager::SendEvent(EvConveyorCreated{{6, 5}});
  EXPECT_FALSE(OffendingPointManager::IsOffendingPoint({5, 5}));
}

// What clears the markers is isPlaying going from false to true, noticed on the next frame. The
// flag is set directly, so each change needs a StepFrame before the count is read, and each new
// Mark comes after the frame that cleared the last one.
TEST_F(OffendingPointManagerTest, AStartOrResumeClearsTheMarkersFromBefore) {
  Mark({{1, 1}});
  GameplayManager::isPlaying = true;  // started
  game.StepFrame();
  EXPECT_EQ(markers->count(), 0u);
  Mark({{1, 1}});
  GameplayManager::isPlaying = false;  // paused: markers stay
  game.StepFrame();
  EXPECT_EQ(markers->count(), 1u);
  GameplayManager::isPlaying = true;  // resumed
  game.StepFrame();
  EXPECT_EQ(markers->count(), 0u);
  GameplayManager::isPlaying = false;
}

}  // namespace
