#pragma once
// The JSON form of a world look record: an object with the fields of
// WorldViewData, in its order. Colours are four numbers on the 0-1 scale,
// templates their registered names, clips content paths, `particleType` and
// `donutToppings` their names ("MidnightStars", "Frosting"). A missing field
// keeps its default and an unknown one is a warning; a field of the wrong
// type, a colour of other than four numbers or a name that resolves to
// nothing refuses the whole record with one error naming file and field.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "presentation/world_view_data.h"

namespace WorldViewDataJson {

// One field of the record, by member.
using Member = std::variant<std::int32_t WorldViewData::*, float WorldViewData::*,
                            std::vector<float> WorldViewData::*, engine::Color WorldViewData::*,
                            std::vector<engine::Color> WorldViewData::*, WorldViewData::TemplateRef WorldViewData::*,
                            std::vector<WorldViewData::TemplateRef> WorldViewData::*, ClipRef WorldViewData::*,
                            ParticleType WorldViewData::*, std::vector<StationType> WorldViewData::*>;

struct Field {
  std::string_view name;
  Member member;
};

// Every field, in the record's order.
const std::vector<Field>& Fields();

// The record read from `json`; `file` names it in the messages. Nullopt (with
// one logged error) when the record is refused.
std::optional<WorldViewData> Read(const nlohmann::json& json, std::string_view file);

// "MidnightStars" for ParticleType::MidnightStars; empty for a value that names none.
std::string_view ParticleTypeName(ParticleType type);
std::optional<ParticleType> ParticleTypeFromName(std::string_view name);

}  // namespace WorldViewDataJson
