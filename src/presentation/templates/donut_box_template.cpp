/*
 * Builds a donut box: a body made of plain boxes, a hinged lid, a grid of clickable slots, a title
 * and drifting clouds. Register adds one template without texts and one per world, which differ
 * only in the two text terms they pass to Build. It registers the board templates first, because
 * each slot instantiates the board's donut. Build hands the parts to DonutBoxView, while the lid
 * and the slots move through two animator controllers that, like the meshes, are made on first use
 * and shared by all boxes.
 */
#include "presentation/templates/donut_box_template.h"

#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/animator.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/physics.h"
#include "engine/render/renderer.h"
#include "engine/text/font_asset.h"
#include "engine/text/world_text.h"
#include "menus/title_widgets.h"
#include "presentation/donut_box_view.h"
#include "presentation/templates/board_meshes.h"
#include "presentation/templates/board_templates.h"
#include "presentation/world_button_controller.h"

namespace DonutBoxTemplate {
namespace {

using engine::GameObject;
using Type = engine::AnimatorControllerParameterType;
using engine::ConditionMode;

// The box faces the camera along -z; slots sit in rows from the top.
constexpr float kSpacing = 1.25f;
// One spacing per slot plus a margin of 0.3 on each side.
constexpr float kWidth = SLOTS_PER_ROW * kSpacing + 0.6f;
// Made for three rows, 3 * 1.25 + 0.6 = 4.35, to match BuildSlot, which centres row 1. A fourth
// row would need both changed.
constexpr float kHeight = 3 * kSpacing + 0.6f;
constexpr float kDepth = 1.0f;
// Up and back, behind the box, so the donuts and the title show.
constexpr float kLidOpenDegrees = -100.0f;
// Both the length of the lid's clips and the divisor in their easing, so the swing always ends
// with its clip.
constexpr float kLidSeconds = 0.5f;

GameObject& Child(GameObject& parent, const std::string& name, const glm::vec3& at = glm::vec3(0.0f)) {
  GameObject& go = parent.scene().CreateGameObject(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().localPosition = at;
  return go;
}

// Slot 0 the body, 1 the dark tray and rims, 2 the window strip.
std::shared_ptr<engine::Mesh> BoxMesh() {
  // Centred on the origin and open toward -z, where the separate lid closes it: a back panel at z
  // = kDepth / 2 and four sides.
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    engine::MeshBuilder b;
    const float t = 0.15f;
    b.AddBox(0, {kWidth, kHeight, t}, glm::translate(glm::mat4(1.0f), {0, 0, kDepth / 2}));
    b.AddBox(0, {t, kHeight, kDepth}, glm::translate(glm::mat4(1.0f), {-kWidth / 2, 0, 0}));
    b.AddBox(0, {t, kHeight, kDepth}, glm::translate(glm::mat4(1.0f), {kWidth / 2, 0, 0}));
    b.AddBox(1, {kWidth, t, kDepth}, glm::translate(glm::mat4(1.0f), {0, -kHeight / 2, 0}));
    // The tray lies flat on the back panel: its far face is at 0.4 + 0.025 = 0.425, just where the
    // 0.15 thick panel begins (0.5 - 0.075).
    b.AddBox(1, {kWidth - 0.3f, kHeight - 0.3f, 0.05f}, glm::translate(glm::mat4(1.0f), {0, 0, kDepth / 2 - 0.1f}));
    b.AddBox(2, {kWidth, t, kDepth}, glm::translate(glm::mat4(1.0f), {0, kHeight / 2, 0}));
    return b.Build("Donut box");
  }();
  return mesh;
}

// "Closed" true swings the lid open, false shuts it; "Time" is the clips' speed.
std::shared_ptr<const engine::AnimatorController> LidController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddParameter(DonutBoxView::TIME_PARAM, Type::Float, 1.0f);
    c->AddParameter(DonutBoxView::CLOSED_PARAM, Type::Bool, 0.0f);
    auto turn = [](float from, float to) {
      return [from, to](GameObject& go, float time) {
        // Clamped first, because the smoothstep below leaves the range 0 to 1 for times outside
        // the clip. A quarter of the way in, k = 0.25 gives 0.156, so an opening lid stands at
        // about -16 degrees.
        const float k = std::clamp(time / kLidSeconds, 0.0f, 1.0f);
        const float eased = k * k * (3.0f - 2.0f * k);
        go.transform().localRotation =
            glm::angleAxis(glm::radians(from + (to - from) * eased), glm::vec3(1.0f, 0.0f, 0.0f));
      };
    };
    // The starting state holds the lid at 0 with no movement, so a new box doesn't play a closing
    // swing. Closing ends at the same angle and can simply stay there.
    c->AddState({"Shut", {"shut", kLidSeconds, false, turn(0.0f, 0.0f), {}}, 1.0f, DonutBoxView::TIME_PARAM, {}});
    c->AddState({"Open", {"open", kLidSeconds, false, turn(0.0f, kLidOpenDegrees), {}}, 1.0f,
                 DonutBoxView::TIME_PARAM, {}});
    c->AddState({"Closing", {"closing", kLidSeconds, false, turn(kLidOpenDegrees, 0.0f), {}}, 1.0f,
                 DonutBoxView::TIME_PARAM, {}});
    c->AddTransition("Shut", {"Open", {{DonutBoxView::CLOSED_PARAM, ConditionMode::If}}});
    // Nothing leads back to Shut, so without this transition a box closed once could not be opened
    // again.
    c->AddTransition("Closing", {"Open", {{DonutBoxView::CLOSED_PARAM, ConditionMode::If}}});
    c->AddTransition("Open", {"Closing", {{DonutBoxView::CLOSED_PARAM, ConditionMode::IfNot}}});
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  }();
  return controller;
}

