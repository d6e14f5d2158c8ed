/*
 * Turns a world's palette and the state of a piece into colour pairs for material slots. The base
 * class calls SetColors once from Initialize and again from Update when the flash strength or the
 * watched state changes; each override picks its pairs from worldData_ and hands them to the paint
 * helpers, which add the flash. Start and end stations first brighten their pairs while playing,
 * and teleporters look theirs up by id. The pointer controller stands apart and paints once on
 * enable, with no flash.
 */
#include "presentation/board_piece_material_controllers.h"
#include "gameplay/gameplay_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "presentation/world_view_data_manager.h"

namespace {

using engine::Color;

// C moved toward the brighten pair by that pair's clamped alphas.
void Brighten(const WorldViewData& look, Color& color, Color& emission) {
  // The target's own alpha is the blend weight: with alpha 0.25, a channel at 0.2 and a target of
  // 1.0 give 0.4. The clamp stops a larger alpha from overshooting the target.
  color = Color::Lerp(color, look.colorUsedStationBrighten, std::clamp(look.colorUsedStationBrighten.a, 0.0f, 1.0f));
  emission = Color::Lerp(emission, look.emissiveUsedStationBrighten,
                         std::clamp(look.emissiveUsedStationBrighten.a, 0.0f, 1.0f));
}

// A teleporter list entry; Metal for an empty list, warned once per view.
struct Pair {
  Color color, emission;
};
Pair TeleporterPair(const WorldViewData& look, const std::vector<Color>& colors, const std::vector<Color>& emissions,
                    int teleportId, bool& warned) {
  // Each list is indexed by its own length, so they may differ: id 5 with 3 colours and 4
  // emissions gives indices 2 and 3, the last entry of each.
  int k = TeleporterPaletteIndex(teleportId, colors.size());
  int ke = TeleporterPaletteIndex(teleportId, emissions.size());
  // One empty list is enough to give up both, so a list colour is not paired with Metal emission
  // or the reverse.
  if (k < 0 || ke < 0) {
    if (!warned) {
      warned = true;
      engine::Log::Warning("Presentation", "A teleporter palette list of world " +
                                               std::to_string(look.worldNumber) + " is empty; painting Metal");
    }
    return {look.colorMetal, look.emissiveMetal};
  }
  return {colors[k], emissions[ke]};
}

}  // namespace

int TeleporterPaletteIndex(int teleportId, std::size_t listSize) {
  // This test must come first: with size 0 the upper bound below would be -1, under the lower
  // bound 0, which std::clamp does not allow.
  if (listSize == 0) return -1;
  // Ids start at 1, so id 1 gives index 0. An id of 0 or less also gives 0, and with 3 entries id
  // 7 gives 2.
  return std::clamp(teleportId - 1, 0, static_cast<int>(listSize) - 1);
}

void ConveyorMaterialController::SetColors(const ConveyorBelt&, float delta) {
  const WorldViewData& w = *worldData_;
  // Being fixed changes only the colour of slot 0; its emission stays that of a normal belt.
  PaintSlot(0, _isFixedConveyor ? w.colorFixedConveyorStation : w.colorConveyorBelt, w.emissiveConveyorBelt, delta);
  PaintMetal(1, delta);
  PaintSlot(2, w.colorConveyorBelt, w.emissiveConveyorBelt, delta);
  PaintMetal(3, delta);
  // The rails are separate renderers, so each is painted whole rather than by slot, and empty
  // references are skipped. They take the same delta as the belt, which keeps the whole view
  // flashing together.
  for (const auto& edge : edgeRenderers) {
    if (edge) PaintRenderer(*edge, w.colorMetal, w.emissiveMetal, delta);
  }
}

void FixedWallStationMaterialController::SetColors(const FixedWall&, float delta) {
  PaintMetal(0, delta);
  PaintSlot(1, worldData_->colorConveyorBelt, worldData_->emissiveConveyorBelt, delta);
}

void FrostingStationMaterialController::SetColors(const Station&, float delta) {
  PaintMetal(0, delta);
  PaintSlot(1, worldData_->colorFrosting, worldData_->emissiveFrosting, delta);
  PaintMetal(2, delta);
}

