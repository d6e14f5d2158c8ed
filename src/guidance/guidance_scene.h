#pragma once
// What the game scene holds of guidance: the narrative manager, the two text
// boxes (the game's under the board, and world select's), and one narrative
// per entry of the guidance record with the indicators the entries name.
// The game scene builder calls Build last, after the menus.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "guidance/guidance_record.h"

namespace engine {
class AudioClip;
class GameObject;
class Scene;
}  // namespace engine
class NarrativeBase;
class NarrativeDisplayController;
class NarrativeManager;
class TutorialIndicator;

namespace GuidanceScene {

// Above the scrim and the cinematics, below popups and menus.
inline constexpr int TEXT_BOX_CANVAS_ORDER = 55;

struct Built {
  engine::Ref<NarrativeManager> manager;
  engine::Ref<engine::GameObject> gameTextBox;
  engine::Ref<engine::GameObject> worldSelectTextBox;
  std::map<std::string, engine::Ref<NarrativeBase>> narratives;  // by id
  std::map<std::string, engine::Ref<TutorialIndicator>> indicators;  // by indicator id
};

// A narration clip of the record by resource path; empty or missing (logged): none.
std::shared_ptr<const engine::AudioClip> LoadClip(const std::string& path);

// A text box panel: background, typed text with its shadow, the advance
// button and the click catcher; inactive until a narrative shows it.
engine::GameObject& AddTextBox(engine::RectTransform& canvas, const std::string& name, float anchoredY);

Built Build(engine::Scene& scene, const GuidanceRecord& record);
// The shipped record ("Data/Guidance").
Built Build(engine::Scene& scene);

}  // namespace GuidanceScene