// "Selected" lifts the slot's donut toward the player.
std::shared_ptr<const engine::AnimatorController> SlotController() {
  static const std::shared_ptr<const engine::AnimatorController> controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddParameter(WorldButtonController::SELECTED_PARAM, Type::Bool, 0.0f);
    auto pose = [](float scale, float lift) {
      // Writes the whole scale but only the z of the position, so the x and y that BuildSlot gave
      // each slot survive and one controller can serve them all. Minus z points to the player.
      return [scale, lift](GameObject& go, float) {
        go.transform().localScale = glm::vec3(scale);
        go.transform().localPosition.z = -lift;
      };
    };
    c->AddState({"Idle", {"idle", 0.1f, false, pose(1.0f, 0.0f), {}}, 1.0f, "", {}});
    c->AddState({"Selected", {"selected", 0.1f, false, pose(1.2f, 0.3f), {}}, 1.0f, "", {}});
    c->AddTransition("Idle", {"Selected", {{WorldButtonController::SELECTED_PARAM, ConditionMode::If}}});
    c->AddTransition("Selected", {"Idle", {{WorldButtonController::SELECTED_PARAM, ConditionMode::IfNot}}});
    return std::shared_ptr<const engine::AnimatorController>(std::move(c));
  }();
  return controller;
}

// A padlock: body and shackle, one lit slot.
std::shared_ptr<engine::Mesh> LockMesh() {
  static const std::shared_ptr<engine::Mesh> mesh = [] {
    engine::MeshBuilder b;
    // The body reaches from y = -0.3 to 0.1, and the half ring is placed at y = 0.1, so the
    // shackle stands on its top edge.
    b.AddBox(0, {0.5f, 0.4f, 0.2f}, glm::translate(glm::mat4(1.0f), {0, -0.1f, 0}));
    b.AddHalfTorus(0, 0.16f, 0.05f, 16, 6,
                   glm::rotate(glm::translate(glm::mat4(1.0f), {0, 0.1f, 0}), glm::half_pi<float>(),
                               glm::vec3(1, 0, 0)));
    return b.Build("Box lock");
  }();
  return mesh;
}

