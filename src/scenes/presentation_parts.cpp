/*
 * Builds the game scene's camera, scrim, cinematics and backdrop in code, from plain shapes and
 * particle systems. The cinematics are templates: each build function makes a donut rig, then
 * gives a Timeline a function that poses the rig for a time, plus one timed event.
 * AddScrimAndCinematics registers those templates before it looks them up by name. AddBackdrop
 * hangs the gradient under a camera it is given, so AddCameraRig has to come first. Several
 * objects are created inactive, given their references, and only then activated, so that their
 * components do not start with empty ones.
 */
#include "scenes/presentation_parts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/timeline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "presentation/background_manager.h"
#include "presentation/camera_controller.h"
#include "presentation/cinematic_controller.h"
#include "presentation/environment_particle_manager.h"
#include "presentation/intro_cinematic_animation_controller.h"
#include "presentation/scrim_controller.h"
#include "scenes/scene_parts.h"

namespace GameScenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;
using Shape = engine::ParticleSystemShapeType;

// The camera starts this far on the -z side of the origin, looking along +z.
constexpr float kCameraDistance = 18.0f;
// Behind the board, in front of the gradient.
constexpr float kParticlePlaneZ = 8.0f;
// Measured from the camera, as the gradient is its child. With the camera at z -18 the quad stands
// at z 42, well behind the particle plane at 8.
constexpr float kGradientDistance = 60.0f;

// Eases from 0 to 1 with a flat start and end: 0.25 gives about 0.16, 0.5 gives 0.5. The clamp
// lets the timelines pass times outside a move: (t - 2.8) / 0.8 is -3.5 at t = 0 and simply yields
// 0, so a move holds its start before its turn and its end afterwards.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Adds the RectTransform only when there is none, so it can be called repeatedly on one object and
// on a template root that may or may not have one.
engine::RectTransform& Rect(GameObject& go) {
  auto* r = go.GetComponent<engine::RectTransform>();
  return r ? *r : go.AddComponent<engine::RectTransform>();
}

// A flat coloured child that ignores the pointer, so the artwork does not catch presses. The size
// is a size delta: under stretched anchors, zero means as large as the parent, which is how the
// sky uses it.
engine::Image& Shape2D(engine::RectTransform& parent, const char* name, glm::vec2 size, glm::vec4 color,
                       engine::ImageShape shape = engine::ImageShape::Ellipse) {
  GameObject& go = engine::CreateUiObject(name, parent);
  go.GetComponent<engine::RectTransform>()->SetSizeDelta(size);
  auto& image = go.AddComponent<engine::Image>();
  image.shape = shape;
  image.SetColor(color);
  image.raycastTarget = false;
  return image;
}

// A full-screen root for a cinematic, with a sky panel and a donut of
// three ellipses (cake, frosting, hole) the sample function moves.
struct DonutRig {
  // These pointers own nothing. They point at components below the cinematic's root, and the copy
  // kept by the timeline's sample function is valid because that timeline sits on the same root.
  engine::Image* sky;
  engine::RectTransform* donut;
  engine::Image* frosting;
};

// Makes the parts from the largest to the smallest: cake 420, frosting 360, hole 130. The hole is
// no cut-out but an ellipse in the sky's colour, so both must be given the same colour. Only the
// parts that move or fade later are kept in the rig.
DonutRig BuildRig(GameObject& root, glm::vec4 sky) {
  engine::RectTransform& rect = Rect(root);
  // Corner anchors with a zero size delta make the root fill its parent at whatever size the
  // canvas has.
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  DonutRig rig{};
  rig.sky = &Shape2D(rect, "Sky", {0, 0}, sky, engine::ImageShape::Rectangle);
  auto& skyRect = *rig.sky->gameObject().GetComponent<engine::RectTransform>();
  skyRect.SetAnchors({0, 0}, {1, 1});
  GameObject& donut = engine::CreateUiObject("Donut", rect);
  rig.donut = donut.GetComponent<engine::RectTransform>();
  rig.donut->SetSizeDelta({420, 420});
  Shape2D(*rig.donut, "Cake", {420, 420}, {0.86f, 0.6f, 0.36f, 1});
  rig.frosting = &Shape2D(*rig.donut, "Frosting", {360, 360}, {1.0f, 0.55f, 0.75f, 1});
  Shape2D(*rig.donut, "Hole", {130, 130}, sky);
  return rig;
}

