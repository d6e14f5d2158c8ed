// Instance pools over a small test template: a root with PoolableInstance
// and a recorder, and an inactive child with a recorder of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "presentation/pool_container.h"
#include "presentation/pool_instance_pool.h"
#include "presentation/pool_poolable_instance.h"

namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogType;
using engine::Ref;
using engine::SceneManager;
using engine::Template;
using Pooling::InstancePool;
using Pooling::PoolableInstance;
using Pooling::PoolSettings;
using Pooling::ReuseMessageType;
using PoolingInternal::TemplatePool;

// Writes each hook and lifecycle call as the object's name and a word, such as "view1 reuse", so
// tests can compare whole sequences. Without a list it stays silent: calls that come before
// MakeTemplate has assigned one go unrecorded.
struct Recorder : engine::Component, Pooling::IPoolHooks {
  std::vector<std::string>* events = nullptr;
  void Record(const std::string& what) {
    if (events) events->push_back(gameObject().name() + " " + what);
  }
  void OnCreate() override { Record("create"); }
  void OnReuse() override { Record("reuse"); }
  void Awake() override { Record("awake"); }
  void OnEnable() override { Record("enable"); }
  void OnDisable() override { Record("disable"); }
};

// Sets up two empty scenes and starts from cleared pools. MakeTemplate registers a template whose
// builder runs for each clone, PoolOf looks into the pool behind it, and Holder finds the objects
// under which idle instances are parked.
class PoolTest : public ::testing::Test {
 protected:
  PoolTest() {
    InstancePool::ResetForTests();
    SceneManager::RegisterScene("PoolScene", [](engine::Scene&) {});
    SceneManager::RegisterScene("NextScene", [](engine::Scene&) {});
    SceneManager::SetActiveScene(SceneManager::CreateScene("PoolScene"));
  }
  // Runs before the members are destroyed, so the pools are reset while the engine and its objects
  // still exist.
  ~PoolTest() override { InstancePool::ResetForTests(); }

  // A template of this test with the given settings.
  const Template& MakeTemplate(PoolSettings settings = {}, bool poolable = true) {
    // Templates are looked up by name, so the test name and a counter keep each one apart, also
    // when one test makes several.
    std::string name = std::string("Test/") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       std::to_string(templates_++);
    engine::Templates::Register({name, [this, settings, poolable](GameObject& root) {
                                   if (poolable) {
                                     auto& instance = root.AddComponent<PoolableInstance>();
                                     // PoolableInstance derives from its settings, so assigning
                                     // through the base replaces those and leaves the rest of the
                                     // component alone.
                                     static_cast<PoolSettings&>(instance) = settings;
                                   }
                                   // Names count up per build: the first clone is view1, its child
                                   // view1/child, so recorded events tell which instance they came
                                   // from.
                                   root.SetName("view" + std::to_string(++built_));
                                   root.AddComponent<Recorder>().events = &events;
                                   // Created inactive, to show which calls reach an object that
                                   // stays switched off.
                                   GameObject& child = root.scene().CreateGameObject(
                                       root.name() + "/child", &root.transform(), false);
                                   child.AddComponent<Recorder>().events = &events;
                                 },
                                 true});
    return *engine::Templates::Find(name);
  }
  static PoolSettings Capped(int cap, ReuseMessageType messaging = ReuseMessageType::SendMessage) {
    PoolSettings s;
    s.useCap = true;
    s.capAmount = cap;
    s.reuseMessaging = messaging;
    return s;
  }
  static PoolSettings Persisted() {
    PoolSettings s;
    s.persistAcrossScenes = true;
    return s;
  }
  static TemplatePool& PoolOf(const Template& t) { return TemplatePool::For(t); }
  // The load takes effect during the next frame, so tests go through this helper and find the new
  // scene in place on return.
  static void LoadScene(engine::Engine& e, const std::string& name) {
    SceneManager::LoadScene(name);
    e.StepFrame();
  }
  // Looks through the root objects of each loaded scene, since a holder may be in the active scene
  // or in one kept across loads; null when there is none.
  static GameObject* Holder(const char* name) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
      for (GameObject* root : SceneManager::GetSceneAt(i)->GetRootGameObjects()) {
        if (root->name() == name) return root;
      }
    }
    return nullptr;
  }

  // Before the engine, which the recorders write to while it goes.
  std::vector<std::string> events;
  LogCapture log;
  int built_ = 0;
  int templates_ = 0;
  engine::Engine engine;
};

