/*
 * Builds one lookup table per controller family that turns an element or action name into the
 * UTF-8 text of its icon glyph. The builders describe glyphs as code points, and a shared pair of
 * helpers encodes them and splits the grouped keys, so no builder handles bytes itself. All tables
 * are made together on the first lookup and stay unchanged afterwards. The code point list is
 * recovered by decoding those finished tables, which means the encoder and the decoder must agree
 * on the byte forms they support.
 */
#include "input/glyph_tables.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace GameInput {
namespace {

// Covers code points up to U+FFFF, which is enough for the tables here; a larger one would spill
// into the lead byte and give malformed text. Example for two bytes: 0x03A6 becomes CE A6. For
// three bytes: 0x0905 becomes E0 A4 85.
std::string Utf8(std::u32string_view codepoints) {
  std::string out;
  for (char32_t c : codepoints) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Keys sharing one glyph are written "Enter|Keypad Enter".
void Add(GlyphTable& table, std::u32string_view glyph, std::string_view keys) {
  // The glyph is encoded once and the same text is stored under each key of the group. A key that
  // is already in the table gets its glyph replaced.
  std::string text = Utf8(glyph);
  std::size_t start = 0;
  while (true) {
    std::size_t bar = keys.find('|', start);
    // On the last key `bar` is npos, so the count is huge and substr cuts it at the end of the
    // string. That is why the key is stored before the loop tests for the end, and why a group
    // without a bar still adds its one key.
    table[std::string(keys.substr(start, bar - start))] = text;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
}

// Consecutive code points from `first`, one key group each.
void Run(GlyphTable& table, char32_t first, std::initializer_list<std::string_view> groups) {
  // The code point advances once per group, not per key: in the last keyboard run "Page Up" gets
  // 0x0972, "Delete" 0x0973, and both "End" and "NextWorld" get 0x0974. Inserting or removing a
  // group therefore shifts the glyph of each one after it.
  for (std::string_view keys : groups) Add(table, std::u32string(1, first++), keys);
}

// One glyph and its key group; the key views must outlive the table build, which string literals
// do.
struct PadRow {
  char32_t glyph;
  char32_t other;  // Switch only: the glyph on pads other than the Pro pad; 0 when the same
  std::string_view keys;
};

// A new run starts wherever the code points leave a gap: F9 ends at 0x03A1 and F10 starts at
// 0x03A3. Keep the order inside a run, since position alone decides the glyph.
GlyphTable Keyboard() {
  GlyphTable t;
  Run(t, 0x0399, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"});
  Run(t, 0x03A3, {"F10", "F11", "F12"});
  Run(t, 0x03AB, {"Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6"});
  Run(t, 0x03CA, {"Keypad 7", "Keypad 8", "Keypad 9", "Keypad 0", "Left Shift", "Left Control"});
  Run(t, 0x03D3, {"Left Alt", "Left Command"});
  Run(t, 0x03D6, {"Left Option", "Right Shift", "Right Control", "Right Alt", "Right Command", "Right Option",
                  "Keypad -", "Keypad =", "Keypad .", "Keypad /", "Enter|Keypad Enter", "Keypad *", "Keypad +",
                  "Clear|Keypad Clear"});
  Run(t, 0x0905, {"Back Quote", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "Backspace"});
  Run(t, 0x0914, {"Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "\\", "Caps Lock", "A", "S",
                  "D", "F", "G", "H", "J", "K", "L", ";", "'", "Return", "Shift"});
  Run(t, 0x0931, {"Z", "X", "C", "V", "B", "N", "M", ",", "."});
  Run(t, 0x0950, {"Down Arrow"});
  Run(t, 0x0958, {"/", "Control", "Alt", "Space", "Command", "Option", "Left Arrow", "Right Arrow",
                  "Page Down|Up Arrow", "ESC"});
  Run(t, 0x0964, {"Insert", "Home|PreviousWorld|PrevsiousWorld"});
  Run(t, 0x0972, {"Page Up", "Delete", "End|NextWorld"});
  // Four glyphs in one text, matching the runs above: 0x0916 is W, then 0x0923, 0x0924 and 0x0925
  // are A, S and D.
  Add(t, U"\u0916\u0923\u0924\u0925", "Move");
  // The arrow keys in the same order, up, left, down, right, again with the code points the runs
  // gave them.
  Add(t, U"\u0960\u095E\u0950\u095F", "MoveAlt");
  return t;
}

// The sticks' directions are the same glyphs on every pad.
constexpr PadRow kSticks[] = {
    {0x03A6, 0, "Left Stick Up|left stick up|Up"},
    {0x03A7, 0, "Left Stick Right|left stick right|Right"},
    {0x03A8, 0, "Left Stick Down|left stick down|Down"},
    {0x03A9, 0, "Left Stick Left|left stick left|Left"},
    {0x03C5, 0, "Right Stick Up|right stick up"},
    {0x03D0, 0, "Right Stick Right|right stick right"},
    {0x03D1, 0, "Right Stick Down|right stick down"},
    {0x03D5, 0, "Right Stick Left|right stick left"},
};

// The stick rows go in first, so a family row that repeats one of their keys would win.
GlyphTable Pad(std::initializer_list<PadRow> rows, bool other) {
  GlyphTable t;
  // The second glyph is used only when asked for and nonzero. With `other` true, "D-Pad Up" on the
  // Switch gets 0x037B instead of 0x0386, while "A" keeps 0x03B1 because its second value is 0.
  auto add = [&](const PadRow& row) { Add(t, std::u32string(1, other && row.other ? row.other : row.glyph), row.keys); };
  for (const PadRow& row : kSticks) add(row);
  for (const PadRow& row : rows) add(row);
  return t;
}

// Action names sit in the same group as the button that stands for them, so "Confirm" and "A" give
// the same glyph. Moving an action to another button means moving its name to that row.
GlyphTable XBox() {
  return Pad({{0x0372, 0, "D-Pad Up|UIUp|UpAlt"},
              {0x0373, 0, "D-Pad Right|RightAlt|UIRight"},
              {0x0376, 0, "D-Pad Down|DownAlt|UIDown"},
              {0x0377, 0, "D-Pad Left|LeftAlt|UILeft"},
              {0x03B1, 0, "A|Return|Confirm|CreateConveyor|UIConfirm"},
              {0x03B2, 0, "B|DeleteConveyor|UICancel"},
              {0x03B3, 0, "Y|Reset"},
              {0x03B4, 0, "X|ToggleMode"},
              {0x03B5, 0, "Left Trigger"},
              {0x03B6, 0, "Left Bumper|Left Shoulder|PreviousWorld|Undo"},
              {0x03B7, 0, "Right Trigger|SpeedUp"},
              {0x03B8, 0, "Right Bumper|Right Shoulder|NextWorld|Redo"},
              {0x03B9, 0, "Left Stick Button|left stick button|Move|UIHorizontal|UIVertical"},
              {0x03BA, 0, "Right Stick Button|right stick button"},
              {0x03C1, 0, "Menu"},
              {0x03C4, 0, "MoveAlt"}},
             false);
}

// Code points are chosen per family: "Menu" is 0x03C2 here and 0x03C1 in the Xbox table.
GlyphTable Playstation() {
  return Pad({{0x038C, 0, "D-Pad Up|up button|UIUp|UpAlt"},
              {0x038E, 0, "D-Pad Right|right button|RightAlt|UIRight"},
              {0x038F, 0, "D-Pad Down|down button|DownAlt|UIDown"},
              {0x0390, 0, "D-Pad Left|left button|LeftAlt|UILeft"},
              {0x0391, 0, "R2|R2 button|SpeedUp"},
              {0x03B9, 0, "L3|L3 button|Left Stick Button|left stick button|Move|UIHorizontal|UIVertical"},
              {0x03BA, 0, "R3|R3 button|Right Stick Button|right stick button"},
              {0x03BD, 0, "Triangle|triangle button|Reset"},
              {0x03BE, 0, "Square|square button|ToggleMode"},
              {0x03BF, 0, "Circle|circle button|DeleteConveyor|UICancel"},
              {0x03C0, 0, "Cross|cross button|Return|Confirm|CreateConveyor|UIConfirm"},
              {0x03C2, 0, "OPTIONS button|Menu"},
              {0x03C6, 0, "MoveAlt"},
              {0x03C7, 0, "L1|L1 button|PreviousWorld|Undo"},
              {0x03C8, 0, "R1|R1 button|NextWorld|Redo"},
              {0x03C9, 0, "L2|L2 button"}},
             false);
}

// Both Switch tables come from these rows and have identical keys; they differ only in the four
// D-pad directions and "MoveAlt", the rows with a second glyph.
GlyphTable Switch(bool other) {
  return Pad({{0x0386, 0x037B, "+Control Pad Up|Control Pad Up|D-Pad Up|Up Button|UIUp|UpAlt"},
              {0x0388, 0x037C, "+Control Pad Right|Control Pad Right|D-Pad Right|Right Button|RightAlt|UIRight"},
              {0x0389, 0x037D, "+Control Pad Down|Control Pad Down|D-Pad Down|Down Button|DownAlt|UIDown"},
              {0x038A, 0x037F, "+Control Pad Left|Control Pad Left|D-Pad Left|Left Button|LeftAlt|UILeft"},
              {0x0392, 0, "Right Trigger|ZR|SpeedUp"},
              {0x0393, 0, "Left Trigger|ZL"},
              {0x0394, 0, "L|Left Shoulder|PreviousWorld|Undo"},
              {0x0395, 0, "R|Right Shoulder|NextWorld|Redo"},
              {0x03B1, 0, "A|Return|Confirm|CreateConveyor|UIConfirm"},
              {0x03B2, 0, "B|DeleteConveyor|UICancel"},
              {0x03B3, 0, "Y|Reset"},
              {0x03B4, 0, "X|ToggleMode"},
              {0x03B9, 0, "Left Stick|Left Stick Button|left stick button|Move|UIHorizontal|UIVertical"},
              {0x03BA, 0, "Right Stick|Right Stick Button|right stick button"},
              {0x03BB, 0, "Menu"},
              {0x03C3, 0x03D2, "MoveAlt"}},
             other);
}

// Has a single key, so a lookup of another name must expect to find nothing.
GlyphTable Mobile() {
  GlyphTable t;
  t["UIConfirm"] = "";
  return t;
}

}  // namespace

const GlyphTable& GetGlyphTable(GlyphTableId id) {
  // The first call builds all six tables, and C++ makes that initialization thread-safe. The
  // returned references stay valid until the statics are destroyed at exit.
  static const GlyphTable keyboard = Keyboard(), xbox = XBox(), playstation = Playstation(),
                          switchPro = Switch(false), switchOther = Switch(true), mobile = Mobile();
  switch (id) {
    case GlyphTableId::Keyboard: return keyboard;
    case GlyphTableId::XBox: return xbox;
    case GlyphTableId::Playstation: return playstation;
    case GlyphTableId::SwitchPro: return switchPro;
    case GlyphTableId::SwitchOther: return switchOther;
    case GlyphTableId::Mobile: return mobile;
  }
  // Reached only by a value outside the enumeration.
  return mobile;
}

// Each code point appears once, but the order follows the hash tables' iteration and must not be
// relied on. The mobile table is left out.
std::u32string AllGlyphCodepoints() {
  std::u32string all;
  for (GlyphTableId id : {GlyphTableId::Keyboard, GlyphTableId::XBox, GlyphTableId::Playstation,
                          GlyphTableId::SwitchPro, GlyphTableId::SwitchOther}) {
    for (const auto& [key, glyph] : GetGlyphTable(id)) {
      // Decode the UTF-8 written above (two- and three-byte forms only).
      for (std::size_t i = 0; i < glyph.size();) {
        // Unsigned, because with a signed char a lead byte such as 0xCE would be negative and fall
        // into the one-byte branch.
        auto b = static_cast<unsigned char>(glyph[i]);
        char32_t c = 0;
        if (b >= 0xE0) {
          // Undoes the encoder's shifts: E0 A4 85 gives 0, 0x24 << 6 and 5, together 0x0905. The
          // two following bytes are read without a length check, so the text must hold complete
          // sequences.
          c = ((b & 0x0F) << 12) | ((glyph[i + 1] & 0x3F) << 6) | (glyph[i + 2] & 0x3F);
          i += 3;
        } else if (b >= 0xC0) {
          c = ((b & 0x1F) << 6) | (glyph[i + 1] & 0x3F);
          i += 2;
        } else {
          c = b;
          i += 1;
        }
        // Needed because glyphs repeat between tables and inside them: the four letters of "Move"
        // also have keys of their own.
        if (all.find(c) == std::u32string::npos) all += c;
      }
    }
  }
  return all;
}

}  // namespace GameInput
