/*
 * Pins down when and in what order the engine calls component hooks as objects are created,
 * switched on and off, stepped and destroyed. Recorder components write each call to the fixture's
 * log; a test does one thing, takes the log and compares it whole, so an extra call fails as
 * surely as a missing one. Destroy waits for the end of a frame while DestroyImmediate acts at
 * once, and Ref turns null when its object is gone. The later tests cover component queries,
 * reparenting and application notifications.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Records every hook it receives as "name:Hook".
class Recorder : public Component {
 public:
  // The log is kept by reference and written to as late as OnDestroy, so it must outlive the
  // component.
  Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    // Runs after the note, so "Update" is logged ahead of whatever the callback sets off.
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // Optional; lets a test act from the middle of the Update pass.
  std::function<void()> onUpdate;

 private:
  void Note(const char* hook) { log_.push_back(name_ + ":" + hook); }
  std::vector<std::string>& log_;
  std::string name_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  std::vector<std::string> log;  // outlives the engine, whose teardown still calls hooks
  Engine engine;
  // Declared after the engine, so the engine already exists when the scene is created.
  Scene& scene = SceneManager::CreateScene("Test");

  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Hooks = std::vector<std::string>;

TEST_F(LifecycleTest, FullOrderFromCreationToDestruction) {
  GameObject& go = scene.CreateGameObject("a");
  go.AddComponent<Recorder>(log, "a");
  // On an active object both hooks run inside AddComponent; Start waits for the next frame.
  EXPECT_EQ(Take(), (Hooks{"a:Awake", "a:OnEnable"}));

  engine.StepFrame(0.02);  // exactly one fixed step
  EXPECT_EQ(Take(), (Hooks{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));

  Destroy(go);
  EXPECT_EQ(Take(), Hooks{});  // deferred
  // A frame of zero length runs no fixed step, so FixedUpdate is absent. The object still gets a
  // last Update and LateUpdate before it goes.
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Hooks{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(LifecycleTest, ActivationReachesChildrenAndEnableHappensInsideSetActive) {
  GameObject& parent = scene.CreateGameObject("p", nullptr, /*active=*/false);
  GameObject& child = scene.CreateGameObject("c", &parent.transform());
  parent.AddComponent<Recorder>(log, "p");
  child.AddComponent<Recorder>(log, "c");
  EXPECT_EQ(Take(), Hooks{});  // nothing wakes under an inactive parent
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());

  parent.SetActive(true);
  // The parent is finished first: its Awake and OnEnable both come before the child's Awake.
  EXPECT_EQ(Take(), (Hooks{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));

  child.SetActive(false);
  EXPECT_EQ(Take(), (Hooks{"c:OnDisable"}));
  parent.SetActive(false);
  // The child is already off by its own flag, so it gets no second OnDisable.
  EXPECT_EQ(Take(), (Hooks{"p:OnDisable"}));
  child.SetActive(true);  // still under an inactive parent
  EXPECT_EQ(Take(), Hooks{});
  parent.SetActive(true);
  EXPECT_EQ(Take(), (Hooks{"p:OnEnable", "c:OnEnable"}));  // Awake only once
}