void BuildSlot(GameObject& box, DonutBoxView& view, int index) {
  const int row = index / SLOTS_PER_ROW;
  const int column = index % SLOTS_PER_ROW;
  // Centres the grid on the box. The rows sit at y = 1.25, 0 and -1.25 from the top down. Dividing
  // by 2.0f keeps the half step an even row needs: four per row would give x from -1.875 to 1.875.
  const glm::vec3 at{(column - (SLOTS_PER_ROW - 1) / 2.0f) * kSpacing, (1 - row) * kSpacing, 0.0f};
  GameObject& slot = Child(box, "Slot " + std::to_string(index + 1), at);
  auto& button = slot.AddComponent<WorldButtonController>();
  // The Animator sits on the slot itself, so donut, lock and collider are lifted and scaled
  // together.
  button.animator = &slot.AddComponent<engine::Animator>(SlotController());
  button.clickCollider = &slot.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(kSpacing, kSpacing, 0.8f));
  // The board donut's pivot is its cell's corner; its body stands at the middle.
  GameObject& donut = engine::Instantiate(*engine::Templates::Find(BoardTemplates::Donut), &slot.transform());
  donut.transform().localPosition = {-0.5f, -0.5f, 0.0f};
  GameObject& lock = Child(slot, "Lock", {0.0f, -0.1f, -0.75f});
  // Appended in the order of the calls, so lockVisuals[i] belongs to slot i as long as Build
  // counts upward.
  view.lockVisuals.emplace_back(
      &lock.AddComponent<engine::MeshRenderer>(LockMesh(), std::vector{BoardMaterials::Lit()}));
}

void Build(GameObject& root, const std::string& term, const std::string& demoTerm) {
  auto& view = root.AddComponent<DonutBoxView>();
  view.boxTerm = term;
  view.demoBoxTerm = demoTerm;
  GameObject& body = Child(root, "Box");
  view._boxRenderer = &body.AddComponent<engine::MeshRenderer>(
      BoxMesh(), std::vector{BoardMaterials::Lit(), BoardMaterials::Lit(), BoardMaterials::Lit()});
  // The lid hinges on the box's top front edge.
  GameObject& hinge = Child(root, "Lid", {0.0f, kHeight / 2, -kDepth / 2});
  view._animator = &hinge.AddComponent<engine::Animator>(LidController());
  // Hung half a height below the hinge, so the panel's middle is level with the box while its top
  // edge lies on the axis. Turning the hinge then swings the lid about that edge and not about its
  // middle.
  GameObject& lid = Child(hinge, "Panel", {0.0f, -kHeight / 2, 0.0f});
  lid.AddComponent<engine::MeshRenderer>(engine::Meshes::Box({kWidth, kHeight, 0.08f}),
                                         std::vector{BoardMaterials::Lit()});
  for (int i = 0; i < SLOT_COUNT; ++i) BuildSlot(root, view, i);

  GameObject& clouds = Child(root, "Clouds", {0.0f, -kHeight / 2, 0.5f});
  auto& particles = clouds.AddComponent<engine::ParticleSystem>();
  // At 6 a second and 3 s of life, about 18 clouds are in the air at once. The emitting area is
  // 0.5 wider than the box on each side.
  particles.main.startLifetime = {3.0f};
  particles.main.startSpeed = {0.2f};
  particles.main.startSize = {1.2f};
  particles.emission.rateOverTime = 6.0f;
  particles.shape.shapeType = engine::ParticleSystemShapeType::Rectangle;
  particles.shape.scale = {kWidth + 1.0f, 0.5f, 0.5f};
  particles.material = BoardMaterials::Particle();
  view._cloudParticles = &particles;

  GameObject& title = Child(root, "Title", {0.0f, kHeight / 2 + 0.9f, -kDepth / 2});
  // The text is set at size 48 and scaled down here, so its height in the scene depends on both
  // numbers.
  title.transform().localScale = glm::vec3(0.02f);
  auto& text = title.AddComponent<engine::WorldText>();
  text.SetFont(engine::FontAsset::Default());
  text.SetFontSize(48.0f);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  view._worldDisplay = &text;
  TitleWidgets::AddWorldArrows(root, kWidth / 2 + 0.8f);
}

}  // namespace

void Register() {
  // The plain name is the first one registered here, so finding it means the world templates were
  // handled too.
  if (engine::Templates::Find(Name)) return;
  BoardTemplates::RegisterAll();
  engine::Templates::Register({Name, [](GameObject& root) { Build(root, "", ""); }, true});
  // Worlds count from 1, in the template's name as well as in both terms. The strings are captured
  // by value, since they end with each turn of the loop while the template lives on.
  for (int world = 1; world <= WORLD_COUNT; ++world) {
    const std::string term = "UI/WorldSelect/World" + std::to_string(world);
    const std::string demoTerm = "UI/WorldSelect/DemoWorld" + std::to_string(world);
    engine::Templates::Register(
        {Name + std::to_string(world), [term, demoTerm](GameObject& root) { Build(root, term, demoTerm); }, true});
  }
}

}  // namespace DonutBoxTemplate
