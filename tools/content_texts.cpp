// The texts checks: the terms table complete in English and French with the
// same parameters in both, and every term the content names (guidance and
// credits records, interruption lines, world titles) present in it.
#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "tools/content_checks.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Stands as the place in problems about the table as a whole; a problem about one term's texts
// carries that term's name instead.
constexpr const char* kTable = "Localization/Terms";

// Compares plain ASCII ranges, so the bytes of an accented UTF-8 letter never count as part of a
// name, whatever the locale.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

void Error(std::vector<StageProblem>& problems, const std::string& where, std::string text) {
  problems.push_back({ProblemSeverity::Error, where, std::move(text), {}});
}

// Term names sit under "term", a key ending in "Term" or a list under a key ending in "Terms".
void CollectTerms(const Json& v, const std::string& key, std::vector<std::string>& terms) {
  // The two kinds of key can't both match: "hintTerm" may hold one name, "hintTerms" a list of
  // them. Case counts, so "hintterm" matches neither.
  const bool termKey = key == "term" || key.ends_with("Term");
  const bool listKey = key == "terms" || key.ends_with("Terms");
  if (v.is_string() && termKey) {
    terms.push_back(v.get<std::string>());
  } else if (v.is_object()) {
    // Each member is judged by its own key, so an object inside a "terms" list gives a name only
    // through a term key of its own.
    for (const auto& [k, child] : v.items()) CollectTerms(child, k, terms);
  } else if (v.is_array()) {
    for (const Json& child : v) {
      if (child.is_string() && listKey) {
        terms.push_back(child.get<std::string>());
      } else {
        // Elements keep the key of their array. A list under "term" therefore still gives its
        // strings, and a list nested in a "terms" list is read like the outer one.
        CollectTerms(child, key, terms);
      }
    }
  }
}

// A file that can't be opened gives nothing and adds no problem, while a malformed one gives
// nothing and adds one. A caller that requires the file has to test for it separately, as the
// guidance check does.
std::optional<Json> ReadJson(const fs::path& file, const std::string& name, std::vector<StageProblem>& problems) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  try {
    return Json::parse(in);
  } catch (const Json::exception& e) {
    Error(problems, name, fmt::format("is not JSON: {}", e.what()));
    return std::nullopt;
  }
}

// Reports each use, not each name: a missing term listed twice gives two problems.
void ExpectTerms(const engine::TermsTable& table, const std::string& name, const std::vector<std::string>& terms,
                 std::vector<StageProblem>& problems) {
  for (const std::string& term : terms) {
    if (term.empty()) {
      Error(problems, name, "names an empty term");
    } else if (!table.terms.contains(term)) {
      Error(problems, name, fmt::format("names the term {}, which {} does not hold", term, kTable));
    }
  }
}

}  // namespace

// Collects the names written as {name}. "{count} of {total}, {count}" gives count and total: as a
// set, it ignores repeats and word order, which may differ between languages.
std::set<std::string> TextParameters(std::string_view text) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') continue;
    std::size_t end = i + 1;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    // Needs a closing brace right after at least one name character, so "{}" and "{a b}" give
    // nothing. The scan then goes on from the next character, so "{{x}" still finds x.
    if (end < text.size() && text[end] == '}' && end > i + 1) names.emplace(text.substr(i + 1, end - i - 1));
  }
  return names;
}

// Without the file the caller gets an empty table and carries on, so each term it then looks up
// adds a problem of its own.
engine::TermsTable ReadTermsTable(const Catalogue& catalogue, std::vector<StageProblem>& problems) {
  const fs::path file = catalogue.root / "Localization" / "Terms.csv";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Error(problems, kTable, "Localization/Terms.csv is missing");
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  // The parser logs what it refuses (a repeated term, an open quote); here that is an error.
  engine::LogCapture log;
  // The capture above has to exist before this call, or the parser's messages would not become
  // problems.
  engine::TermsTable table = engine::ParseTermsTable(text.str(), "Localization/Terms.csv");
  for (const engine::LogEntry& entry : log.entries()) {
    if (entry.type != engine::LogType::Info) Error(problems, kTable, entry.message);
  }
  return table;
}

