#pragma once
// A headless game scene for the camera, scrim, cinematics and backdrop: an
// engine on its manual clock, a main camera, a null display the test sizes,
// and look records the test writes for the worlds it uses.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "platform/phone_build.h"
#include "presentation/camera_controller.h"
#include "presentation/pending_links.h"

namespace presentation_test {

inline engine::Color Rgb(float r, float g, float b) { return engine::Color(r, g, b, 1.0f); }

class PresentationTest : public ::testing::Test {
 protected:
  PresentationTest() {
    ResetStatics();
    display = std::make_shared<engine::NullDisplay>();
    previousDisplay = engine::Screen::SetDisplay(display);
    SetScreen(1080, 2400);
    scene = &engine::SceneManager::CreateScene("PresentationTest");
    cameraObject = &scene->CreateGameObject("Main Camera");
    camera = &cameraObject->AddComponent<engine::Camera>();
  }
  ~PresentationTest() override {
    engine::Tweens::KillAll();
    engine::Screen::SetDisplay(previousDisplay);
    ResetStatics();
  }

  static void ResetStatics() {
    CameraController::ResetForTests();
    KWB::SetPhoneBuildForTests(std::nullopt);
    WorldViewDataManager::records().clear();
    GameplayManager::_cw = 0;
    ViewManager::_currentView = View::StartScreen;
    ViewManager::instance()->requested.clear();
  }

  void SetScreen(int width, int height) {
    display->state.width = width;
    display->state.height = height;
    engine::Screen::Refresh();
  }

  // A look with its gradient, particle kind and cloud density.
  static WorldViewData& Look(int world, engine::Color top, engine::Color bottom,
                             ParticleType kind = ParticleType::None, float clouds = 0.0f) {
    WorldViewData& r = WorldViewDataManager::records()[world];
    r.worldNumber = world;
    r.colorBackgroundGradientTop = top;
    r.colorBackgroundGradientBottom = bottom;
    r.particleType = kind;
    r.cloudDensity = clouds;
    return r;
  }

  void Frame(double seconds = 1.0 / 60.0) { engine.StepFrame(seconds); }
  void Frames(int count, double seconds = 1.0 / 60.0) { engine.StepFrames(count, seconds); }
  // Frames until `seconds` of clock have passed.
  void Run(double seconds, double step = 1.0 / 60.0) {
    for (double t = 0.0; t < seconds - 1e-9; t += step) Frame(step);
  }

  engine::Engine engine;
  std::shared_ptr<engine::NullDisplay> display;
  std::shared_ptr<engine::IDisplay> previousDisplay;
  engine::Scene* scene = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
};

}  // namespace presentation_test
