/*
 * Builds the engine, a scene and a canvas before each test, and gives tests helpers that add
 * rectangles beneath it. The screen equals the reference resolution, so the scale is 1 and canvas
 * units match pixels until a test sets another screen.
 */
#pragma once
// A scene with one screen-filling canvas and helpers to add rectangles.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    UiScreen::Set({1920, 1080});
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<CanvasScaler>().referenceResolution = {1920, 1080};
    canvas = &canvasObject.AddComponent<Canvas>();
    Canvas::ForceUpdateCanvases();
  }
  // The screen size is global state, so a test that changed it must not pass it on.
  ~UiFixture() override { UiScreen::Set({1920, 1080}); }

  RectTransform& root() { return *canvasObject.GetComponent<RectTransform>(); }

  // A centred-anchor rectangle of the given size at an anchored position.
  RectTransform& Rect(const std::string& name, RectTransform& parent, glm::vec2 size, glm::vec2 position = {0, 0}) {
    GameObject& go = CreateUiObject(name, parent);
    auto& r = *go.GetComponent<RectTransform>();
    // With both anchors at one point the span is zero, so the size delta is the size.
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(position);
    return r;
  }
  Image& ImageRect(const std::string& name, RectTransform& parent, glm::vec2 size, glm::vec2 position = {0, 0}) {
    return Rect(name, parent, size, position).gameObject().AddComponent<Image>();
  }

  // Members are built in this order and destroyed in reverse: the scene needs the engine, and the
  // canvas object needs the scene.
  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
  GameObject& canvasObject = scene.CreateGameObject("Canvas");
  Canvas* canvas = nullptr;
};

}  // namespace engine