// The build function makes a new rig, event receiver and timeline for the root it is handed, so
// instances share no state.
void RegisterIntro() {
  engine::Templates::Register({INTRO_CINEMATIC, [](GameObject& root) {
                                 DonutRig rig = BuildRig(root, {0.99f, 0.93f, 0.84f, 1});
                                 auto& events = root.AddComponent<IntroCinematicAnimationController>();
                                 auto& timeline = root.AddComponent<engine::Timeline>();
                                 timeline.duration = INTRO_LENGTH;
                                 // The donut rolls in, the frosting drops on, everything fades.
                                 timeline.sample = [rig](GameObject&, float t) {
                                   // The roll lasts 2.5 seconds. At t = 1.25 `in` is 0.5, which
                                   // puts the donut at x -450 with half a turn left; at the end
                                   // both offset and angle reach zero together.
                                   float in = Smooth(t / 2.5f);
                                   rig.donut->SetAnchoredPosition({-900.0f * (1.0f - in), 0.0f});
                                   rig.donut->transform().localRotation =
                                       glm::angleAxis(glm::radians(360.0f * (1.0f - in)), glm::vec3(0, 0, 1));
                                   // Runs from 2.8 to 3.6, after the roll has stopped. The
                                   // frosting shrinks from 1.4 to 1.0 as it appears: at 3.2 it is
                                   // half opaque at scale 1.2.
                                   float drop = Smooth((t - 2.8f) / 0.8f);
                                   rig.frosting->SetAlpha(drop);
                                   rig.frosting->transform().localScale = glm::vec3(1.4f - 0.4f * drop);
                                   // Runs from 4.3 to 5.0, ending with INTRO_LENGTH; a change to
                                   // one needs the other. The sky fades by alpha, while the donut
                                   // leaves by shrinking to nothing, which takes its three
                                   // ellipses along at once.
                                   float out = 1.0f - Smooth((t - 4.3f) / 0.7f);
                                   rig.sky->SetAlpha(out);
                                   rig.donut->transform().localScale = glm::vec3(out);
                                 };
                                 // Comes at 4.4, just after the fade has begun at 4.3. `events`
                                 // refers to the component on this root, not to a local object, so
                                 // the capture outlives the build function.
                                 timeline.AddEvent(INTRO_DISABLE_SCRIM_TIME, "DisableScrim",
                                                   [&events] { events.DisableScrim(); });
                               },
                               true});
}

// Same construction as the intro, with a dark sky and its own motion; the event receiver is the
// same class, of which this one uses KickOffCredits.
void RegisterOutro() {
  engine::Templates::Register({OUTRO_CINEMATIC, [](GameObject& root) {
                                 DonutRig rig = BuildRig(root, {0.16f, 0.12f, 0.3f, 1});
                                 auto& events = root.AddComponent<IntroCinematicAnimationController>();
                                 auto& timeline = root.AddComponent<engine::Timeline>();
                                 timeline.duration = OUTRO_LENGTH;
                                 // The finished donut rises like a moon, then the sky clears for the credits.
                                 timeline.sample = [rig](GameObject&, float t) {
                                   // Three seconds take the donut from y -1200 to y 300; halfway,
                                   // at 1.5, it is at -450.
                                   float rise = Smooth(t / 3.0f);
                                   rig.donut->SetAnchoredPosition({0.0f, -1200.0f + 1500.0f * rise});
                                   rig.frosting->SetAlpha(1.0f);
                                   // Runs from 4.5 to 6.0, ending with OUTRO_LENGTH. The donut
                                   // only shrinks to 0.6 here, unlike in the intro: at 5.25 `out`
                                   // is 0.5 and the scale 0.8.
                                   float out = 1.0f - Smooth((t - 4.5f) / 1.5f);
                                   rig.sky->SetAlpha(out);
                                   rig.donut->transform().localScale = glm::vec3(0.6f + 0.4f * out);
                                 };
                                 // At 3.5 the rise is over and the sky is still opaque, so the
                                 // credits get a second to start before it begins to clear at 4.5.
                                 timeline.AddEvent(OUTRO_KICK_OFF_CREDITS_TIME, "KickOffCredits",
                                                   [&events] { events.KickOffCredits(); });
                               },
                               true});
}

