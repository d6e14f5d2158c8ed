/*
 * Turns a JSON object into a WorldViewData through a table that pairs each key with a member
 * pointer. Read looks a key up in Fields(), and the member's type then picks the ReadValue
 * overload that checks and stores the value. An overload returns an empty string on success, or
 * else the end of a sentence saying what is wrong, which Read puts after the field name. The first
 * problem drops the whole record. Templates named by a record must be registered before Read is
 * called.
 */
#include "presentation/world_view_data_json.h"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"

namespace WorldViewDataJson {
namespace {

constexpr std::string_view kTag = "WorldViewData";

using json = nlohmann::json;

// The JSON key is the member's own name turned into text, so renaming a member also changes the
// key the data files must use.
#define WVD_FIELD(name) Field { #name, &WorldViewData::name }

// Searched in both directions, by ParticleTypeName and ParticleTypeFromName. A new particle type
// needs a row here and a larger array size; without a row its name is refused in a record.
constexpr std::array<std::pair<ParticleType, std::string_view>, 12> kParticleNames{{
    {ParticleType::None, "None"},
    {ParticleType::AutumnLeaves, "AutumnLeaves"},
    {ParticleType::TwilightStars, "TwilightStars"},
    {ParticleType::TropicalRain, "TropicalRain"},
    {ParticleType::WinterSnow, "WinterSnow"},
    {ParticleType::SunsetPollen, "SunsetPollen"},
    {ParticleType::MorningPollen, "MorningPollen"},
    {ParticleType::SpringPetals, "SpringPetals"},
    {ParticleType::NightfallStars, "NightfallStars"},
    {ParticleType::NoonPollen, "NoonPollen"},
    {ParticleType::SummerDandelions, "SummerDandelions"},
    {ParticleType::MidnightStars, "MidnightStars"},
}};

// Only these may appear as toppings; another StationType is refused even if StationTypeName has a
// name for it.
constexpr std::array<StationType, 6> kStationTypes{StationType::Plain,        StationType::Frosting,
                                                   StationType::Sprinkles,    StationType::WhippedCream,
                                                   StationType::Cherries,     StationType::Any};

// Why a field's value was refused; empty when it was taken.
using Problem = std::string;

// A number written with a decimal point is refused, so 2.0 fails where 2 passes. The value is read
// as 64 bits first, so 3000000000 is reported as out of range instead of wrapping into an int32.
Problem ReadValue(const json& v, std::int32_t& out) {
  if (!v.is_number_integer()) return "is not a whole number";
  auto n = v.get<std::int64_t>();
  if (n < INT32_MIN || n > INT32_MAX) return "is out of range";
  out = static_cast<std::int32_t>(n);
  return {};
}

Problem ReadValue(const json& v, float& out) {
  if (!v.is_number()) return "is not a number";
  out = v.get<float>();
  return {};
}

// Alpha is required: [1, 0, 0] is refused. The 0-1 scale is not enforced, so 1.5 is stored as
// given.
Problem ReadValue(const json& v, engine::Color& out) {
  if (!v.is_array() || v.size() != 4) return "is not a colour of four numbers";
  for (const json& c : v) {
    if (!c.is_number()) return "is not a colour of four numbers";
  }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
  return {};
}

// JSON null is a valid value meaning none; an unregistered name is an error, so a misspelt
// template cannot pass as none.
Problem ReadValue(const json& v, WorldViewData::TemplateRef& out) {
  if (v.is_null()) {
    out = nullptr;
    return {};
  }
  if (!v.is_string()) return "is not a template name";
  out = engine::Templates::Find(v.get<std::string>());
  if (!out) return fmt::format("names no template (\"{}\")", v.get<std::string>());
  return {};
}

Problem ReadValue(const json& v, ClipRef& out) {
  if (v.is_null()) {
    out = ClipRef();
    return {};
  }
  if (!v.is_string()) return "is not a clip path";
  std::string path = v.get<std::string>();
  // Checks only that a file is there, as .ogg or .wav; decoding waits for ClipRef::Load.
  if (!engine::Resources::FindFile(path, ".ogg") && !engine::Resources::FindFile(path, ".wav")) {
    return fmt::format("names no clip (\"{}\")", path);
  }
  out = ClipRef(std::move(path));
  return {};
}

Problem ReadValue(const json& v, ParticleType& out) {
  if (!v.is_string()) return "is not a particle type name";
  if (auto type = ParticleTypeFromName(v.get<std::string>())) {
    out = *type;
    return {};
  }
  return fmt::format("names no particle type (\"{}\")", v.get<std::string>());
}

Problem ReadValue(const json& v, StationType& out) {
  if (!v.is_string()) return "is not a topping name";
  for (StationType type : kStationTypes) {
    if (StationTypeName(type) == v.get<std::string>()) {
      out = type;
      return {};
    }
  }
  return fmt::format("names no topping (\"{}\")", v.get<std::string>());
}

// Reads a list by calling the overload for its element type on each entry. Those overloads must
// stay above this template: for an element such as float, one declared below would not be found.
// The first bad entry ends the reading, and its index, counted from 0, goes in front of its
// message: [0, 90, "x"] read as floats gives "entry 2 is not a number".
template <typename T>
Problem ReadValue(const json& v, std::vector<T>& out) {
  if (!v.is_array()) return "is not a list";
  // Filled aside and moved in only when the whole list is good. An empty list is valid and
  // replaces the default, so [] for fixedDonutRotations leaves no angles.
  std::vector<T> items(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (Problem p = ReadValue(v[i], items[i]); !p.empty()) return fmt::format("entry {} {}", i, p);
  }
  out = std::move(items);
  return {};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so Read can hold pointers
// into it. A member added to WorldViewData needs a line here too; without one its key is treated
// as unknown and the member keeps its default.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields{
      WVD_FIELD(worldNumber),
      WVD_FIELD(donutBox),
      WVD_FIELD(donuts),
      WVD_FIELD(donutsPerRow),
      WVD_FIELD(stageOverride),
      WVD_FIELD(hatTemplate),
      WVD_FIELD(thinkingMusic),
      WVD_FIELD(partyMusic),
      WVD_FIELD(winStinger),
      WVD_FIELD(finalWinStinger),
      WVD_FIELD(uiConfirm),
      WVD_FIELD(uiCancel),
      WVD_FIELD(minDonutRotation),
      WVD_FIELD(maxDonutRotation),
      WVD_FIELD(fixedDonutRotations),
      WVD_FIELD(colorWalls),
      WVD_FIELD(emissiveWalls),
      WVD_FIELD(colorConveyorBelt),
      WVD_FIELD(emissiveConveyorBelt),
      WVD_FIELD(colorMetal),
      WVD_FIELD(emissiveMetal),
      WVD_FIELD(colorFloorGeneric),
      WVD_FIELD(emissiveFloorGeneric),
      WVD_FIELD(colorGrout),
      WVD_FIELD(emissiveGrout),
      WVD_FIELD(colorCake),
      WVD_FIELD(emissiveCake),
      WVD_FIELD(colorFrosting),
      WVD_FIELD(emissiveFrosting),
      WVD_FIELD(colorFrostingLight),
      WVD_FIELD(emissiveFrostingLight),
      WVD_FIELD(colorSprinkles),
      WVD_FIELD(emissiveSprinkles),
      WVD_FIELD(colorSprinklesLight),
      WVD_FIELD(emissiveSprinklesLight),
      WVD_FIELD(colorWhippedCream),
      WVD_FIELD(emissiveWhippedCream),
      WVD_FIELD(colorWhippedCreamLight),
      WVD_FIELD(emissiveWhippedCreamLight),
      WVD_FIELD(colorCherryLight),
      WVD_FIELD(emissiveCherryLight),
      WVD_FIELD(colorCherryDark),
      WVD_FIELD(emissiveCherryDark),
      WVD_FIELD(colorToggleStation),
      WVD_FIELD(emissiveToggleStation),
      WVD_FIELD(colorIntersectionStation),
      WVD_FIELD(emissiveIntersectionStation),
      WVD_FIELD(colorIntersectionStationStripe1),
      WVD_FIELD(emissiveIntersectionStationStripe1),
      WVD_FIELD(colorIntersectionStationStripe2),
      WVD_FIELD(emissiveIntersectionStationStripe2),
      WVD_FIELD(colorFixedConveyorStation),
      WVD_FIELD(emissiveFixedConveyorStation),
      WVD_FIELD(colorStartStationConveyor),
      WVD_FIELD(emissiveStartStationConveyor),
      WVD_FIELD(colorStartStationBase),
      WVD_FIELD(emissiveStartStationBase),
      WVD_FIELD(colorEndStationLight),
      WVD_FIELD(emissiveEndStationLight),
      WVD_FIELD(colorEndStationDark),
      WVD_FIELD(emissiveEndStationDark),
      WVD_FIELD(colorsTeleportStationBase),
      WVD_FIELD(emissivesTeleportStationBase),
      WVD_FIELD(colorsTeleportStationPortal),
      WVD_FIELD(emissivesTeleportStationPortal),
      WVD_FIELD(colorsTeleportStationConveyor),
      WVD_FIELD(emissivesTeleportStationConveyor),
      WVD_FIELD(colorUsedStationBrighten),
      WVD_FIELD(emissiveUsedStationBrighten),
      WVD_FIELD(colorOffendingPoint),
      WVD_FIELD(emissiveOffendingPoint),
      WVD_FIELD(colorCursorBelt),
      WVD_FIELD(emissiveCursorBelt),
      WVD_FIELD(colorCursorBase),
      WVD_FIELD(emissiveCursorBase),
      WVD_FIELD(colorCursorMetal),
      WVD_FIELD(emissiveCursorMetal),
      WVD_FIELD(colorConveyorBed),
      WVD_FIELD(emissiveConveyorBed),
      WVD_FIELD(colorConveyorSelection),
      WVD_FIELD(emissiveConveyorSelection),
      WVD_FIELD(colorTutorialPointer),
      WVD_FIELD(emissiveTutorialPointer),
      WVD_FIELD(colorCursorBeltError),
      WVD_FIELD(emissiveCursorBeltError),
      WVD_FIELD(colorCursorBaseError),
      WVD_FIELD(emissiveCursorBaseError),
      WVD_FIELD(colorCursorMetalError),
      WVD_FIELD(emissiveCursorMetalError),
      WVD_FIELD(colorConveyorBedError),
      WVD_FIELD(emissiveConveyorBedError),
      WVD_FIELD(colorConveyorSelectionError),
      WVD_FIELD(emissiveConveyorSelectionError),
      WVD_FIELD(colorBackgroundGradientTop),
      WVD_FIELD(colorBackgroundGradientBottom),
      WVD_FIELD(colorClouds),
      WVD_FIELD(colorProgressClouds),
      WVD_FIELD(colorFailPopupClouds),
      WVD_FIELD(colorSucceedPopupClouds),
      WVD_FIELD(colorBackClouds),
      WVD_FIELD(cloudDensity),
      WVD_FIELD(particleType),
      WVD_FIELD(donutToppings),
      WVD_FIELD(colorEmptyCake),
      WVD_FIELD(colorDonutBox),
      WVD_FIELD(emissiveDonutBox),
      WVD_FIELD(colorDonutBoxDark),
      WVD_FIELD(emissiveDonutBoxDark),
      WVD_FIELD(colorDonutBoxWindow),
      WVD_FIELD(colorDonutSelect),
      WVD_FIELD(errorVignetteColor),
      WVD_FIELD(colorUIButton),
      WVD_FIELD(emissiveUIButton),
      WVD_FIELD(colorMouseCursor),
      WVD_FIELD(scrimColor),
      WVD_FIELD(fontOutline),
      WVD_FIELD(fontSpecular),
      WVD_FIELD(fontEnvironmentOutline),
      WVD_FIELD(fontBoldColor),
  };
  return fields;
}

std::optional<WorldViewData> Read(const json& record, std::string_view file) {
  if (!record.is_object()) {
    engine::Log::Error(kTag, fmt::format("World look {} refused: it is not an object", file));
    return std::nullopt;
  }
  WorldViewData data;
  // The JSON object hands out its keys in alphabetical order, not file order, so of two bad fields
  // the alphabetically first is reported.
  for (const auto& [key, value] : record.items()) {
    const Field* field = nullptr;
    for (const Field& f : Fields()) {
      if (f.name == key) {
        field = &f;
        break;
      }
    }
    if (!field) {
      engine::Log::Warning(kTag, fmt::format("World look {}: unknown field {} ignored", file, key));
      continue;
    }
    // visit passes the member pointer in its real type, so the overload is chosen at compile time
    // for each type in Member. For donutsPerRow, data.*member is an int32 and the whole-number
    // overload runs.
    Problem problem = std::visit([&](auto member) { return ReadValue(value, data.*member); }, field->member);
    if (!problem.empty()) {
      engine::Log::Error(kTag, fmt::format("World look {} refused: field {} {}", file, key, problem));
      return std::nullopt;
    }
  }
  return data;
}

// The returned view points at a string literal, so it stays valid; a number cast to ParticleType
// that has no row gives an empty view.
std::string_view ParticleTypeName(ParticleType type) {
  for (const auto& [value, name] : kParticleNames) {
    if (value == type) return name;
  }
  return {};
}

// The match is exact, including case: "MidnightStars" is found, while "midnightstars" gives
// nullopt, which ReadValue turns into a refusal.
std::optional<ParticleType> ParticleTypeFromName(std::string_view name) {
  for (const auto& [value, n] : kParticleNames) {
    if (n == name) return value;
  }
  return std::nullopt;
}

}  // namespace WorldViewDataJson
