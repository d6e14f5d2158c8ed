/*
 * Builds the game objects for the pieces of a donut factory board and paints the floor under them.
 * RegisterAll stores one build function per template name; each function fills a given root with
 * meshes, effects and view components, and hands the views pointers to the objects they drive.
 * Animated pieces get a controller whose clips are plain functions writing a transform, so the
 * node that carries the Animator decides what moves. The floor works differently: a FloorTileView
 * draws nothing and writes its colours to a BoardFloorSurface shared by its siblings, which turns
 * them into one texture.
 */
#include "presentation/templates/board_templates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/render/animator.h"
#include "engine/render/keyframes.h"
#include "engine/render/particle_system.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/donut_view.h"
#include "presentation/pool_poolable_instance.h"
#include "presentation/shared_materials.h"
#include "presentation/station_views.h"
#include "presentation/templates/board_meshes.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorState;
using engine::ConditionMode;
using engine::GameObject;
using engine::MeshRenderer;
using Type = engine::AnimatorControllerParameterType;

// The position is written after the parenting, so `at` is an offset in the parent's own space.
GameObject& Child(GameObject& parent, const char* name, const glm::vec3& at = glm::vec3(0.0f)) {
  GameObject& go = parent.scene().CreateGameObject(name);
  go.transform().SetParent(&parent.transform(), false);
  go.transform().localPosition = at;
  return go;
}

// `slots` is the number of materials handed to the renderer and isn't read from the mesh, so a
// mesh that gains a slot needs its caller changed too. Lit() is evaluated once and copied, so all
// slots start with the same material pointer until SetMaterial replaces one.
MeshRenderer& Part(GameObject& parent, const char* name, const std::shared_ptr<engine::Mesh>& mesh, int slots,
                   const glm::vec3& at = glm::vec3(0.0f)) {
  GameObject& go = Child(parent, name, at);
  std::vector<std::shared_ptr<engine::Material>> materials(static_cast<std::size_t>(slots), BoardMaterials::Lit());
  return go.AddComponent<MeshRenderer>(mesh, std::move(materials));
}

// The cell's middle, turned by RotatableObject.
GameObject& View(GameObject& root) {
  GameObject& view = Child(root, "View", {0.5f, 0.5f, 0.0f});
  // The component sits on the root but is pointed at the child, so the root stays on the cell's
  // corner whichever way the piece faces. Each call adds a child and a component, so a builder
  // calls View once and passes the result on.
  root.AddComponent<RotatableObject>()._viewObject = &view;
  return view;
}

// Four corner pieces at the view's corners: exit left, exit right, entrance right, entrance left.
std::vector<GameObject*> Corners(GameObject& view) {
  const glm::vec3 at[] = {{-0.44f, 0.44f, -0.07f}, {0.44f, 0.44f, -0.07f}, {0.44f, -0.44f, -0.07f},
                          {-0.44f, -0.44f, -0.07f}};
  const char* names[] = {"ExitLeftCorner", "ExitRightCorner", "EntranceRightCorner", "EntranceLeftCorner"};
  std::vector<GameObject*> corners;
  // names[i] and at[i] run in step: index 0 is the upper left at (-0.44, 0.44), then clockwise to
  // the lower left. The exit side is high y and the entrance side low y. BuildBelt and SetCorners
  // pick by index, so a new order here would swap the corners there.
  for (int i = 0; i < 4; ++i) corners.push_back(&Part(view, names[i], BoardMeshes::CornerPiece(), 1, at[i]).gameObject());
  return corners;
}

// Needs the four objects in the order Corners returns them; the indices aren't checked. The flag
// is raised together with the pointers, so a station whose builder skips this call keeps the
// defaults of both.
void SetCorners(StationViewBase& station, const std::vector<GameObject*>& c) {
  station.hasRoundyBits = true;
  station.exitLeftRoundyBit = c[0];
  station.exitRightRoundyBit = c[1];
  station.entranceRightRoundyBit = c[2];
  station.entranceLeftRoundyBit = c[3];
}

// Gives one entry per object in the order passed in, so a controller that picks a renderer by
// index depends on the order of the caller's list.
std::vector<engine::Ref<engine::Renderer>> RenderersOf(const std::vector<GameObject*>& objects) {
  std::vector<engine::Ref<engine::Renderer>> out;
  for (GameObject* go : objects) out.emplace_back(go->GetComponent<engine::Renderer>());
  return out;
}

