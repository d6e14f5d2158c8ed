/*
 * Answers language questions from fixed tables: the word for controller vibration, the language
 * for an English name, and the name for a language. The rumble lookup by name first turns the name
 * into a SystemLanguage and then uses the lookup by value. Both steps fall back to English, so
 * callers get a usable word even for a name or language that the tables don't cover. The two maps
 * are built on first use and never change afterwards.
 */
#include "platform/localization_helper.h"

#include <iterator>
#include <map>

#include "engine/core/log.h"
#include "platform/utilities.h"

namespace KWB {
namespace {

using L = SystemLanguage;

// Keyed by language, so the order of the rows doesn't matter. The English row must stay and hold a
// real word, because GetOfficialRumbleTerminology falls back to it.
const std::map<SystemLanguage, std::string>& RumbleLookup() {
  static const std::map<SystemLanguage, std::string> table = {
      {L::Chinese, "振动"},        {L::Czech, "Vibrace"},        {L::Danish, "Vibration"},
      {L::Dutch, "Vibratie"},      {L::English, "Vibration"},    {L::Finnish, "Värähtely"},
      {L::French, "Vibration"},    {L::German, "Vibration"},     {L::Hungarian, "Vibrálás"},
      {L::Italian, "Vibrazione"},  {L::Japanese, "振動"},         {L::Korean, "진동"},
      {L::Norwegian, "Vibrering"}, {L::Polish, "Wibracje"},      {L::Portuguese, "Vibração"},
      {L::Russian, "Вибрация"},    {L::Spanish, "Vibración"},    {L::Swedish, "Vibration"},
      {L::Thai, "ระบบสั่น"},        {L::Turkish, "Titreşim"},     {L::ChineseSimplified, "振动"},
      {L::ChineseTraditional, "震動"},
      {L::Afrikaans, ""},          {L::Arabic, ""},              {L::Basque, ""},
      {L::Belarusian, ""},         {L::Bulgarian, ""},           {L::Catalan, ""},
      {L::Estonian, ""},           {L::Faroese, ""},             {L::Greek, ""},
      {L::Hebrew, ""},             {L::Icelandic, ""},           {L::Indonesian, ""},
      {L::Latvian, ""},            {L::Lithuanian, ""},          {L::Romanian, ""},
      {L::SerboCroatian, ""},      {L::Slovak, ""},              {L::Slovenian, ""},
      {L::Ukrainian, ""},          {L::Vietnamese, ""},
  };
  return table;
}

// Several spellings may lead to one value: "SimplifiedChinese" and "Chinese Simplified" both give
// ChineseSimplified, while plain "Chinese" is a value of its own. The keys are views of string
// literals, which live as long as the program; a key made from a temporary string would dangle.
// Keep every spelling of kEnglishNames in here, so that a name from GetEnglishName can be turned
// back into its language.
const std::map<std::string_view, SystemLanguage>& Names() {
  static const std::map<std::string_view, SystemLanguage> names = {
      {"Afrikaans", L::Afrikaans}, {"Arabic", L::Arabic}, {"Basque", L::Basque}, {"Belarusian", L::Belarusian},
      {"Bulgarian", L::Bulgarian}, {"Catalan", L::Catalan}, {"Chinese", L::Chinese}, {"Czech", L::Czech},
      {"Danish", L::Danish}, {"Dutch", L::Dutch}, {"English", L::English}, {"Estonian", L::Estonian},
      {"Faroese", L::Faroese}, {"Finnish", L::Finnish}, {"French", L::French}, {"German", L::German},
      {"Greek", L::Greek}, {"Hebrew", L::Hebrew}, {"Hungarian", L::Hungarian}, {"Icelandic", L::Icelandic},
      {"Indonesian", L::Indonesian}, {"Italian", L::Italian}, {"Japanese", L::Japanese}, {"Korean", L::Korean},
      {"Latvian", L::Latvian}, {"Lithuanian", L::Lithuanian}, {"Norwegian", L::Norwegian}, {"Polish", L::Polish},
      {"Portuguese", L::Portuguese}, {"Romanian", L::Romanian}, {"Russian", L::Russian},
      {"SerboCroatian", L::SerboCroatian}, {"Slovak", L::Slovak}, {"Slovenian", L::Slovenian},
      {"Spanish", L::Spanish}, {"Swedish", L::Swedish}, {"Thai", L::Thai}, {"Turkish", L::Turkish},
      {"Ukrainian", L::Ukrainian}, {"Vietnamese", L::Vietnamese}, {"Unknown", L::Unknown},
      {"ChineseSimplified", L::ChineseSimplified}, {"SimplifiedChinese", L::ChineseSimplified},
      {"Chinese Simplified", L::ChineseSimplified}, {"Simplified Chinese", L::ChineseSimplified},
      {"ChineseTraditional", L::ChineseTraditional}, {"TraditionalChinese", L::ChineseTraditional},
      {"Chinese Traditional", L::ChineseTraditional}, {"Traditional Chinese", L::ChineseTraditional},
  };
  return names;
}

// By value: the enumeration's own spellings, in its order.
constexpr const char* kEnglishNames[] = {
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian",     "Catalan",
    "Chinese",   "Czech",      "Danish",     "Dutch",      "English",       "Estonian",
    "Faroese",   "Finnish",    "French",     "German",     "Greek",         "Hebrew",
    "Hungarian", "Icelandic",  "Indonesian", "Italian",    "Japanese",      "Korean",
    "Latvian",   "Lithuanian", "Norwegian",  "Polish",     "Portuguese",    "Romanian",
    "Russian",   "SerboCroatian", "Slovak",  "Slovenian",  "Spanish",       "Swedish",
    "Thai",      "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown",
};
// The array has 43 names, so Unknown must have the value 42. Adding a language before Unknown
// without adding its name stops the build. The check covers only the count: two names in the wrong
// order would still compile and give wrong answers.
static_assert(std::size(kEnglishNames) == static_cast<std::size_t>(L::Unknown) + 1);

}  // namespace

std::string LocalizationHelper::GetEnglishName(SystemLanguage language) {
  // A negative value turns into a huge index here, so the one upper bound check below catches it
  // too and answers "Unknown". English, as the eleventh name, is found at index 10.
  const auto index = static_cast<std::size_t>(language);
  return index < std::size(kEnglishNames) ? kEnglishNames[index] : "Unknown";
}

std::string LocalizationHelper::GetOfficialRumbleTerminology(SystemLanguage language) {
  auto it = RumbleLookup().find(language);
  // A language with no row, such as Unknown, and one whose word is blank both switch to English
  // and give "Vibration". Testing for the end first matters, since the iterator may be
  // dereferenced only when a row was found.
  if (it == RumbleLookup().end() || Utilities::IsNullOrWhiteSpace(it->second)) language = L::English;
  // at() throws if the key is absent. By now the language either has a row or is English, which
  // has one.
  return RumbleLookup().at(language);
}

std::string LocalizationHelper::GetOfficialRumbleTerminology(std::string_view languageName) {
  // "TraditionalChinese" becomes ChineseTraditional and then "震動". A name that isn't known logs a
  // warning on the way and ends as "Vibration".
  return GetOfficialRumbleTerminology(GetSystemLanguageFromString(languageName));
}

SystemLanguage LocalizationHelper::GetSystemLanguageFromString(std::string_view name) {
  // The match is exact, including case and spaces: "english" isn't found, and so it is logged and
  // answered with English. "Unknown" is a listed name, so it returns Unknown without a warning.
  auto it = Names().find(name);
  if (it != Names().end()) return it->second;
  // A settings display asks with whatever language the texts are in; English keeps it working.
  engine::Log::Warning("KWB", "Unknown language name \"" + std::string(name) + "\"; using English");
  return L::English;
}

}  // namespace KWB
