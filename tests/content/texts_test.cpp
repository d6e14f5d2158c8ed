// The texts over the shipped content: the terms table complete in both
// languages, the terms the content and the game's code name present, and the
// faults the checks must catch, each made in a copy of the shipped files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/content_checks.h"

namespace {

namespace fs = std::filesystem;

// Joins the problems into one line each, such as "UI/Test/Half: error: has no French text". The
// expected strings of the broken cases below are cut from this form, so a change to its order or
// separators fails them.
std::string Describe(const std::vector<StageProblem>& problems) {
  std::string text;
  for (const StageProblem& p : problems) text += p.stage + ": " + std::string(SeverityName(p.severity)) + ": " + p.text + "\n";
  return text;
}

// Reads in binary so that the bytes, line endings included, come through unchanged. A file that
// cannot be opened gives an empty string, not a failure.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the parent folders first, because an ofstream makes a file but no directory. An existing
// file is replaced whole.
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Drops the problems met while reading, so a caller that needs the catalogue whole has to look at
// its loaded flag.
Catalogue ShippedCatalogue() {
  std::vector<StageProblem> problems;
  return ReadCatalogue(GLAZE_CONTENT_DIR, problems);
}

TEST(ShippedTexts, EveryTermHasEnglishAndFrenchWithTheSameParameters) {
  const Catalogue catalogue = ShippedCatalogue();
  ASSERT_TRUE(catalogue.loaded);
  const std::vector<StageProblem> problems = CheckTexts(catalogue);
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

TEST(ShippedTexts, GuidanceAndCreditsRecordsNameOnlyExistingTerms) {
  const std::vector<StageProblem> problems = CheckGuidanceAndCredits(ShippedCatalogue());
  EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// The term names written in the game's code: string literals whose first part
// is one a term of the table starts with. A literal followed by "+" (or
// ending in "/") begins terms built at run time; some term must start with it.
TEST(ShippedTexts, EveryTermTheCodeNamesIsInTheTable) {
  std::vector<StageProblem> problems;
  const engine::TermsTable table = ReadTermsTable(ShippedCatalogue(), problems);
  // Stops here if the table had problems: roots taken from a partial table would make the scan
  // skip terms it should look up.
  ASSERT_TRUE(problems.empty()) << Describe(problems);
  std::set<std::string> roots;
  for (const auto& [term, cells] : table.terms) roots.insert(term.substr(0, term.find('/')));
  // The UI shaders' names share the "UI/" root.
  const std::set<std::string> notTerms = {"UI/Default", "UI/Text", "UI/Scrim", "UI/Gradient"};

  // Group 1 is the name, group 2 a following "+", even one on the next line. A dot is not among
  // the allowed characters, so include paths like "engine/core/scene.h" do not match. The raw
  // string needs its own delimiter because the pattern itself contains )".
  const std::regex literal(R"re("([A-Za-z]+/[A-Za-z0-9_/\-]*)"(\s*\+)?)re");
  std::size_t seen = 0;
  std::string missing;
  // Only src is walked, so made-up terms in the tests, such as UI/Test/Half, are not looked for.
  for (const auto& entry : fs::recursive_directory_iterator(GLAZE_SOURCE_DIR "/src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = ReadFile(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str();
      // The root test drops other slashed literals, whose first part begins no term in the table.
      if (!roots.contains(name.substr(0, name.find('/'))) || notTerms.contains(name)) continue;
      ++seen;
      const bool prefix = (*it)[2].matched || name.ends_with('/');
      // In a sorted table the names starting with a prefix stand together from its lower bound on,
      // so one look is enough: "UI/WorldSelect/World" followed by "+" passes if the first key at
      // or after it is, say, UI/WorldSelect/World1. A complete name has to match exactly.
      const bool found = prefix ? table.terms.lower_bound(name) != table.terms.end() &&
                                      table.terms.lower_bound(name)->first.starts_with(name)
                                : table.terms.contains(name);
      if (!found) missing += fs::relative(entry.path(), GLAZE_SOURCE_DIR).string() + ": " + name + (prefix ? "…" : "") + "\n";
    }
  }
  // Without this floor, a pattern that matched nothing would leave the missing list empty and the
  // test would pass.
  EXPECT_GT(seen, 50u) << "the scan found the code's terms";
  EXPECT_TRUE(missing.empty()) << "terms the code names that the table lacks:\n" << missing;
}

// One fault: its label, which also becomes the test's name, the edit that makes it in a copied
// content folder, and the text the report must then contain.
struct BrokenTexts {
  const char* what;
  std::function<void(const fs::path& root)> change;
  const char* expected;  // a part of the error naming it
};
// GoogleTest finds this by argument lookup and prints the label instead of the struct's raw bytes.
void PrintTo(const BrokenTexts& broken, std::ostream* os) { *os << broken.what; }

// Adds the row at the very end of the file, so it stands on a line of its own only if the table
// already ends in a newline.
void AppendTerm(const fs::path& root, const std::string& row) {
  std::ofstream(root / "Localization/Terms.csv", std::ios::app | std::ios::binary) << row << "\n";
}

// Changes the first occurrence only. The callers' trailing comma in "UI/WorldSelect/World7," ties
// the match to the end of the key. If the text is absent, the assertion fails the test but returns
// from this helper alone, leaving the file as it was.
void ReplaceIn(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = ReadFile(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  WriteFile(file, text);
}

class TextsCheck : public ::testing::TestWithParam<BrokenTexts> {};

// Copies the files the cases edit into a temporary folder, breaks one there, and runs both checks
// on it, since a case may belong to either. Other errors may appear beside the expected one.
TEST_P(TextsCheck, ReportsTheFault) {
  testing_support::TempDir dir;
  const fs::path content = GLAZE_CONTENT_DIR;
  for (const char* file : {"Localization/Terms.csv", "Audio/NarrationInterrupts.json", "Data/Guidance.json"}) {
    WriteFile(dir / file, ReadFile(content / file));
  }
  GetParam().change(dir.path());
  Catalogue catalogue = ShippedCatalogue();
  // Only the root moves to the copy; whatever else the catalogue holds still comes from the
  // shipped content.
  catalogue.root = dir.path();
  std::vector<StageProblem> problems = CheckTexts(catalogue);
  for (StageProblem& p : CheckGuidanceAndCredits(catalogue)) problems.push_back(std::move(p));
  const std::string described = Describe(problems);
  EXPECT_NE(described.find(GetParam().expected), std::string::npos) << described;
  for (const StageProblem& p : problems) EXPECT_EQ(p.severity, ProblemSeverity::Error);
}

// Pairs a known term with an unknown toggle term, so the error has to come from the toggle
// wording.
const char* kEntry = R"({"narratives": [{"id": "w1s1", "class": "Any", "segments": {"Default": [
    {"term": "Tutorial/Known", "toggleTerm": "Tutorial/Unknown"}]}}]})";

