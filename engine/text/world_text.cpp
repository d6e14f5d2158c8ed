/*
 * Draws a RichText in the world pass by naming the base PopulateDraw, and is registered for that
 * pass only between OnEnable and OnDisable.
 */
#include "engine/text/world_text.h"

#include "engine/core/game_object.h"

namespace engine {

glm::vec3 WorldText::WorldPosition() const { return transform().position(); }

void WorldText::PopulateWorldDraw(UiDrawList& list) { RichText::PopulateDraw(list); }

void WorldText::OnEnable() {
  RichText::OnEnable();
  UiSystem::AddWorldGraphic(this);
}

void WorldText::OnDisable() {
  UiSystem::RemoveWorldGraphic(this);
  RichText::OnDisable();
}

}  // namespace engine