// A soft round sprite: opaque in the middle, fading to the rim.
std::shared_ptr<engine::Texture2D> SoftDot() {
  // Built on the first call and then shared by the materials of all particle kinds; the static
  // pointer keeps it alive until the program ends.
  static std::shared_ptr<engine::Texture2D> texture = [] {
    constexpr int n = 32;
    auto t = std::make_shared<engine::Texture2D>(n, n);
    t->name = "Soft dot";
    t->wrapMode = engine::TextureWrapMode::Clamp;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        // Takes the middle of each pixel into the range -1 to 1, so the dot is symmetric: column 0
        // gives about -0.97 and column 31 about 0.97.
        float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
        // One at the centre, zero from the inscribed circle outwards. Corner pixels lie about 1.37
        // away and would go negative without the clamp. The next line eases the ramp, so the rim
        // shows no edge.
        float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        t->SetPixel(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
      }
    }
    t->Apply();
    return t;
  }();
  return texture;
}

// What sets one particle kind apart; AddKind supplies the rest. `size` is a base that gets spread
// at random, and `velocity` is the whole motion given at birth.
struct KindLook {
  const char* name;
  Color color;
  float size;
  glm::vec3 velocity;
  Shape shape;
  float rate;
  float lifetime;
};

// Makes one particle system under `parent` from its look. It does not play on awake, so activating
// the environment starts none of them; whoever holds the returned reference has to play it.
ParticleSystem& AddKind(engine::Scene& scene, GameObject& parent, const KindLook& k) {
  GameObject& go = scene.CreateGameObject(k.name, &parent.transform());
  auto& ps = go.AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.startColor = k.color;
  // A random size around the base: leaves at 0.7 come out between 0.42 and 0.84.
  ps.main.startSize = engine::MinMax(k.size * 0.6f, k.size * 1.2f);
  ps.main.startLifetime = k.lifetime;
  // Zero keeps the shape from pushing particles along its own direction, so that startVelocity
  // alone decides where they go.
  ps.main.startSpeed = 0.0f;
  ps.main.startVelocity = k.velocity;
  ps.main.startRotation = engine::MinMax(0.0f, 360.0f);
  // Caps the live particles of one system, whatever its rate and lifetime come to.
  ps.main.maxParticles = 400;
  ps.emission.rateOverTime = k.rate;
  ps.shape.shapeType = k.shape;
  ps.shape.scale = {30, k.shape == Shape::Rectangle ? 50.0f : 1.0f, 1};
  // Born faint, full for most of the way, gone at the end.
  ps.colorOverLifetime = [](float age) {
    // `age` runs from 0 to 1 over a lifetime. Alpha is full from 1/6 to 3/4; at 0.05 it is 0.3 and
    // at 0.9 it is 0.4. White leaves the hue to startColor.
    float a = std::min({1.0f, age * 6.0f, (1.0f - age) * 4.0f});
    return Color(1, 1, 1, a);
  };
  // Each kind gets a material of its own, so changing one does not recolour the others; only the
  // texture is shared.
  auto material = engine::Material::Create("Glaze/Unlit", k.name);
  material->SetTexture("_MainTex", SoftDot());
  ps.material = material;
  return ps;
}

}  // namespace

void RegisterCinematicTemplates() {
  RegisterIntro();
  RegisterOutro();
}

