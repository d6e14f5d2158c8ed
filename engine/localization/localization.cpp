/*
 * Answers translations from one process-wide State that holds the terms table, current language,
 * parameter providers, tracked texts and listeners. Loading replaces the table and picks a
 * language; a lookup then takes the cell in that language's column, fills in parameters and
 * finally reorders right-to-left text. LocalizedText components join the tracked list when enabled
 * and leave it when disabled. A language change rewrites the tracked texts before the language
 * listeners are told.
 */
#include "engine/localization/localization.h"

#include <algorithm>
#include <set>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/localization/bidi.h"
#include "engine/localization/localized_text.h"
#include "engine/localization/terms_table.h"

namespace engine {
namespace {

struct Listener {
  Localization::ListenerId id;
  std::function<void()> call;
};

// Providers are held as plain pointers, so each must unregister before it is destroyed. Texts are
// held as Refs, and those that have become null are swept out.
struct State {
  TermsTable table;
  std::string current;
  std::vector<ILocalizationParamsManager*> providers;
  std::vector<Ref<LocalizedText>> texts;
  std::vector<Listener> localizeListeners;
  std::vector<Listener> languageListeners;
  // Shared by both listener lists and left running by Reset, so an old id cannot match a listener
  // added later.
  Localization::ListenerId nextId = 1;
  // (language, term) pairs already reported missing, so a text asked every frame logs once.
  std::set<std::pair<std::string, std::string>> reportedMissing;
};

State& state() {
  static State s;
  return s;
}

// The position found here is also the cell index in each term's row; -1 means the table has no
// such language.
int LanguageIndex(std::string_view language) {
  const auto& langs = state().table.languages;
  auto it = std::find(langs.begin(), langs.end(), language);
  return it == langs.end() ? -1 : static_cast<int>(it - langs.begin());
}

void Notify(const std::vector<Listener>& listeners) {
  // Calls run from the copy, so a listener removed during the round is still called in it, and one
  // added waits for the next.
  auto copy = listeners;  // a listener may remove itself
  for (auto& l : copy) l.call();
}

Localization::ListenerId Add(std::vector<Listener>& list, std::function<void()> call) {
  Localization::ListenerId id = state().nextId++;
  list.push_back({id, std::move(call)});
  return id;
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool Localization::LoadTerms() {
  std::filesystem::path path = Resources::ContentRoot() / "Localization" / "Terms.csv";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Warning("Localization", "No terms table at " + path.string());
    // Parsing empty text clears whatever table was loaded before and returns false.
    return LoadTermsFromText("", path.string());
  }
  std::stringstream text;
  text << in.rdbuf();
  return LoadTermsFromText(text.str(), path.string());
}

// Texts already written are not touched here. After a reload that keeps the same language they
// need LocalizeAll(true), since the unforced call skips texts last written in the current
// language.
bool Localization::LoadTermsFromText(std::string_view csv, std::string_view source) {
  State& s = state();
  s.table = ParseTermsTable(csv, source);
  s.reportedMissing.clear();
  if (s.table.languages.empty()) {
    Log::Warning("Localization", std::string(source) + " names no languages");
    s.current.clear();
    return false;
  }
  std::string system = Application::systemLanguage();
  // HasLanguage looks in the table stored above, so this must come after that assignment.
  s.current = HasLanguage(system) ? system : s.table.languages.front();
  return true;
}

void Localization::Reset() {
  State& s = state();
  s.table = {};
  s.current.clear();
  s.providers.clear();
  s.texts.clear();
  s.localizeListeners.clear();
  s.languageListeners.clear();
  s.reportedMissing.clear();
}

const std::string& Localization::CurrentLanguage() { return state().current; }

bool Localization::SetCurrentLanguage(const std::string& language) {
  State& s = state();
  if (!HasLanguage(language)) {
    Log::Warning("Localization", "Unknown language " + language + "; staying with " + s.current);
    return false;
  }
  // Choosing the language already in use succeeds without rewriting texts or calling listeners.
  if (s.current == language) return true;
  s.current = language;
  // Needs `current` set first, because texts read it while rewriting themselves. Localise
  // listeners run inside this call, before the language listeners below.
  LocalizeAll(true);
  Notify(s.languageListeners);
  return true;
}

std::vector<std::string> Localization::GetAllLanguages() { return state().table.languages; }

bool Localization::HasLanguage(std::string_view language) { return LanguageIndex(language) >= 0; }

bool Localization::IsRightToLeft(std::string_view language) {
  return language == "Arabic" || language == "Hebrew" || language == "Persian" || language == "Urdu";
}

// Looks at the key alone: a term whose cell is empty in the current language still counts.
bool Localization::HasTerm(std::string_view term) { return state().table.terms.contains(term); }

std::vector<std::string> Localization::GetTermsList() {
  std::vector<std::string> terms;
  for (const auto& [term, cells] : state().table.terms) terms.push_back(term);
  return terms;
}

std::string Localization::GetTranslation(std::string_view term, bool applyParameters, bool fixForRightToLeft) {
  State& s = state();
  int column = LanguageIndex(s.current);
  auto it = s.table.terms.find(term);
  // No language is current when the table names none; the answer is empty and nothing is logged.
  if (column < 0) return {};
  if (it == s.table.terms.end() || it->second[static_cast<std::size_t>(column)].empty()) {
    // emplace reports true just the first time a pair goes in, which limits the log to one line
    // per pair. An empty term is not reported.
    if (!term.empty() && s.reportedMissing.emplace(s.current, std::string(term)).second) {
      Log::Warning("Localization", "Missing term " + std::string(term) + " in " + s.current);
    }
    return {};
  }
  std::string text = it->second[static_cast<std::size_t>(column)];
  if (applyParameters) text = ApplyParameters(text);
  // Comes after the parameters: reordering first could break up the {Name} markers, and inserted
  // values must be reordered along with the text around them.
  if (fixForRightToLeft && IsRightToLeft(s.current)) text = ToVisualOrder(text);
  return text;
}

// Scans once from left to right. In "{DonutCount} left" the closing brace is at index 11; if a
// provider answers "3", the scan resumes at 12 and gives "3 left". Inserted values are not scanned
// again, so braces inside them stay as they are.
std::string Localization::ApplyParameters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      std::size_t end = i + 1;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      if (end < text.size() && text[end] == '}' && end > i + 1) {
        std::string name(text.substr(i + 1, end - i - 1));
        std::optional<std::string> value;
        auto providers = state().providers;  // a provider may unregister while answering
        for (ILocalizationParamsManager* p : providers) {
          // Tests whether there is an answer, not whether it is empty, so an empty string ends the
          // search too.
          if ((value = p->GetParameterValue(name))) break;
        }
        if (value) {
          out += *value;
          i = end + 1;
          continue;
        }
      }
    }
    // An unmatched brace is copied alone and the scan moves on by one character, so
    // "{{DonutCount}" still finds the inner name and gives "{3".
    out += text[i++];
  }
  return out;
}