// A press: the body dips toward the board and back over the clip.
std::shared_ptr<const AnimatorController> StampController(const glm::vec3& travel) {
  // Indexing makes an empty entry for a new travel, and a map's references stay valid, so the
  // finished controller is stored through `slot` at the end. The key compares floats exactly: the
  // topping stations' (0, 0, 0.12) and the pusher's (0, 0.3, 0) give two controllers, each shared
  // by its pieces.
  static std::map<std::tuple<float, float, float>, std::shared_ptr<const AnimatorController>> cache;
  auto& slot = cache[{travel.x, travel.y, travel.z}];
  if (slot) return slot;
  auto c = std::make_shared<AnimatorController>();
  c->AddParameter(StampingStationView::STAMP_ID, Type::Trigger);
  // With the default speed of 4 the 1.33 s press takes about 0.33 s.
  c->AddParameter(StationViewBase::SPEED_ID, Type::Float, 4.0f);
  // Idle keeps writing a zero offset, which is the body's home only because Part placed it at
  // zero. A body built with another offset would be pulled back to the view's middle.
  c->AddState({"Idle", {"idle", 1.0f, true, [](GameObject& go, float) { go.transform().localPosition = {}; }, {}},
               1.0f, "", {}});
  // A weight on `travel`, not a distance: 0 at the start, 1 at 0.55 s and 0 again at 1.33 s. With
  // a travel of 0.12 along z the body is 0.12 deep at 0.55 s, and its way back takes longer than
  // its way down.
  engine::Keyframes<float> press{{0.0f, 0.0f}, {0.55f, 1.0f}, {1.33f, 0.0f}};
  c->AddState({"Stamp",
               {"stamp", 1.33f, false,
                [press, travel](GameObject& go, float t) { go.transform().localPosition = travel * press.Evaluate(t); },
                {}},
               1.0f,
               StationViewBase::SPEED_ID,
               {}});
  c->AddTransition("Idle", {"Stamp", {{StampingStationView::STAMP_ID, ConditionMode::If}}});
  // No condition here: the way back waits for the end of the clip, where the press weight is 0
  // again, so the switch to Idle makes no jump.
  c->AddTransition("Stamp", {"Idle", {}, true, 1.0f});
  slot = c;
  return c;
}

// "State": the body turned about the board normal by the state's angle.
std::shared_ptr<const AnimatorController> StateController(float bothDown, float vertical, float horizontal) {
  // The angles are captured inside the clips, so pieces with different angles need different
  // controllers. Each call builds a new one: the splitter asks for 0, 30 and -30 degrees, the
  // turntable for 45, 0 and 90.
  auto c = std::make_shared<AnimatorController>();
  // The default 2 is the index of "HorizontalDown", which is also the first state added below. The
  // two have to agree, or the any-state transitions would leave the starting state at once.
  c->AddParameter(TogglingStationView::STATE_ID, Type::Int, 2.0f);
  c->AddParameter(StationViewBase::SPEED_ID, Type::Float, 4.0f);
  const char* names[] = {"BothDown", "VerticalDown", "HorizontalDown"};
  const float angles[] = {bothDown, vertical, horizontal};
  // The default state first: a splitter rests horizontal.
  for (int i : {2, 0, 1}) {
    // Copied into the clip by value, because the controller outlives this loop and its arrays.
    float angle = glm::radians(angles[i]);
    c->AddState({names[i],
                 {names[i], 1.33f, false,
                  [angle](GameObject& go, float) {
                    // The time is ignored: every sample writes the same absolute angle about z, so
                    // the speed parameter doesn't change the pose.
                    go.transform().localRotation = glm::angleAxis(angle, glm::vec3(0, 0, 1));
                  },
                  {}},
                 1.0f,
                 StationViewBase::SPEED_ID,
                 {}});
  }
  // The parameter's value is the index into `names`: 0 both down, 1 vertical, 2 horizontal.
  // Any-state transitions let each state reach the others directly, so whoever sets STATE_ID only
  // has to use this numbering.
  for (int i = 0; i < 3; ++i) {
    c->AddAnyStateTransition({names[i], {{TogglingStationView::STATE_ID, ConditionMode::Equals, float(i)}}});
  }
  return c;
}