engine::Camera& AddCameraRig(engine::Scene& scene) {
  GameObject& cameraObject = scene.CreateGameObject("Main Camera");
  cameraObject.transform().localPosition = {0, 0, -kCameraDistance};
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 30;
  // Created inactive so that `_camera` is set before the controller becomes active.
  GameObject& controllerObject = scene.CreateGameObject("CameraController", nullptr, false);
  controllerObject.AddComponent<CameraController>()._camera = Ref<engine::Camera>(&camera);
  controllerObject.SetActive(true);
  return camera;
}

void AddScrimAndCinematics(engine::Scene& scene) {
  engine::RectTransform& scrimCanvas = AddScreenCanvas(scene, "Scrim Canvas");
  scrimCanvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = SCRIM_CANVAS_ORDER;
  // Switched off while the image and its controller are put together; it goes on again once
  // scrimImage is set.
  scrimCanvas.gameObject().SetActive(false);
  GameObject& imageObject = engine::CreateUiObject("Scrim", scrimCanvas);
  Rect(imageObject).SetAnchors({0, 0}, {1, 1});
  Rect(imageObject).SetSizeDelta({0, 0});
  auto& image = imageObject.AddComponent<engine::Image>();
  image.material = std::make_shared<engine::UiMaterial>("UI/Scrim");
  // Starts disabled, so the scrim covers nothing until something turns the image on.
  image.SetEnabled(false);
  scrimCanvas.gameObject().AddComponent<ScrimController>().scrimImage = Ref<engine::Image>(&image);
  scrimCanvas.gameObject().SetActive(true);

  // Has to come before the two Find calls below, which look the templates up by name.
  RegisterCinematicTemplates();
  engine::RectTransform& cinematicCanvas = AddScreenCanvas(scene, "Cinematic Canvas");
  cinematicCanvas.gameObject().GetComponent<engine::Canvas>()->sortingOrder = CINEMATIC_CANVAS_ORDER;
  auto& cinematics = cinematicCanvas.gameObject().AddComponent<CinematicController>();
  cinematics.introCinematicTemplate = engine::Templates::Find(INTRO_CINEMATIC);
  cinematics.outroCinematicTemplate = engine::Templates::Find(OUTRO_CINEMATIC);
}

