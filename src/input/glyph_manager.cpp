/*
 * Resolves a named text parameter to a string by testing name groups in a fixed order: colours,
 * the donut count, movement, the two clicks, then input actions. The controller is picked afresh
 * on each request, while the platform family comes separately from InputManager and decides which
 * glyph table is read. Misses come back as bracketed names, so a text shows which key failed. The
 * last pick and the colour query live in one static block shared by all callers, including those
 * that use the static overload without a component. The component part ties this to the
 * localisation layer between Awake and OnDestroy.
 */
#include "input/glyph_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "input/input_manager.h"
#include "platform/console_helper.h"
#include "platform/phone_build.h"
#include "save/save_manager.h"
#include "settings/settings_manager.h"

namespace GameInput {
namespace {

constexpr std::string_view kTag = "Glyphs";

struct Statics {
  // Read back only when no controller was last active, no joystick is connected and the platform
  // ignores the keyboard.
  std::optional<engine::Controller> lastActiveControllerCache;
  std::function<WorldTextColors()> worldColors;
};

Statics& S() {
  static Statics statics;
  return statics;
}

std::string Missing(const std::string& key) { return "[" + key + "]"; }

std::optional<std::string> Lookup(GlyphTableId table, const std::string& key) {
  const GlyphTable& t = GetGlyphTable(table);
  auto it = t.find(key);
  if (it == t.end()) return std::nullopt;
  return it->second;
}

// Either test is enough, so a pad with another hardware type still counts when its name matches
// exactly. Null gives false, which selects the SwitchOther table.
bool IsSwitchPro(const engine::Controller* controller) {
  return controller && (controller->hardwareType == engine::ControllerHardwareType::SwitchPro ||
                        controller->name == "Pro Controller");
}

// The glyph, or none on a miss; the Unknown family logs why.
std::optional<std::string> FindGlyph(const std::string& key, const engine::Controller* controller,
                                     PlatformControllerType family) {
  switch (family) {
    case PlatformControllerType::KBM:
    case PlatformControllerType::MouseOnly: return Lookup(GlyphTableId::Keyboard, key);
    case PlatformControllerType::XBox: return Lookup(GlyphTableId::XBox, key);
    case PlatformControllerType::Playstation: return Lookup(GlyphTableId::Playstation, key);
    case PlatformControllerType::Switch:
      return Lookup(IsSwitchPro(controller) ? GlyphTableId::SwitchPro : GlyphTableId::SwitchOther, key);
    case PlatformControllerType::Mobile: return Lookup(GlyphTableId::Mobile, key);
    case PlatformControllerType::Unknown: break;
  }
  std::string name = controller ? controller->name : std::string();
  engine::Log::Error(kTag, "Could not get glyph for " + name + " and " + key);
  return std::nullopt;
}

std::string GlyphOrMiss(const std::string& key, const engine::Controller* controller, PlatformControllerType family) {
  if (std::optional<std::string> glyph = FindGlyph(key, controller, family)) return *glyph;
  // Without a controller the name part is empty, so key "Jump" gives "[-Jump]".
  if (family == PlatformControllerType::Unknown) return Missing((controller ? controller->name : "") + "-" + key);
  return Missing(key);
}

// The controller whose bindings the texts show; none on phones. A mouse counts
// as the keyboard (its texts name keys).
std::optional<engine::Controller> PickController(engine::InputSystem& player) {
  if (KWB::IsPhoneBuild()) return std::nullopt;
  std::optional<engine::Controller>& cache = S().lastActiveControllerCache;
  std::optional<engine::Controller> pick;
  // Order of preference: last active controller, first joystick, cached pick, keyboard. The
  // keyboard also covers an ignored keyboard with an empty cache, so pick always holds a value
  // when it is dereferenced below.
  if (const engine::Controller* last = player.GetLastActiveController()) pick = *last;
  else if (!player.joysticks().empty()) pick = player.joysticks().front();
  else if (KWB::ConsoleHelper::PlatformSpecificProperties().IgnoreKeyboardInput && cache) pick = cache;
  else pick = player.keyboard();
  // Swapped before the cache is written, so the cache never holds a mouse.
  if (pick->kind == engine::ControllerKind::Mouse) pick = player.keyboard();
  cache = pick;
  return pick;
}

std::optional<engine::Color> WorldColor(const std::string& param) {
  const Statics& s = S();
  // Without a query every known colour name answers white; an unknown name gives nullopt, which
  // the caller turns into a bracketed miss.
  WorldTextColors colors = s.worldColors ? s.worldColors() : WorldTextColors{};
  if (param == "Color-Cake") return colors.colorCake;
  if (param == "Color-Frosting") return colors.colorFrosting;
  if (param == "Color-Sprinkles") return colors.colorSprinkles;
  if (param == "Color-WhippedCream") return colors.colorWhippedCream;
  if (param == "Color-Cherry") return colors.colorCherryLight;
  if (param == "Color-Bold") return colors.fontBoldColor;
  return std::nullopt;
}

}  // namespace

std::string GlyphManager::ToHex(const engine::Color& color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (float channel : {color.r, color.g, color.b}) {
    // std::clamp would pass NaN through and lround has no defined result for it, so NaN becomes 0.
    float c = std::isnan(channel) ? 0.0f : std::clamp(channel, 0.0f, 1.0f);
    // Rounds to the nearest step: 0.5 gives 127.5, then 128, written as "80" from its high and low
    // four bits.
    auto byte = static_cast<int>(std::lround(c * 255.0f));
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::string GlyphManager::GetGlyph(const std::string& key, const engine::Controller* controller,
                                   PlatformControllerType family) {
  return GlyphOrMiss(key, controller, family);
}

std::string GlyphManager::GetParameterValue(const std::string& param, engine::InputSystem& player) {
  std::optional<engine::Controller> controller = PickController(player);
  // Points into the local optional, so it is valid only during this call; null on phones.
  const engine::Controller* picked = controller ? &*controller : nullptr;

  // Matches "Color" anywhere in the name, so an action whose name contains it would never reach
  // the action lookup below.
  if (param.find("Color") != std::string::npos) {
    std::optional<engine::Color> color = WorldColor(param);
    return color ? ToHex(*color) : Missing(param);
  }
  if (param == "DonutCount") return std::to_string(SaveManager::GetNumberOfDonutsDeliveredThreshold());

  PlatformControllerType family = InputManager::instance().GetCurrentPlatformControllerType();
  if (param == "Move") {
    // Default controls use one combined glyph. After a remap each direction is resolved by a
    // recursive call and the four results are joined without a separator, in the order up, left,
    // down, right.
    if (!SettingsManager::controlsRemapped()) return GlyphOrMiss("Move", picked, family);
    std::string joined;
    for (const char* direction : {"Up", "Left", "Down", "Right"}) joined += GetParameterValue(direction, player);
    return joined;
  }
  if (param == "MoveAlt") return GlyphOrMiss("MoveAlt", picked, family);
  if (param == "LeftClick") return "\u0396";
  if (param == "RightClick") return "\u0397";

  // A bound element decides the answer even if its glyph is missing: the result is then the
  // bracketed element name. Only without a binding, or without a controller, is the action's own
  // name tried as a table key.
  if (const engine::InputAction* action = player.actions().FindByName(param)) {
    if (picked) {
      if (std::optional<engine::ActionElementMap> binding = player.GetFirstElementMapWithAction(*picked, action->id))
        return GlyphOrMiss(player.ElementNameOf(*picked, binding->element), picked, family);
    }
    if (std::optional<std::string> glyph = FindGlyph(action->name, picked, family)) return *glyph;
    if (picked) {
      engine::Log::Warning(kTag, "No action mapped to " + picked->name + " for action " + action->name);
      return Missing(picked->name + "-" + action->name);
    }
    engine::Log::Warning(kTag, "No active controller! No action mapped for action " + action->name);
    return Missing(action->name);
  }
  engine::Log::Warning(kTag, "No action found with name " + param);
  return Missing(param);
}

std::optional<std::string> GlyphManager::GetParameterValue(const std::string& param) {
  // Before Awake has stored a player, the InputManager's current one is used.
  engine::InputSystem& player = _player ? *_player : InputManager::instance().player();
  return GetParameterValue(param, player);
}

void GlyphManager::SetWorldColorsQuery(std::function<WorldTextColors()> query) { S().worldColors = std::move(query); }

void GlyphManager::ResetForTests() { S() = Statics{}; }

void GlyphManager::Awake() {
  _player = &InputManager::instance().player();
  controllerChanged_ =
      _player->AddLastActiveControllerChangedCallback([](const engine::Controller*) { engine::Localization::LocalizeAll(true); });
  EventBus::EventManager::Subscribe<&GlyphManager::OnWorldColorsSet>(this);
  subscribed_ = true;
  // Texts are localised again only after registration, so that this provider can answer their
  // parameters.
  if (!engine::Localization::IsParameterProviderRegistered(*this)) {
    engine::Localization::RegisterParameterProvider(*this);
    engine::Localization::LocalizeAll(true);
  }
}

void GlyphManager::OnDestroy() {
  // Runs before the guard, so it also happens when Awake never ran; the guard covers only what
  // Awake subscribed.
  engine::Localization::UnregisterParameterProvider(*this);
  if (!subscribed_) return;
  EventBus::EventManager::Unsubscribe<&GlyphManager::OnWorldColorsSet>(this);
  // The stored pointer is compared with the current input system before it is used, so a player
  // that has been replaced is not touched.
  if (_player && engine::InputSystem::Current() == _player) _player->RemoveCallback(controllerChanged_);
  subscribed_ = false;
}

// The event's content is not read; the new colours arrive through the query when the texts ask for
// them again.
void GlyphManager::OnWorldColorsSet(const EvWorldColorsSet&) { engine::Localization::LocalizeAll(true); }

}  // namespace GameInput
