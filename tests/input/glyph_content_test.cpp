// The content check: every parameter the localised texts use, asked for each
// controller family; what answers a miss ("[...]") is printed, so content
// authors see it before a player does.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "engine/localization/localization.h"
#include "input/glyph_manager.h"
#include "platform/phone_build.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {
namespace {

using engine::ControllerHardwareType;

// Names written {Name}: letters, digits, "_" and "-".
std::set<std::string> ParametersOf(const std::string& text) {
  std::set<std::string> names;
  // The search goes on just after the opening brace, not after the closing one. In "{{Undo}" the
  // first try gives "{Undo", which is refused, and the second gives "Undo".
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    std::size_t close = text.find('}', open);
    // With no closing brace after this point, a later opening brace cannot have one either.
    if (close == std::string::npos) break;
    std::string name = text.substr(open + 1, close - open - 1);
    // The characters are taken as unsigned because std::isalnum is undefined for negative values,
    // which bytes of non-English text can have.
    bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_' || c == '-';
    });
    if (valid) names.insert(name);
  }
  return names;
}

class GlyphContentCheck : public InputTest {
 protected:
  // The loaded terms and the glyph state are shared by the whole process, so they are cleared for
  // the tests that follow.
  ~GlyphContentCheck() override {
    engine::Localization::Reset();
    GlyphManager::ResetForTests();
  }

  // One kind of player to imitate; the hardware type is used only when a pad is to be connected.
  struct Setup {
    const char* family;
    bool phone;
    bool pad;
    ControllerHardwareType hardware;
  };

  // Family name -> the parameters that answer a miss there.
  std::map<std::string, std::set<std::string>> Misses() {
    // A set, so a parameter used by many texts is asked for once per family.
    std::set<std::string> parameters;
    for (const std::string& term : engine::Localization::GetTermsList())
      for (const std::string& name : ParametersOf(engine::Localization::GetTranslation(term, false)))
        parameters.insert(name);
    std::map<std::string, std::set<std::string>> misses;
    using HW = ControllerHardwareType;
    for (const Setup& s : {Setup{"Mobile", true, false, HW::Unknown}, Setup{"KBM", false, false, HW::Unknown},
                           Setup{"XBox", false, true, HW::XboxOne}, Setup{"Playstation", false, true, HW::PS5},
                           Setup{"Switch Pro", false, true, HW::SwitchPro},
                           Setup{"Switch", false, true, HW::SwitchPair}}) {
      KWB::SetPhoneBuildForTests(s.phone);
      int pad = -1;
      if (s.pad) {
        pad = devices->ConnectPad("Pad", s.hardware);
        // Connecting is not enough: the glyphs follow the controller used last, so a button is
        // pressed on the pad, or a key when there is none.
        devices->PressPad(pad, engine::PadButton::Back);
      } else {
        devices->PressKey(Key::F12);
      }
      Frame();
      // Misses log warnings; the capture holds those of this family.
      engine::LogCapture quiet;
      // Taking the reference creates the family's entry even if nothing is missing, so the report
      // can say so.
      std::set<std::string>& missing = misses[s.family];
      for (const std::string& name : parameters) {
        std::string answer = GlyphManager::GetParameterValue(name, *system);
        // The length is checked first because front() and back() must not be called on an empty
        // answer.
        if (answer.size() >= 2 && answer.front() == '[' && answer.back() == ']') missing.insert(name);
      }
      // The pad is removed, or the key let go, and a frame run so that the next family starts
      // without it.
      if (pad >= 0) devices->DisconnectPad(pad);
      else devices->ReleaseKey(Key::F12);
      Frame();
    }
    return misses;
  }
};

// This is a report: the assertion covers loading the terms, and a missing glyph is printed without
// failing.
TEST_F(GlyphContentCheck, ShippedTextsReportTheirMissingGlyphsPerFamily) {
  ASSERT_TRUE(engine::Localization::LoadTerms());
  for (const auto& [family, names] : Misses()) {
    std::string list;
    for (const std::string& name : names) list += " {" + name + "}";
    std::cout << "[glyph check] " << family << ":" << (list.empty() ? " nothing missing" : list) << "\n";
  }
}

TEST_F(GlyphContentCheck, ATextNamingAnActionIsReportedOnPhones) {
  engine::Localization::LoadTermsFromText(
      "Key,English\nTest/Undo,Press {Undo} to undo\nTest/Colour,<color=#{Color-Cake}>cake</color>\n");
  // The colour parameter is answered for all six families, while the action has no glyph on
  // phones. The names below must match those in Misses(), since looking up an unknown name gives
  // an empty set.
  std::map<std::string, std::set<std::string>> misses = Misses();
  EXPECT_EQ(misses["Mobile"], std::set<std::string>{"Undo"});
  for (const char* family : {"KBM", "XBox", "Playstation", "Switch Pro", "Switch"})
    EXPECT_TRUE(misses[family].empty()) << family;
}

}  // namespace
}  // namespace GameInput::input_test