void AddBackdrop(engine::Scene& scene, engine::Camera& camera) {
  // The gradient: a quad under the camera, kept filling its view.
  GameObject& gradient = scene.CreateGameObject("Background", &camera.transform(), false);
  // Local to the camera, so the gradient follows wherever the camera goes and keeps its distance.
  gradient.transform().localPosition = {0, 0, kGradientDistance};
  auto material = engine::Material::Create("Glaze/Gradient", "Background");
  // The sky shown until the looks colour it.
  material->SetColor("_ColorTop", Color::FromBytes(255, 214, 236));
  material->SetColor("_ColorBottom", Color::FromBytes(150, 196, 255));
  auto& quad = gradient.AddComponent<engine::MeshRenderer>(engine::Meshes::Quad({1, 1}), std::vector{material});
  quad.castShadows = false;
  auto& background = gradient.AddComponent<BackgroundManager>();
  background._backgroundRenderer = Ref<engine::Renderer>(&quad);
  gradient.SetActive(true);

  // The ambient kinds, one look each.
  GameObject& environment = scene.CreateGameObject("Environment", nullptr, false);
  // The container and the kill plane are children, so they inherit this depth and need no z of
  // their own.
  environment.transform().localPosition = {0, 0, kParticlePlaneZ};
  GameObject& container = scene.CreateGameObject("Ambient Particles", &environment.transform());
  auto& manager = environment.AddComponent<EnvironmentParticleManager>();
  manager._particleContainer = Ref<GameObject>(&container);
  // Entry i is stored in slot i below, so both lists must keep the same order. Falling kinds get a
  // lifetime long enough to cross the view: rain covers 14 x 5 = 70 units, snow 1.5 x 30 = 45.
  const KindLook kinds[EnvironmentParticleManager::KIND_COUNT] = {
      {"Autumn Leaves", Color(0.93f, 0.48f, 0.16f, 0.9f), 0.7f, {0.6f, -1.2f, 0}, Shape::SingleSidedEdge, 4, 30},
      {"Twilight Stars", Color(1.0f, 0.95f, 0.75f, 0.9f), 0.25f, {0, 0, 0}, Shape::Rectangle, 0.05f, 12},
      {"Tropical Rain", Color(0.7f, 0.85f, 1.0f, 0.6f), 0.15f, {-0.8f, -14.0f, 0}, Shape::SingleSidedEdge, 40, 5},
      {"Winter Snow", Color(1, 1, 1, 0.95f), 0.35f, {0.2f, -1.5f, 0}, Shape::SingleSidedEdge, 10, 30},
      {"Sunset Pollen", Color(1.0f, 0.7f, 0.35f, 0.8f), 0.2f, {0.3f, 0.4f, 0}, Shape::Rectangle, 0.04f, 14},
      {"Morning Pollen", Color(1.0f, 0.95f, 0.55f, 0.8f), 0.2f, {0.2f, 0.5f, 0}, Shape::Rectangle, 0.04f, 14},
      {"Spring Petals", Color(1.0f, 0.72f, 0.85f, 0.9f), 0.5f, {1.0f, -0.8f, 0}, Shape::SingleSidedEdge, 5, 30},
      {"Nightfall Stars", Color(0.75f, 0.85f, 1.0f, 0.9f), 0.3f, {0, 0, 0}, Shape::Rectangle, 0.06f, 10},
      {"Noon Pollen", Color(1.0f, 1.0f, 0.8f, 0.7f), 0.15f, {0.4f, 0.2f, 0}, Shape::Rectangle, 0.05f, 12},
      {"Summer Dandelions", Color(1, 1, 1, 0.85f), 0.45f, {1.2f, 0.6f, 0}, Shape::Rectangle, 0.02f, 16},
      {"Midnight Stars", Color(0.9f, 0.9f, 1.0f, 1.0f), 0.2f, {0, 0, 0}, Shape::Rectangle, 0.08f, 8},
  };
  // A new kind needs an entry here, one in `kinds` at the same index, and a higher KIND_COUNT. Too
  // few entries would compile and leave a null pointer for the loop to write through.
  Ref<ParticleSystem>* slots[EnvironmentParticleManager::KIND_COUNT] = {
      &manager._autumnLeavesParticles,  &manager._twilightStarsParticles, &manager._tropicalRainParticles,
      &manager._winterSnowParticles,    &manager._sunsetPollenParticles,  &manager._morningPollenParticles,
      &manager._springPetalsParticles,  &manager._nightfallStarsParticles, &manager._noonPollenParticles,
      &manager._summerDanelionsParticles, &manager._midnightStarsParticles};
  for (int i = 0; i < EnvironmentParticleManager::KIND_COUNT; ++i) {
    *slots[i] = Ref<ParticleSystem>(&AddKind(scene, container, kinds[i]));
  }
  // Clouds drift right from the view's left edge and die at the kill plane,
  // whose up points left.
  KindLook cloudLook{"Clouds", Color(1, 1, 1, 0.5f), 6.0f, {0.8f, 0, 0}, Shape::Rectangle, 1.0f, 60};
  ParticleSystem& clouds = AddKind(scene, container, cloudLook);
  // Replaces the 30 by 50 area AddKind gave the rectangle with a narrow column, so clouds enter at
  // nearly one x but at varied heights. At 0.8 a second for 60 seconds a cloud could drift 48
  // units if the plane did not end it.
  clouds.shape.scale = {1, 40, 1};
  manager._cloudParticles = Ref<ParticleSystem>(&clouds);
  GameObject& killPlane = scene.CreateGameObject("Cloud Kill Plane", &environment.transform());
  // A quarter turn about z takes up from +y to -x. The plane's underside then faces right, which
  // is the side the clouds drift into.
  killPlane.transform().localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
  clouds.killPlanes.push_back(Ref<GameObject>(&killPlane));
  manager._cloudKillPlane = Ref<GameObject>(&killPlane);
  // Last, when the manager holds its container, every kind, the clouds and the kill plane.
  environment.SetActive(true);
}

}  // namespace GameScenes
