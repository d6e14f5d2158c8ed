#pragma once
// WorldViewData: the look of one world (palette, templates, music, stingers,
// background, particles), one content record per world under
// "Data/WorldViewData"; world 0 is the title screen's look. The game only
// reads these records (WorldViewDataManager finds them by world number).
//
// Colours are RGBA on the 0-1 scale. A "pair" is a surface colour (color...,
// written to a material's "_Color") followed by its emission (emissive...,
// "_EmissionColor"). Defaults are those of a new record: every colour not
// given below is (0, 0, 0, 0), numbers 0, references none.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board_types.h"
#include "engine/render/color.h"

namespace engine {
class AudioClip;
struct Template;
}  // namespace engine

// Ambient particle kind of a world (the background's particle systems).
enum class ParticleType : std::int32_t {
  None = 0,
  AutumnLeaves = 1,
  TwilightStars = 2,
  TropicalRain = 3,
  WinterSnow = 4,
  SunsetPollen = 5,
  MorningPollen = 6,
  SpringPetals = 7,
  NightfallStars = 8,
  NoonPollen = 9,
  SummerDandelions = 10,
  MidnightStars = 11,
};

// A clip named by its content path ("Audio/Music/World1Thinking"). Decoded on
// first Load and kept, so a record names every track of its world without the
// registry decoding them all at once.
class ClipRef {
 public:
  ClipRef() = default;
  explicit ClipRef(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  // Null for an empty reference or a clip that cannot be read (logged).
  std::shared_ptr<const engine::AudioClip> Load() const;

  friend bool operator==(const ClipRef& a, const ClipRef& b) { return a.path_ == b.path_; }

 private:
  std::string path_;
  mutable std::shared_ptr<const engine::AudioClip> clip_;
};

struct WorldViewData {
  using Color = engine::Color;
  // Templates are the engine's registered builders (engine::Templates); null is none.
  using TemplateRef = const engine::Template*;

  std::int32_t worldNumber = 0;
  TemplateRef donutBox = nullptr;
  std::vector<TemplateRef> donuts;
  std::int32_t donutsPerRow = 0;
  TemplateRef stageOverride = nullptr;
  TemplateRef hatTemplate = nullptr;
  ClipRef thinkingMusic;
  ClipRef partyMusic;
  ClipRef winStinger;
  ClipRef finalWinStinger;
  ClipRef uiConfirm;
  ClipRef uiCancel;
  // Degrees.
  float minDonutRotation = 0.0f;
  float maxDonutRotation = 360.0f;
  std::vector<float> fixedDonutRotations{0.0f, 90.0f, 180.0f, 270.0f};

  Color colorWalls, emissiveWalls;
  Color colorConveyorBelt, emissiveConveyorBelt;
  Color colorMetal, emissiveMetal;
  Color colorFloorGeneric, emissiveFloorGeneric;
  Color colorGrout, emissiveGrout;
  Color colorCake, emissiveCake;
  Color colorFrosting, emissiveFrosting;
  Color colorFrostingLight, emissiveFrostingLight;
  Color colorSprinkles, emissiveSprinkles;
  Color colorSprinklesLight, emissiveSprinklesLight;
  Color colorWhippedCream, emissiveWhippedCream;
  Color colorWhippedCreamLight, emissiveWhippedCreamLight;
  Color colorCherryLight, emissiveCherryLight;
  Color colorCherryDark, emissiveCherryDark;
  Color colorToggleStation, emissiveToggleStation;
  Color colorIntersectionStation, emissiveIntersectionStation;
  Color colorIntersectionStationStripe1, emissiveIntersectionStationStripe1;
  Color colorIntersectionStationStripe2, emissiveIntersectionStationStripe2;
  Color colorFixedConveyorStation, emissiveFixedConveyorStation;
  Color colorStartStationConveyor, emissiveStartStationConveyor;
  Color colorStartStationBase, emissiveStartStationBase;
  Color colorEndStationLight, emissiveEndStationLight;
  Color colorEndStationDark, emissiveEndStationDark;
  // One entry per teleporter pair (id 1 first).
  std::vector<Color> colorsTeleportStationBase, emissivesTeleportStationBase;
  std::vector<Color> colorsTeleportStationPortal, emissivesTeleportStationPortal;
  std::vector<Color> colorsTeleportStationConveyor, emissivesTeleportStationConveyor;
  Color colorUsedStationBrighten{1, 1, 1, 0.7f}, emissiveUsedStationBrighten{1, 1, 1, 0};
  // The alpha of colorOffendingPoint is the flash strength.
  Color colorOffendingPoint{1, 0, 0, 0.3f}, emissiveOffendingPoint{1, 0, 0, 0.3f};
  Color colorCursorBelt, emissiveCursorBelt;
  Color colorCursorBase, emissiveCursorBase;
  Color colorCursorMetal, emissiveCursorMetal;
  Color colorConveyorBed, emissiveConveyorBed;
  Color colorConveyorSelection, emissiveConveyorSelection;
  Color colorTutorialPointer = Color::white(), emissiveTutorialPointer = Color::white();
  // The five cursor pairs above, shown when the cursor shows an error.
  Color colorCursorBeltError, emissiveCursorBeltError;
  Color colorCursorBaseError, emissiveCursorBaseError;
  Color colorCursorMetalError, emissiveCursorMetalError;
  Color colorConveyorBedError, emissiveConveyorBedError;
  Color colorConveyorSelectionError, emissiveConveyorSelectionError;
  Color colorBackgroundGradientTop;
  Color colorBackgroundGradientBottom;
  Color colorClouds = Color::white();
  Color colorProgressClouds = Color::white();
  Color colorFailPopupClouds = Color::white();
  // Carried; nothing reads it.
  Color colorSucceedPopupClouds = Color::white();
  Color colorBackClouds = Color::white();
  // 0 to 1; 0 means no ambient clouds.
  float cloudDensity = 0.0f;
  ParticleType particleType = ParticleType::None;
  // Toppings of a completed stage's donut in the world-select box.
  std::vector<StationType> donutToppings;
  Color colorEmptyCake;
  Color colorDonutBox, emissiveDonutBox;
  Color colorDonutBoxDark, emissiveDonutBoxDark;
  Color colorDonutBoxWindow;
  // Carried; nothing reads it.
  Color colorDonutSelect;
  Color errorVignetteColor = Color::white();
  Color colorUIButton = Color::white(), emissiveUIButton{1, 0.4f, 0.4f, 1};
  Color colorMouseCursor = Color::white();
  // The defaults below are authored on the 8-bit scale.
  Color scrimColor = Color::FromBytes(255, 239, 254, 10);
  Color fontOutline = Color::FromBytes(160, 182, 226, 255);
  Color fontSpecular = Color::FromBytes(76, 203, 243, 255);
  Color fontEnvironmentOutline = Color::FromBytes(108, 155, 190, 255);
  Color fontBoldColor = Color::FromBytes(10, 10, 10, 255);
};
