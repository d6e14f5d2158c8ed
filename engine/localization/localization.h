#pragma once
// Localisation: the terms table (content/Localization/Terms.csv, a "Key"
// column then one column per language, headed by its English name), the
// current language, translation of terms, named parameters written {Name} in
// the texts and answered by providers the game registers, re-localisation of
// every localised text, and notifications of both. Main thread only.
//
//   std::string line = Localization::GetTranslation("UI/Menu/ShowHint");
//   if (line.empty()) line = fallback;  // missing terms answer empty

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Answers named text parameters ("DonutCount", glyph and colour names). No
// answer (nullopt) lets the next provider try; the empty text is an answer.
class ILocalizationParamsManager {
 public:
  virtual ~ILocalizationParamsManager() = default;
  virtual std::optional<std::string> GetParameterValue(const std::string& param) = 0;
};

class LocalizedText;

class Localization {
 public:
  using ListenerId = std::uint64_t;

  // Reads the shipped table; a missing or empty table is logged and leaves no
  // terms. Picks the system language when the table has it, else the first.
  static bool LoadTerms();
  // The same from CSV text; `source` names it in messages.
  static bool LoadTermsFromText(std::string_view csv, std::string_view source = "terms");
  // Drops terms, providers and listeners (tests).
  static void Reset();

  static const std::string& CurrentLanguage();
  // Unknown languages are logged and refused. A change re-localises every
  // text and tells the language-changed listeners.
  static bool SetCurrentLanguage(const std::string& language);
  static std::vector<std::string> GetAllLanguages();
  static bool HasLanguage(std::string_view language);
  static bool IsRightToLeft(std::string_view language);

  // The term in the current language; empty when the term or its cell is
  // missing, which is logged once per term and language.
  static std::string GetTranslation(std::string_view term, bool applyParameters = true, bool fixForRightToLeft = true);
  static bool HasTerm(std::string_view term);
  static std::vector<std::string> GetTermsList();
  // Replaces every {Name} a provider answers; others stay as written.
  static std::string ApplyParameters(std::string_view text);

  // Providers are asked in the order they registered. Registering twice does nothing.
  static void RegisterParameterProvider(ILocalizationParamsManager& provider);
  static void UnregisterParameterProvider(ILocalizationParamsManager& provider);
  static bool IsParameterProviderRegistered(const ILocalizationParamsManager& provider);

  // Re-localises enabled localised texts: all with force, else those last
  // written in another language. Then tells the localise listeners.
  static void LocalizeAll(bool force = false);

  static ListenerId AddLocalizeListener(std::function<void()> listener);
  static void RemoveLocalizeListener(ListenerId id);
  static ListenerId AddLanguageChangedListener(std::function<void()> listener);
  static void RemoveLanguageChangedListener(ListenerId id);

 private:
  friend class LocalizedText;
  static void Track(LocalizedText& text);
  static void Untrack(LocalizedText& text);
};

}  // namespace engine
