#pragma once
// Pieces of the title screen's scene content: texts and entries placed in the
// 3D scene. Positions are local to the parent; the camera looks along +z.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/text/rich_text.h"
#include "menus/start_area_type.h"

namespace engine {
class GameObject;
class WorldText;
}  // namespace engine
class StartAreaButton;

namespace TitleParts {

constexpr float kEntryHeight = 0.8f;
constexpr float kRowHeight = 0.5f;

// A text `height` world units tall; a term ("UI/...") is localised, anything else shown as it is.
engine::WorldText& AddText(engine::GameObject& parent, const std::string& name, const std::string& text, float height,
                           glm::vec3 at, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);

// An entry of `area`: a collider `width` wide, its waving label, `onClick` bound to its use.
StartAreaButton& AddEntry(engine::GameObject& parent, StartAreaType area, const std::string& name,
                          const std::string& term, glm::vec3 at, std::function<void()> onClick, float width = 7.0f);

// Links the entries top down, each to its neighbours.
void LinkColumn(const std::vector<StartAreaButton*>& entries);

// The settings rows of one title settings area, top down from `top`, each an
// entry whose use, left and right change its setting; then Back.
// `page` is Visuals, Audio, Gameplay or Accessibility.
StartAreaButton& AddSettingsRows(engine::GameObject& parent, StartAreaType page, float top,
                                 std::function<void()> onBack);

}  // namespace TitleParts
