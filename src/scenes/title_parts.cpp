/*
 * Builds the title's texts and entries as objects in the 3D scene. AddEntry puts a collider and a
 * button on one object and takes its label from AddText; LinkColumn then joins finished entries
 * for navigation.
 */
#include "scenes/title_parts.h"

#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localization.h"
#include "engine/localization/localized_text.h"
#include "engine/render/physics.h"
#include "engine/text/font_asset.h"
#include "engine/text/world_text.h"
#include "menus/animate_text.h"
#include "menus/start_area_button.h"

namespace TitleParts {
namespace {
// Font-size units per world unit of text height.
constexpr float kFontSize = 50.0f;
}  // namespace

engine::WorldText& AddText(engine::GameObject& parent, const std::string& name, const std::string& text, float height,
                           glm::vec3 at, engine::TextAnchor alignment) {
  engine::GameObject& object = parent.scene().CreateGameObject(name, &parent.transform());
  object.transform().localPosition = at;
  // The font size stays at 50 and the object's scale sets the height: 0.8 units gives a scale of
  // 0.016.
  object.transform().localScale = glm::vec3(height / kFontSize);
  auto& label = object.AddComponent<engine::WorldText>();
  label.SetFont(engine::FontAsset::Default());
  label.SetFontSize(kFontSize);
  label.SetAlignment(alignment);
  label.SetWordWrapping(false);
  // The translation is set at once, so the label is right from the start; the LocalizedText added
  // after it keeps the term.
  if (std::string_view(text).starts_with("UI/")) {
    label.SetText(engine::Localization::GetTranslation(text));
    object.AddComponent<engine::LocalizedText>(text);
  } else {
    label.SetText(text);
  }
  return label;
}

StartAreaButton& AddEntry(engine::GameObject& parent, StartAreaType area, const std::string& name,
                          const std::string& term, glm::vec3 at, std::function<void()> onClick, float width) {
  engine::GameObject& object = parent.scene().CreateGameObject(name, &parent.transform());
  object.transform().localPosition = at;
  // Taller than the text, for easier hits: 0.8 x 1.6 = 1.28 units. Entries set closer than that
  // would overlap.
  object.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(width, kEntryHeight * 1.6f, 0.3f));
  // The label is a child, so what animates it leaves the collider alone.
  engine::WorldText& label = AddText(object, "Label", term, kEntryHeight, glm::vec3(0.0f));
  label.gameObject().AddComponent<AnimateText>().disableRender = true;
  auto& button = object.AddComponent<StartAreaButton>();
  button.area = area;
  if (onClick) button._onClick.AddListener(std::move(onClick));
  return button;
}

void LinkColumn(const std::vector<StartAreaButton*>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The ends do not wrap: the first entry gets no link up and the last none down.
    if (i > 0) list[i]->_navigationInfo.selectOnUp = list[i - 1];
    if (i + 1 < list.size()) list[i]->_navigationInfo.selectOnDown = list[i + 1];
  }
}

}  // namespace TitleParts