// The frame keeps its list of live components between frames: every change
// of what is live, or of the order objects are met in, shows in the next pass.
TEST_F(LifecycleTest, TheKeptLiveListFollowsEveryChangeBetweenFrames) {
  GameObject& a = scene.CreateGameObject("a");
  Recorder& ra = a.AddComponent<Recorder>(log, "a");
  GameObject& b = scene.CreateGameObject("b");
  b.AddComponent<Recorder>(log, "b");
  // Uses up the Start calls, so the frames below hold updates alone.
  engine.StepFrame(0.0);
  Take();
  // Steps one frame and returns the names in the order their Update ran: "a:Update" gives "a". The
  // colon in the suffix keeps "a:LateUpdate" out.
  auto updates = [&] {
    engine.StepFrame(0.0);
    Hooks seen;
    for (const std::string& h : Take()) {
      if (h.ends_with(":Update")) seen.push_back(h.substr(0, h.find(':')));
    }
    return seen;
  };
  EXPECT_EQ(updates(), (Hooks{"a", "b"}));
  // Nothing changed since the last frame, so this checks the kept list when it is simply used
  // again.
  EXPECT_EQ(updates(), (Hooks{"a", "b"}));
  ra.SetEnabled(false);
  EXPECT_EQ(updates(), (Hooks{"b"}));
  ra.SetEnabled(true);
  b.SetActive(false);
  EXPECT_EQ(updates(), (Hooks{"a"}));
  b.SetActive(true);
  a.AddComponent<Recorder>(log, "a2");
  // Order goes by object first and then by component, so a2, though added last, runs before b.
  EXPECT_EQ(updates(), (Hooks{"a", "a2", "b"}));
  // A move to the persistent scene puts the object after this scene's.
  SceneManager::DontDestroyOnLoad(a);
  EXPECT_EQ(updates(), (Hooks{"b", "a", "a2"}));
  // Destroyed at the frame's end: updated once more, then gone.
  Destroy(b);
  EXPECT_EQ(updates(), (Hooks{"b", "a", "a2"}));
  EXPECT_EQ(updates(), (Hooks{"a", "a2"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButIsNotEnabledOrUpdated) {
  GameObject& go = scene.CreateGameObject("a", nullptr, false);
  Recorder& r = go.AddComponent<Recorder>(log, "a");
  r.SetEnabled(false);
  go.SetActive(true);
  // Awake follows the object's activation even when the component is disabled; OnEnable and Start
  // wait for the component itself.
  EXPECT_EQ(Take(), (Hooks{"a:Awake"}));
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), Hooks{});
  r.SetEnabled(true);
  EXPECT_EQ(Take(), (Hooks{"a:OnEnable"}));
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Hooks{"a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAnInactiveObjectSkipsDisableAndNeverAwokenSkipsDestroy) {
  GameObject& awake = scene.CreateGameObject("w");
  awake.AddComponent<Recorder>(log, "w");
  // This already delivers OnDisable, which the Take below discards, so the destruction must not
  // send it again.
  awake.SetActive(false);
  GameObject& never = scene.CreateGameObject("n", nullptr, false);
  never.AddComponent<Recorder>(log, "n");
  Take();
  DestroyImmediate(awake);
  DestroyImmediate(never);
  EXPECT_EQ(Take(), (Hooks{"w:OnDestroy"}));
}

TEST_F(LifecycleTest, RefIsNullAfterDestroyAndAfterSceneUnload) {
  GameObject& go = scene.CreateGameObject("a");
  Ref<GameObject> object(&go);
  Ref<Recorder> component(&go.AddComponent<Recorder>(log, "a"));
  Destroy(go);
  // The comparison with null reports whether the object still counts as existing, so a pending
  // Destroy does not show yet.
  EXPECT_NE(object, nullptr);  // still there until the end of the frame
  engine.StepFrame();
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(component, nullptr);
  EXPECT_FALSE(component);

  SceneManager::RegisterScene("Other", [](Scene& s) { s.CreateGameObject("inside"); });
  // Additive loading keeps the Test scene. The frame stepped next completes the load, so the
  // lookup comes after it.
  SceneManager::LoadScene("Other", LoadSceneMode::Additive);
  engine.StepFrame();
  Scene* other = SceneManager::GetSceneByName("Other");
  ASSERT_NE(other, nullptr);
  Ref<GameObject> inside(other->GetRootGameObjects().front());
  SceneManager::UnloadSceneAsync("Other");
  engine.StepFrame();
  EXPECT_EQ(inside, nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("Other"), nullptr);
}

TEST_F(LifecycleTest, DestroyDuringUpdateIsSafeForEveryoneInTheFrame) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& b = scene.CreateGameObject("b");
  Recorder& ra = a.AddComponent<Recorder>(log, "a");
  b.AddComponent<Recorder>(log, "b");
  // Captures the test's locals by reference. It runs once, since its own component is destroyed
  // when the frame ends.
  ra.onUpdate = [&] {
    Destroy(b);
    Destroy(a);  // an object may destroy itself
    scene.CreateGameObject("late").AddComponent<Recorder>(log, "late");
  };
  Take();
  engine.StepFrame(0.0);
  // After Destroy, b still gets its Update and LateUpdate. The late object wakes at once but is
  // not started in this frame, and the two destructions follow in the order requested, b before a.
  EXPECT_EQ(Take(), (Hooks{"a:Start", "b:Start", "a:Update", "late:Awake", "late:OnEnable", "b:Update",
                           "a:LateUpdate", "b:LateUpdate", "b:OnDisable", "b:OnDestroy", "a:OnDisable",
                           "a:OnDestroy"}));
  engine.StepFrame(0.0);
  EXPECT_EQ(Take(), (Hooks{"late:Start", "late:Update", "late:LateUpdate"}));
}

// Also with a frame stepped from the hook: the outer pass still holds the
// destroyed object when the inner frame ends, so its memory must last until
// the outer frame ends.
TEST_F(LifecycleTest, DestroyImmediateOfAnotherObjectDuringUpdateSkipsIt) {
  for (bool stepInside : {false, true}) {
    GameObject& a = scene.CreateGameObject("a");
    GameObject& b = scene.CreateGameObject("b");
    Recorder& ra = a.AddComponent<Recorder>(log, "a");
    b.AddComponent<Recorder>(log, "b");
    engine.StepFrame(0.0);
    Take();
    bool done = false;
    ra.onUpdate = [&] {
      // The inner frame calls this Update again; without the guard it would destroy b twice and
      // step frames without end.
      if (std::exchange(done, true)) return;
      DestroyImmediate(b);
      if (stepInside) engine.StepFrame(0.0);
    };
    engine.StepFrame(0.0);
    // With the inner frame, a's second Update and first LateUpdate belong to that frame, and the
    // last LateUpdate to the outer one. In neither case is b updated after its destruction.
    const Hooks expected = stepInside ? Hooks{"a:Update", "b:OnDisable", "b:OnDestroy", "a:Update", "a:LateUpdate",
                                              "a:LateUpdate"}
                                      : Hooks{"a:Update", "b:OnDisable", "b:OnDestroy", "a:LateUpdate"};
    EXPECT_EQ(Take(), expected) << stepInside;
    // Empties the scene, so the second round starts like the first.
    DestroyImmediate(a);
    Take();
  }
}

TEST_F(LifecycleTest, DestroyImmediateOfItsOwnObjectInsideAHookIsSafeAndNullAtOnce) {
  struct SelfDestroying : Component {
    Ref<GameObject> seen;
    void Awake() override {
      DestroyImmediate(gameObject());
      // Touches the object after its own destruction, so the memory must last beyond this hook.
      seen = Ref<GameObject>(&gameObject());
    }
  };
  // Created inactive so that Awake, and the destruction within it, runs inside SetActive and not
  // inside AddComponent.
  GameObject& go = scene.CreateGameObject("self", nullptr, false);
  Ref<GameObject> ref(&go);
  go.AddComponent<SelfDestroying>();
  go.SetActive(true);
  // The reference is null before a frame has been stepped, although the memory is still held.
  EXPECT_EQ(ref, nullptr);
  EXPECT_TRUE(scene.GetRootGameObjects().empty());
  engine.StepFrame();  // the memory goes here
}

TEST_F(LifecycleTest, DestroyingAParentTakesTheChildrenAndDelayedDestroyWaitsScaledTime) {
  GameObject& parent = scene.CreateGameObject("p");
  GameObject& child = scene.CreateGameObject("c", &parent.transform());
  Ref<GameObject> childRef(&child);
  Destroy(parent, 0.5f);
  engine.StepFrames(20, 0.02);  // 0.4 s
  EXPECT_NE(childRef, nullptr);
  // Now 26 steps of 0.02 make 0.52 s, just past the 0.5 s delay. Only the parent was given to
  // Destroy, so a null childRef shows that the child went with it.
  engine.StepFrames(6, 0.02);
  EXPECT_EQ(childRef, nullptr);
  EXPECT_TRUE(scene.GetRootGameObjects().empty());
}

TEST_F(LifecycleTest, HookExceptionsAreLoggedAndTheFrameGoesOn) {
  GameObject& a = scene.CreateGameObject("thrower");
  GameObject& b = scene.CreateGameObject("b");
  Recorder& ra = a.AddComponent<Recorder>(log, "a");
  b.AddComponent<Recorder>(log, "b");
  // The object is named "thrower" and its recorder "a", so the message checked below proves that
  // the error names the object.
  ra.onUpdate = [] { throw std::runtime_error("Orientation not defined"); };
  LogCapture capture;
  engine.StepFrame(0.0);
  EXPECT_TRUE(capture.Contains(LogType::Error, "Update of thrower threw: Orientation not defined"));
  // b is updated after a, so its entry shows that the pass went on past the exception.
  EXPECT_NE(std::find(log.begin(), log.end(), "b:Update"), log.end());
}

TEST_F(LifecycleTest, ComponentQueriesFollowHierarchyAndActivation) {
  GameObject& root = scene.CreateGameObject("root");
  GameObject& mid = scene.CreateGameObject("mid", &root.transform());
  GameObject& leaf = scene.CreateGameObject("leaf", &mid.transform());
  Recorder& onRoot = root.AddComponent<Recorder>(log, "root");
  Recorder& onLeaf = leaf.AddComponent<Recorder>(log, "leaf");
  // The search starts at the object itself, so the leaf finds its own component; mid has none and
  // goes up to root.
  EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onLeaf);
  EXPECT_EQ(mid.GetComponentInParent<Recorder>(), &onRoot);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 2u);
  mid.SetActive(false);
  // The leaf's own flag is still on, but its parent is off, which is enough to leave it out.
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root.GetComponentsInChildren<Recorder>(/*includeInactive=*/true).size(), 2u);
  EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &onRoot);  // the inactive leaf is passed over
  EXPECT_EQ(leaf.GetComponentInParent<Recorder>(true), &onLeaf);
  EXPECT_EQ(root.transform().Find("mid"), &mid.transform());
  EXPECT_EQ(root.transform().Find("leaf"), nullptr);  // direct children only
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPoseAndRefusesCycles) {
  GameObject& a = scene.CreateGameObject("a");
  GameObject& b = scene.CreateGameObject("b");
  a.transform().localPosition = {1, 2, 3};
  a.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  b.transform().localPosition = {5, 0, 0};
  b.transform().SetParent(&a.transform());
  // Had the local position been kept, the quarter turn about Y would take (5, 0, 0) to (0, 0, -5),
  // and adding a's position would put b at (1, 2, -2).
  EXPECT_NEAR(b.transform().position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(b.transform().position().z, 0.0f, 1e-5f);
  // Once it has a parent, b no longer counts as a root object.
  EXPECT_EQ(scene.GetRootGameObjects().size(), 1u);
  LogCapture capture;
  // b is already a's child, so this would close a loop. The call leaves a at the root and logs one
  // warning.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(capture.Count(LogType::Warning), 1u);
}

TEST_F(LifecycleTest, ApplicationNotificationsReachLiveComponents) {
  struct Pausable : Component {
    std::vector<bool> pauses;
    bool quit = false;
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void OnApplicationQuit() override { quit = true; }
  };
  Pausable& p = scene.CreateGameObject("p").AddComponent<Pausable>();
  engine.NotifyApplicationPause(true);
  engine.NotifyApplicationPause(false);
  engine.NotifyApplicationQuit();
  engine.NotifyApplicationQuit();
  // No frame is stepped here: the notifications reach the component directly, in call order and
  // with their values.
  EXPECT_EQ(p.pauses, (std::vector<bool>{true, false}));
  // A flag rather than a count, so it shows that quit arrived but not how often.
  EXPECT_TRUE(p.quit);
}

}  // namespace
}  // namespace engine