// Spawn in grows the donut from nothing; leaving shrinks it (a wrong donut with a shake).
// The torus lies flat on the board.
const glm::quat kDonutLying = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1, 0, 0));

// One controller serves all donuts, which works because the clips keep no data of their own and
// act on the object passed to them. The states share localScale: SpawnIn raises it, Shown holds it
// at 1, and the two ways out bring it to 0.
std::shared_ptr<const AnimatorController> DonutController() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->AddParameter(DonutView::SPAWN_IN_TRIGGER, Type::Trigger);
    c->AddParameter(DonutView::SPAWN_OUT_SUCCESS_TRIGGER, Type::Trigger);
    c->AddParameter(DonutView::SPAWN_OUT_FAILURE_TRIGGER, Type::Trigger);
    c->AddParameter(DonutView::SPEED_MULTIPLIER_PARAM, Type::Float, 1.0f);
    auto scale = [](float s) { return [s](GameObject& go, float) { go.transform().localScale = glm::vec3(s); }; };
    c->AddState({"Shown", {"shown", 1.0f, true, scale(1.0f), {}}, 1.0f, "", {}});
    // The 0.2 in the divisor is the clip's length again, so both must change together. At t = 0.1
    // the scale is 0.5, and min stops it at full size if the time runs past the end.
    c->AddState({"SpawnIn",
                 {"spawnIn", 0.2f, false,
                  [](GameObject& go, float t) { go.transform().localScale = glm::vec3(std::min(1.0f, t / 0.2f)); },
                  {}},
                 1.0f,
                 DonutView::SPEED_MULTIPLIER_PARAM,
                 {}});
    // SpawnIn in reverse: at t = 0.15 the scale is 0.25. max holds it at 0, since a negative scale
    // would turn the mesh inside out.
    c->AddState({"SpawnOutSuccess",
                 {"spawnOutSuccess", 0.2f, false,
                  [](GameObject& go, float t) { go.transform().localScale = glm::vec3(std::max(0.0f, 1 - t / 0.2f)); },
                  {}},
                 1.0f,
                 DonutView::SPEED_MULTIPLIER_PARAM,
                 {}});
    // Shrinks over 0.4 s, twice as long as a success, to leave time for the shake. The shake is
    // 0.4 rad, about 23 degrees, to either side; sin(40t) repeats about every 0.16 s, which makes
    // some two and a half swings. It is multiplied on the right of kDonutLying, so it turns about
    // the donut's own z axis and not the board's.
    c->AddState({"SpawnOutFailure",
                 {"spawnOutFailure", 0.4f, false,
                  [](GameObject& go, float t) {
                    go.transform().localScale = glm::vec3(std::max(0.0f, 1 - t / 0.4f));
                    // Rocks while it lies on the board.
                    go.transform().localRotation =
                        kDonutLying * glm::angleAxis(0.4f * std::sin(t * 40.0f), glm::vec3(0, 0, 1));
                  },
                  {}},
                 1.0f,
                 DonutView::SPEED_MULTIPLIER_PARAM,
                 {}});
    // These start from any state, so a donut can be sent out while it is still growing.
    c->AddAnyStateTransition({"SpawnIn", {{DonutView::SPAWN_IN_TRIGGER, ConditionMode::If}}});
    c->AddAnyStateTransition({"SpawnOutSuccess", {{DonutView::SPAWN_OUT_SUCCESS_TRIGGER, ConditionMode::If}}});
    c->AddAnyStateTransition({"SpawnOutFailure", {{DonutView::SPAWN_OUT_FAILURE_TRIGGER, ConditionMode::If}}});
    // Only SpawnIn moves on by itself. The two ways out have no such transition, so the donut
    // stays at scale 0 until SPAWN_IN_TRIGGER is set again.
    c->AddTransition("SpawnIn", {"Shown", {}, true, 1.0f});
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

