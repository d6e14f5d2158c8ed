/*
 * Builds two object trees in code: the button strip and the cursor object. AddPointerStrip walks a
 * table of rows, and AddButton turns each row into a face, an icon drawn by Shape and Wedge, and
 * callbacks into the shared controller. Both public functions fill in their component's fields
 * while its object is inactive and activate it last, so enabling finds everything set.
 */
#include "input/pointer_strip_builder.h"

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "input/mouse_controls_controller.h"
#include "input/mouse_cursor_manager.h"

namespace PointerStrip {
namespace {

using engine::ImageShape;
using engine::RectTransform;

constexpr glm::vec2 kButtonSize{100.0f, 100.0f};
// Also paints the cut-outs of the reset icon, which look like holes only while they match the
// face.
constexpr glm::vec4 kFaceColor{1.0f, 0.97f, 0.93f, 0.95f};
constexpr glm::vec4 kIconColor{0.33f, 0.2f, 0.26f, 1.0f};

// One piece of an icon: centred at `position` (canvas units from the button's centre).
engine::Image& Shape(RectTransform& parent, const std::string& name, ImageShape shape, glm::vec2 size,
                     glm::vec2 position, glm::vec4 color = kIconColor) {
  engine::GameObject& go = engine::CreateUiObject(name, parent);
  RectTransform& rect = *go.GetComponent<RectTransform>();
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  engine::Image& image = go.AddComponent<engine::Image>();
  image.shape = shape;
  // A quarter of the shorter side: a menu bar of 50 by 9 gets a radius of 2.25.
  image.cornerRadius = std::min(size.x, size.y) * 0.25f;
  image.SetColor(color);
  // The pieces lie over the button's face, so they must not catch the pointer in its place.
  image.raycastTarget = false;
  return image;
}

// A triangle pointing right (or left), as stacked bars: `rows` bars from the
// tip's height down, each narrower towards the tip.
void Wedge(RectTransform& parent, const std::string& name, glm::vec2 centre, float width, float height, bool right) {
  constexpr int kColumns = 6;
  const float step = width / kColumns;
  // The bars are vertical columns whose height falls from full at the flat side to a sixth at the
  // tip. PlayIcon's wedge (centre 4, width 40, height 48) has a step of 6.67: bar 0 is 48 high at
  // x = -12.67, bar 5 is 8 high at x = 20.67.
  for (int i = 0; i < kColumns; ++i) {
    const float h = height * (1.0f - static_cast<float>(i) / kColumns);
    const float x = centre.x - width * 0.5f + step * (static_cast<float>(i) + 0.5f);
    // The extra half unit of width makes neighbouring bars overlap, which hides seams. A
    // left-pointing wedge mirrors each x about the centre.
    Shape(parent, name + std::to_string(i), ImageShape::Rectangle, {step + 0.5f, h},
          {right ? x : 2.0f * centre.x - x, centre.y});
  }
}

void MenuIcon(RectTransform& face) {
  for (int i = 0; i < 3; ++i)
    Shape(face, "Bar" + std::to_string(i), ImageShape::RoundedRectangle, {50, 9}, {0, 16.0f - 16.0f * i});
}
void PlayIcon(RectTransform& face) { Wedge(face, "Wedge", {4, 0}, 40, 48, true); }
void StopIcon(RectTransform& face) { Shape(face, "Square", ImageShape::RoundedRectangle, {40, 40}, {0, 0}); }
void FastIcon(RectTransform& face) {
  Wedge(face, "WedgeA", {-12, 0}, 26, 40, true);
  Wedge(face, "WedgeB", {14, 0}, 26, 40, true);
}
void ResetIcon(RectTransform& face) {
  Shape(face, "Ring", ImageShape::Ellipse, {52, 52}, {0, 0});
  // Must come after the ring to cover its middle; (52 - 34) / 2 leaves a band 9 units wide.
  Shape(face, "Hole", ImageShape::Ellipse, {34, 34}, {0, 0}, kFaceColor);
  // The gap at the top with the arrow's head.
  Shape(face, "Gap", ImageShape::Rectangle, {14, 14}, {6, 20}, kFaceColor);
  Wedge(face, "Head", {-2, 21}, 14, 20, true);
}
void TurnIcon(RectTransform& face, bool forward) {
  // Undo: the head on the left pointing left, the hook on the right; redo mirrors it.
  const float side = forward ? -1.0f : 1.0f;
  Shape(face, "Stem", ImageShape::RoundedRectangle, {34, 10}, {6 * side, 8});
  Shape(face, "Hook", ImageShape::RoundedRectangle, {10, 30}, {20 * side, -4});
  Shape(face, "Foot", ImageShape::RoundedRectangle, {24, 10}, {12 * side, -16});
  // Negating x only moves the head to the other end, so its direction is passed separately: undo
  // has it at -16 pointing left, redo at 16 pointing right.
  Wedge(face, "Head", {-16 * side, 8}, 16, 28, forward);
}

// One button of the strip: its name, the controller field that holds it, its
// icon and the operations its click, press and release call.
struct StripButton {
  const char* name;
  // A pointer to member, so one AddButton can fill a different controller field for each row.
  engine::Ref<RectTransform> MouseControlsController::*field;
  void (*icon)(RectTransform&);
  // In this and the next two fields, null means that the button has no operation for that event.
  void (MouseControlsController::*click)();
  void (MouseControlsController::*press)();
  void (MouseControlsController::*release)();
};

RectTransform& AddButton(RectTransform& strip, MouseControlsController& controller, const StripButton& entry) {
  engine::GameObject& go = engine::CreateUiObject(entry.name, strip);
  RectTransform& rect = *go.GetComponent<RectTransform>();
  rect.SetAnchors({1, 1}, {1, 1});
  rect.SetSizeDelta(kButtonSize);
  // Off the right edge until the first change shows it.
  rect.SetAnchoredPosition({MouseControlsController::HIDE_POSITION_VERTICAL, 0});
  engine::Image& face = go.AddComponent<engine::Image>();
  face.shape = ImageShape::RoundedRectangle;
  face.cornerRadius = 28.0f;
  face.SetColor(kFaceColor);
  entry.icon(rect);

  engine::Button& button = go.AddComponent<engine::Button>();
  button.targetGraphic = &face;
  button.navigation.mode = engine::NavigationMode::None;
  // The callbacks hold this reference and test it when they run, so one that fires after the
  // controller is gone does nothing.
  engine::Ref<MouseControlsController> owner(&controller);
  auto bind = [owner](void (MouseControlsController::*operation)()) -> std::function<void()> {
    // Gives an empty function, which StripButtonEvents tests for before calling.
    if (!operation) return nullptr;
    return [owner, operation] {
      if (owner) (owner.get()->*operation)();
    };
  };
  // Guarded here so that an empty function is not added as a click listener.
  if (entry.click) button.onClick.AddListener(bind(entry.click));
  StripButtonEvents& events = go.AddComponent<StripButtonEvents>();
  events.onDown = bind(entry.press);
  events.onUp = bind(entry.release);
  events.onEnter = bind(&MouseControlsController::PlayHoverSoundEffect);
  // The controller must already exist and outlive this call, as its field is written through the
  // row's member pointer.
  controller.*entry.field = &rect;
  return rect;
}

}  // namespace

MouseControlsController& AddPointerStrip(engine::Scene& scene) {
  engine::GameObject& canvasObject = scene.CreateGameObject("PointerStrip");
  RectTransform& canvasRect = canvasObject.AddComponent<RectTransform>();
  engine::CanvasScaler& scaler = canvasObject.AddComponent<engine::CanvasScaler>();
  // Sizes and positions in the strip are in units of this portrait layout; a match of 0.5 weighs
  // width and height equally when scaling.
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  canvasObject.AddComponent<engine::Canvas>().sortingOrder = STRIP_CANVAS_ORDER;
  RectTransform& strip = *engine::CreateUiObject("Strip", canvasRect).GetComponent<RectTransform>();
  strip.Stretch();

  // Made inactive so that the buttons are bound before it enables.
  canvasObject.SetActive(false);
  MouseControlsController& controller = canvasObject.AddComponent<MouseControlsController>();
  controller.displayMode = MouseControlsController::DisplayMode::Vertical;
  using C = MouseControlsController;
  // FastForward acts while held, so it has press and release operations instead of a click. The
  // two lambdas capture nothing, which lets them convert to the plain function pointer of the icon
  // field.
  const StripButton buttons[] = {
      {"Menu", &C::menuButton, MenuIcon, &C::OpenMenu, nullptr, nullptr},
      {"Play", &C::playButton, PlayIcon, &C::PlaySimulation, nullptr, nullptr},
      {"Stop", &C::stopButton, StopIcon, &C::StopSimulation, nullptr, nullptr},
      {"FastForward", &C::fastButton, FastIcon, nullptr, &C::FastForward, &C::FastForwardUp},
      {"Reset", &C::resetButton, ResetIcon, &C::Reset, nullptr, nullptr},
      {"Undo", &C::undoButton, [](RectTransform& r) { TurnIcon(r, false); }, &C::Undo, nullptr, nullptr},
      {"Redo", &C::redoButton, [](RectTransform& r) { TurnIcon(r, true); }, &C::Redo, nullptr, nullptr},
  };
  for (const StripButton& entry : buttons) AddButton(strip, controller, entry);
  canvasObject.SetActive(true);
  return controller;
}

MouseCursorManager& AddMouseCursor(engine::Scene& scene) {
  // Created inactive because Awake reads the texture, which is assigned only below.
  engine::GameObject& go = scene.CreateGameObject("MouseCursor", nullptr, false);
  MouseCursorManager& cursor = go.AddComponent<MouseCursorManager>();
  cursor.cursorTexture = engine::Textures::Arrow(CURSOR_SIZE);
  cursor.hotSpot = {0.0f, 0.0f};
  go.SetActive(true);
  return cursor;
}

}  // namespace PointerStrip
