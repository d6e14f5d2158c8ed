/*
 * Builds the idle warning and two demo popups on two separate screen canvases. The warning's
 * controller sits on its canvas and is handed the panel, the fade and the countdown label it works
 * with. The popups share a canvas at the menu order: one is a card with a single button, the other
 * a text over two menu entries. Their buttons reach the popup through a Ref that is tested when
 * clicked.
 */
#include "scenes/kiosk_parts.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localized_text.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/tween_animation.h"
#include "gameplay/demo_components.h"
#include "menus/demo_popups.h"
#include "menus/menu_builders.h"
#include "scenes/scene_parts.h"

namespace GameScenes {
namespace {

using engine::RectTransform;

// The warning sorts over the play screen's UI and under the scrim.
constexpr int kWarningCanvasOrder = 45;
constexpr glm::vec4 kPanelColor{0.99f, 0.95f, 0.9f, 0.97f};
constexpr glm::vec4 kTextColor{0.35f, 0.2f, 0.3f, 1.0f};

// Gives the plate for both the warning and the cards, and CardButton builds on it too, so a change
// here shows in all of them.
RectTransform& Panel(RectTransform& parent, const std::string& name, glm::vec2 size, glm::vec2 at) {
  engine::GameObject& panel = engine::CreateUiObject(name, parent);
  auto& rect = *panel.GetComponent<RectTransform>();
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(at);
  engine::Image& image = panel.AddComponent<engine::Image>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = 40.0f;
  image.SetColor(kPanelColor);
  return rect;
}

engine::RichText& Term(RectTransform& parent, const std::string& term, float size, glm::vec2 box, glm::vec2 at) {
  engine::RichText& label = AddLabel(parent, term, size, box, at);
  label.SetColor(kTextColor);
  label.gameObject().AddComponent<engine::LocalizedText>(term);
  return label;
}

void AddWarning(engine::Scene& scene) {
  RectTransform& canvas = AddScreenCanvas(scene, "KioskWarning");
  canvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = kWarningCanvasOrder;
  // The controller belongs on the canvas, not on the panel, because the panel is switched off
  // while no warning shows and would take the controller with it.
  auto& controller = canvas.gameObject().AddComponent<DemoResetController>();
  RectTransform& panel = Panel(canvas, "Warning", {900, 160}, {0, 700});
  // The group gives the fade one alpha for the whole panel, so plate and text fade together.
  panel.gameObject().AddComponent<engine::CanvasGroup>();
  auto& fade = panel.gameObject().AddComponent<engine::TweenAnimation>();
  fade.animationType = engine::TweenAnimationType::Fade;
  fade.duration = 0.3f;
  // The fade ends at full opacity.
  fade.endValueFloat = 1.0f;
  // The countdown line is a fixed text, not a term.
  engine::RichText& text = AddLabel(panel, "", 56.0f, {860, 140}, {0, 0});
  text.SetColor(kTextColor);
  controller._container = &panel.gameObject();
  controller._tweenAnimation = &fade;
  controller._countdownText = &text;
  // Done once the controller has all its pointers; the panel stays hidden until it is switched on
  // again.
  panel.gameObject().SetActive(false);
}

engine::Button& CardButton(RectTransform& card, const std::string& term, glm::vec2 at, std::function<void()> onClick) {
  RectTransform& rect = Panel(card, term, {600, 130}, at);
  // Replaces the card colour that Panel has just set. The image is sure to exist, since Panel adds
  // it.
  rect.gameObject().GetComponent<engine::Image>()->SetColor({0.96f, 0.78f, 0.82f, 1.0f});
  engine::Button& button = rect.gameObject().AddComponent<engine::Button>();
  button.onClick.AddListener(std::move(onClick));
  Term(rect, term, 56.0f, {600, 130}, {0, 0});
  return button;
}

void AddPopups(engine::Scene& scene) {
  RectTransform& canvas = AddScreenCanvas(scene, "KioskPopups");
  // The popups take the menu order, unlike the warning, which has its own order of 45 and so lies
  // above the result popups at 30.
  canvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = MenuBuilders::kMenuCanvasOrder;
  {
    // The block keeps the names popup and self local, so each popup's handler captures its own
    // Ref.
    auto& popup = MenuBuilders::AddPopup<DemoCompletePopup>(canvas, "DemoCompletePopup");
    engine::Ref<DemoCompletePopup> self(&popup);
    RectTransform& card = Panel(*popup._window->GetComponent<RectTransform>(), "Panel", {840, 700}, {0, 0});
    Term(card, "UI/Demo/Complete", 68.0f, {760, 360}, {0, 120});
    // The only button on the card, so it also takes the default focus.
    popup._defaultFocusObject = &CardButton(card, "UI/Demo/ReturnToTitle", {0, -220}, [self] {
      if (self) self->ReturnToTitle();
    }).gameObject();
  }
  {
    auto& popup = MenuBuilders::AddMenu<EndOfDemoPopup>(canvas, "EndOfDemoPopup");
    engine::Ref<EndOfDemoPopup> self(&popup);
    Term(*popup._window->GetComponent<RectTransform>(), "UI/Demo/End", 72.0f, {900, 300}, {0, 260});
    // The controller keeps both entry objects, so it can address the reset and quit choices
    // separately.
    popup.resetButton = &MenuBuilders::AddMenuEntry(popup, "UI/Demo/Reset", [self] {
      if (self) self->ResetDemo();
    }).gameObject();
    popup.quitButton = &MenuBuilders::AddMenuEntry(popup, "UI/Demo/Quit", [self] {
      if (self) self->QuitDemo();
    }).gameObject();
  }
}

}  // namespace

void AddKioskParts(engine::Scene& scene) {
  AddWarning(scene);
  AddPopups(scene);
}

}  // namespace GameScenes