// A short burst that waits to be played: 24 particles a second for 0.25 s makes about 6, below the
// cap of 8. Each lives 0.5 s, so the puff is gone about 0.75 s after it starts. The z offset of
// -0.5 puts it in front of the piece.
engine::ParticleSystem& Puff(GameObject& parent, const char* name) {
  GameObject& go = Child(parent, name, {0, 0, -0.5f});
  auto& ps = go.AddComponent<engine::ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.loop = false;
  ps.main.duration = 0.25f;
  ps.main.startLifetime = engine::MinMax{0.5f};
  ps.main.startSpeed = engine::MinMax{0.6f};
  ps.main.startSize = engine::MinMax{0.25f};
  ps.main.maxParticles = 8;
  ps.emission.rateOverTime = 24.0f;
  ps.shape.shapeType = engine::ParticleSystemShapeType::Sphere;
  ps.shape.radius = 0.2f;
  ps.material = BoardMaterials::Particle();
  return ps;
}

// Pusher and exit hats: the container sits above the piece; the handle turns with the piece.
void AddIcon(GameObject& root, GameObject& view) {
  GameObject& handle = Child(view, "IconHandle");
  // The offset runs along z only, so turning the handle about z leaves the container above the
  // middle of the piece.
  GameObject& container = Child(handle, "IconContainer", {0, 0, -0.6f});
  auto& icon = root.AddComponent<IconController>();
  icon.rotationHandle = &handle;
  icon.iconContainer = &container;
}

// ---- Builders -----------------------------------------------------------

void BuildBelt(GameObject& root) {
  GameObject& view = View(root);
  Part(view, "Belt", BoardMeshes::Belt(), 4).SetMaterial(0, SharedMaterials::Get(SharedMaterials::BELT_BED));
  auto& belt = root.AddComponent<BeltView>();
  // The rail mesh is used unturned for the left and right edges, so it runs along y; `across`
  // gives it a quarter turn for the entrance and exit edges.
  auto rail = [&](const char* name, const glm::vec3& at, bool across) {
    MeshRenderer& r = Part(view, name, BoardMeshes::BeltRail(), 1, at);
    if (across) r.transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    return &r.gameObject();
  };
  // Rails in the controller's order: entrance, exit, left, right.
  belt.entranceBeltEdge = rail("EntranceRail", {0, -0.47f, -0.15f}, true);
  belt.exitBeltEdge = rail("ExitRail", {0, 0.47f, -0.15f}, true);
  belt.leftBeltEdge = rail("LeftRail", {-0.47f, 0, -0.15f}, false);
  belt.rightBeltEdge = rail("RightRail", {0.47f, 0, -0.15f}, false);
  auto corners = Corners(view);
  // The same indices as in SetCorners: 0 and 1 on the exit side, 2 and 3 on the entrance side,
  // with the right one before the left there.
  belt.exitLeftRoundyBit = corners[0];
  belt.exitRightRoundyBit = corners[1];
  belt.entranceRightRoundyBit = corners[2];
  belt.entranceLeftRoundyBit = corners[3];
  auto& controller = root.AddComponent<ConveyorMaterialController>();
  // Reads the four edges back from the belt, so it has to come after they are assigned. The order
  // is again entrance, exit, left, right.
  controller.edgeRenderers = RenderersOf({belt.entranceBeltEdge.get(), belt.exitBeltEdge.get(),
                                          belt.leftBeltEdge.get(), belt.rightBeltEdge.get()});
}

// A wall needs no more than a mesh that can be turned, so it gets no station view and no material
// controller, and its slot keeps the Lit material.
void BuildWall(GameObject& root) { Part(View(root), "Wall", BoardMeshes::Wall(), 1); }
void BuildWallCorner(GameObject& root) { Part(View(root), "Wall", BoardMeshes::WallCorner(), 1); }

// No View child and no mesh: the tile looks up the board's surface when its colours are first set.
void BuildFloor(GameObject& root) { root.AddComponent<FloorTileView>(); }

// The four topping stations share mesh, press, sound and puff; the material controller given as
// `Controller` is the only difference between them.
template <typename Controller>
void BuildToppingStation(GameObject& root) {
  GameObject& view = View(root);
  MeshRenderer& body = Part(view, "Station", BoardMeshes::ToppingStation(), 3);
  auto& station = root.AddComponent<StampingStationView>();
  // The Animator goes on the body and not on the view: its clips write localPosition, and Idle's
  // zero would pull the view off the middle of its cell.
  station._animator = &body.gameObject().AddComponent<Animator>(StampController({0, 0, 0.12f}));
  station.soundEffectToPlay = SoundEffectType::StationPress;
  auto& puff = root.AddComponent<ParticleView>();
  puff._particleSystem = &Puff(view, "Puff");
  root.AddComponent<Controller>();
}

