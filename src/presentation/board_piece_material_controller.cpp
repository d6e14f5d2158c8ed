/*
 * Finds the renderer a controller paints and writes flashed colour pairs into it through one
 * reused property block. The paint methods serve the SetColors of the derived controllers and take
 * the offending pair from worldData_, so Initialize must have set that pointer before anything is
 * painted.
 */
#include "presentation/board_piece_material_controller.h"

#include <algorithm>

void BoardPieceMaterialControllerCore::Awake() {
  if (auto found = gameObject().GetComponentsInChildren<engine::Renderer>(true); !found.empty()) {
    renderer_ = engine::Ref<engine::Renderer>(found.front());
  }
}

engine::Color BoardPieceMaterialControllerCore::Flashed(const engine::Color& c, float delta) const {
  return engine::Color::Lerp(c, worldData_->colorOffendingPoint, delta);
}

engine::Color BoardPieceMaterialControllerCore::FlashedEmission(const engine::Color& e, float delta) const {
  return engine::Color::Lerp(e, worldData_->emissiveOffendingPoint, delta);
}

void BoardPieceMaterialControllerCore::PaintSlot(engine::Renderer& r, int slot, const engine::Color& color,
                                                  const engine::Color& emission, float delta) {
  // The one block serves slot after slot, so it is loaded from this slot first; otherwise other
  // properties left from the last slot would be written here.
  r.GetPropertyBlock(propertyBlock, slot);
  propertyBlock.SetColor(COLOR_PROPERTY_ID(), Flashed(color, delta));
  propertyBlock.SetColor(EMISSION_PROPERTY_ID(), FlashedEmission(emission, delta));
  r.SetPropertyBlock(propertyBlock, slot);
}

void BoardPieceMaterialControllerCore::PaintRenderer(engine::Renderer& r, const engine::Color& color,
                                                      const engine::Color& emission, float delta) {
  r.GetPropertyBlock(propertyBlock);
  propertyBlock.SetColor(COLOR_PROPERTY_ID(), Flashed(color, delta));
  propertyBlock.SetColor(EMISSION_PROPERTY_ID(), FlashedEmission(emission, delta));
  r.SetPropertyBlock(propertyBlock);
}
