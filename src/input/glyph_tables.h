#pragma once
// The icon glyph of each controller element and action name, one table per
// controller family. Keys are the engine's element display names (several
// spellings of one element share a glyph) and action names, looked up when
// an action has no binding on the controller in use. Glyphs are UTF-8 text of
// the icon face's code points (engine/text/icon_labels.cpp draws them).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace GameInput {

using GlyphTable = std::unordered_map<std::string, std::string>;

enum class GlyphTableId : std::uint8_t { Keyboard, XBox, Playstation, SwitchPro, SwitchOther, Mobile };

const GlyphTable& GetGlyphTable(GlyphTableId id);

// Every code point the tables use, for checks that each draws as a labelled cap.
std::u32string AllGlyphCodepoints();

}  // namespace GameInput
