#pragma once
// GlyphManager answers the localisation layer's named text parameters: an
// action or element name becomes the icon glyph of the button bound to it on
// the controller the player uses now (from its family's table), "Color-..."
// names the current world's colours as hex, "DonutCount" the next
// delivered-donut milestone. A change of the active controller or of the world
// colours re-localises every text. A scene component, one per game scene;
// main thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/input/input_system.h"
#include "engine/localization/localization.h"
#include "engine/render/color.h"
#include "input/glyph_tables.h"
#include "input/input_types.h"

struct EvWorldColorsSet;

namespace GameInput {

// The current world's colours the texts may name; the world look fills them.
struct WorldTextColors {
  engine::Color colorCake = engine::Color::white();
  engine::Color colorFrosting = engine::Color::white();
  engine::Color colorSprinkles = engine::Color::white();
  engine::Color colorWhippedCream = engine::Color::white();
  engine::Color colorCherryLight = engine::Color::white();
  engine::Color fontBoldColor = engine::Color::white();
};

class GlyphManager : public engine::Component, public engine::ILocalizationParamsManager {
 public:
  std::optional<std::string> GetParameterValue(const std::string& param) override;
  // The same answer for any player (the text box and the remap rows ask this way).
  static std::string GetParameterValue(const std::string& param, engine::InputSystem& player);

  // The glyph of a table key for the controller in use, by its family; a miss
  // answers "[" + key + "]".
  static std::string GetGlyph(const std::string& key, const engine::Controller* controller,
                              PlatformControllerType family);

  // RRGGBB, upper case, each channel clamped to [0, 1] and rounded.
  static std::string ToHex(const engine::Color& color);

  // Where the current world's colours come from (default: all white).
  static void SetWorldColorsQuery(std::function<WorldTextColors()> query);
  // The controller the last request picked; cleared with the query (tests).
  static void ResetForTests();

  void Awake() override;
  void OnDestroy() override;
  void OnWorldColorsSet(const EvWorldColorsSet& ev);

 private:
  engine::InputSystem* _player = nullptr;
  engine::CallbackId controllerChanged_ = 0;
  bool subscribed_ = false;
};

}  // namespace GameInput
