// The game view's result popups: the win panel, the world-complete banner
// with the parade button, and one fail popup per failure kind (vignette,
// clouds, panel). Panels grow in from nothing with their tween animation and
// shrink back when the popup hides.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/localization/localized_text.h"
#include "engine/render/particle_system.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/tween_animation.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_particles.h"
#include "menus/game_view_terms.h"
#include "menus/menu_builders.h"
#include "menus/result_popups.h"
#include "scenes/game_view_ui.h"
#include "scenes/scene_parts.h"

namespace GameScenes {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::RichText;

constexpr glm::vec4 kPanelColor{0.99f, 0.95f, 0.9f, 0.97f};
constexpr glm::vec4 kTextColor{0.35f, 0.2f, 0.3f, 1.0f};
constexpr glm::vec4 kButtonColor{0.96f, 0.78f, 0.82f, 1.0f};
constexpr float kPanelTweenSeconds = 0.35f;

RectTransform& Rect(GameObject& go) { return *go.GetComponent<RectTransform>(); }

// A child that covers its whole parent and follows its size, since the anchors span the parent and
// the size delta adds nothing.
RectTransform& Stretched(RectTransform& parent, const std::string& name) {
  GameObject& go = engine::CreateUiObject(name, parent);
  RectTransform& rect = Rect(go);
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  return rect;
}

// The term serves both as the first text of the label and as the key handed to LocalizedText, so
// the two come from one argument.
RichText& TermLabel(RectTransform& parent, const std::string& term, float size, glm::vec2 box, glm::vec2 at) {
  RichText& label = AddLabel(parent, term, size, box, at);
  label.SetColor(kTextColor);
  label.gameObject().AddComponent<engine::LocalizedText>(term);
  return label;
}

// Grows from nothing to full size, and back when played backwards.
engine::TweenAnimation& GrowTween(GameObject& go) {
  // At scale zero the object can't be seen, so it stays hidden until something plays the tween,
  // even while it is active.
  go.transform().localScale = glm::vec3(0.0f);
  auto& tween = go.AddComponent<engine::TweenAnimation>();
  tween.animationType = engine::TweenAnimationType::Scale;
  tween.endValueV3 = glm::vec3(1.0f);
  tween.duration = kPanelTweenSeconds;
  // This ease runs a little past the end value before it settles, so the panel briefly grows
  // larger than full size.
  tween.ease = engine::Ease::OutBack;
  return tween;
}

RectTransform& Panel(RectTransform& parent, const std::string& name, glm::vec2 size, glm::vec2 at) {
  GameObject& go = engine::CreateUiObject(name, parent);
  RectTransform& rect = Rect(go);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(at);
  engine::Image& image = go.AddComponent<engine::Image>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = 48.0f;
  image.SetColor(kPanelColor);
  return rect;
}

// The button object is named after its term, and its label box has the size of the plate. Callers
// use the returned button to reach the object, for the default focus or for a tween of its own.
engine::Button& PanelButton(RectTransform& parent, const std::string& term, glm::vec2 at, std::function<void()> onClick) {
  GameObject& go = engine::CreateUiObject(term, parent);
  RectTransform& rect = Rect(go);
  rect.SetSizeDelta({560, 140});
  rect.SetAnchoredPosition(at);
  engine::Image& plate = go.AddComponent<engine::Image>();
  plate.shape = engine::ImageShape::RoundedRectangle;
  plate.cornerRadius = 40.0f;
  plate.SetColor(kButtonColor);
  engine::Button& button = go.AddComponent<engine::Button>();
  button.onClick.AddListener(std::move(onClick));
  TermLabel(rect, term, 60.0f, {560, 140}, {0, 0});
  return button;
}

// A full-screen invisible catcher of taps; inactive until its popup opens.
GameObject& ClickCatch(RectTransform& parent, std::function<void()> onClick) {
  RectTransform& rect = Stretched(parent, "ClickCatch");
  engine::Image& image = rect.gameObject().AddComponent<engine::Image>();
  // Zero alpha draws nothing, but the image still gives the full-screen area a graphic that taps
  // can land on.
  image.SetColor({0, 0, 0, 0});
  // With an empty function no button is added and the catcher has no action of its own. The
  // world-complete popup uses it that way, while the fail popups pass their close handler.
  if (onClick) rect.gameObject().AddComponent<engine::Button>().onClick.AddListener(std::move(onClick));
  rect.gameObject().SetActive(false);
  return rect.gameObject();
}

// A white square whose alpha follows the distance from its centre (1 at the
// middle of an edge); the colour comes from the graphic.
std::shared_ptr<engine::Sprite> RadialSprite(float (*alphaAt)(float distance)) {
  constexpr int kSize = 64;
  auto texture = std::make_shared<engine::UiTexture>(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Takes the pixel's centre and maps it to the range -1 to 1, so the picture is symmetrical.
      // Column 0 gives 0.5 / 64 * 2 - 1 = -0.984 and column 63 gives +0.984. A corner pixel
      // therefore has a distance of about 1.39, which alphaAt has to cope with.
      const float dx = (static_cast<float>(x) + 0.5f) / kSize * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSize * 2.0f - 1.0f;
      // Four bytes per pixel, row after row: x = 2, y = 1 starts at (64 + 2) * 4 = 264.
      const auto i = static_cast<std::size_t>((y * kSize + x) * 4);
      texture->rgba[i] = texture->rgba[i + 1] = texture->rgba[i + 2] = 255;
      // The clamp must come before the cast, because converting a float outside the byte range is
      // undefined. The cast drops the fraction, so an alpha of 0.5 is stored as 127.
      texture->rgba[i + 3] = static_cast<std::uint8_t>(255.0f * std::clamp(alphaAt(std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f));
    }
  }
  auto sprite = std::make_shared<engine::Sprite>();
  sprite->texture = texture;
  sprite->size = {kSize, kSize};
  return sprite;
}

// Eases from 0 at edge0 to 1 at edge1, flat at both ends and constant beyond them. The edges must
// differ, or the division has a zero divisor. With edges 0.15 and 1.0, x = 0.575 gives t = 0.5 and
// the result 0.25 * 2 = 0.5.
float SmoothStep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Clear in the middle, opaque at the edges.
std::shared_ptr<engine::Sprite> VignetteSprite() {
  // Built on the first call and then shared by the fail popups. Alpha is 0 up to a distance of
  // 0.55. At the middle of an edge t is 0.6, which gives about 0.65, and the corners lie past 1.3
  // and are fully opaque.
  static std::shared_ptr<engine::Sprite> sprite = RadialSprite([](float d) { return SmoothStep(0.55f, 1.3f, d); });
  return sprite;
}

// A round puff, dense in the middle and fading to nothing at its rim.
std::shared_ptr<engine::Sprite> PuffSprite() {
  // Also built once and shared. Alpha is full up to 0.15 and reaches 0 at distance 1, so the
  // corners of the square vanish and the puff looks round.
  static std::shared_ptr<engine::Sprite> sprite = RadialSprite([](float d) { return 1.0f - SmoothStep(0.15f, 1.0f, d); });
  return sprite;
}

// Soft puffs drifting up behind the panel, drawn on the popup's canvas.
engine::ParticleSystem& Clouds(RectTransform& parent, const std::string& name, glm::vec2 at) {
  GameObject& go = engine::CreateUiObject(name, parent);
  Rect(go).SetAnchoredPosition(at);
  auto& system = go.AddComponent<engine::ParticleSystem>();
  // The system is left out of camera drawing because the UiParticles component added below draws
  // it on the canvas instead.
  system.drawnByCameras = false;
  // Nothing is emitted until something plays the system, so building the popup doesn't start the
  // clouds.
  system.main.playOnAwake = false;
  system.main.loop = false;
  // Without looping, 1.5 seconds at 14 puffs a second is about 21 puffs per play. The last can
  // live 2.4 seconds, so the clouds are gone about 3.9 seconds after the start.
  system.main.duration = 1.5f;
  system.main.startLifetime = {1.6f, 2.4f};
  system.main.startSpeed = {30.0f, 90.0f};
  system.main.startSize = {160.0f, 300.0f};
  // Keeps the clouds moving when the game's time scale is lowered or zero.
  system.main.useUnscaledTime = true;
  system.emission.rateOverTime = 14.0f;
  system.shape.shapeType = engine::ParticleSystemShapeType::Rectangle;
  system.shape.scale = {820.0f, 200.0f, 1.0f};
  // Half a sine wave over the puff's life, with age as a share of it: alpha is 0 at birth, 0.8
  // halfway and practically 0 at the end, so puffs neither pop in nor out.
  system.colorOverLifetime = [](float age) {
    return engine::Color{1, 1, 1, std::sin(age * 3.14159f) * 0.8f};
  };
  go.AddComponent<engine::UiParticles>().sprite = PuffSprite();
  return system;
}

void AddWinPopup(RectTransform& canvas) {
  auto& popup = MenuBuilders::AddPopup<WinPopupController>(canvas, "WinPopup");
  // The click handler holds this Ref instead of the bare reference and tests it at click time, so
  // a click does nothing once the popup is gone. The other popups follow the same pattern.
  engine::Ref<WinPopupController> self(&popup);
  RectTransform& window = *popup._window->GetComponent<RectTransform>();
  RectTransform& visuals = Stretched(window, "Visuals");
  popup.visualsContainer = &visuals.gameObject();
  RectTransform& panel = Panel(visuals, "Panel", {860, 560}, {0, 120});
  popup.tweenAnimation = &GrowTween(panel.gameObject());
  TermLabel(panel, GameViewTerms::kWinTitle, 92.0f, {800, 200}, {0, 120});
  popup._defaultFocusObject = &PanelButton(panel, GameViewTerms::kWinNext, {0, -140}, [self] {
    if (self) self->LoadNextLevel();
  }).gameObject();
}

void AddWorldCompletePopup(RectTransform& canvas) {
  auto& popup = MenuBuilders::AddPopup<WorldCompletePopupController>(canvas, "WorldCompletePopup");
  engine::Ref<WorldCompletePopupController> self(&popup);
  RectTransform& window = *popup._window->GetComponent<RectTransform>();
  // The window is switched on while the catcher and the visuals are each switched off, so the
  // controller can show those two independently through the pointers it is given.
  window.gameObject().SetActive(true);
  // Made before the visuals so that it lies beneath them and leaves the parade button reachable.
  popup.clickCatch = &ClickCatch(window, {});
  RectTransform& visuals = Stretched(window, "Visuals");
  popup.visualsContainer = &visuals.gameObject();
  RectTransform& banner = Panel(visuals, "Banner", {960, 260}, {0, 560});
  popup.worldCompleteTweenAnimation = &GrowTween(banner.gameObject());
  TermLabel(banner, GameViewTerms::kWorldCompleteTitle, 100.0f, {920, 240}, {0, 0});
  // Placed under the visuals and not under the banner, so the button scales only with its own
  // tween and not with the banner's.
  engine::Button& parade = PanelButton(visuals, GameViewTerms::kWorldCompleteParade, {0, -620}, [self] {
    if (self) self->StartPlayback();
  });
  popup.buttonTweenAnimation = &GrowTween(parade.gameObject());
  popup._defaultFocusObject = &parade.gameObject();
  visuals.gameObject().SetActive(false);
}

// Builds the popup for one failure kind. The kind's number picks both the name and the title: a
// value of 1 gives index 0, the name FailPopup1 and the first entry of kFailTitles. A value of 0
// must not be passed, since the unsigned index would wrap to a huge number.
void AddFailPopup(RectTransform& canvas, SimulationResult kind) {
  const auto index = static_cast<std::size_t>(kind) - 1;
  auto& popup = MenuBuilders::AddPopup<FailPopupController>(canvas, "FailPopup" + std::to_string(index + 1));
  engine::Ref<FailPopupController> self(&popup);
  popup._windowType = kind;
  RectTransform& window = *popup._window->GetComponent<RectTransform>();
  window.gameObject().SetActive(true);
  // One handler serves two places, so a tap beside the panel and the try-again button do the same
  // thing.
  auto close = [self] { if (self) self->RequestClosePopup(); };
  popup._clickCatch = &ClickCatch(window, close);

  RectTransform& vignetteRect = Stretched(window, "Vignette");
  engine::Image& vignette = vignetteRect.gameObject().AddComponent<engine::Image>();
  vignette.sprite = VignetteSprite();
  // The vignette covers the whole window on top of the catcher, so it has to let taps through or
  // the catcher would not get them.
  vignette.raycastTarget = false;
  popup._vignette = &vignette;

  RectTransform& visuals = Stretched(window, "Visuals");
  popup._visualsContainer = &visuals.gameObject();
  // Both cloud layers are made before the panel, which puts them behind it. The controller gets
  // them as a list.
  popup._backgroundClouds.emplace_back(&Clouds(visuals, "CloudsLow", {0, -80}));
  popup._backgroundClouds.emplace_back(&Clouds(visuals, "CloudsHigh", {0, 260}));
  RectTransform& panel = Panel(visuals, "Panel", {900, 540}, {0, 100});
  popup._tweenAnimation = &GrowTween(panel.gameObject());
  TermLabel(panel, GameViewTerms::kFailTitles[index], 68.0f, {820, 240}, {0, 110});
  popup._defaultFocusObject = &PanelButton(panel, GameViewTerms::kFailTryAgain, {0, -150}, close).gameObject();
}

}  // namespace

void AddResultPopups(RectTransform& canvas) {
  AddWinPopup(canvas);
  AddWorldCompletePopup(canvas);
  // Walks the kinds by number with both ends included, so the values between them must be
  // consecutive and kFailTitles needs an entry for each. A kind added outside this range gets no
  // popup until the bounds change.
  for (int kind = static_cast<int>(SimulationResult::Jammed); kind <= static_cast<int>(SimulationResult::WrongDonutNotInUI);
       ++kind) {
    AddFailPopup(canvas, static_cast<SimulationResult>(kind));
  }
}

}  // namespace GameScenes
