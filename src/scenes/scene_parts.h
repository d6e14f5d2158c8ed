#pragma once
// Pieces several scene builders place.

#include <string>

#include <glm/vec2.hpp>

namespace engine {
class EventSystem;
class RectTransform;
class RichText;
class Scene;
}  // namespace engine

namespace GameScenes {

// What every scene holds for the platform: the UI's event system with the
// pointer hand-off; returns the event system.
engine::EventSystem& ScenePlatformObjects(engine::Scene& scene);

// The hosted analytics relay every boot scene holds.
void AddAnalyticsRelay(engine::Scene& scene);

// A canvas laid out for the portrait phone screen (1080 x 1920, matched halfway).
engine::RectTransform& AddScreenCanvas(engine::Scene& scene, const std::string& name);

// A centred label that takes no pointer input.
engine::RichText& AddLabel(engine::RectTransform& parent, const std::string& text, float size, glm::vec2 box,
                           glm::vec2 position);

}  // namespace GameScenes
