/*
 * Loads scenes from registered builders and checks when objects come to exist, when they wake and
 * which of them a search returns. Loads are only requested by the calls and happen in the engine's
 * frame step, so a test must call StepFrame before it looks at the result. The same rule about
 * waking holds for builders and templates: objects are put together asleep and wake once the whole
 * is complete. The last test covers listeners that are removed while they are being notified.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// The id tells which object a search found, and awoke records whether Awake() has run yet.
struct Marker : Component {
  explicit Marker(int id) : id(id) {}
  int id;
  bool awoke = false;
  void Awake() override { awoke = true; }
};

class SceneTest : public ::testing::Test {
 protected:
  // The engine member is already constructed when this body runs, so the scenes are registered
  // with it in place.
  SceneTest() {
    SceneManager::RegisterScene("Boot", [](Scene& s) { s.CreateGameObject("boot").AddComponent<Marker>(1); });
    SceneManager::RegisterScene("Game", [this](Scene& s) {
      GameObject& go = s.CreateGameObject("game");
      Marker& m = go.AddComponent<Marker>(2);
      awokeDuringBuild = m.awoke;
    });
  }
  // It starts as true so that the test also fails if the builder never runs.
  bool awokeDuringBuild = true;
  Engine engine;
};

TEST_F(SceneTest, LoadTakesEffectAtTheEndOfTheFrameAndWakesTheWholeScene) {
  SceneManager::LoadScene("Boot");
  // The request alone creates nothing.
  EXPECT_EQ(SceneManager::GetSceneByName("Boot"), nullptr);
  engine.StepFrame();
  ASSERT_NE(SceneManager::GetSceneByName("Boot"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Boot");

  SceneManager::LoadScene("Game");
  engine.StepFrame();
  EXPECT_FALSE(awokeDuringBuild);  // objects wake once the builder is done
  EXPECT_EQ(SceneManager::GetSceneByName("Boot"), nullptr);  // single mode replaced it
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>()->id, 2);
}

TEST_F(SceneTest, AsyncLoadHoldsActivationAtNinetyPercent) {
  auto op = SceneManager::LoadSceneAsync("Game");
  // Loading goes on, but the scene is held back before it is built. Progress then rests at 0.9,
  // and the scene can't be found by name until activation is allowed.
  op->allowSceneActivation = false;
  bool completed = false;
  op->completed = [&] { completed = true; };
  engine.StepFrames(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetSceneByName("Game"), nullptr);

  op->allowSceneActivation = true;
  // One frame after the release the scene exists, the callback has run and progress is 1.
  engine.StepFrame();
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_NE(SceneManager::GetSceneByName("Game"), nullptr);
}

TEST_F(SceneTest, DontDestroyOnLoadSurvivesSingleLoads) {
  SceneManager::LoadScene("Boot");
  engine.StepFrame();
  GameObject* boot = SceneManager::GetSceneByName("Boot")->GetRootGameObjects().front();
  GameObject& child = SceneManager::GetSceneByName("Boot")->CreateGameObject("child", &boot->transform());
  // A Ref compares equal to null once its object is destroyed, so it can be tested after the load
  // where a plain pointer could not.
  Ref<GameObject> kept(boot), keptChild(&child);
  SceneManager::DontDestroyOnLoad(child);  // moves the whole root
  // A single-mode load removes Boot with all it still holds, so both objects survive only because
  // they were moved out first.
  SceneManager::LoadScene("Game");
  engine.StepFrame();
  EXPECT_NE(kept, nullptr);
  EXPECT_NE(keptChild, nullptr);
  EXPECT_EQ(kept->scene().name(), "DontDestroyOnLoad");
  EXPECT_EQ(keptChild->scene().name(), "DontDestroyOnLoad");
}

TEST_F(SceneTest, FindFirstIsDeterministicAndSkipsInactiveUnlessAsked) {
  Scene& first = SceneManager::CreateScene("First");
  Scene& second = SceneManager::CreateScene("Second");
  // This marker is the first one created but belongs to the second scene. The search goes through
  // scenes in order and then through objects in order, so it is never the one found here.
  second.CreateGameObject("s").AddComponent<Marker>(20);
  GameObject& hidden = first.CreateGameObject("hidden", nullptr, false);
  hidden.AddComponent<Marker>(10);
  first.CreateGameObject("a").AddComponent<Marker>(11);
  first.CreateGameObject("b").AddComponent<Marker>(12);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>()->id, 11);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>(true)->id, 10);
  // Once active, the hidden object takes its place by creation order and comes before marker 11.
  hidden.SetActive(true);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>()->id, 10);
}

// The objects are created from the most hidden to the fully usable, so each looser mode finds an
// earlier one: 3, then 2, then 1.
TEST_F(SceneTest, FindModesDifferOnDisabledComponentsAndInactiveObjects) {
  Scene& scene = SceneManager::CreateScene("Modes");
  scene.CreateGameObject("hidden", nullptr, false).AddComponent<Marker>(1);
  scene.CreateGameObject("disabled").AddComponent<Marker>(2).SetEnabled(false);
  scene.CreateGameObject("enabled").AddComponent<Marker>(3);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>(FindObjects::ActiveAndEnabled)->id, 3);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>(FindObjects::ActiveObjects)->id, 2);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Marker>(FindObjects::IncludeInactive)->id, 1);
}

TEST_F(SceneTest, TemplatesBuildInactiveThenWake) {
  // As with the scene builder, starting from true makes the check fail if the template is never
  // built.
  bool awakeInBuild = true;
  Template t{"Donut", [&](GameObject& root) {
               root.AddComponent<Marker>(7);
               // The icing hangs under the inactive root, so it stays asleep too until the
               // template is finished.
               GameObject& icing = root.scene().CreateGameObject("Icing", &root.transform());
               awakeInBuild = root.GetComponent<Marker>()->awoke;
               icing.AddComponent<Marker>(8);
             }};
  Templates::Register(t);
  Scene& scene = SceneManager::CreateScene("Pool");
  GameObject& parent = scene.CreateGameObject("parent");
  // The parent is active, so the finished copy becomes active under it, and its children wake with
  // it.
  GameObject& made = Instantiate(*Templates::Find("Donut"), &parent.transform());
  EXPECT_FALSE(awakeInBuild);
  EXPECT_TRUE(made.activeInHierarchy());
  EXPECT_TRUE(made.transform().Find("Icing")->gameObject().GetComponent<Marker>()->awoke);
  EXPECT_EQ(made.transform().parent(), &parent.transform());
  EXPECT_EQ(Templates::Find("Missing"), nullptr);
}

TEST_F(SceneTest, ARemovedSceneLoadedListenerIsNotCalledAgain) {
  std::vector<std::string> calls;
  // The id is declared before the first listener because that listener's lambda refers to it. It
  // gets its value only when the second one is added, which is before any scene loads.
  SceneManager::ListenerId second = 0;
  SceneManager::ListenerId first = SceneManager::AddSceneLoadedListener([&](Scene& s, LoadSceneMode) {
    calls.push_back("first " + s.name());
    // Removed inside the notification: not called later in it, nor after.
    SceneManager::RemoveSceneLoadedListener(second);
  });
  second = SceneManager::AddSceneLoadedListener([&](Scene& s, LoadSceneMode) { calls.push_back("second " + s.name()); });
  SceneManager::ListenerId self = 0;
  // The listener needs its own id to remove itself, so the variable must exist before the call
  // that fills it.
  self = SceneManager::AddSceneLoadedListener([&](Scene& s, LoadSceneMode) {
    calls.push_back("self " + s.name());
    SceneManager::RemoveSceneLoadedListener(self);
  });

  SceneManager::LoadScene("Boot");
  engine.StepFrame();
  // The second listener was still waiting for its turn when it was removed and is skipped.
  // Removing it, or the running listener itself, doesn't disturb the rest of the round.
  EXPECT_EQ(calls, (std::vector<std::string>{"first Boot", "self Boot"}));

  calls.clear();
  SceneManager::RemoveSceneLoadedListener(first);
  SceneManager::RemoveSceneLoadedListener(first);  // again is harmless
  SceneManager::LoadScene("Game");
  engine.StepFrame();
  // The second and self listeners went during the first load and the first was removed by hand, so
  // none is left to hear about Game.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace engine