void SprinkleStationMaterialController::SetColors(const Station&, float delta) {
  PaintMetal(0, delta);
  PaintSlot(1, worldData_->colorSprinklesLight, worldData_->emissiveSprinklesLight, delta);
  PaintSlot(2, worldData_->colorSprinkles, worldData_->emissiveSprinkles, delta);
}

void WhippedCreamStationMaterialController::SetColors(const Station&, float delta) {
  PaintMetal(0, delta);
  PaintSlot(1, worldData_->colorWhippedCream, worldData_->emissiveWhippedCream, delta);
}

// Here the coloured part is slot 0 and the metal follows, the reverse of the other station views.
void CherryStationMaterialController::SetColors(const Station&, float delta) {
  PaintSlot(0, worldData_->colorCherryLight, worldData_->emissiveCherryLight, delta);
  PaintMetal(1, delta);
  PaintMetal(2, delta);
}

void PusherStationMaterialController::SetColors(const Pusher&, float delta) {
  const WorldViewData& w = *worldData_;
  PaintMetal(0, delta);
  const Color* c = nullptr;
  const Color* e = nullptr;
  // A type not listed, such as Any, leaves c null, and slot 1 then keeps the last stored pusher
  // colours, which are white until a listed type has been painted.
  switch (_stationType) {
    case StationType::Plain: c = &w.colorCake, e = &w.emissiveCake; break;
    case StationType::Frosting: c = &w.colorFrosting, e = &w.emissiveFrosting; break;
    case StationType::Sprinkles: c = &w.colorSprinkles, e = &w.emissiveSprinkles; break;
    case StationType::WhippedCream: c = &w.colorWhippedCream, e = &w.emissiveWhippedCream; break;
    case StationType::Cherries: c = &w.colorCherryLight, e = &w.emissiveCherryLight; break;
    default: break;
  }
  if (c) {
    _pusherColor = Flashed(*c, delta);
    _pusherEmissive = FlashedEmission(*e, delta);
  }
  if (!renderer_) return;
  // The stored colours already include the flash, so they are written directly; PaintSlot would
  // blend them toward the offending pair a second time. The block is read again because PaintMetal
  // has just filled it from slot 0.
  renderer_->GetPropertyBlock(propertyBlock, 1);
  propertyBlock.SetColor(COLOR_PROPERTY_ID(), _pusherColor);
  propertyBlock.SetColor(EMISSION_PROPERTY_ID(), _pusherEmissive);
  renderer_->SetPropertyBlock(propertyBlock, 1);
}

void ToggleMaterialController::SetColors(const TogglingConveyorBelt&, float delta) {
  PaintMetal(0, delta);
  PaintSlot(1, worldData_->colorToggleStation, worldData_->emissiveToggleStation, delta);
}

void TurntableStationMaterialController::SetColors(const TurntableConveyorBelt&, float delta) {
  const WorldViewData& w = *worldData_;
  PaintMetal(0, delta);
  PaintSlot(1, w.colorIntersectionStation, w.emissiveIntersectionStation, delta);
  PaintSlot(2, w.colorIntersectionStationStripe1, w.emissiveIntersectionStationStripe1, delta);
  PaintSlot(3, w.colorIntersectionStationStripe2, w.emissiveIntersectionStationStripe2, delta);
  for (const auto& corner : cornerRenderers) {
    if (corner) PaintRenderer(*corner, w.colorMetal, w.emissiveMetal, delta);
  }
}

bool StartStationMaterialController::ShouldUpdateColors(const StartPoint& oven, float) {
  // The answer is true once per change, because the new state is remembered as it is reported.
  // Update skips this call when the flash strength has changed, so the memory can lag behind and
  // cause one more repaint on a later frame.
  bool used = oven.HasAnyDonutFromHereMadeItToAnExit();
  if (GameplayManager::isPlaying == _previouslyPlaying && used == _hasPreviouslySentDonut) return false;
  _previouslyPlaying = GameplayManager::isPlaying;
  _hasPreviouslySentDonut = used;
  return true;
}

