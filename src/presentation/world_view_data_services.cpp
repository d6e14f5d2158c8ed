/*
 * Gives the glyph manager a query that reads six colours from the current world look each time it
 * runs, so the answer follows a change of world.
 */
#include "presentation/world_view_data_services.h"

#include "input/glyph_manager.h"
#include "presentation/world_view_data_manager.h"

void WorldViewDataServices::Install() {
  GameInput::GlyphManager::SetWorldColorsQuery([] {
    GameInput::WorldTextColors colors;
    // With no current look the colours keep the defaults of WorldTextColors.
    if (const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData()) {
      colors.colorCake = look->colorCake;
      colors.colorFrosting = look->colorFrosting;
      colors.colorSprinkles = look->colorSprinkles;
      colors.colorWhippedCream = look->colorWhippedCream;
      colors.colorCherryLight = look->colorCherryLight;
      colors.fontBoldColor = look->fontBoldColor;
    }
    return colors;
  });
}

void WorldViewDataServices::Uninstall() { GameInput::GlyphManager::SetWorldColorsQuery({}); }
