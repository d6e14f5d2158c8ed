/*
 * Builds one table from the icon face's code points to short key-cap strings on the first lookup,
 * and answers IconLabel from it afterwards. The keys sit in Unicode's Greek and Devanagari blocks,
 * but here they number glyphs of the icon face, not letters. Several keys share a label ("Shift"
 * has three), so a label can't be turned back into its code point.
 */
#include "engine/text/icon_labels.h"

#include <initializer_list>
#include <map>

namespace engine {
namespace {

// Consecutive code points from `first`, one label each.
void Run(std::map<char32_t, std::string>& m, char32_t first, std::initializer_list<const char*> labels) {
  // first is a copy that moves on by one per label, so inserting a label in the middle shifts
  // those after it. Assigning through [] replaces an earlier entry for the same code point.
  for (const char* l : labels) m[first++] = l;
}

const std::map<char32_t, std::string>& Labels() {
  static const std::map<char32_t, std::string> labels = [] {
    std::map<char32_t, std::string> m;
    // Keyboard.
    Run(m, 0x0399, {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"});
    Run(m, 0x03A3, {"F10", "F11", "F12"});
    Run(m, 0x03AB, {"1", "2", "3", "4", "5", "6"});
    Run(m, 0x03CA, {"7", "8", "9", "0", "Shift", "Ctrl"});
    Run(m, 0x03D3, {"Alt", "Cmd"});
    Run(m, 0x03D6, {"Opt", "Shift", "Ctrl", "Alt", "Cmd", "Opt", "-", "=", ".", "/", "Enter", "*", "+", "Clr"});
    Run(m, 0x0905, {"`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "\u2190"});
    Run(m, 0x0914, {"Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]", "\\",
                    "Caps", "A", "S", "D", "F", "G", "H", "J", "K", "L", ";", "'", "Ret", "Shift"});
    Run(m, 0x0931, {"Z", "X", "C", "V", "B", "N", "M", ",", "."});
    m[0x0950] = "\u2193";
    Run(m, 0x0958, {"/", "Ctrl", "Alt", "Space", "Cmd", "Opt", "\u2190", "\u2192", "\u2191", "Esc"});
    Run(m, 0x0964, {"Ins", "Home"});
    Run(m, 0x0972, {"PgUp", "Del", "End"});
    // Pointer buttons.
    m[0x0396] = "L";
    m[0x0397] = "R";
    // Pads: directions, sticks, face and shoulder buttons.
    for (char32_t c : {0x0372, 0x037B, 0x0386, 0x038C}) m[c] = "\u2191";
    for (char32_t c : {0x0373, 0x037C, 0x0388, 0x038E}) m[c] = "\u2192";
    for (char32_t c : {0x0376, 0x037D, 0x0389, 0x038F}) m[c] = "\u2193";
    for (char32_t c : {0x0377, 0x037F, 0x038A, 0x0390}) m[c] = "\u2190";
    Run(m, 0x03A6, {"L\u2191", "L\u2192", "L\u2193", "L\u2190"});
    // Ten labels fill 0x03B1 to 0x03BA; an eleventh would land on 0x03BB, which is set to "+"
    // below.
    Run(m, 0x03B1, {"A", "B", "Y", "X", "LT", "LB", "RT", "RB", "L", "R"});
    Run(m, 0x03BD, {"\u25B3", "\u25A1", "\u25CB", "\u2715"});
    m[0x0391] = "R2";
    m[0x0392] = "ZR";
    m[0x0393] = "ZL";
    m[0x0394] = "L";
    m[0x0395] = "R";
    m[0x03BB] = "+";
    m[0x03C1] = "\u2261";
    m[0x03C2] = "\u2261";
    Run(m, 0x03C7, {"L1", "R1", "L2"});
    m[0x03C5] = "R\u2191";
    m[0x03D0] = "R\u2192";
    m[0x03D1] = "R\u2193";
    m[0x03D5] = "R\u2190";
    // The d-pad as one control: the pads' moves on the alternative bindings.
    for (char32_t c : {0x03C3, 0x03C4, 0x03C6, 0x03D2}) m[c] = "D-Pad";
    return m;
  }();
  return labels;
}

}  // namespace

// A code point without an entry gives an empty string, and the lookup adds nothing to the table.
std::string IconLabel(char32_t c) {
  auto it = Labels().find(c);
  return it == Labels().end() ? std::string() : it->second;
}

}  // namespace engine