TEST_F(PoolTest, TakesFromAnEmptyUncappedPoolCloneAndTakesAfterGivingBackCloneNone) {
  const Template& t = MakeTemplate();
  std::vector<GameObject*> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(InstancePool::GetObj(&t));
  EXPECT_EQ(PoolOf(t).clonesMade(), 3u);
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 3);
  for (GameObject* go : taken) {
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->activeSelf());
    InstancePool::ReleaseObj(go);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().parent(), &Holder(PoolingInternal::PoolContainer::TEMP_NAME)->transform());
  }
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0);
  // Three were idle, so three takes use them up and the clone count stays at 3.
  for (int i = 0; i < 3; ++i) EXPECT_NE(InstancePool::GetObj(&t), nullptr);
  EXPECT_EQ(PoolOf(t).clonesMade(), 3u);
  EXPECT_EQ(PoolOf(t).idleCount(), 0u);
}

TEST_F(PoolTest, ACappedPoolAtItsCapHandsOutTheOlderAgainTellingItByItsMessaging) {
  struct Case {
    ReuseMessageType messaging;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {ReuseMessageType::SendMessage, {"view1 reuse"}},
      {ReuseMessageType::None, {}},
      {ReuseMessageType::EnableDisable, {"view1 disable", "view1 enable"}},
  };
  for (const Case& c : cases) {
    // Each case has its own template, and restarting the count makes its older instance view1
    // again.
    built_ = 0;
    const Template& t = MakeTemplate(Capped(2, c.messaging));
    GameObject* older = InstancePool::GetObj(&t);
    GameObject* newer = InstancePool::GetObj(&t);
    // Drops the awake and enable calls of the first two takes, which would otherwise stand before
    // the reuse.
    events.clear();
    EXPECT_EQ(InstancePool::GetObj(&t), older) << static_cast<int>(c.messaging);
    EXPECT_EQ(events, c.told) << "the inactive child is not told";
    // Being handed out again made the older one the most recent, so the other is now first in
    // line. The active count stays at 2, as a reused instance was not given back in between.
    EXPECT_EQ(InstancePool::GetObj(&t), newer) << "the newer is next";
    EXPECT_EQ(PoolOf(t).clonesMade(), 2u);
    EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 2);
  }
}

TEST_F(PoolTest, WithOneOfTwoCappedInstancesIdleTheIdleOneIsTaken) {
  const Template& t = MakeTemplate(Capped(2));
  GameObject* a = InstancePool::GetObj(&t);
  GameObject* b = InstancePool::GetObj(&t);
  InstancePool::ReleaseObj(b);
  events.clear();
  EXPECT_EQ(InstancePool::GetObj(&t), b);
  // An idle instance is taken before the pool reclaims one in use, so view1 must not hear of a
  // reuse.
  EXPECT_EQ(std::count(events.begin(), events.end(), "view1 reuse"), 0);
  EXPECT_EQ(InstancePool::GetObj(&t), a) << "at the cap again, the oldest comes back";
  (void)a;
}

TEST_F(PoolTest, ACapOfZeroGivesNothingAndSaysWhy) {
  const Template& t = MakeTemplate(Capped(0));
  // With no room for a clone and no earlier instance to reclaim, the result is null.
  EXPECT_EQ(InstancePool::GetObj(&t), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Error, "is at its cap of 0 and has no instance to take back"));
}

TEST_F(PoolTest, ADoubleReleaseLeavesTheInstanceIdleOnce) {
  const Template& t = MakeTemplate();
  GameObject* a = InstancePool::GetObj(&t);
  InstancePool::ReleaseObj(a);
  // Switched on after the first release, so the single log entry expected below belongs to the
  // second.
  InstancePool::verboseLogging = true;
  InstancePool::ReleaseObj(a);
  EXPECT_EQ(PoolOf(t).idleCount(), 1u);
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "ObjectPool - Releasing view1 which is already considered released!");
  EXPECT_NE(InstancePool::GetObj(&t), nullptr);
  // Had the double release stored it twice, this second take would return the same object to
  // another caller.
  EXPECT_NE(InstancePool::GetObj(&t), a) << "one idle instance, not two";
}

