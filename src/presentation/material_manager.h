#pragma once
// MaterialManager: recolours the materials many objects share (the topping
// materials, the fonts' materials, the on-screen pointer buttons' material)
// whenever the colours on screen follow another world (EvWorldColorsSet),
// and scrolls the belt beds' texture while a factory runs. A component of
// the game scene; it works on the frame clock (scaled time). On destruction
// it leaves the shared materials with world 0's colours and their starting
// offsets, as they were made.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/ui/ui_draw.h"

struct EvWorldColorsSet;
class StageManager;

class MaterialManager : public engine::Component {
 public:
  static constexpr float CONVEYOR_SPEED = 1.2f;
  // Fast-forward scrolls the belts no faster than this multiple.
  static constexpr float MAX_CONVEYOR_SPEED_MODIFIER = 1.5f;

  // Takes the topping and belt materials from SharedMaterials and the default
  // font's material; the pointer buttons' material is the scene's to hand in.
  explicit MaterialManager(std::shared_ptr<engine::UiMaterial> mouseButtons = nullptr);

  std::shared_ptr<engine::Material> cakeMaterial;
  std::shared_ptr<engine::Material> frostingMaterial;
  std::shared_ptr<engine::Material> sprinklesMaterial;
  std::shared_ptr<engine::Material> lightSprinklesMaterial;
  std::shared_ptr<engine::Material> whippedCreamMaterial;
  std::shared_ptr<engine::Material> cherryDarkMaterial;
  std::shared_ptr<engine::Material> cherryLightMaterial;
  std::vector<std::shared_ptr<engine::UiMaterial>> fontMaterials;
  std::shared_ptr<engine::UiMaterial> mouseButtonsMaterial;
  std::vector<std::shared_ptr<engine::Material>> conveyorMaterials;

  // The one block every view that sets per-renderer colours reads into and
  // writes back from (the background, the world-select donuts). Made when a
  // material manager wakes, or on first use.
  static engine::MaterialPropertyBlock& propertyBlock();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnWorldColorsSet(const EvWorldColorsSet& ev);

  // The stage whose run scrolls the belts: the title's on the start screen, else the current one.
  static StageManager* StageThatMatters();

 private:
  void SetMaterialColors(std::int32_t worldNumber);
  void AnimateConveyorMaterials();

  const int COLOR_PROPERTY_ID;
  const int EMISSION_PROPERTY_ID;
  // The fonts' properties are named, not numbered.
  static constexpr const char* OUTLINE_PROPERTY = "_OutlineColor";
  static constexpr const char* UNDERLAY_PROPERTY = "_UnderlayColor";
  static constexpr const char* SPECULAR_PROPERTY = "_SpecularColor";
  static constexpr const char* ENV_OUTLINE_COLOR = "_ReflectOutlineColor";

  std::vector<glm::vec2> _defaultOffsets;
  std::vector<glm::vec2> _offsets;
  bool subscribed_ = false;
  static inline std::unique_ptr<engine::MaterialPropertyBlock> propertyBlock_;
};
