/*
 * Gives the shared donut, font and button materials the colours of the world being shown, and
 * scrolls the conveyor belts while a stage runs or plays back. Materials are changed in place, so
 * what is drawn with them follows, and OnDestroy puts the title colours and the belts' first
 * offsets back. The constructor gathers the belt materials before Awake records one offset for
 * each, and the lists stay parallel by index.
 */
#include "presentation/material_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/text/font_asset.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "gameplay/view_manager.h"
#include "menus/start_manager.h"
#include "presentation/shared_materials.h"
#include "presentation/world_view_data_manager.h"

using EventBus::EventManager;

MaterialManager::MaterialManager(std::shared_ptr<engine::UiMaterial> mouseButtons)
    : cakeMaterial(SharedMaterials::Get(SharedMaterials::CAKE)),
      frostingMaterial(SharedMaterials::Get(SharedMaterials::FROSTING)),
      sprinklesMaterial(SharedMaterials::Get(SharedMaterials::SPRINKLES)),
      lightSprinklesMaterial(SharedMaterials::Get(SharedMaterials::LIGHT_SPRINKLES)),
      whippedCreamMaterial(SharedMaterials::Get(SharedMaterials::WHIPPED_CREAM)),
      cherryDarkMaterial(SharedMaterials::Get(SharedMaterials::CHERRY_DARK)),
      cherryLightMaterial(SharedMaterials::Get(SharedMaterials::CHERRY_LIGHT)),
      mouseButtonsMaterial(std::move(mouseButtons)),
      COLOR_PROPERTY_ID(engine::Shader::PropertyToID("_Color")),
      EMISSION_PROPERTY_ID(engine::Shader::PropertyToID("_EmissionColor")) {
  // The default font may be missing or have no material; the list then stays empty and text keeps
  // its colours.
  if (auto font = engine::FontAsset::Default(); font && font->material) fontMaterials.push_back(font->material);
  for (std::string_view bed : SharedMaterials::BELT_BEDS) conveyorMaterials.push_back(SharedMaterials::Get(bed));
}

// Created on first use, so a caller need not wait for Awake. One block serves every caller, so
// fill it before use and do not count on its contents later.
engine::MaterialPropertyBlock& MaterialManager::propertyBlock() {
  if (!propertyBlock_) propertyBlock_ = std::make_unique<engine::MaterialPropertyBlock>();
  return *propertyBlock_;
}

void MaterialManager::Awake() {
  SetMaterialColors(0);
  EventManager::Subscribe<&MaterialManager::OnWorldColorsSet>(this);
  subscribed_ = true;
  _defaultOffsets.clear();
  for (const auto& material : conveyorMaterials) {
    // A missing material still gets an entry, or the later offsets would belong to the wrong belt.
    _defaultOffsets.push_back(material ? material->mainTextureOffset() : glm::vec2(0.0f));
  }
  _offsets = _defaultOffsets;
  propertyBlock();
}

void MaterialManager::OnDestroy() {
  if (subscribed_) EventManager::Unsubscribe<&MaterialManager::OnWorldColorsSet>(this);
  subscribed_ = false;
  SetMaterialColors(0);
  // The second bound covers a manager destroyed before Awake recorded the offsets.
  for (std::size_t i = 0; i < conveyorMaterials.size() && i < _defaultOffsets.size(); ++i) {
    if (conveyorMaterials[i]) conveyorMaterials[i]->SetMainTextureOffset(_defaultOffsets[i]);
  }
}

void MaterialManager::OnWorldColorsSet(const EvWorldColorsSet& ev) { SetMaterialColors(ev.worldNumber); }

// Without a look the materials keep their present colours; a missing material is skipped and the
// rest are still painted.
void MaterialManager::SetMaterialColors(std::int32_t worldNumber) {
  const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(worldNumber);
  if (!look) return;
  auto paint = [this](const std::shared_ptr<engine::Material>& material, const engine::Color& color,
                      const engine::Color& emission) {
    if (!material) return;
    material->SetColor(COLOR_PROPERTY_ID, color);
    material->SetColor(EMISSION_PROPERTY_ID, emission);
  };
  paint(cakeMaterial, look->colorCake, look->emissiveCake);
  paint(frostingMaterial, look->colorFrosting, look->emissiveFrosting);
  paint(lightSprinklesMaterial, look->colorSprinklesLight, look->emissiveSprinklesLight);
  paint(sprinklesMaterial, look->colorSprinkles, look->emissiveSprinkles);
  paint(whippedCreamMaterial, look->colorWhippedCream, look->emissiveWhippedCream);
  paint(cherryLightMaterial, look->colorCherryLight, look->emissiveCherryLight);
  paint(cherryDarkMaterial, look->colorCherryDark, look->emissiveCherryDark);
  for (const auto& font : fontMaterials) {
    if (!font) continue;
    font->SetColor(OUTLINE_PROPERTY, look->fontOutline.vec4());
    font->SetColor(UNDERLAY_PROPERTY, look->fontOutline.vec4());
    font->SetColor(SPECULAR_PROPERTY, look->fontSpecular.vec4());
    font->SetColor(ENV_OUTLINE_COLOR, look->fontEnvironmentOutline.vec4());
  }
  if (mouseButtonsMaterial) {
    mouseButtonsMaterial->SetColor("_Color", look->colorUIButton.vec4());
    mouseButtonsMaterial->SetColor("_EmissionColor", look->emissiveUIButton.vec4());
  }
}

// Either pointer may be null, and the stage stays owned by its holder, so ask again each frame
// rather than keeping the result.
StageManager* MaterialManager::StageThatMatters() {
  if (ViewManager::currentView() == View::StartScreen) return StartManager::titleStageManager.get();
  return GameplayManager::currentStage.get();
}

void MaterialManager::Update() { AnimateConveyorMaterials(); }

void MaterialManager::AnimateConveyorMaterials() {
  // The parade of completed stages scrolls the belts though no stage simulates.
  if (!GameplayManager::isPlayingBack) {
    StageManager* stage = StageThatMatters();
    // Returning before the offsets change holds the belts still, and they go on from the same
    // place after a pause.
    if (!stage || !stage->isSimulating() || stage->pauseCount() > 0) return;
  }
  // Below the cap the scroll follows the game speed; above it the belts keep the capped rate while
  // the game runs faster.
  float step = engine::Time::deltaTime() * CONVEYOR_SPEED *
               std::min(GameplayManager::speedModifier, MAX_CONVEYOR_SPEED_MODIFIER);
  for (std::size_t i = 0; i < conveyorMaterials.size() && i < _offsets.size(); ++i) {
    if (!conveyorMaterials[i]) continue;
    glm::vec2& offset = _offsets[i];
    // Kept in [0, 1): the same picture, and no precision lost after hours of play.
    offset.y -= step;
    // An offset of 0.1 less a step of 0.25 is -0.15; its floor is -1, and subtracting that wraps
    // it to 0.85.
    offset.y -= std::floor(offset.y);
    conveyorMaterials[i]->SetMainTextureOffset(offset);
  }
}
