/*
 * Builds the object trees of menus and popups in code. A window is made first, then its visuals
 * and an empty "List", and entries are then appended one at a time, each placed and linked from
 * the children already in the list. Later steps find earlier objects by name or by sibling
 * position, so the child names and the order of creation matter.
 */
#include "menus/menu_builders.h"

#include "engine/core/transform.h"
#include "engine/localization/localized_text.h"
#include "engine/text/rich_text.h"
#include "menus/animate_text.h"

namespace MenuBuilders {

namespace {

// Anchors on the parent's corners with no extra size make the rect fill its parent and follow its
// size.
engine::RectTransform& Stretch(engine::GameObject& go) {
  auto& rect = *go.GetComponent<engine::RectTransform>();
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  return rect;
}

// Null when the menu has no window yet or the window has no "List" child, which AddMenuVisuals
// creates.
engine::RectTransform* ListOf(MenuControllerBase& menu) {
  if (!menu._window) return nullptr;
  engine::Transform* list = menu._window->transform().Find("List");
  return list ? list->gameObject().GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

engine::GameObject& AddWindowObjects(engine::RectTransform& parent, const std::string& name) {
  engine::GameObject& root = engine::CreateUiObject(name, parent);
  Stretch(root);
  engine::GameObject& window = engine::CreateUiObject("Window", *root.GetComponent<engine::RectTransform>());
  Stretch(window);
  // A menu window must start inactive: MenuControllerBase::ShowVisuals returns early for a window
  // that is already active with no fade running, so the first opening would get no fade and no
  // drifting clouds.
  window.SetActive(false);
  return window;
}

void AddMenuVisuals(MenuControllerBase& menu, engine::GameObject& window) {
  auto& windowRect = *window.GetComponent<engine::RectTransform>();
  engine::CanvasGroup& group = window.AddComponent<engine::CanvasGroup>();
  group.alpha = 0.0f;
  menu.canvasGroup = &group;
  // Soft shapes drifting behind the list.
  const glm::vec2 cloudAt[kCloudCount] = {{-260, 260}, {240, 40}, {-120, -300}};
  const glm::vec2 cloudSize[kCloudCount] = {{640, 420}, {560, 380}, {700, 460}};
  for (int i = 0; i < kCloudCount; ++i) {
    engine::GameObject& cloud = engine::CreateUiObject("Cloud" + std::to_string(i), windowRect);
    auto& rect = *cloud.GetComponent<engine::RectTransform>();
    rect.SetSizeDelta(cloudSize[i]);
    rect.SetAnchoredPosition(cloudAt[i]);
    engine::Image& image = cloud.AddComponent<engine::Image>();
    image.shape = engine::ImageShape::Ellipse;
    image.SetColor({1.0f, 1.0f, 1.0f, kCloudAlpha});
    // The clouds lie across the list's area and must not take pointer events meant for the
    // entries.
    image.raycastTarget = false;
    menu.backgroundImages.emplace_back(&image);
  }
  engine::GameObject& list = engine::CreateUiObject("List", windowRect);
  // The height stays zero because entries are placed by their own offsets, not by the size of the
  // list.
  list.GetComponent<engine::RectTransform>()->SetSizeDelta({kEntrySize.x, 0});
}

MenuButton& AddMenuEntry(MenuControllerBase& menu, const std::string& term, std::function<void()> onClick) {
  engine::RectTransform* list = ListOf(menu);
  if (!list) throw std::logic_error("AddMenuEntry: the menu has no entry list");
  return AddListEntry(menu, *list, term, std::move(onClick), kEntrySize, kEntrySpacing);
}

MenuButton& AddListEntry(MenuControllerBase& menu, engine::RectTransform& list, const std::string& term,
                         std::function<void()> onClick, glm::vec2 size, float spacing) {
  // Read before the entry is created, since the new object becomes a child too. Any child counts,
  // so one that is not a button still takes up a slot.
  const int index = static_cast<int>(list.transform().childCount());

  engine::GameObject& entry = engine::CreateUiObject(term, list);
  auto& rect = *entry.GetComponent<engine::RectTransform>();
  rect.SetSizeDelta(size);
  // With the menu's spacing of 190, the third entry has index 2 and sits at -380. Entries are 150
  // high, which leaves 40 between neighbours.
  rect.SetAnchoredPosition({0, -spacing * static_cast<float>(index)});

  engine::Image& plate = entry.AddComponent<engine::Image>();
  plate.shape = engine::ImageShape::RoundedRectangle;
  plate.SetColor({1.0f, 0.97f, 0.93f, 0.92f});

  engine::GameObject& labelObject = engine::CreateUiObject("Label", rect);
  Stretch(labelObject);
  engine::RichText& label = labelObject.AddComponent<engine::RichText>();
  label.SetFontSize(64.0f);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetColor({0.35f, 0.2f, 0.3f, 1.0f});
  label.raycastTarget = false;
  labelObject.AddComponent<engine::LocalizedText>(term);
  labelObject.AddComponent<AnimateText>();

  // After its label, so the entry finds its text animation at creation.
  MenuButton& button = entry.AddComponent<MenuButton>();
  if (onClick) button.onClick.AddListener(std::move(onClick));

  // Only the first entry added to the menu, in whichever list, passes this test, so a default set
  // beforehand is kept.
  if (!menu.defaultButton) {
    menu.defaultButton = &button;
    menu._defaultFocusObject = &entry;
  }
  // Only the child directly above is considered. If it is not a MenuButton, neither link is made
  // and the caller has to join the entries on both sides of it.
  if (engine::Transform* above = index > 0 ? list.transform().GetChild(index - 1) : nullptr) {
    if (MenuButton* previous = above->gameObject().GetComponent<MenuButton>()) {
      previous->navigationInfo.selectOnDown = &button;
      button.navigationInfo.selectOnUp = previous;
    }
  }
  return button;
}

engine::RectTransform& AddOrientationCanvas(engine::Scene& scene, const std::string& name, int sortingOrder) {
  engine::GameObject& canvasObject = scene.CreateGameObject(name);
  auto& rect = canvasObject.AddComponent<engine::RectTransform>();
  canvasObject.AddComponent<engine::CanvasScaler>();
  canvasObject.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  Stretch(engine::CreateUiObject("Landscape", rect));
  Stretch(engine::CreateUiObject("Portrait", rect));
  // Added once both children it switches between exist. The canvas's own rect is returned, so
  // content for one orientation has to be parented under the child of that name.
  canvasObject.AddComponent<OrientationSwitcher>();
  return rect;
}

}  // namespace MenuBuilders