INSTANTIATE_TEST_SUITE_P(
    Faults, TextsCheck,
    ::testing::Values(
        BrokenTexts{"no French text", [](const fs::path& r) { AppendTerm(r, "UI/Test/Half,Half,"); },
                    "UI/Test/Half: error: has no French text"},
        BrokenTexts{"a parameter in English only",
                    [](const fs::path& r) { AppendTerm(r, "UI/Test/Count,{DonutCount} donuts,Des beignets"); },
                    "UI/Test/Count: error: has other parameters in French"},
        BrokenTexts{"parameters renamed in French",
                    [](const fs::path& r) { AppendTerm(r, "UI/Test/Undo,Press {Undo},Appuyez sur {Annuler}"); },
                    "UI/Test/Undo: error: has other parameters"},
        BrokenTexts{"a repeated term", [](const fs::path& r) { AppendTerm(r, "UI/Dialog/Yes,Yes,Oui"); },
                    "UI/Dialog/Yes"},
        BrokenTexts{"no French column",
                    [](const fs::path& r) { WriteFile(r / "Localization/Terms.csv", "Key,English\nUI/Dialog/Yes,Yes\n"); },
                    "has no French column"},
        BrokenTexts{"a world title missing",
                    [](const fs::path& r) { ReplaceIn(r / "Localization/Terms.csv", "UI/WorldSelect/World7,", "UI/WorldSelect/Seventh,"); },
                    "world titles: error: names the term UI/WorldSelect/World7"},
        BrokenTexts{"a demo world title missing",
                    [](const fs::path& r) { ReplaceIn(r / "Localization/Terms.csv", "UI/WorldSelect/DemoWorld2,", "UI/WorldSelect/Demo2,"); },
                    "names the term UI/WorldSelect/DemoWorld2"},
        BrokenTexts{"an interruption line missing",
                    [](const fs::path& r) { ReplaceIn(r / "Audio/NarrationInterrupts.json", "Narration/Interrupt/Hm", "Narration/Interrupt/Hmm"); },
                    "Audio/NarrationInterrupts: error: names the term Narration/Interrupt/Hmm"},
        BrokenTexts{"a guidance toggle wording naming no term",
                    [](const fs::path& r) {
                      // Gives the main wording's term a row, which leaves Tutorial/Unknown as the
                      // one at fault.
                      AppendTerm(r, "Tutorial/Known,Known,Connu");
                      WriteFile(r / "Data/Guidance.json", kEntry);
                    },
                    "Data/Guidance w1s1: error: names the term Tutorial/Unknown"},
        BrokenTexts{"a guidance record that is not JSON",
                    [](const fs::path& r) { WriteFile(r / "Data/Guidance.json", "{\"narratives\": ["); },
                    "Data/Guidance: error: is not JSON"},
        BrokenTexts{"a guidance record without its list",
                    [](const fs::path& r) { WriteFile(r / "Data/Guidance.json", "{\"entries\": []}"); },
                    "has no \"narratives\" list"},
        BrokenTexts{"a credits line naming no term",
                    [](const fs::path& r) {
                      WriteFile(r / "Data/Credits.json", R"({"nodes": [{"titleTerm": "UI/Credits/Title", "lines": [{"term": "UI/Credits/Nobody"}]}]})");
                    },
                    "Data/Credits: error: names the term UI/Credits/Nobody"}),
    [](const ::testing::TestParamInfo<BrokenTexts>& info) {
      // GoogleTest takes only letters, digits and underscores here, so "no French text" becomes
      // no_French_text. Labels must stay distinct after this change, as duplicate test names are
      // refused.
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

}  // namespace