void StartStationMaterialController::SetColors(const StartPoint& oven, float delta) {
  const WorldViewData& w = *worldData_;
  Color base = w.colorStartStationBase, baseE = w.emissiveStartStationBase;
  Color metal = w.colorMetal, metalE = w.emissiveMetal;
  Color belt = w.colorStartStationConveyor, beltE = w.emissiveStartStationConveyor;
  // Brightening works on local copies, so the shared palette stays as it is. It comes before
  // painting, so a flash starts from the brightened colours.
  if (GameplayManager::isPlaying && oven.HasAnyDonutFromHereMadeItToAnExit()) {
    Brighten(w, base, baseE);
    Brighten(w, metal, metalE);
    Brighten(w, belt, beltE);
  }
  PaintSlot(primaryColorIndex, base, baseE, delta);
  PaintSlot(metal1Index, metal, metalE, delta);
  PaintSlot(metal2Index, metal, metalE, delta);
  PaintSlot(secondaryColorIndex, belt, beltE, delta);
}

bool EndStationMaterialController::ShouldUpdateColors(const EndPoint& exit, float) {
  if (GameplayManager::isPlaying == _previouslyPlaying && exit.HasReceivedAnything == _hasPreviouslyRecievedDonut) {
    return false;
  }
  _previouslyPlaying = GameplayManager::isPlaying;
  _hasPreviouslyRecievedDonut = exit.HasReceivedAnything;
  return true;
}

// Clearing delta here affects only what is painted: the base still caches the strength it worked
// out, so it goes on calling this on the beat for a marked exit.
void EndStationMaterialController::SetColors(const EndPoint& exit, float delta) {
  const WorldViewData& w = *worldData_;
  // While the factory runs only an exit nothing can feed flashes.
  if (GameplayManager::isPlaying && !exit.AllowFlashingWhilePlaying) delta = 0.0f;
  Color light = w.colorEndStationLight, lightE = w.emissiveEndStationLight;
  Color dark = w.colorEndStationDark, darkE = w.emissiveEndStationDark;
  Color metal = w.colorMetal, metalE = w.emissiveMetal;
  if (GameplayManager::isPlaying && exit.HasReceivedAnything) {
    Brighten(w, light, lightE);
    Brighten(w, dark, darkE);
    Brighten(w, metal, metalE);
  }
  PaintSlot(0, light, lightE, delta);
  PaintSlot(1, dark, darkE, delta);
  PaintSlot(2, metal, metalE, delta);
}

void TeleportEntranceMaterialController::SetColors(const EndPoint& entrance, float delta) {
  const WorldViewData& w = *worldData_;
  // Both lookups share one warning flag, so a view with several empty lists logs a single warning.
  Pair base = TeleporterPair(w, w.colorsTeleportStationBase, w.emissivesTeleportStationBase, entrance.TeleportId, _warnedEmptyList);
  Pair portal =
      TeleporterPair(w, w.colorsTeleportStationPortal, w.emissivesTeleportStationPortal, entrance.TeleportId, _warnedEmptyList);
  PaintSlot(0, base.color, base.emission, delta);
  PaintSlot(1, portal.color, portal.emission, delta);
  PaintMetal(2, delta);
  for (const auto& corner : cornerRenderers) {
    if (corner) PaintRenderer(*corner, w.colorMetal, w.emissiveMetal, delta);
  }
}

// The layout differs from the entrance: metal sits in slots 0 and 2, the base pair in slot 1 and
// the belt pair in slot 3.
void TeleportExitMaterialController::SetColors(const StartPoint& exit, float delta) {
  const WorldViewData& w = *worldData_;
  Pair base = TeleporterPair(w, w.colorsTeleportStationBase, w.emissivesTeleportStationBase, exit.TeleportId, _warnedEmptyList);
  Pair belt =
      TeleporterPair(w, w.colorsTeleportStationConveyor, w.emissivesTeleportStationConveyor, exit.TeleportId, _warnedEmptyList);
  PaintMetal(0, delta);
  PaintSlot(1, base.color, base.emission, delta);
  PaintMetal(2, delta);
  PaintSlot(3, belt.color, belt.emission, delta);
}

void PointerIndicatorMaterialController::OnEnable() {
  const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
  // Without a renderer or a current world the pointer keeps its earlier colours. Nothing repaints
  // it later, so a change of world shows only at the next enable.
  if (!pointerRenderer || !look) return;
  pointerRenderer->GetPropertyBlock(propertyBlock, 0);
  propertyBlock.SetColor(engine::ShaderProperty::Color(), look->colorTutorialPointer);
  propertyBlock.SetColor(engine::ShaderProperty::EmissionColor(), look->emissiveTutorialPointer);
  pointerRenderer->SetPropertyBlock(propertyBlock, 0);
}