TEST_F(PoolTest, VerboseTextsShowOnlyWhenAskedFor) {
  const Template& t = MakeTemplate();
  GameObject& stray = SceneManager::GetActiveScene()->CreateGameObject("stray");
  // It has the component but was not made by a pool, so no pool tracks it.
  stray.AddComponent<PoolableInstance>();
  InstancePool::AddToPoolWithObj(&t, 2);
  InstancePool::ReleaseObj(&stray);
  EXPECT_TRUE(log.entries().empty());
  EXPECT_FALSE(stray.activeSelf()) << "an untracked instance is still deactivated";

  // Active again, so that the second release has something to switch off.
  stray.SetActive(true);
  InstancePool::verboseLogging = true;
  InstancePool::AddToPoolWithObj(&t, 2);
  InstancePool::ReleaseObj(&stray);
  EXPECT_TRUE(log.Contains(LogType::Info, "Adding 2 " + t.name + " to  pool."));
  EXPECT_TRUE(log.Contains(LogType::Warning, "ObjectPool - stray is being released but isn't tracked!"));
  EXPECT_FALSE(stray.activeSelf());
}

TEST_F(PoolTest, ClonesStartInactiveAndTheCreationHookReachesInactiveChildren) {
  const Template& t = MakeTemplate();
  InstancePool::AddToPoolWithObj(&t, 1);
  // The creation hook is sent to the clone and its child while they are inactive; Awake waits for
  // the first activation, and the child, inactive in its own right, does not get it on the take
  // below.
  EXPECT_EQ(events, (std::vector<std::string>{"view1 create", "view1/child create"})) << "made, not woken";
  EXPECT_TRUE(t.activeRoot) << "the template itself is left as it was";
  events.clear();
  GameObject* a = InstancePool::GetObj(&t);
  EXPECT_EQ(events, (std::vector<std::string>{"view1 awake", "view1 enable"}));
  InstancePool::ReleaseObj(a);
  events.clear();
  InstancePool::GetObj(&t);
  EXPECT_EQ(events, (std::vector<std::string>{"view1 enable"})) << "made once, woken once";
}

TEST_F(PoolTest, PopulatingFillsTheIdleStockUpToTheAmountAndTheCap) {
  PoolSettings desired;
  desired.desiredPopulationAmount = 5;
  const Template& t = MakeTemplate(desired);
  InstancePool::PopulatePoolWithObj(&t, 3);
  EXPECT_EQ(PoolOf(t).idleCount(), 3u);
  // The amount is a level to fill up to, not a number to add: 3 idle already cover a request for
  // 2.
  InstancePool::PopulatePoolWithObj(&t, 2);
  EXPECT_EQ(PoolOf(t).idleCount(), 3u);
  InstancePool::IncrementPoolWithObj(&t);
  EXPECT_EQ(PoolOf(t).idleCount(), 4u);
  // Tops 4 up to the desired 5 with one more clone.
  InstancePool::PopulateToDesiredWithObj(&t);
  EXPECT_EQ(PoolOf(t).idleCount(), 5u);
  EXPECT_EQ(PoolOf(t).clonesMade(), 5u);

  const Template& capped = MakeTemplate(Capped(4));
  InstancePool::GetObj(&capped);
  // The handed out instance counts towards the cap: of 10 asked for, 4 - 1 = 3 are made.
  InstancePool::AddToPoolWithObj(&capped, 10);
  EXPECT_EQ(PoolOf(capped).idleCount(), 3u);
}

TEST_F(PoolTest, DestroyedIdleInstancesAreSkippedAndOnlyDestroyedOnesGiveAFreshOne) {
  const Template& t = MakeTemplate();
  InstancePool::PopulatePoolWithObj(&t, 2);
  std::vector<GameObject*> idle;
  for (engine::Transform* child : Holder(PoolingInternal::PoolContainer::TEMP_NAME)->transform().children()) {
    idle.push_back(&child->gameObject());
  }
  ASSERT_EQ(idle.size(), 2u);
  // The idle stock works last in, first out, so the destroyed instance is the one the take meets
  // first and has to pass over.
  engine::DestroyImmediate(*idle[1]);
  EXPECT_EQ(InstancePool::GetObj(&t), idle[0]);
  EXPECT_EQ(PoolOf(t).clonesMade(), 2u);

  InstancePool::ReleaseObj(idle[0]);
  engine::DestroyImmediate(*idle[0]);
  GameObject* fresh = InstancePool::GetObj(&t);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(PoolOf(t).clonesMade(), 3u);
  EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(PoolTest, DestroyingAHandedOutInstanceLowersTheCount) {
  const Template& t = MakeTemplate(Capped(1));
  GameObject* a = InstancePool::GetObj(&t);
  engine::DestroyImmediate(*a);
  engine::DestroyImmediate(*a);  // twice is harmless
  // A cap of 1 makes the count matter: if the destroyed instance still held its place, the last
  // take here would find no room.
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0);
  EXPECT_EQ(PoolOf(t).liveCount(), 0u);
  EXPECT_NE(InstancePool::GetObj(&t), nullptr) << "the cap has room again";
}

