/*
 * Checks how SceneSingleton finds and remembers one manager per type. SoftExists reports just the
 * stored reference, while instance() searches the scenes when there is none and keeps what it
 * finds. The tests load or build scenes with managers in different states, then ask in a set
 * order, since a call to instance() changes what SoftExists answers afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "events/scene_singleton.h"

namespace {

// Stores nothing itself, so it has to be found by a search or handed over.
class BoardManager : public SceneSingleton<BoardManager> {};

// Stores itself when it wakes, as the view and start managers do.
class EagerManager : public SceneSingleton<EagerManager> {
 public:
  void Awake() override { InitilizeWithReference(this); }
};

class SceneSingletonTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  void SetUp() override {
    // The builder runs on each load, so loading this scene twice makes two separate managers.
    engine::SceneManager::RegisterScene("WithManager", [](engine::Scene& s) {
      s.CreateGameObject("manager").AddComponent<BoardManager>();
    });
    engine::SceneManager::RegisterScene("Empty", [](engine::Scene&) {});
  }
  void Load(const char* name) {
    engine::SceneManager::LoadScene(name);
    engine.StepFrame(0.0);
  }
};

TEST_F(SceneSingletonTest, FindsOnceAndReturnsTheSameManager) {
  Load("WithManager");
  EXPECT_FALSE(BoardManager::SoftExists());
  BoardManager* first = BoardManager::instance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(BoardManager::SoftExists());
  EXPECT_EQ(BoardManager::instance(), first);
}

TEST_F(SceneSingletonTest, SearchesAgainAfterTheManagersSceneIsUnloaded) {
  Load("WithManager");
  BoardManager* first = BoardManager::instance();
  Load("Empty");
  // The stored reference does not outlive its manager: once the scene is gone it counts as unset.
  EXPECT_FALSE(BoardManager::SoftExists());
  EXPECT_EQ(BoardManager::instance(), nullptr);
  EXPECT_FALSE(BoardManager::Exists());
  EXPECT_EQ(engine::SceneManager::FindFirstObjectOfType<BoardManager>(), nullptr);  // nothing created
  Load("WithManager");
  EXPECT_FALSE(BoardManager::SoftExists());
  BoardManager* second = BoardManager::instance();
  ASSERT_NE(second, nullptr);
  // The scene name is checked instead of comparing with the first pointer, since a new object may
  // reuse a freed address.
  EXPECT_EQ(second->gameObject().scene().name(), "WithManager");
  (void)first;
}

TEST_F(SceneSingletonTest, SearchSkipsInactiveObjects) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  scene.CreateGameObject("off", nullptr, /*active=*/false).AddComponent<BoardManager>();
  // A failed search is not remembered, so the manager added next is still found.
  EXPECT_EQ(BoardManager::instance(), nullptr);
  BoardManager& on = scene.CreateGameObject("on").AddComponent<BoardManager>();
  EXPECT_EQ(BoardManager::instance(), &on);
}

// The search goes by the object's state, not the manager's own: a disabled
// manager on an active object is found, an enabled one on an inactive object
// is not.
TEST_F(SceneSingletonTest, SearchFindsADisabledManagerOnAnActiveObject) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  // Created first, so a search that ignored the object's state could return this one.
  scene.CreateGameObject("hidden", nullptr, /*active=*/false).AddComponent<BoardManager>();
  BoardManager& disabled = scene.CreateGameObject("disabled").AddComponent<BoardManager>();
  disabled.SetEnabled(false);
  EXPECT_EQ(BoardManager::instance(), &disabled);
  EXPECT_TRUE(BoardManager::Exists());
}

TEST_F(SceneSingletonTest, ReferenceGivenWinsWithoutASearch) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  // A search could return this manager, which makes the given reference distinguishable.
  scene.CreateGameObject("found").AddComponent<BoardManager>();
  BoardManager& given = scene.CreateGameObject("given").AddComponent<BoardManager>();
  BoardManager::InitilizeWithReference(&given);
  EXPECT_EQ(BoardManager::instance(), &given);
}

TEST_F(SceneSingletonTest, ManagerStoringItselfOnWakeIsThereWithoutASearch) {
  engine::Scene& scene = engine::SceneManager::CreateScene("Test");
  EagerManager& m = scene.CreateGameObject("eager").AddComponent<EagerManager>();
  // No frame has been stepped: Awake already ran inside AddComponent.
  EXPECT_TRUE(EagerManager::SoftExists());
  EXPECT_EQ(EagerManager::instance(), &m);
  // Destroying the object clears the answer at once, again without a frame.
  engine::DestroyImmediate(m.gameObject());
  EXPECT_FALSE(EagerManager::SoftExists());
}

}  // namespace
