#pragma once
// The platform's word for controller vibration per language, and system
// languages from their English names.

#include <string>
#include <string_view>

#include "platform/platform_types.h"

namespace KWB {

class LocalizationHelper {
 public:
  // English when the language has no word of its own.
  static std::string GetOfficialRumbleTerminology(SystemLanguage language);
  static std::string GetOfficialRumbleTerminology(std::string_view languageName);
  // Exact English names; an unknown name is logged and answers English.
  static SystemLanguage GetSystemLanguageFromString(std::string_view name);
  // The value's name as the enumeration spells it ("ChineseSimplified", "Unknown").
  static std::string GetEnglishName(SystemLanguage language);
};

}  // namespace KWB
