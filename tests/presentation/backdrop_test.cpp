// The backdrop: the gradient's blend between worlds, the ambient particle
// swap (its wait for the camera, slides, fades and cloud densities), the fit
// to the camera's view, the background effects setting and the drifting
// cloud images.
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "events/event_channel.h"
#include "events/event_manager.h"
#include "presentation/background_manager.h"
#include "presentation/environment_particle_manager.h"
#include "presentation/moving_background_clouds_controller.h"
#include "save/player_prefs_wrapper.h"
#include "settings/settings_manager.h"
#include "tests/presentation/presentation_fixture.h"

namespace presentation_test {
namespace {

using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Ref;
using EventBus::EventManager;

// Counts the handlers listed for one event type across the whole process, so tests compare it with
// a count taken earlier rather than with a fixed number.
template <typename T>
std::size_t Listed() {
  return EventBusInternal::EventChannel<T>::global().ListedCount();
}

// Alpha is not compared; a tolerance of 0 asks for exact equality.
void ExpectColor(Color actual, Color expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

class BackgroundTest : public PresentationTest {
 protected:
  BackgroundTest() {
    Look(0, Rgb(0, 0, 0), Rgb(0, 0, 0));
    Look(1, Rgb(1, 0, 0), Rgb(0, 1, 0));
    Look(2, Rgb(0, 0, 1), Rgb(1, 1, 1));
    GameObject& go = scene->CreateGameObject("Background", nullptr, false);
    auto material = engine::Material::Create("Glaze/Gradient");
    quad = &go.AddComponent<engine::MeshRenderer>(engine::Meshes::Quad({1, 1}), std::vector{material});
    background = &go.AddComponent<BackgroundManager>();
    background->_backgroundRenderer = Ref<engine::Renderer>(quad);
    go.SetActive(true);
  }
  // The shown colours are read from the renderer's own property block, not from the material.
  Color Top() { return quad->rendererBlock().GetColor("_ColorTop"); }
  Color Bottom() { return quad->rendererBlock().GetColor("_ColorBottom"); }

  engine::MeshRenderer* quad = nullptr;
  BackgroundManager* background = nullptr;
};

TEST_F(BackgroundTest, ASecondWorldChangeBlendsOnFromTheShownColoursAndEndsOnItsTargets) {
  Frame();
  ExpectColor(Top(), Rgb(0, 0, 0), 1e-6f, "world 0 on start");
  EventManager::SendEvent(EvWorldColorsSet(1));
  // A full blend takes two seconds and runs linearly, so after one second black to red stands at
  // 0.5.
  Run(1.0);
  ExpectColor(Top(), Rgb(0.5f, 0, 0), 0.02f, "halfway to world 1");
  Color shown = Top();

  EventManager::SendEvent(EvWorldColorsSet(2));
  Frame(0.02);  // one physics step: 1 % of the new way, no jump
  // 0.02 s of two seconds is 1 % of the way: red falls from about 0.5 to 0.495 and blue rises to
  // 0.01. Starting again from world 0 or world 1 would make red jump.
  EXPECT_NEAR(Top().r, shown.r * 0.99f, 0.01f);
  EXPECT_NEAR(Top().b, 0.01f, 0.005f);
  Run(1.0);
  ExpectColor(Top(), Rgb(shown.r * 0.5f, 0, 0.5f), 0.02f, "halfway to world 2");
  // Brings the second blend to 2.12 s, past its end, where the targets themselves must be set with
  // no rounding left over.
  Run(1.1);
  EXPECT_FALSE(background->blending());
  ExpectColor(Top(), Rgb(0, 0, 1), 0.0f, "exactly world 2's top");
  ExpectColor(Bottom(), Rgb(1, 1, 1), 0.0f, "exactly world 2's bottom");
}

TEST_F(BackgroundTest, TheImageFormSetsItsGradientMaterial) {
  engine::RectTransform& root = scene->CreateGameObject("Canvas").AddComponent<engine::RectTransform>();
  root.gameObject().AddComponent<engine::Canvas>();
  GameObject& imageObject = engine::CreateUiObject("Gradient", root);
  engine::Image& image = imageObject.AddComponent<engine::Image>();
  GameObject& go = scene->CreateGameObject("Image Background", nullptr, false);
  BackgroundManager& manager = go.AddComponent<BackgroundManager>();
  // In this form no renderer is assigned; the manager has to put the colours into a material on
  // the image.
  manager._useImage = true;
  manager._image = Ref<engine::Image>(&image);
  go.SetActive(true);
  EventManager::SendEvent(EvWorldColorsSet(1));
  Run(2.1);
  ASSERT_TRUE(image.material);
  EXPECT_EQ(image.material->shader, "UI/Gradient");
  EXPECT_EQ(image.material->GetColor("_ColorTop"), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(image.material->GetColor("_ColorBottom"), glm::vec4(0, 1, 0, 1));
}

TEST_F(BackgroundTest, TheQuadUnderTheCameraFillsTheView) {
  quad->transform().SetParent(&cameraObject->transform(), false);
  quad->transform().localPosition = {0, 0, 30};
  camera->fieldOfView = 40;
  Frame();
  // At distance 30 with a vertical angle of 40 degrees the view is 2 * 30 * tan(20 degrees) = 21.8
  // units high. The quad mesh measures 1 by 1, so its scale is its size; it may be larger than the
  // view but not smaller.
  float height = 2.0f * 30.0f * std::tan(glm::radians(20.0f));
  EXPECT_GE(quad->transform().localScale.y, height);
  EXPECT_GE(quad->transform().localScale.x, height * camera->aspect());
}

// ---- Ambient particles --------------------------------------------------------

class ParticlesTest : public PresentationTest {
 protected:
  ParticlesTest() {
    cameraObject->transform().localPosition = {0, 0, -18};
    camera->fieldOfView = 40;
    // The last figure is the cloud density. Worlds 1 to 3 use 0.5, 1 and 0; worlds 2 and 3 share a
    // particle kind, which leaves only the clouds to change between them.
    Look(0, Rgb(0, 0, 0), Rgb(0, 0, 0), ParticleType::TwilightStars, 0.0f);
    Look(1, Rgb(1, 0, 0), Rgb(0, 1, 0), ParticleType::AutumnLeaves, 0.5f);
    Look(2, Rgb(0, 0, 1), Rgb(1, 1, 1), ParticleType::WinterSnow, 1.0f);
    Look(3, Rgb(0, 0, 1), Rgb(1, 1, 1), ParticleType::WinterSnow, 0.0f);
    BuildViews();
  }

  // Particles stand still and live for 100 s, so none dies within a test and the counts depend
  // only on emission. The shape of 4 by 2 is the authored size against which the fitted emission
  // is scaled, and the start alpha of 0.8 is what the fades are measured by.
  ParticleSystem& System(GameObject& parent, const char* name, engine::ParticleSystemShapeType shape) {
    GameObject& go = scene->CreateGameObject(name, &parent.transform());
    ParticleSystem& ps = go.AddComponent<ParticleSystem>();
    ps.main.playOnAwake = false;
    ps.main.startSpeed = 0.0f;
    ps.main.startLifetime = 100.0f;
    ps.main.startColor = Color(1, 1, 1, 0.8f);
    ps.emission.rateOverTime = 20.0f;
    ps.shape.shapeType = shape;
    ps.shape.scale = {4, 2, 1};
    return ps;
  }

  // Called by the test, not the constructor, so that looks, preferences and cameras can be
  // prepared first. Activation at the end is what makes the manager read them and start.
  EnvironmentParticleManager& Build() {
    using Shape = engine::ParticleSystemShapeType;
    GameObject& go = scene->CreateGameObject("Environment", nullptr, false);
    GameObject& container = scene->CreateGameObject("Particles", &go.transform());
    manager = &go.AddComponent<EnvironmentParticleManager>();
    leaves = &System(container, "Leaves", Shape::Rectangle);
    stars = &System(container, "Stars", Shape::Rectangle);
    snow = &System(container, "Snow", Shape::SingleSidedEdge);
    clouds = &System(container, "Clouds", Shape::Rectangle);
    killPlane = &scene->CreateGameObject("Cloud kill plane", &go.transform());
    manager->_particleContainer = Ref<GameObject>(&container);
    manager->_autumnLeavesParticles = Ref<ParticleSystem>(leaves);
    manager->_twilightStarsParticles = Ref<ParticleSystem>(stars);
    manager->_winterSnowParticles = Ref<ParticleSystem>(snow);
    manager->_cloudParticles = Ref<ParticleSystem>(clouds);
    manager->_cloudKillPlane = Ref<GameObject>(killPlane);
    go.SetActive(true);
    return *manager;
  }

  static void SetEffects(bool on) {
    // Stored before the event goes out, since the manager reacts inside SendEvent.
    KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_BACKGROUND_EFFECTS, on ? 1 : 0);
    EventManager::SendEvent(EvSettingsUpdated(SettingType::BackgroundEffects));
  }

  EnvironmentParticleManager* manager = nullptr;
  ParticleSystem *leaves = nullptr, *stars = nullptr, *snow = nullptr, *clouds = nullptr;
  GameObject* killPlane = nullptr;
};

TEST_F(ParticlesTest, TheTitlesKindPlaysFirstAndTheFirstSwapFadesItOut) {
  Build();
  EXPECT_TRUE(stars->isPlaying());
  Run(0.5);
  // These particles must exist before the swap, since the fade works on the ones alive when it
  // begins.
  int born = stars->particleCount();
  ASSERT_GT(born, 0);
  EventManager::SendEvent(EvWorldColorsSet(1));
  EXPECT_EQ(manager->currentParticleType(), ParticleType::AutumnLeaves);
  EXPECT_FALSE(stars->isEmitting());
  EXPECT_TRUE(leaves->isPlaying());
  Run(0.5);
  std::vector<engine::Particle> live;
  stars->GetParticles(live);
  // Half of the one-second fade takes 0.8 to 0.4.
  EXPECT_NEAR(live[0].startColor.a, 0.4f, 0.05f) << "half faded from its captured alpha";
  Run(0.6);
  stars->GetParticles(live);
  EXPECT_EQ(live[0].startColor.a, 0.0f);
  // Born during the fade-in, beyond the captured ones: they end on the start colour.
  int n = leaves->GetParticles(live);
  ASSERT_GT(n, 0);
  EXPECT_FLOAT_EQ(live[static_cast<std::size_t>(n - 1)].startColor.a, 0.8f);
}

TEST_F(ParticlesTest, ASwapWaitsUntilTheCameraTransitionHasEnded) {
  GameObject& cc = scene->CreateGameObject("Camera Controller");
  CameraController& controller = cc.AddComponent<CameraController>();
  controller._camera = Ref<engine::Camera>(camera);
  GameObject& target = scene->CreateGameObject("Target");
  Build();
  controller.MoveCameraToTargetInTime(target.transform(), 1.0f, false);
  EventManager::SendEvent(EvWorldColorsSet(1));
  // The move of 1 s and the hold of 0.4 s end at 1.4 s, between the checks at 1.2 s and 1.5 s.
  Run(1.2);
  EXPECT_EQ(manager->currentParticleType(), ParticleType::TwilightStars) << "still moving (with its 0.4 s hold)";
  EXPECT_FALSE(leaves->isPlaying());
  Run(0.3);
  EXPECT_EQ(manager->currentParticleType(), ParticleType::AutumnLeaves);
  EXPECT_TRUE(leaves->isPlaying());
}

TEST_F(ParticlesTest, OnWorldSelectTheKindsSlideByWorldOrderAndNowhereElse) {
  // oldEnd is the x at which the leaving kind comes to rest, newStart the x from which the new
  // kind slides to 0.
  struct Case {
    View view;
    int from, to;
    float oldEnd, newStart;
  };
  const Case cases[] = {
      {View::WorldSelect, 1, 2, -2.0f, 2.0f},  // a higher world: old goes left, new comes from the right
      {View::WorldSelect, 2, 1, 2.0f, -2.0f},  // a lower world mirrors it
      {View::Game, 1, 2, 0.0f, 0.0f},
  };
  Build();
  for (const Case& c : cases) {
    GoTo(c.view);
    EventManager::SendEvent(EvWorldColorsSet(c.from));
    Run(1.1);
    ParticleSystem* oldKind = manager->SystemOf(manager->currentParticleType());
    EventManager::SendEvent(EvWorldColorsSet(c.to));
    ParticleSystem* newKind = manager->SystemOf(manager->currentParticleType());
    ASSERT_NE(oldKind, newKind);
    EXPECT_FLOAT_EQ(newKind->transform().localPosition.x, c.newStart) << ViewName(c.view) << " " << c.from << "->" << c.to;
    Run(0.5);
    // After half a second the eased slide has covered half its distance, -1 for a target of -2.
    EXPECT_NEAR(oldKind->transform().localPosition.x, c.oldEnd * 0.5f, 0.1f) << "eased, halfway";
    Run(0.6);
    EXPECT_FLOAT_EQ(oldKind->transform().localPosition.x, c.oldEnd);
    EXPECT_FLOAT_EQ(newKind->transform().localPosition.x, 0.0f);
  }
}

TEST_F(ParticlesTest, CloudDensityPicksTheEmissionAndZeroLeavesThemOff) {
  struct Case {
    int world;
    bool on;
    float multiplier;
  };
  Build();
  // Played by hand because there must be live clouds for the first world change to fade out.
  clouds->Play();
  Run(0.3);
  // Density 0.5 gives a multiplier of 0.35, density 1 gives 0.6 and density 0 no clouds at all.
  // World 3 comes last because it leaves no live clouds for a following case.
  for (Case c : {Case{1, true, 0.35f}, Case{2, true, 0.6f}, Case{3, false, 0.0f}}) {
    ASSERT_GT(clouds->particleCount(), 0);
    EventManager::SendEvent(EvWorldColorsSet(c.world));
    EXPECT_FALSE(clouds->isEmitting()) << "the old clouds fade out first";
    Run(2.2);
    EXPECT_EQ(clouds->isEmitting(), c.on) << "world " << c.world;
    if (c.on) {
      EXPECT_NEAR(clouds->emission.rateOverTimeMultiplier, c.multiplier, 1e-5f);
      EXPECT_EQ(clouds->transform().localPosition, glm::vec3(0.0f));
    }
  }
  // Densities above 1 are held to the value for 1.
  EXPECT_FLOAT_EQ(EnvironmentParticleManager::CloudEmissionFor(7.0f), 0.6f);
}

TEST_F(ParticlesTest, TheFitKeepsEmissionPerAreaAndPerLengthAndPlacesTheKillPlane) {
  Build();
  GameplayManager::_cw = 1;
  EventManager::SendEvent(EvWorldColorsSet(1));
  Frame();
  // The view's corners on the plane z = 0, 18 units in front of the camera.
  float halfHeight = 18.0f * std::tan(glm::radians(20.0f));
  float halfWidth = halfHeight * camera->aspect();
  float width = 2.0f * halfWidth, height = 2.0f * halfHeight + 5.0f;
  EXPECT_NEAR(leaves->shape.scale.x, width, 0.05f);
  EXPECT_NEAR(leaves->shape.scale.y, height, 0.05f);
  // The authored box of 4 by 2 goes with a multiplier of 1, so the fitted multiplier is the new
  // area divided by 8 and the particles are spread as densely as before.
  EXPECT_NEAR(leaves->emission.rateOverTimeMultiplier, width * height / (4.0f * 2.0f), 0.05f);
  // Clouds are emitted at the left edge of the view and the plane lies 10 units past the right
  // edge, so the whole view lies between them.
  EXPECT_NEAR(killPlane->transform().localPosition.x, halfWidth + 10.0f, 0.05f);
  EXPECT_NEAR(clouds->shape.position.x, -halfWidth, 0.05f);
  EXPECT_NEAR(clouds->shape.scale.y, height, 0.05f);

  // A wider screen: the same emission per area, without restarting.
  int before = leaves->particleCount();
  SetScreen(2400, 1080);
  EventManager::SendEvent(EvSettingsUpdated(SettingType::Resolution));
  float perArea = leaves->emission.rateOverTimeMultiplier / (leaves->shape.scale.x * leaves->shape.scale.y);
  EXPECT_NEAR(perArea, 1.0f / 8.0f, 1e-3f);
  EXPECT_GE(leaves->particleCount(), before);

  // An edge emitter keeps its emission per length and sits above the view.
  EventManager::SendEvent(EvWorldColorsSet(2));
  Run(0.1);
  float w = snow->shape.scale.x;
  // An edge has no height, so only its length counts: the authored length is 4.
  EXPECT_NEAR(snow->emission.rateOverTimeMultiplier, w / 4.0f, 1e-3f);
  EXPECT_NEAR(snow->shape.position.y, halfHeight + 5.0f, 0.05f);
}

TEST_F(ParticlesTest, AnUnassignedKindIsReportedWhenFitting) {
  Look(4, Rgb(0, 0, 0), Rgb(0, 0, 0), ParticleType::MidnightStars);
  Build();
  engine::LogCapture log;
  EventManager::SendEvent(EvWorldColorsSet(4));
  EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                           "Box requested particles of type 11, but those particles are not assigned in the "
                           "EnvironmentParticleManager!"));
}

TEST_F(ParticlesTest, EffectsOffAndOnAgainShowTheWorldAgainWithoutDoublingAHandler) {
  // Taken before Build, so the differences below count this manager's handlers alone.
  std::size_t colorsBefore = Listed<EvWorldColorsSet>(), loadedBefore = Listed<EvStageLoaded>();
  std::size_t settingsBefore = Listed<EvSettingsUpdated>();
  Build();
  GameplayManager::_cw = 1;
  EventManager::SendEvent(EvWorldColorsSet(1));
  Run(1.1);
  SetEffects(false);
  EXPECT_FALSE(manager->effectsEnabled());
  // Switching off takes effect inside the event, without a fade: emission stops and the live
  // particles are removed.
  EXPECT_FALSE(leaves->isPlaying());
  EXPECT_EQ(leaves->particleCount(), 0);
  EventManager::SendEvent(EvWorldColorsSet(2));
  EXPECT_EQ(manager->currentWorld(), 1) << "no world changes while off";

  SetEffects(true);
  // A repeated switch-on must not subscribe again; a second subscription would show as +2 below.
  SetEffects(true);
  Frame();
  EXPECT_TRUE(leaves->isPlaying()) << "the same world shows again";
  EXPECT_TRUE(manager->_particleContainer->activeSelf());
  EXPECT_EQ(Listed<EvWorldColorsSet>(), colorsBefore + 1);
  EXPECT_EQ(Listed<EvStageLoaded>(), loadedBefore + 1);
  EXPECT_EQ(Listed<EvSettingsUpdated>(), settingsBefore + 1);

  // Destruction has to give back each handler, or the channel would go on calling an object that
  // is gone.
  engine::DestroyImmediate(manager->gameObject());
  Frame();
  EXPECT_EQ(Listed<EvWorldColorsSet>(), colorsBefore);
  EXPECT_EQ(Listed<EvStageLoaded>(), loadedBefore);
  EXPECT_EQ(Listed<EvSettingsUpdated>(), settingsBefore);
}

TEST_F(ParticlesTest, StartingWithEffectsOffSubscribesTheStageOnceTurnedOn) {
  KWB::PlayerPrefsWrapper::SetInt(SettingsManager::KEY_BACKGROUND_EFFECTS, 0);
  std::size_t loadedBefore = Listed<EvStageLoaded>();
  Build();
  EXPECT_FALSE(stars->isPlaying());
  EXPECT_FALSE(manager->_particleContainer->activeSelf());
  // With effects off the stage handler is held back, while the settings handler must already be
  // listening for SetEffects to be noticed.
  EXPECT_EQ(Listed<EvStageLoaded>(), loadedBefore);
  GameplayManager::_cw = 2;
  SetEffects(true);
  Frame();
  EXPECT_EQ(Listed<EvStageLoaded>(), loadedBefore + 1);
  // World 2's kind shows although no colour event was sent, so the manager must have picked up the
  // current world by itself.
  EXPECT_EQ(manager->currentParticleType(), ParticleType::WinterSnow);
  EXPECT_TRUE(snow->isPlaying());
}

// ---- Drifting cloud images ----------------------------------------------------

TEST_F(PresentationTest, CloudImagesTakeTheTintKeepTheirAlphaAndOneMotionEach) {
  // The tints carry alphas of 0.1 and 1 while the images have 0.5, so a copied alpha would show.
  Look(0, Rgb(0, 0, 0), Rgb(0, 0, 0)).colorProgressClouds = Color(0.2f, 0.3f, 0.4f, 0.1f);
  Look(1, Rgb(0, 0, 0), Rgb(0, 0, 0)).colorProgressClouds = Color(0.9f, 0.8f, 0.7f, 1.0f);
  engine::RectTransform& root = scene->CreateGameObject("Screen").AddComponent<engine::RectTransform>();
  root.gameObject().AddComponent<engine::Canvas>();
  std::vector<engine::Image*> images;
  GameObject& go = scene->CreateGameObject("Clouds", nullptr, false);
  auto& controller = go.AddComponent<MovingBackgroundCloudsController>();
  for (int i = 0; i < 2; ++i) {
    engine::Image& image = engine::CreateUiObject("Cloud", root).AddComponent<engine::Image>();
    image.SetColor({1, 1, 1, 0.5f});
    images.push_back(&image);
    controller.backgroundImages.push_back(Ref<engine::Image>(&image));
  }
  controller.pathRadius = 3;
  GameplayManager::_cw = 1;
  go.SetActive(true);  // the current world's colours
  EXPECT_EQ(images[0]->color(), glm::vec4(0.9f, 0.8f, 0.7f, 0.5f));
  EventManager::SendEvent(EvWorldColorsSet(0));
  for (engine::Image* image : images) {
    EXPECT_EQ(image->color(), glm::vec4(0.2f, 0.3f, 0.4f, 0.5f));
    // Two colour changes have gone by, activation and the event; a single tween means that the
    // motion was not started a second time alongside the first.
    EXPECT_EQ(engine::Tweens::TweensOnTarget(&image->transform()), 1);
  }
  for (const glm::vec3& p : controller.backgroundPath()) {
    EXPECT_GE(p.x, -3.0f);
    // Path coordinates run from -pathRadius to one below pathRadius, here -3 to 2, and stay flat
    // in z.
    EXPECT_LE(p.x, 2.0f);
    EXPECT_GE(p.y, -3.0f);
    EXPECT_LE(p.y, 2.0f);
    EXPECT_EQ(p.z, 0.0f);
  }
  // It keeps moving back and forth.
  Run(0.5);
  glm::vec3 a = images[0]->transform().localPosition;
  Run(0.5);
  EXPECT_NE(images[0]->transform().localPosition, a);
  go.SetActive(false);
  EventManager::SendEvent(EvWorldColorsSet(1));
  EXPECT_EQ(images[0]->color(), glm::vec4(0.2f, 0.3f, 0.4f, 0.5f)) << "disabled: no longer listening";
}

}  // namespace
}  // namespace presentation_test