void BuildPusher(GameObject& root) {
  GameObject& view = View(root);
  MeshRenderer& body = Part(view, "Pusher", BoardMeshes::Pusher(), 2);
  auto& station = root.AddComponent<StampingStationView>();
  // Travels 0.3 along the body's parent's y, toward the exit side. As the body hangs below the
  // view, the push turns with the piece.
  station._animator = &body.gameObject().AddComponent<Animator>(StampController({0, 0.3f, 0}));
  station.soundEffectToPlay = SoundEffectType::StationPush;
  AddIcon(root, view);
  root.AddComponent<PusherStationMaterialController>();
}

void BuildSplitter(GameObject& root) {
  GameObject& view = View(root);
  MeshRenderer& body = Part(view, "Splitter", BoardMeshes::Splitter(), 2);
  auto& station = root.AddComponent<TogglingStationView>();
  // The gate swings toward the side it lets donuts out of.
  station._animator = &body.gameObject().AddComponent<Animator>(StateController(0.0f, 30.0f, -30.0f));
  station.soundEffectToPlay = SoundEffectType::StationToggle;
  root.AddComponent<ToggleMaterialController>();
}

void BuildTurntable(GameObject& root) {
  GameObject& view = View(root);
  MeshRenderer& body = Part(view, "Turntable", BoardMeshes::Turntable(), 4);
  auto& station = root.AddComponent<TogglingStationView>();
  // The table itself turns: 45 degrees when both are down, 0 for vertical, and 90 for horizontal,
  // in which it starts.
  station._animator = &body.gameObject().AddComponent<Animator>(StateController(45.0f, 0.0f, 90.0f));
  station.soundEffectToPlay = SoundEffectType::StationTurntable;
  // The corners hang from the view and not from the body, so they stay in place while the animator
  // turns the table.
  auto corners = Corners(view);
  SetCorners(station, corners);
  root.AddComponent<TurntableStationMaterialController>().cornerRenderers = RenderersOf(corners);
}

void BuildFixedWall(GameObject& root) {
  Part(View(root), "FixedWall", BoardMeshes::FixedWall(), 2);
  root.AddComponent<FixedWallStationMaterialController>();
}

void BuildOven(GameObject& root) {
  GameObject& view = View(root);
  Part(view, "Oven", BoardMeshes::Oven(), 4);
  root.AddComponent<StartStationMaterialController>();
  // Puff switches off playOnAwake, so both puffs stay still until this component plays them.
  auto& puffs = root.AddComponent<PlayParticlesOnOvenFirstUse>();
  puffs.particleSystems.emplace_back(&Puff(view, "ChimneyPuff"));
  puffs.particleSystems.emplace_back(&Puff(view, "DoorPuff"));
}

void BuildExit(GameObject& root) {
  GameObject& view = View(root);
  Part(view, "Exit", BoardMeshes::Exit(), 3);
  // The station gets no _animator, as on both teleporters: the body of these pieces has no press
  // clip.
  auto& station = root.AddComponent<StampingStationView>();
  SetCorners(station, Corners(view));
  AddIcon(root, view);
  root.AddComponent<ParticleView>()._particleSystem = &Puff(view, "Puff");
  root.AddComponent<EndStationMaterialController>();
}

void AddTeleporterEffects(GameObject& root, GameObject& view) {
  auto& effects = root.AddComponent<TeleporterEffectsController>();
  // Three rings around the same middle, the largest first. They share the name "Effect", so the
  // list is the way to tell them apart.
  const float scales[] = {1.0f, 0.8f, 0.6f};
  for (int i = 0; i < 3; ++i) {
    MeshRenderer& ring = Part(view, "Effect", BoardMeshes::EffectRing(), 1);
    ring.SetMaterial(0, BoardMaterials::Particle());
    ring.transform().localScale = glm::vec3(scales[i], scales[i], 1.0f);
    ring.castShadows = false;
    effects.teleporterEffects.emplace_back(&ring.gameObject());
  }
}