TEST_F(PoolTest, AReleaseWithTheHoldersGoneStillLowersTheCount) {
  PoolSettings s = Capped(1);
  s.persistAcrossScenes = true;
  const Template& t = MakeTemplate(s);
  GameObject* a = InstancePool::GetObj(&t);
  GameObject& user = SceneManager::GetActiveScene()->CreateGameObject("user");
  // Moved away from the holder, so that destroying the holder does not take the instance with it.
  a->transform().SetParent(&user.transform());
  engine::DestroyImmediate(*Holder(PoolingInternal::PoolContainer::PERSISTED_NAME));

  // There is no holder to park it under, so it is not kept as idle, yet its place under the cap of
  // 1 must be freed for the next take.
  InstancePool::ReleaseObj(a);
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0);
  EXPECT_EQ(a->transform().parent(), &user.transform()) << "it stays where it is";
  GameObject* next = InstancePool::GetObj(&t);
  ASSERT_NE(next, nullptr) << "the pool hands out a fresh instance instead of refusing";
  EXPECT_NE(next, a);
}

// A board that gives its views back when it is destroyed, as stages do.
struct ViewOwner : engine::Component {
  bool inDisable = false;
  std::vector<GameObject*> views;
  void GiveBack() {
    for (GameObject* view : views) InstancePool::ReleaseObj(view);
    // Emptied so that OnDestroy, which follows OnDisable, does not release the same views again.
    views.clear();
  }
  void OnDisable() override {
    if (inDisable) GiveBack();
  }
  void OnDestroy() override { GiveBack(); }
};

TEST_F(PoolTest, ViewsGivenBackByTheirDestroyedOwnerGoWithItAndAreNotPooled) {
  for (bool inDisable : {false, true}) {
    const Template& t = MakeTemplate();
    GameObject& board = SceneManager::GetActiveScene()->CreateGameObject("board");
    auto& owner = board.AddComponent<ViewOwner>();
    owner.inDisable = inDisable;
    for (int i = 0; i < 2; ++i) {
      GameObject* view = InstancePool::GetObj(&t);
      // As children of the board the views are destroyed with it, so a release made during that
      // must lower the count without storing them for a later take.
      view->transform().SetParent(&board.transform());
      owner.views.push_back(view);
    }
    Ref<GameObject> first = owner.views[0];
    // Destruction happens in the stepped frame; the Ref taken above notices it, after the owner
    // has cleared its list.
    engine::Destroy(board);
    engine.StepFrame();
    EXPECT_EQ(first, nullptr) << inDisable;
    EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0) << inDisable;
    EXPECT_EQ(PoolOf(t).idleCount(), 0u) << "no destroyed view is pooled";
    EXPECT_EQ(log.Count(LogType::Error), 0u) << inDisable;
    GameObject* fresh = InstancePool::GetObj(&t);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->activeInHierarchy());
  }
}

TEST_F(PoolTest, ReleaseOnNextTickGivesBackInTheNextFrameLastQueuedFirst) {
  const Template& t = MakeTemplate();
  GameObject* a = InstancePool::GetObj(&t);
  GameObject* b = InstancePool::GetObj(&t);
  a->GetComponent<PoolableInstance>()->ReleaseOnNextTick();
  b->GetComponent<PoolableInstance>()->ReleaseOnNextTick();
  // Queued so far, not released, so both still count as active.
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 2);
  engine.StepFrame();
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0);
  EXPECT_EQ(InstancePool::GetObj(&t), a) << "b went back first, so a is on top";
}

TEST_F(PoolTest, AfterASceneChangeAPoolThatDoesNotPersistStartsEmptyUnderANewHolder) {
  const Template& t = MakeTemplate();
  InstancePool::PopulatePoolWithObj(&t, 2);
  Ref<GameObject> oldHolder = Holder(PoolingInternal::PoolContainer::TEMP_NAME);
  LoadScene(engine, "NextScene");
  EXPECT_EQ(oldHolder, nullptr);
  EXPECT_EQ(PoolOf(t).idleCount(), 0u);
  EXPECT_FALSE(PoolOf(t).initialized());

  GameObject* a = InstancePool::GetObj(&t);
  ASSERT_NE(a, nullptr);
  // The count of clones runs on over the scene change: two lost with the old holder and one new.
  EXPECT_EQ(PoolOf(t).clonesMade(), 3u);
  GameObject* holder = Holder(PoolingInternal::PoolContainer::TEMP_NAME);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->scene().name(), "NextScene");
  InstancePool::ReleaseObj(a);
  EXPECT_EQ(a->transform().parent(), &holder->transform());
}

