/*
 * Builds the three start-up scenes and registers all five scene names with the scene manager. The
 * boot builders share a base of platform objects, analytics relay and a camera in the logo's
 * background colour, then add their own start-up components. The logo scene also has two labels
 * and a video player whose clip is a callback: it sets the labels' opacity from the playing time.
 */
#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/color.h"
#include "engine/render/timeline.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "gameplay/boot.h"
#include "gameplay/demo_mode.h"
#include "scenes/game_scenes.h"
#include "scenes/scene_parts.h"

namespace GameScenes {
namespace {

constexpr float kLogoSeconds = 2.0f;
const glm::vec4 kLogoBackground(0.1f, 0.07f, 0.12f, 1.0f);

// 0 -> 1 over the first 0.5 s, 1 until 0.5 s before the end, then back to 0.
float LogoAlpha(float time) {
  // The smaller of the two ramps wins: at 0.25 s they are 0.5 and 3.5, giving 0.5; at 1 s both are
  // 2, cut to 1. Times outside the clip give 0 instead of a negative alpha.
  return std::clamp(std::min(time / 0.5f, (kLogoSeconds - time) / 0.5f), 0.0f, 1.0f);
}

}  // namespace

std::shared_ptr<const engine::VideoClip> LogoClip() {
  auto clip = std::make_shared<engine::VideoClip>();
  clip->name = "StudioLogo";
  clip->length = kLogoSeconds;
  // The labels are looked up again on every call, so the clip holds no pointers into the scene;
  // they must be reachable from the object passed as screen.
  clip->frame = [](engine::GameObject& screen, float time) {
    float alpha = LogoAlpha(time);
    for (engine::RichText* text : screen.GetComponentsInChildren<engine::RichText>()) {
      text->SetColor(glm::vec4(1.0f, 0.93f, 0.86f, alpha));
    }
  };
  return clip;
}

void BuildBoot(engine::Scene& scene) {
  using namespace engine;
  ScenePlatformObjects(scene);
  AddAnalyticsRelay(scene);
  GameObject& cameraObject = scene.CreateGameObject("Main Camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.backgroundColor = Color(kLogoBackground.r, kLogoBackground.g, kLogoBackground.b, 1.0f);

  RectTransform& canvas = AddScreenCanvas(scene, "Logo Canvas");
  GameObject& logo = CreateUiObject("Logo", canvas);
  RectTransform& logoRect = *logo.GetComponent<RectTransform>();
  logoRect.SetAnchors({0, 0}, {1, 1});
  logoRect.SetSizeDelta({0, 0});
  // Alpha starts at 0 so the titles stay hidden until the clip first sets it; the RGB must match
  // the colour in LogoClip, or the text would change hue then.
  AddLabel(logoRect, "Glazeworks", 150, {1000, 220}, {0, 40}).SetColor(glm::vec4(1, 0.93f, 0.86f, 0));
  AddLabel(logoRect, "a donut factory", 56, {1000, 100}, {-0, -110}).SetColor(glm::vec4(1, 0.93f, 0.86f, 0));

  VideoPlayer& player = logo.AddComponent<VideoPlayer>();
  player.clip = LogoClip();
  player.playOnAwake = false;
  KWBLogo& boot = logo.AddComponent<KWBLogo>();
  boot.videoPlayer = Ref<VideoPlayer>(&player);

  scene.CreateGameObject("HalvardLogo").AddComponent<HalvardLogo>();
}

void BuildBootNoVideo(engine::Scene& scene) {
  ScenePlatformObjects(scene);
  AddAnalyticsRelay(scene);
  scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>().backgroundColor =
      engine::Color(kLogoBackground.r, kLogoBackground.g, kLogoBackground.b, 1.0f);
  scene.CreateGameObject("NoVideoStarter").AddComponent<NoVideoStarter>();
}

void BuildDemoBoot(engine::Scene& scene) {
  ScenePlatformObjects(scene);
  AddAnalyticsRelay(scene);
  scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>().backgroundColor =
      engine::Color(kLogoBackground.r, kLogoBackground.g, kLogoBackground.b, 1.0f);
  // The settings are loaded each time this builder runs, as registration passes along just the
  // function.
  scene.CreateGameObject("DemoStarter").AddComponent<DemoStarter>().demoSettings = DemoSettings::Load();
}

void RegisterAll() {
  engine::SceneManager::RegisterScene(BOOT, BuildBoot);
  engine::SceneManager::RegisterScene(BOOT_NO_VIDEO, BuildBootNoVideo);
  engine::SceneManager::RegisterScene(DEMO_BOOT, BuildDemoBoot);
  engine::SceneManager::RegisterScene(MOBILE_SCENE, BuildGameScene);
  engine::SceneManager::RegisterScene(GAME_SCENE, BuildGameScene);
}

}  // namespace GameScenes
