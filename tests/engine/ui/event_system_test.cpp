/*
 * Tests how pointer input finds its receiver among canvas graphics and world objects, and how
 * canvases turn into draw commands. Handlers append their events to one shared log; a test moves
 * or presses the pointer, or changes the scene and calls Update(), then compares what Take()
 * returns with the expected sequence. World hits come either from a stub with a fixed answer or
 * from the physics raycaster with a real camera and collider. The last test swaps in a renderer
 * that records what a frame draws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/physics.h"
#include "engine/ui/physics_raycaster.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine {
namespace {

// Writes every pointer event it receives as "name:Event".
class PointerLog : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
 public:
  // Keeps a reference to the caller's vector, which must outlive the events sent here. Sharing one
  // vector between several handlers records their order relative to each other.
  PointerLog(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  void OnPointerEnter(PointerEventData&) override { log_.push_back(name_ + ":Enter"); }
  void OnPointerExit(PointerEventData&) override { log_.push_back(name_ + ":Exit"); }
  void OnPointerDown(PointerEventData&) override { log_.push_back(name_ + ":Down"); }
  void OnPointerUp(PointerEventData&) override { log_.push_back(name_ + ":Up"); }
  void OnPointerClick(PointerEventData&) override { log_.push_back(name_ + ":Click"); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// Answers with the same object for whatever point is asked, so a test decides through the UI alone
// whether the world gets the pointer. A null hit means that nothing is there.
class FixedWorld : public IWorldRaycaster {
 public:
  GameObject* Raycast(glm::vec2) override { return hit; }
  GameObject* hit = nullptr;
};

class EventSystemTest : public UiFixture {
 protected:
  EventSystemTest() { events = &scene.CreateGameObject("EventSystem").AddComponent<EventSystem>(); }
  // Hands over the events and leaves the log empty, so a check sees just those since the previous
  // Take().
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  // Screen point of a canvas position (the canvas is 1920 x 1080 at scale 1).
  static glm::vec2 At(float x, float y) { return {960 + x, 540 + y}; }

  std::vector<std::string> log;
  EventSystem* events = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(EventSystemTest, EnterExitAndClickGoToTheTopmostHandler) {
  Image& panel = ImageRect("panel", root(), {400, 400});
  panel.gameObject().AddComponent<PointerLog>(log, "panel");
  Image& button = ImageRect("button", panel.rectTransform() ? *panel.rectTransform() : root(), {100, 50});
  button.gameObject().AddComponent<PointerLog>(log, "button");

  // Inside the panel, which reaches 200 from the centre, but outside the button, which reaches 50
  // by 25.
  events->SetPointerPosition(At(150, 150));
  EXPECT_EQ(Take(), (Events{"panel:Enter"}));
  events->SetPointerPosition(At(0, 0));  // the child lies over its parent
  // Moving onto a child sends no exit to the parent: the pointer still counts as inside the panel.
  EXPECT_EQ(Take(), (Events{"button:Enter"}));
  events->PointerDown();
  events->PointerUp();
  EXPECT_EQ(Take(), (Events{"button:Down", "button:Up", "button:Click"}));

  events->PointerDown();  // press, slide off, release: no click
  events->SetPointerPosition(At(150, 150));
  // The release goes to the object that was pressed, although the pointer is over the panel by
  // now. The panel logs no new Enter because it was never left.
  events->PointerUp();
  EXPECT_EQ(Take(), (Events{"button:Down", "button:Exit", "button:Up"}));
  events->SetPointerPosition(At(500, 0));
  EXPECT_EQ(Take(), (Events{"panel:Exit"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlingAncestor) {
  // The holder has no graphic of its own; the pointer hits the icon, and the events climb from
  // there to the first ancestor with a handler.
  RectTransform& holder = Rect("holder", root(), {300, 300});
  holder.gameObject().AddComponent<PointerLog>(log, "holder");
  ImageRect("icon", holder, {50, 50});  // draws and blocks, handles nothing
  events->SetPointerPosition(At(0, 0));
  events->PointerDown();
  events->PointerUp();
  EXPECT_EQ(Take(), (Events{"holder:Enter", "holder:Down", "holder:Up", "holder:Click"}));
}

TEST_F(EventSystemTest, OverlaysAndCanvasGroupsDecideWhatBlocks) {
  Image& button = ImageRect("button", root(), {100, 100});
  button.gameObject().AddComponent<PointerLog>(log, "button");
  Image& overlay = ImageRect("overlay", root(), {1920, 1080});
  events->SetPointerPosition(At(0, 0));
  EXPECT_EQ(Take(), Events{});  // the full-screen image on top swallows it
  EXPECT_EQ(events->hoveredObject(), &overlay.gameObject());

  overlay.raycastTarget = false;
  // The pointer has not moved: Update() looks again at what lies under it, which is how a changed
  // flag takes effect.
  events->Update();
  EXPECT_EQ(Take(), (Events{"button:Enter"}));
  overlay.raycastTarget = true;
  overlay.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  events->Update();
  // The overlay is a raycast target again, but its group lets rays through. The button stays
  // hovered, so no event is due.
  EXPECT_EQ(Take(), Events{});
  overlay.SetEnabled(false);
  events->Update();
  EXPECT_EQ(events->hoveredObject(), &button.gameObject());

  // A second canvas sorted above takes the pointer first.
  GameObject& topObject = scene.CreateGameObject("Top");
  topObject.AddComponent<RectTransform>();
  topObject.AddComponent<Canvas>().sortingOrder = 5;
  Canvas::ForceUpdateCanvases();
  Image& popup = ImageRect("popup", *topObject.GetComponent<RectTransform>(), {200, 200});
  popup.gameObject().AddComponent<PointerLog>(log, "popup");
  events->Update();
  // The old object gets its exit before the new one gets its enter. The popup is not a child of
  // the button, so unlike in the panel case the button is left.
  EXPECT_EQ(Take(), (Events{"button:Exit", "popup:Enter"}));
}

TEST_F(EventSystemTest, WorldObjectsGetPointerEventsWhereNoUiIsHit) {
  FixedWorld world;
  GameObject& box = scene.CreateGameObject("box");
  box.AddComponent<PointerLog>(log, "box");
  world.hit = &box;
  events->SetWorldRaycaster(&world);
  // The image has no handler, yet it still keeps the pointer from the world behind it.
  ImageRect("hud", root(), {100, 100});
  events->SetPointerPosition(At(0, 0));
  EXPECT_EQ(Take(), Events{});  // the UI covers the world
  events->SetPointerPosition(At(500, 0));
  events->PointerDown();
  events->PointerUp();
  EXPECT_EQ(Take(), (Events{"box:Enter", "box:Down", "box:Up", "box:Click"}));
}

// A camera at z = -10 looking along +z at a unit box on the origin, with the
// physics raycaster answering for the world.
class PhysicsRaycasterTest : public EventSystemTest {
 protected:
  PhysicsRaycasterTest() {
    camera = &cameraObject.AddComponent<Camera>();
    cameraObject.transform().localPosition = {0.0f, 0.0f, -10.0f};
    box.AddComponent<BoxCollider>();
    box.AddComponent<PointerLog>(log, "box");
    events->SetWorldRaycaster(&PhysicsRaycaster::Shared());
  }
  // Projects through the camera as it stands at the call and drops the depth. Compute the point
  // before moving the camera if the pointer is meant to stay still.
  glm::vec2 ScreenOf(glm::vec3 world) const {
    glm::vec3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  GameObject& cameraObject = scene.CreateGameObject("Camera");
  GameObject& box = scene.CreateGameObject("Box");
  Camera* camera = nullptr;
};

TEST_F(PhysicsRaycasterTest, ABoxColliderGetsEnterClickAndExit) {
  events->SetPointerPosition(ScreenOf({0.0f, 0.0f, 0.0f}));
  events->PointerDown();
  events->PointerUp();
  // The unit box reaches only 0.5 from the origin, so a ray aimed at x = 3 misses it.
  events->SetPointerPosition(ScreenOf({3.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Take(), (Events{"box:Enter", "box:Down", "box:Up", "box:Click", "box:Exit"}));
  box.SetActive(false);  // an inactive collider is not hit
  events->SetPointerPosition(ScreenOf({0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Take(), Events{});
}

TEST_F(PhysicsRaycasterTest, UiOverAColliderWins) {
  glm::vec2 point = ScreenOf({0.0f, 0.0f, 0.0f});
  // Subtracting the screen centre turns the screen point back into a canvas position, the reverse
  // of At(), so the image lies right over the collider.
  Image& hud = ImageRect("hud", root(), {100, 100}, point - glm::vec2(960, 540));
  hud.gameObject().AddComponent<PointerLog>(log, "hud");
  events->SetPointerPosition(point);
  EXPECT_EQ(Take(), (Events{"hud:Enter"}));
}

TEST_F(PhysicsRaycasterTest, HoverFollowsACameraMoveUnderAStillPointer) {
  events->SetPointerPosition(ScreenOf({0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(Take(), (Events{"box:Enter"}));
  // The same screen point now casts its ray 5 units further along x, past the box.
  cameraObject.transform().localPosition = {5.0f, 0.0f, -10.0f};
  events->Update();
  EXPECT_EQ(Take(), (Events{"box:Exit"}));
  cameraObject.transform().localPosition = {0.0f, 0.0f, -10.0f};
  events->Update();
  EXPECT_EQ(Take(), (Events{"box:Enter"}));
}

TEST_F(EventSystemTest, IsUiAtCountsCanvasGraphicsOnlyNeverWorldObjects) {
  FixedWorld world;
  GameObject& box = scene.CreateGameObject("box");
  world.hit = &box;
  events->SetWorldRaycaster(&world);
  Image& hud = ImageRect("hud", root(), {100, 100});

  events->SetPointerPosition(At(500, 0));
  EXPECT_TRUE(events->IsPointerOverGameObject());  // the world object is hovered
  // IsUiAt is asked with a screen point and ignores the world raycaster, so it can be false while
  // an object is hovered.
  EXPECT_FALSE(EventSystem::IsUiAt(At(500, 0)));
  EXPECT_TRUE(EventSystem::IsUiAt(At(0, 0)));
  hud.raycastTarget = false;
  EXPECT_FALSE(EventSystem::IsUiAt(At(0, 0)));
}

TEST_F(EventSystemTest, PressingSelectsAButtonAndPressingElsewhereDeselects) {
  Image& image = ImageRect("button", root(), {100, 100});
  Button& button = image.gameObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // Covers x from 450 to 750 and has no Selectable, so pressing it clears the selection.
  ImageRect("backdrop", root(), {300, 300}, {600, 0});

  events->SetPointerPosition(At(0, 0));
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Highlighted);
  events->PointerDown();
  EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
  events->PointerUp();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events->currentSelectedGameObject(), &button.gameObject());
  events->SetPointerPosition(At(600, 0));
  events->PointerDown();
  events->PointerUp();
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);

  auto& group = image.gameObject().AddComponent<CanvasGroup>();
  // The button still lies under the pointer, but a press inside a non-interactable group does not
  // reach onClick, so the count stays at 1.
  group.interactable = false;
  events->SetPointerPosition(At(0, 0));
  events->PointerDown();
  events->PointerUp();
  EXPECT_EQ(clicks, 1);
}

class RecordingRenderer : public IUiRenderer {
 public:
  void DrawUi(const UiDrawList& list, glm::vec2 screen) override {
    quads = list.QuadCount();
    // Copied, because the list arrives by reference and the test reads the commands after the
    // frame has finished.
    commands = list.commands();
    size = screen;
  }
  std::size_t quads = 0;
  std::vector<UiDrawCommand> commands;
  glm::vec2 size{0.0f};
};

TEST_F(EventSystemTest, CanvasesDrawQuadsInOrderWithGroupAlpha) {
  RecordingRenderer renderer;
  // The UI system holds a pointer to a local object, so it is cleared right after the frame,
  // before the renderer goes out of scope.
  UiSystem::SetRenderer(&renderer);
  Image& back = ImageRect("back", root(), {100, 100});
  back.SetColor({1, 0, 0, 1});
  Image& front = ImageRect("front", root(), {50, 50}, {10, 0});
  // A texture of its own forces a separate command. Drawing order has to be kept, so the plain
  // image after it cannot join the first one.
  front.sprite = std::make_shared<Sprite>(Sprite{std::make_shared<UiTexture>(4, 4), {0, 0, 1, 1}, {4, 4}});
  Image& round = ImageRect("round", root(), {40, 40});
  round.shape = ImageShape::Ellipse;
  auto& group = root().gameObject().AddComponent<CanvasGroup>();
  group.alpha = 0.5f;
  // Fades from 0.5 to 0.5, so the alpha expected below does not depend on how far the fade gets in
  // one frame.
  FadeTo(group, 0.5f, 0.1f);
  engine.StepFrame();
  UiSystem::SetRenderer(nullptr);

  ASSERT_EQ(renderer.commands.size(), 3u);  // white, sprite texture, white again
  EXPECT_EQ(renderer.commands[0].texture, nullptr);
  EXPECT_EQ(renderer.commands[1].texture, front.sprite->texture);
  EXPECT_EQ(renderer.commands[0].vertices[0].color, glm::u8vec4(255, 0, 0, 128));
  // A 100 x 100 image centred on (960, 540) has its first corner 50 before the centre on both
  // axes.
  EXPECT_EQ(renderer.commands[0].vertices[0].position, glm::vec3(910, 490, 0));
  // A quad takes 6 indices, so this asks for more than ten quads' worth.
  EXPECT_GT(renderer.commands[2].indices.size(), 6u * 10);  // a fan, not a quad
  EXPECT_EQ(renderer.size, glm::vec2(1920, 1080));
}

}  // namespace
}  // namespace engine