void BuildTeleportEntrance(GameObject& root) {
  GameObject& view = View(root);
  Part(view, "TeleportEntrance", BoardMeshes::TeleportEntrance(), 3);
  auto& station = root.AddComponent<StampingStationView>();
  station.soundEffectToPlay = SoundEffectType::StationTeleportAway;
  auto corners = Corners(view);
  SetCorners(station, corners);
  AddTeleporterEffects(root, view);
  root.AddComponent<TeleportEntranceMaterialController>().cornerRenderers = RenderersOf(corners);
}

void BuildTeleportExit(GameObject& root) {
  GameObject& view = View(root);
  Part(view, "TeleportExit", BoardMeshes::TeleportExit(), 4);
  // This piece has no corners, so SetCorners isn't called and hasRoundyBits keeps its default.
  auto& station = root.AddComponent<StampingStationView>();
  station.soundEffectToPlay = SoundEffectType::StationTeleportReturn;
  AddTeleporterEffects(root, view);
  root.AddComponent<TeleportExitMaterialController>();
}

// The hat's layers stand on one another; each takes its own material when the view wakes.
void BuildHat(GameObject& root) {
  // Unlike the board pieces, the hat is centred on its root and has no half-cell offset. Its parts
  // all sit at the body's origin, so the stacking comes from the meshes themselves.
  GameObject& body = Child(root, "Hat");
  body.transform().localRotation = glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1, 0, 0));
  body.transform().localScale = glm::vec3(0.6f);
  auto& icon = root.AddComponent<IconView>();
  icon._cakeIcon = &Part(body, "Cake", BoardMeshes::DonutCake(), 1).gameObject();
  icon._frostingIcon = &Part(body, "Frosting", BoardMeshes::DonutFrosting(), 1).gameObject();
  icon._sprinklesIcon = &Part(body, "Sprinkles", BoardMeshes::DonutSprinkles(), 1).gameObject();
  icon._whippedCreamIcon = &Part(body, "WhippedCream", BoardMeshes::DonutCream(), 1).gameObject();
  icon._cherryIcon = &Part(body, "Cherry", BoardMeshes::DonutCherry(), 2).gameObject();
}

void BuildDonut(GameObject& root) {
  // Turned about the cell's middle, so a turned donut stays on its cell.
  GameObject& turn = Child(root, "Turn", {0.5f, 0.5f, 0.0f});
  // Turn and body are separate nodes because both get rotated: _turnObject is the view's to turn,
  // while the clips write the body's localRotation and localScale. On a single node the shake
  // would overwrite the donut's direction.
  GameObject& body = Child(turn, "Donut", {0.0f, 0.0f, -0.3f});
  body.transform().localRotation = kDonutLying;
  body.AddComponent<Animator>(DonutController());
  auto& donut = root.AddComponent<DonutView>();
  donut._turnObject = &turn;
  MeshRenderer& cake = Part(body, "Cake", BoardMeshes::DonutCake(), 1);
  MeshRenderer& frosting = Part(body, "Frosting", BoardMeshes::DonutFrosting(), 1);
  MeshRenderer& sprinkles = Part(body, "Sprinkles", BoardMeshes::DonutSprinkles(), 1);
  MeshRenderer& cream = Part(body, "WhippedCream", BoardMeshes::DonutCream(), 1);
  MeshRenderer& cherry = Part(body, "Cherry", BoardMeshes::DonutCherry(), 2);
  cake.SetMaterial(0, SharedMaterials::Get(SharedMaterials::CAKE));
  frosting.SetMaterial(0, SharedMaterials::Get(SharedMaterials::FROSTING));
  sprinkles.SetMaterial(0, SharedMaterials::Get(SharedMaterials::SPRINKLES));
  cream.SetMaterial(0, SharedMaterials::Get(SharedMaterials::WHIPPED_CREAM));
  cherry.SetMaterial(0, SharedMaterials::Get(SharedMaterials::CHERRY_DARK));
  cherry.SetMaterial(1, SharedMaterials::Get(SharedMaterials::CHERRY_LIGHT));
  // DonutView holds each layer twice, as an object and as a renderer. Both must come from the same
  // Part, so a new layer needs a pair here.
  donut._cakeView = &cake.gameObject();
  donut._frostingView = &frosting.gameObject();
  donut._sprinklesView = &sprinkles.gameObject();
  donut._creamView = &cream.gameObject();
  donut._cherryView = &cherry.gameObject();
  donut._cakeRenderer = &cake;
  donut._frostingRenderer = &frosting;
  donut._sprinklesRenderer = &sprinkles;
  donut._whippedCreamRenderer = &cream;
  donut._cherryRederer = &cherry;
  donut._emptyCakeMaterial = BoardMaterials::EmptyCake();
}

}  // namespace

