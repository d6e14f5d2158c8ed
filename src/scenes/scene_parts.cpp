/*
 * Builds the small pieces that scene builders share: the event system, the analytics relay, a
 * portrait canvas and a label. Each function creates its objects in the scene or under the parent
 * it is given, and the references returned belong to those objects. A canvas from AddScreenCanvas
 * can serve directly as the parent of AddLabel.
 */
#include "scenes/scene_parts.h"

#include "achievements/analytics_relay.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_to_ui.h"
#include "engine/ui/rect_transform.h"

namespace GameScenes {

engine::EventSystem& ScenePlatformObjects(engine::Scene& scene) {
  engine::GameObject& events = scene.CreateGameObject("EventSystem");
  engine::EventSystem& system = events.AddComponent<engine::EventSystem>();
  events.AddComponent<engine::PointerToUi>();
  return system;
}

void AddAnalyticsRelay(engine::Scene& scene) {
  // Kept across scene loads; the one of a later boot scene destroys itself.
  scene.CreateGameObject("AnalyticsRelay").AddComponent<AnalyticsRelay>().analyticsEnabled = true;
}

engine::RectTransform& AddScreenCanvas(engine::Scene& scene, const std::string& name) {
  using namespace engine;
  GameObject& canvasObject = scene.CreateGameObject(name);
  canvasObject.AddComponent<RectTransform>();
  // The scaler gets its reference size before the Canvas is added, so the canvas finds it already
  // configured.
  CanvasScaler& scaler = canvasObject.AddComponent<CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  canvasObject.AddComponent<Canvas>();
  return *canvasObject.GetComponent<RectTransform>();
}

engine::RichText& AddLabel(engine::RectTransform& parent, const std::string& text, float size, glm::vec2 box,
                           glm::vec2 position) {
  using namespace engine;
  // The text also names the object. It is shown as given, without the term lookup that
  // TitleParts::AddText does.
  GameObject& go = CreateUiObject(text, parent);
  auto& rect = *go.GetComponent<RectTransform>();
  rect.SetSizeDelta(box);
  rect.SetAnchoredPosition(position);
  RichText& label = go.AddComponent<RichText>();
  label.SetFontSize(size);
  label.SetAlignment(TextAnchor::MiddleCenter);
  label.SetText(text);
  label.raycastTarget = false;
  return label;
}

}  // namespace GameScenes
