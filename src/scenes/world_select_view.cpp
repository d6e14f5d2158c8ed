#include "scenes/world_select_view.h"

#include "engine/core/game_object.h"
#include "gameplay/world_selection_manager.h"
#include "input/world_select_input_manager.h"
#include "presentation/templates/donut_box_template.h"

namespace GameScenes {
namespace {
// Away from the boards, so a box never shows behind a stage.
constexpr glm::vec3 kViewPosition{80.0f, 0.0f, -20.0f};
// How far in front of the camera the boxes rest: a box fills a phone's width.
constexpr float kBoxDistance = 20.0f;
constexpr float kSideOffset = 12.0f;

engine::GameObject& Point(engine::Scene& scene, engine::GameObject& parent, const char* name, const glm::vec3& at) {
  engine::GameObject& point = scene.CreateGameObject(name, &parent.transform());
  point.transform().localPosition = at;
  return point;
}
}  // namespace

void AddWorldSelectView(engine::Scene& scene, std::vector<engine::Ref<engine::GameObject>>& viewObjects) {
  DonutBoxTemplate::Register();
  engine::GameObject& view = scene.CreateGameObject("WorldSelect", nullptr, false);
  view.transform().localPosition = kViewPosition;
  auto& manager = view.AddComponent<WorldSelectionManager>();
  view.AddComponent<DMInput::WorldSelectInputManager>();
  engine::GameObject& container = Point(scene, view, "DonutBoxes", {0.0f, 0.0f, kBoxDistance});
  manager._donutBoxContainer = &container;
  manager._midPoint = &Point(scene, container, "MidPoint", {0.0f, 0.0f, 0.0f});
  manager._startPoint = &Point(scene, container, "StartPoint", {kSideOffset, 0.0f, 0.0f});
  manager._endPoint = &Point(scene, container, "EndPoint", {-kSideOffset, 0.0f, 0.0f});
  WorldSelectionManager::InstallInputSeam();
  viewObjects.push_back(engine::Ref<engine::GameObject>(&view));
}

}  // namespace GameScenes