void Localization::RegisterParameterProvider(ILocalizationParamsManager& provider) {
  if (!IsParameterProviderRegistered(provider)) state().providers.push_back(&provider);
}

void Localization::UnregisterParameterProvider(ILocalizationParamsManager& provider) {
  std::erase(state().providers, &provider);
}

bool Localization::IsParameterProviderRegistered(const ILocalizationParamsManager& provider) {
  const auto& p = state().providers;
  return std::find(p.begin(), p.end(), &provider) != p.end();
}

void Localization::LocalizeAll(bool force) {
  State& s = state();
  std::erase_if(s.texts, [](const Ref<LocalizedText>& t) { return t == nullptr; });
  // Rewriting a text may enable or disable others and so change the tracked list; walking a copy
  // keeps the iterators valid.
  auto texts = s.texts;
  for (const Ref<LocalizedText>& t : texts) {
    if (t && (force || t->lastLanguage() != s.current)) t->OnLocalize(force);
  }
  Notify(s.localizeListeners);
}

Localization::ListenerId Localization::AddLocalizeListener(std::function<void()> listener) {
  return Add(state().localizeListeners, std::move(listener));
}

void Localization::RemoveLocalizeListener(ListenerId id) {
  std::erase_if(state().localizeListeners, [id](const Listener& l) { return l.id == id; });
}

Localization::ListenerId Localization::AddLanguageChangedListener(std::function<void()> listener) {
  return Add(state().languageListeners, std::move(listener));
}

void Localization::RemoveLanguageChangedListener(ListenerId id) {
  std::erase_if(state().languageListeners, [id](const Listener& l) { return l.id == id; });
}

void Localization::Track(LocalizedText& text) {
  auto& texts = state().texts;
  if (std::find(texts.begin(), texts.end(), Ref<LocalizedText>(text)) == texts.end()) texts.emplace_back(&text);
}

void Localization::Untrack(LocalizedText& text) {
  std::erase_if(state().texts, [&](const Ref<LocalizedText>& t) { return t == nullptr || t.get() == &text; });
}

// --- LocalizedText ---

void LocalizedText::SetTerm(std::string term) {
  term_ = std::move(term);
  // A disabled text just keeps the term; OnEnable writes it later.
  if (isActiveAndEnabled()) OnLocalize(true);
}

bool LocalizedText::OnLocalize(bool /*force*/) {
  // Recorded even when the write fails below, so an unforced LocalizeAll does not retry this text
  // until the language changes.
  lastLanguage_ = Localization::CurrentLanguage();
  auto* target = GetComponent<ILocalizeTarget>();
  if (!target) return false;
  if (!Localization::HasTerm(term_)) {
    Log::Warning("Localization", "Missing term " + term_ + " on " + gameObject().name());
    return false;
  }
  target->SetLocalizedText(Localization::GetTranslation(term_));
  return true;
}

void LocalizedText::OnEnable() {
  Localization::Track(*this);
  // The language may have changed while the text was disabled and untracked, so it is written
  // anew.
  OnLocalize(true);
}

void LocalizedText::OnDisable() { Localization::Untrack(*this); }

}  // namespace engine