namespace BoardTemplates {

// Kept by hand: a new template needs its constant in the header, an entry here and an add() in
// RegisterAll.
const std::vector<const char*>& Names() {
  static const std::vector<const char*> names{Belt,   WallCorner, WallSide, Floor,     FrostingStation,
                                              SprinkleStation, WhippedCreamStation, CherryStation, Pusher,
                                              Splitter, Turntable, FixedWall, Oven, Exit, TeleportEntrance,
                                              TeleportExit, Hat, Donut};
  return names;
}

void RegisterAll() {
  // Belt stands for the whole set: it is the first name added below, so finding it means an
  // earlier call has been here.
  if (engine::Templates::Find(Belt)) return;
  // Every root carries its pool's settings: uncapped, released with the scene.
  auto add = [](const char* name, void (*build)(GameObject&)) {
    // `build` is captured by value, since the stored function runs long after this call. The pool
    // component goes on before the piece's own parts.
    engine::Templates::Register({name, [build](GameObject& root) {
                                   root.AddComponent<Pooling::PoolableInstance>();
                                   build(root);
                                 },
                                 true});
  };
  add(Belt, BuildBelt);
  add(WallCorner, BuildWallCorner);
  add(WallSide, BuildWall);
  add(Floor, BuildFloor);
  add(FrostingStation, BuildToppingStation<FrostingStationMaterialController>);
  add(SprinkleStation, BuildToppingStation<SprinkleStationMaterialController>);
  add(WhippedCreamStation, BuildToppingStation<WhippedCreamStationMaterialController>);
  add(CherryStation, BuildToppingStation<CherryStationMaterialController>);
  add(Pusher, BuildPusher);
  add(Splitter, BuildSplitter);
  add(Turntable, BuildTurntable);
  add(FixedWall, BuildFixedWall);
  add(Oven, BuildOven);
  add(Exit, BuildExit);
  add(TeleportEntrance, BuildTeleportEntrance);
  add(TeleportExit, BuildTeleportExit);
  add(Hat, BuildHat);
  add(Donut, BuildDonut);
}

}  // namespace BoardTemplates

// ---- The floor ------------------------------------------------------------

void BoardFloorSurface::Awake() { _material = engine::Material::Create("Glaze/Lit", "Board floor"); }

// Cells below zero are dropped, because the texture starts at cell (0, 0) and a negative index
// would write in front of the pixel buffer. Setting a cell only marks the surface, so a whole
// board written in one frame costs one rebuild.
void BoardFloorSurface::SetCell(GridCell cell, const engine::Color& tile, const engine::Color& grout) {
  if (cell.x < 0 || cell.y < 0) return;
  _cells[cell] = {tile, grout};
  _dirty = true;
}

// Removing a cell that isn't there changes nothing and causes no rebuild.
void BoardFloorSurface::RemoveCell(GridCell cell) {
  if (_cells.erase(cell) != 0) _dirty = true;
}

engine::Color BoardFloorSurface::TileColor(GridCell cell) const {
  auto it = _cells.find(cell);
  return it == _cells.end() ? engine::Color::clear() : it->second.tile;
}

