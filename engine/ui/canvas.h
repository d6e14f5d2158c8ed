#pragma once
// Canvases: the roots of the UI. A root canvas fills the screen; its scaler
// turns a reference resolution into a scale factor so layouts keep their
// proportions at any window size (match 0 follows the width, 1 the height,
// between them a blend in log space). Canvases are drawn and hit-tested in
// sorting order, lowest first. Canvas groups fade and lock whole subtrees.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace engine {

enum class ScaleMode : std::uint8_t { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public UIBehaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  glm::vec2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;
  // For ConstantPixelSize.
  float scaleFactor = 1.0f;

  float ComputeScaleFactor(glm::vec2 screenSize) const;
};

class Canvas : public UIBehaviour {
 public:
  int sortingOrder = 0;

  // A canvas under another canvas draws with it, unless it overrides sorting.
  bool overrideSorting = false;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  float scaleFactor() const { return scaleFactor_; }
  // The order canvases draw in; nested canvases use their root's unless they override.
  int effectiveSortingOrder();

  // Sizes every root canvas to the screen, runs pending layout rebuilds and
  // brings every rectangle up to date. Runs before each frame is drawn.
  static void ForceUpdateCanvases();
  // Enabled canvases that draw themselves, lowest sorting order first.
  static std::vector<Canvas*> DrawOrder();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void UpdateRoot();
  float scaleFactor_ = 1.0f;
};

class CanvasGroup : public UIBehaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The product of the groups on the object and its ancestors (up to one that
  // ignores its parents).
  static float EffectiveAlpha(GameObject& object);
  static bool IsInteractable(GameObject& object);
  static bool BlocksRaycasts(GameObject& object);
};

// A new active object with a rectangle under `parent`.
GameObject& CreateUiObject(const std::string& name, RectTransform& parent);

}  // namespace engine
