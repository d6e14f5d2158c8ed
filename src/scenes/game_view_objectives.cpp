// The objective row under the top safe strip: a panel whose container lays
// the placeholders out in a row, the icons that slide between those and an
// anchor above the screen, and the "world - stage" label beside the row.

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh_view.h"
#include "menus/objective_texts.h"
#include "menus/progress_entry.h"
#include "scenes/game_view_ui.h"
#include "scenes/scene_parts.h"

namespace GameScenes {
namespace {

using engine::GameObject;
using engine::RectTransform;

// Both names are used twice, to register in RegisterTemplates and to look up in AddObjectiveRow,
// so the constants keep the two ends in step.
constexpr const char* kIconTemplate = "Objectives/Icon";
constexpr const char* kPlaceholderTemplate = "Objectives/Placeholder";
constexpr glm::vec2 kIconSize{112.0f, 112.0f};

// Reuses a RectTransform that is already there, so it serves bare template roots as well as
// objects from CreateUiObject. Both anchors sit on the parent's top left corner, so the size delta
// is the real size, 112 by 112. Icon, placeholder and off-screen anchor share this setup, so under
// one parent their anchored positions can be compared directly.
RectTransform& TopLeftRect(GameObject& root) {
  RectTransform* rect = root.GetComponent<RectTransform>();
  if (!rect) rect = &root.AddComponent<RectTransform>();
  rect->SetAnchors({0, 1}, {0, 1});
  rect->SetSizeDelta(kIconSize);
  return *rect;
}

void RegisterTemplates() {
  engine::Templates::Register({kPlaceholderTemplate, [](GameObject& root) { TopLeftRect(root); }, true});
  engine::Templates::Register({kIconTemplate, [](GameObject& root) {
                                 RectTransform& rect = TopLeftRect(root);
                                 // Keeps a layout group from giving the icon a slot of its own;
                                 // the placeholder has no such element and so does take part in
                                 // the row.
                                 root.AddComponent<engine::LayoutElement>().ignoreLayout = true;
                                 engine::Image& plate = root.AddComponent<engine::Image>();
                                 plate.shape = engine::ImageShape::Ellipse;
                                 plate.SetColor({1.0f, 0.97f, 0.93f, 0.55f});
                                 plate.raycastTarget = false;
                                 GameObject& view = engine::CreateUiObject("DonutView", rect);
                                 auto& viewRect = *view.GetComponent<RectTransform>();
                                 // Anchors on opposite corners with a zero size delta make the
                                 // view fill the icon and follow its size.
                                 viewRect.SetAnchors({0, 0}, {1, 1});
                                 viewRect.SetSizeDelta({0, 0});
                                 view.AddComponent<engine::UiMeshView>();
                                 root.AddComponent<LerpToTarget>();
                                 root.AddComponent<ProgressEntry>();
                               },
                               true});
}

}  // namespace

void AddObjectiveRow(RectTransform& canvas) {
  // Must come first, because the manager's two template lookups below need the registered names.
  RegisterTemplates();
  GameObject& panelObject = engine::CreateUiObject("ObjectivePanel", canvas);
  auto& panel = *panelObject.GetComponent<RectTransform>();
  panel.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  panel.SetPivot({0.5f, 1.0f});
  panel.SetSizeDelta({1000, 140});
  // Measured from the top centre of the canvas to that of the panel: 40 units left of the middle
  // and 36 below the top edge.
  panel.SetAnchoredPosition({-40, -36});

  GameObject& containerObject = engine::CreateUiObject("Entries", panel);
  auto& container = *containerObject.GetComponent<RectTransform>();
  container.SetAnchors({0, 0}, {1, 1});
  container.SetSizeDelta({0, 0});
  auto& layout = containerObject.AddComponent<engine::HorizontalLayoutGroup>();
  layout.spacing = 10.0f;
  layout.childAlignment = engine::TextAnchor::MiddleCenter;
  layout.childForceExpandWidth = false;
  layout.childForceExpandHeight = false;

  GameObject& anchorObject = engine::CreateUiObject("Offscreen", container);
  RectTransform& anchor = TopLeftRect(anchorObject);
  anchorObject.AddComponent<engine::LayoutElement>().ignoreLayout = true;
  // Counted from the container's top left corner. The container is 1000 wide, so 500 is its
  // middle, and 400 up from a top edge that lies 36 below the canvas top ends 364 above the
  // canvas.
  anchor.SetAnchoredPosition({500, 400});

  auto& manager = panelObject.AddComponent<ProgressEntryManager>();
  manager._offscreenPosition = &anchor;
  manager._progressEntryContainer = &container;
  manager._progressEntryTemplate = engine::Templates::Find(kIconTemplate);
  manager._placeholderTemplate = engine::Templates::Find(kPlaceholderTemplate);

  engine::RichText& level = AddLabel(panel, "", 52.0f, {180, 80}, {580, -70});
  level.SetColor({1.0f, 0.97f, 0.93f, 1.0f});
  panelObject.AddComponent<LevelDisplayConroller>()._levelDisplay = &level;
}

}  // namespace GameScenes