TEST_F(PoolTest, AfterASceneChangeAPersistedPoolGivesBackItsLiveInstances) {
  const Template& t = MakeTemplate(Persisted());
  GameObject* a = InstancePool::GetObj(&t);
  GameObject* b = InstancePool::GetObj(&t);
  // The keeper survives the load, and b with it under a foreign parent; the pool has to fetch b
  // back to its own holder.
  GameObject& keeper = SceneManager::GetActiveScene()->CreateGameObject("keeper");
  SceneManager::DontDestroyOnLoad(keeper);
  b->transform().SetParent(&keeper.transform());

  LoadScene(engine, "NextScene");
  EXPECT_EQ(PoolOf(t).numOfActiveObjs(), 0);
  EXPECT_EQ(PoolOf(t).idleCount(), 2u);
  GameObject* persisted = Holder(PoolingInternal::PoolContainer::PERSISTED_NAME);
  ASSERT_NE(persisted, nullptr);
  for (GameObject* go : {a, b}) {
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform().parent(), &persisted->transform());
  }
  GameObject* temp = Holder(PoolingInternal::PoolContainer::TEMP_NAME);
  ASSERT_NE(temp, nullptr) << "re-registered under a new temporary holder";
  EXPECT_EQ(temp->scene().name(), "NextScene");

  // With both instances idle, a second change must neither lose nor double them, and the next take
  // needs no new clone.
  LoadScene(engine, "PoolScene");
  EXPECT_EQ(PoolOf(t).idleCount(), 2u) << "and again at the next change";
  EXPECT_EQ(InstancePool::GetObj(&t), b);
  EXPECT_EQ(PoolOf(t).clonesMade(), 2u);
}

TEST_F(PoolTest, ObjectsWithoutPoolableInstanceAreRefusedNamingTheOperation) {
  const Template& plain = MakeTemplate({}, false);
  struct Case {
    const char* operation;
    void (*call)(const Template&);
  };
  const Case cases[] = {
      {"Get", [](const Template& t) { EXPECT_EQ(InstancePool::GetObj(&t), nullptr); }},
      {"PopulatePool", [](const Template& t) { InstancePool::PopulatePoolWithObj(&t, 2); }},
      {"AddToPool", [](const Template& t) { InstancePool::AddToPoolWithObj(&t, 2); }},
      {"IncrementPool", [](const Template& t) { InstancePool::IncrementPoolWithObj(&t); }},
      {"PopulateToDesired", [](const Template& t) { InstancePool::PopulateToDesiredWithObj(&t); }},
      {"ReleaseAndClearPool", [](const Template& t) { InstancePool::ReleaseAndClearPoolWithObj(&t); }},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so one entry means one refusal message per call.
    log.Clear();
    c.call(plain);
    ASSERT_EQ(log.entries().size(), 1u) << c.operation;
    EXPECT_EQ(log.entries()[0].message,
              "ObjectPool - " + plain.name + " requires a PoolableInstance component for " + c.operation + "()");
  }
  // Six operations share this template, and the answer from the first build serves them all.
  EXPECT_EQ(built_, 1) << "the template is built once to learn it cannot be pooled";

  log.Clear();
  GameObject& lonely = SceneManager::GetActiveScene()->CreateGameObject("lonely");
  Pooling::Release(lonely);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].type, LogType::Error);
  EXPECT_EQ(log.entries()[0].message, "ObjectPool - lonely requires a PoolableInstance component for Release()");
}

TEST_F(PoolTest, ReleaseAndClearTakesEverythingBackAndForgetsIt) {
  const Template& t = MakeTemplate(Capped(3));
  // One instance is out and one idle, so both kinds have to go; the pool's counts fall at once,
  // the objects themselves in the next frame.
  Ref<GameObject> a = InstancePool::GetObj(&t);
  InstancePool::AddToPoolWithObj(&t, 1);
  Pooling::ReleaseAndClearPool(t);
  EXPECT_EQ(PoolOf(t).idleCount(), 0u);
  EXPECT_EQ(PoolOf(t).liveCount(), 0u);
  EXPECT_FALSE(PoolOf(t).initialized());
  engine.StepFrame();
  EXPECT_EQ(a, nullptr) << "the idle instances are destroyed";
  // Clearing does not retire the pool: the next take sets it up again.
  EXPECT_NE(Pooling::Get(t), nullptr);
}

}  // namespace
