#pragma once
// The camera, scrim, cinematics and backdrop over the headless scene harness:
// a main camera, a null display the test sizes, look records the test writes
// for the worlds it uses, and (BuildViews) a view manager whose three views
// only answer to it.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/tween/tween.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/i_view.h"
#include "gameplay/view_manager.h"
#include "platform/phone_build.h"
#include "presentation/camera_controller.h"
#include "presentation/world_view_data_manager.h"
#include "tests/presentation/test_looks.h"
#include "tests/support/scene_harness.h"

namespace presentation_test {

inline engine::Color Rgb(float r, float g, float b) { return engine::Color(r, g, b, 1.0f); }

// A look with its gradient, particle kind and cloud density.
inline WorldViewData MakeLook(int world, engine::Color top, engine::Color bottom, ParticleType kind = ParticleType::None,
                              float clouds = 0.0f) {
  WorldViewData r;
  r.worldNumber = world;
  r.colorBackgroundGradientTop = top;
  r.colorBackgroundGradientBottom = bottom;
  r.particleType = kind;
  r.cloudDensity = clouds;
  return r;
}

// A view that only notes it was shown.
class StubView : public engine::Component, public IView {
 public:
  explicit StubView(View v) : view_(v) {}
  View view() const override { return view_; }
  void HideView(float) override {}
  void ShowView(float) override { ++shown; }
  int shown = 0;

 private:
  View view_;
};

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

  static void ResetStatics() { CameraController::ResetForTests(); }

  void SetScreen(int width, int height) {
    display->state.width = width;
    display->state.height = height;
    engine::Screen::Refresh();
  }

  // Registers the look of `world`.
  WorldViewData& Look(int world, engine::Color top, engine::Color bottom, ParticleType kind = ParticleType::None,
                      float clouds = 0.0f) {
    return looks[world] = MakeLook(world, top, bottom, kind, clouds);
  }

  // A view manager over three stub views, on the start screen.
  ViewManager& BuildViews() {
    engine::GameObject& managerObject = scene->CreateGameObject("ViewManager", nullptr, false);
    ViewManager& manager = managerObject.AddComponent<ViewManager>();
    for (View v : {View::StartScreen, View::WorldSelect, View::Game}) {
      engine::GameObject& object = scene->CreateGameObject(ViewName(v));
      views.push_back(&object.AddComponent<StubView>(v));
      manager._viewObjects.push_back(engine::Ref<engine::GameObject>(&object));
    }
    managerObject.SetActive(true);
    return manager;
  }
  void GoTo(View v) { ViewManager::instance()->GoToView(v); }

  void Frame(double seconds = 1.0 / 60.0) { engine.StepFrame(seconds); }
  void Frames(int count, double seconds = 1.0 / 60.0) { engine.StepFrames(count, seconds); }
  // Frames until `seconds` of clock have passed.
  void Run(double seconds, double step = 1.0 / 60.0) {
    for (double t = 0.0; t < seconds - 1e-9; t += step) Frame(step);
  }

  testing_support::SceneHarness game;
  TestLooks looks;
  engine::Engine& engine = game.engine;
  std::shared_ptr<engine::NullDisplay> display;
  std::shared_ptr<engine::IDisplay> previousDisplay;
  engine::Scene* scene = nullptr;
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  std::vector<StubView*> views;
};

}  // namespace presentation_test