std::vector<StageProblem> CheckTexts(const Catalogue& catalogue) {
  std::vector<StageProblem> problems;
  const engine::TermsTable table = ReadTermsTable(catalogue, problems);
  for (const char* language : LANGUAGES) {
    if (std::find(table.languages.begin(), table.languages.end(), language) == table.languages.end()) {
      Error(problems, kTable, fmt::format("has no {} column", language));
    }
  }
  for (const auto& [term, cells] : table.terms) {
    // Unset until the first filled text, which becomes the reference. An empty set is a real
    // reference: "Left" followed by "{n} left" is a mismatch.
    std::optional<std::set<std::string>> parameters;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string& language = table.languages[i];
      if (cells[i].empty()) {
        Error(problems, term, fmt::format("has no {} text", language));
        // An empty text is reported once, as missing, and not compared for parameters as well.
        continue;
      }
      std::set<std::string> own = TextParameters(cells[i]);
      if (!parameters) {
        parameters = std::move(own);
      } else if (own != *parameters) {
        Error(problems, term, fmt::format("has other parameters in {} than in {}", language, table.languages[0]));
      }
    }
  }
  // The world titles of world select, normal and demo.
  std::vector<std::string> titles;
  // Titles count from 1 and follow the number of worlds, so adding a third world makes
  // UI/WorldSelect/World3 a required term.
  for (std::size_t w = 1; w <= catalogue.worlds.size(); ++w) titles.push_back(fmt::format("UI/WorldSelect/World{}", w));
  for (std::size_t w = 1; w <= catalogue.demoWorlds.size(); ++w) {
    titles.push_back(fmt::format("UI/WorldSelect/DemoWorld{}", w));
  }
  ExpectTerms(table, "world titles", titles, problems);
  if (std::optional<Json> interrupts = ReadJson(catalogue.root / "Audio" / "NarrationInterrupts.json",
                                                "Audio/NarrationInterrupts", problems)) {
    std::vector<std::string> terms;
    CollectTerms(*interrupts, "", terms);
    ExpectTerms(table, "Audio/NarrationInterrupts", terms, problems);
  }
  return problems;
}

std::vector<StageProblem> CheckGuidanceAndCredits(const Catalogue& catalogue) {
  std::vector<StageProblem> problems;
  const engine::TermsTable table = ReadTermsTable(catalogue, problems);
  const std::string guidance = "Data/Guidance";
  const fs::path guidanceFile = catalogue.root / "Data" / "Guidance.json";
  // Tested first because ReadJson says nothing about an absent file, and guidance is required.
  if (!fs::exists(guidanceFile)) {
    Error(problems, guidance, "Data/Guidance.json is missing");
  } else if (std::optional<Json> record = ReadJson(guidanceFile, guidance, problems)) {
    // The lookup comes after contains because indexing a mutable JSON object adds a missing key.
    // The pointer looks into the record, so it is good only inside this branch.
    const Json* list = record->is_object() && record->contains("narratives") ? &(*record)["narratives"] : nullptr;
    if (!list || !list->is_array()) {
      Error(problems, guidance, "has no \"narratives\" list");
    } else {
      for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        // Checks for an object first, since value() throws on anything else. An entry without a
        // text id is named by its position from 0, so the third is "#2".
        const std::string id = entry.is_object() && entry.value("id", Json()).is_string()
                                   ? entry["id"].get<std::string>()
                                   : fmt::format("#{}", i);
        std::vector<std::string> terms;
        CollectTerms(entry, "", terms);
        ExpectTerms(table, guidance + " " + id, terms, problems);
      }
    }
  }
  // The credits record comes with the title screen; until then there is nothing to check.
  const fs::path creditsFile = catalogue.root / "Data" / "Credits.json";
  if (std::optional<Json> credits = ReadJson(creditsFile, "Data/Credits", problems)) {
    std::vector<std::string> terms;
    CollectTerms(*credits, "", terms);
    ExpectTerms(table, "Data/Credits", terms, problems);
  }
  return problems;
}
