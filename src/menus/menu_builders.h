#pragma once
// Scene-building helpers for the windows of the menus and screens:
//
//   auto& menu = MenuBuilders::AddMenu<PauseMenu>(canvas, "PauseMenu");
//   MenuBuilders::AddMenuEntry(menu, "UI/Menu/Resume", [&] { menu.ClosePopup(); });
//   MenuBuilders::AddMenuEntry(menu, "UI/Menu/Options", [] { ... });
//
// A menu is a root object carrying the menu component, with an inactive
// "Window" (canvas group, cloud images, then the "List" of entries). Entries
// stack downwards, link up and down to their neighbours, and the first one is
// the default button and focus. Labels are localisation terms.

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/menu_button.h"
#include "menus/menu_controller_base.h"
#include "menus/orientation_switcher.h"
#include "menus/popup_window_controller.h"

namespace MenuBuilders {

constexpr glm::vec2 kEntrySize{720.0f, 150.0f};
constexpr float kEntrySpacing = 190.0f;
constexpr int kCloudCount = 3;
// The drifting clouds behind a menu are flat shapes: faint, so the entries stand out over them.
constexpr float kCloudAlpha = 0.35f;
// Menus sort above the scrim and the cinematics.
constexpr int kMenuCanvasOrder = 60;

// The root and its inactive window, full-screen under `parent`; returns the window.
engine::GameObject& AddWindowObjects(engine::RectTransform& parent, const std::string& name);
// The canvas group, cloud images and entry list of a menu's window.
void AddMenuVisuals(MenuControllerBase& menu, engine::GameObject& window);

// A plain popup: the component P on a root with an inactive "Window".
template <typename P>
P& AddPopup(engine::RectTransform& parent, const std::string& name) {
  engine::GameObject& window = AddWindowObjects(parent, name);
  P& popup = window.transform().parent()->gameObject().template AddComponent<P>();
  popup._window = &window;
  return popup;
}

// A menu: the component M with its window, canvas group and cloud images.
template <typename M>
M& AddMenu(engine::RectTransform& parent, const std::string& name) {
  engine::GameObject& window = AddWindowObjects(parent, name);
  M& menu = window.transform().parent()->gameObject().template AddComponent<M>();
  menu._window = &window;
  AddMenuVisuals(menu, window);
  return menu;
}

// Appends an entry labelled with `term` below the menu's last one; `onClick`
// is bound to its use (none: an entry that only plays its sound).
MenuButton& AddMenuEntry(MenuControllerBase& menu, const std::string& term, std::function<void()> onClick = {});
// The same in another list of the menu's window (a scrolled one), with its own
// entry size and spacing. The menu's first entry anywhere is its default.
MenuButton& AddListEntry(MenuControllerBase& menu, engine::RectTransform& list, const std::string& term,
                         std::function<void()> onClick, glm::vec2 size, float spacing);

// A canvas whose OrientationSwitcher shows its "Landscape" or "Portrait" child.
engine::RectTransform& AddOrientationCanvas(engine::Scene& scene, const std::string& name, int sortingOrder);

}  // namespace MenuBuilders