void BoardFloorSurface::Rebuild() {
  if (!_dirty) return;
  _dirty = false;
  if (!_renderer) {
    // Made on first use, and again if the board's children were cleared.
    GameObject& go = Child(gameObject(), "FloorSurface");
    _renderer = &go.AddComponent<MeshRenderer>(BoardMeshes::UnitQuad(),
                                               std::vector<std::shared_ptr<engine::Material>>{_material});
    _renderer->castShadows = false;
  }
  // The surface spans from (0, 0) to the highest cell in use. Cells (0, 0) and (3, 1) give w = 4
  // and h = 2, so a texture of 40 x 20 texels; it shrinks again when the outer cells go.
  int w = 0, h = 0;
  for (const auto& [cell, c] : _cells) {
    w = std::max(w, cell.x + 1);
    h = std::max(h, cell.y + 1);
  }
  // An empty board hides the quad and stops here, before a texture of size zero could be made.
  _renderer->SetEnabled(!_cells.empty());
  if (_cells.empty()) return;
  const int k = TEXELS_PER_CELL;
  // A texture of the right size is filled again; a new one is made only when the extent changes,
  // and then has to be bound to the material again.
  if (!_texture || _texture->width() != w * k || _texture->height() != h * k) {
    _texture = std::make_shared<engine::Texture2D>(w * k, h * k);
    _texture->filterMode = engine::FilterMode::Point;
    _texture->wrapMode = engine::TextureWrapMode::Clamp;
    _material->SetTexture(engine::ShaderProperty::MainTex(), _texture);
  }
  // Starts opaque black, so gaps between the cells inside the rectangle show black and not the
  // pixels of an earlier rebuild.
  std::vector<engine::Color32> pixels(static_cast<std::size_t>(w * k) * (h * k), engine::Color32{0, 0, 0, 255});
  for (const auto& [cell, c] : _cells) {
    const engine::Color32 tile = engine::Color32::From(c.tile), grout = engine::Color32::From(c.grout);
    for (int ty = 0; ty < k; ++ty) {
      // First texel of this cell's row ty. With w = 4 and k = 10, cell (1, 0) at ty = 2 starts at
      // 2 * 40 + 10 = 90.
      engine::Color32* row = &pixels[static_cast<std::size_t>(cell.y * k + ty) * (w * k) + cell.x * k];
      // Grout takes the first column and the first row, 19 of a cell's 100 texels. The line on a
      // cell's right or top belongs to its neighbour, so the outer right and top edges have none.
      for (int tx = 0; tx < k; ++tx) row[tx] = (tx == 0 || ty == 0) ? grout : tile;
    }
  }
  _texture->SetPixels32(pixels);
  _texture->Apply();
  _renderer->transform().localScale = glm::vec3(static_cast<float>(w), static_cast<float>(h), 1.0f);
}

// The first tile of a board creates the surface on the parent and its siblings then find it there,
// which is how they come to share one. A tile without a parent uses its own object.
BoardFloorSurface* FloorTileView::Surface() {
  if (_surface) return _surface.get();
  engine::Transform* parent = transform().parent();
  GameObject& board = parent ? parent->gameObject() : gameObject();
  BoardFloorSurface* s = board.GetComponent<BoardFloorSurface>();
  if (!s) s = &board.AddComponent<BoardFloorSurface>();
  _surface = s;
  return s;
}

// Rounds to the nearest cell, so small float errors do no harm: 2.9999 and 3.0001 both give 3,
// where plain truncation would give 2 for the first.
GridCell FloorTileView::Cell() const {
  const glm::vec3& p = transform().localPosition;
  return {static_cast<std::int32_t>(std::floor(p.x + 0.5f)), static_cast<std::int32_t>(std::floor(p.y + 0.5f))};
}

void FloorTileView::SetColors(const engine::Color& tile, const engine::Color&, const engine::Color& grout,
                              const engine::Color&) {
  BoardFloorSurface* s = Surface();
  // A tile moved since its last write clears its old cell first, or the old colour would stay on
  // the floor. The two emission colours are accepted but not used.
  if (_written && !(_writtenCell == Cell())) s->RemoveCell(_writtenCell);
  _tile = tile;
  _grout = grout;
  _writtenCell = Cell();
  _written = true;
  s->SetCell(_writtenCell, _tile, _grout);
}

// Reuses the grout stored by the last SetColors, so that call should come first.
void FloorTileView::SetFloorColor(const engine::Color& tile, const engine::Color& tileEmission) {
  SetColors(tile, tileEmission, _grout, engine::Color::clear());
}

void FloorTileView::OnDisable() {
  // Uses the stored pointer and not Surface(), which could create a new surface just to remove a
  // cell from it.
  if (_written && _surface) _surface->RemoveCell(_writtenCell);
  _written = false;
  // Back in its pool: taken again, the tile may lie on another board while
  // this one is still alive (a stage rebuilt within one frame).
  _surface = nullptr;
}
