/*
 * Drives the Localization statics, the terms-table parser and the bidi reordering with small
 * in-memory tables, then checks the table loaded by LoadTerms. Terms, language, providers and
 * listeners are process-wide, so the fixture resets them around each test and loads a fixed table
 * with English current. Translations travel two ways: a direct lookup returns text whose
 * parameters the registered providers fill in, and a LocalizedText component pushes text into the
 * ILocalizeTarget on its object when it is enabled or the language changes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/localization/bidi.h"
#include "engine/localization/localization.h"
#include "engine/localization/localized_text.h"
#include "engine/localization/terms_table.h"

namespace engine {
namespace {

// Each row sets up a different case: Menu/Count has parameters and an English cell quoted because
// of its comma, Menu/OnlyEnglish has an empty French cell, and Menu/Lines keeps a line break and
// doubled quotes inside one quoted cell.
constexpr const char* kTable =
    "Key,English,French\n"
    "Menu/Play,Play,Jouer\n"
    "Menu/Count,\"You made {DonutCount} donuts, {Name}!\",\"Vous avez fait {DonutCount} beignets\"\n"
    "Menu/OnlyEnglish,Hello,\n"
    "Menu/Lines,\"Two\r\nlines, \"\"quoted\"\"\",Deux\n";

// A text target that records what it was given.
class Label : public Component, public ILocalizeTarget {
 public:
  void SetLocalizedText(const std::string& text) override {
    value = text;
    // Counted even when the text is unchanged, so a repeated write can be told from none.
    ++writes;
  }
  std::string value = "authored";
  int writes = 0;
};

class Provider : public ILocalizationParamsManager {
 public:
  std::optional<std::string> GetParameterValue(const std::string& param) override {
    auto it = answers.find(param);
    // No value means the name is unknown here and the next provider may answer; an empty string
    // counts as an answer.
    if (it == answers.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, std::string> answers;
};

class LocalizationTest : public ::testing::Test {
 protected:
  // The engine and scene members are built before this body runs. The table must be loaded before
  // the language is chosen, since a language it does not name is refused.
  LocalizationTest() {
    Localization::Reset();
    Localization::LoadTermsFromText(kTable);
    Localization::SetCurrentLanguage("English");
  }
  ~LocalizationTest() override { Localization::Reset(); }

  Engine engine;
  Scene& scene = SceneManager::CreateScene("Test");
};

TEST(TermsTableTest, QuotedCellsDuplicatesAndShortRows) {
  LogCapture log;
  // The leading bytes are a UTF-8 byte order mark, which must not end up in the first header. The
  // column without a name is dropped together with its cell "skip", so z lands at index 1 under
  // German. The second row for a is reported and ignored, and b is padded with an empty cell to
  // keep one cell per language.
  TermsTable t = ParseTermsTable("\xEF\xBB\xBFKey,English,,German\na,\"x, \"\"y\"\"\",skip,z\na,again\nb,only\n\n", "t");
  EXPECT_EQ(t.languages, (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(t.terms.at("a"), (std::vector<std::string>{"x, \"y\"", "z"}));
  EXPECT_EQ(t.terms.at("b"), (std::vector<std::string>{"only", ""}));
  EXPECT_TRUE(log.Contains(LogType::Warning, "term a appears twice"));
}

TEST_F(LocalizationTest, TranslatesAndAnswersEmptyForMissingTerms) {
  EXPECT_EQ(Localization::GetTranslation("Menu/Play"), "Play");
  EXPECT_EQ(Localization::GetTranslation("Menu/Lines"), "Two\r\nlines, \"quoted\"");
  EXPECT_EQ(Localization::GetTranslation("No/Such/Term"), "");
  EXPECT_FALSE(Localization::HasTerm("No/Such/Term"));
  ASSERT_TRUE(Localization::SetCurrentLanguage("French"));
  EXPECT_EQ(Localization::GetTranslation("Menu/Play"), "Jouer");
  EXPECT_EQ(Localization::GetTranslation("Menu/OnlyEnglish"), "");  // untranslated cell
  EXPECT_EQ(Localization::GetAllLanguages(), (std::vector<std::string>{"English", "French"}));

  LogCapture log;
  EXPECT_FALSE(Localization::SetCurrentLanguage("Klingon"));
  EXPECT_EQ(Localization::CurrentLanguage(), "French");
  EXPECT_TRUE(log.Contains(LogType::Warning, "Unknown language Klingon"));
}

TEST_F(LocalizationTest, ParametersAreAnsweredByRegisteredProvidersInOrder) {
  Provider first, second;
  first.answers = {{"DonutCount", "25"}};
  second.answers = {{"DonutCount", "99"}, {"Name", "Pat"}};
  EXPECT_EQ(Localization::GetTranslation("Menu/Count"), "You made {DonutCount} donuts, {Name}!");
  Localization::RegisterParameterProvider(first);
  Localization::RegisterParameterProvider(second);
  Localization::RegisterParameterProvider(first);  // once only
  EXPECT_TRUE(Localization::IsParameterProviderRegistered(second));
  EXPECT_EQ(Localization::GetTranslation("Menu/Count"), "You made 25 donuts, Pat!");
  EXPECT_EQ(Localization::GetTranslation("Menu/Count", /*applyParameters=*/false),
            "You made {DonutCount} donuts, {Name}!");

  // With first gone, second's 99 shows through; until now first was asked earlier and hid it.
  Localization::UnregisterParameterProvider(first);
  EXPECT_FALSE(Localization::IsParameterProviderRegistered(first));
  EXPECT_EQ(Localization::GetTranslation("Menu/Count"), "You made 99 donuts, Pat!");

  second.answers["Name"] = "";  // an empty answer still replaces
  // A placeholder is replaced only when a provider answers its name; the rest, even an unclosed
  // brace, stays as written.
  EXPECT_EQ(Localization::ApplyParameters("a{Name}b {not a name} {} {Unanswered} {"), "ab {not a name} {} {Unanswered} {");
}

TEST_F(LocalizationTest, LanguageChangeReachesEveryEnabledTextAndTheListeners) {
  GameObject& a = scene.CreateGameObject("a");
  Label& labelA = a.AddComponent<Label>();
  a.AddComponent<LocalizedText>("Menu/Play");
  GameObject& b = scene.CreateGameObject("b", nullptr, /*active=*/false);
  Label& labelB = b.AddComponent<Label>();
  b.AddComponent<LocalizedText>("Menu/Play");
  GameObject& c = scene.CreateGameObject("c");
  Label& labelC = c.AddComponent<Label>();
  // Capturing starts before the component is added, because adding it to an active object looks
  // the term up at once.
  LogCapture log;
  c.AddComponent<LocalizedText>("Missing/Term");
  EXPECT_EQ(labelA.value, "Play");
  EXPECT_EQ(labelC.value, "authored");  // the authored text is the fallback
  EXPECT_TRUE(log.Contains(LogType::Warning, "Missing term Missing/Term"));

  int changed = 0, localized = 0;
  auto changeId = Localization::AddLanguageChangedListener([&] { ++changed; });
  Localization::AddLocalizeListener([&] { ++localized; });
  Localization::SetCurrentLanguage("French");
  EXPECT_EQ(labelA.value, "Jouer");
  EXPECT_EQ(labelB.value, "authored");  // inactive: it catches up when enabled
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(localized, 1);
  b.SetActive(true);
  EXPECT_EQ(labelB.value, "Jouer");

  Localization::SetCurrentLanguage("French");  // no change, no notification
  EXPECT_EQ(changed, 1);
  Localization::LocalizeAll(true);  // forced: every text again, listeners told
  EXPECT_EQ(localized, 2);
  // The unforced call leaves current labels unwritten yet still tells the listeners: localized
  // goes from 2 to 3 while writes stays the same.
  int writes = labelA.writes;
  Localization::LocalizeAll(false);  // nothing stale
  EXPECT_EQ(labelA.writes, writes);
  EXPECT_EQ(localized, 3);

  Localization::RemoveLanguageChangedListener(changeId);
  Localization::SetCurrentLanguage("English");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(labelA.value, "Play");
  // The frame carries out the destruction, so the forced pass after it runs with the label gone.
  Destroy(a);
  engine.StepFrame();
  Localization::LocalizeAll(true);  // a destroyed text is forgotten
}

TEST_F(LocalizationTest, ShippedTableIsCompleteInEnglishAndHasASecondLanguage) {
  ASSERT_TRUE(Localization::LoadTerms());
  auto languages = Localization::GetAllLanguages();
  ASSERT_GE(languages.size(), 2u);
  EXPECT_EQ(languages[0], "English");
  ASSERT_TRUE(Localization::SetCurrentLanguage("English"));
  for (const char* term : {"UI/Menu/ShowHint", "UI/Menu/ShowHint2", "UI/Menu/ShowHintTitle", "UI/SaveCleared",
                           "UI/Credits/YouYesYou", "UI/Controls/RemapTextJoy", "UI/Controls/RemapTextKBM"}) {
    EXPECT_TRUE(Localization::HasTerm(term)) << term;
  }
  for (const std::string& term : Localization::GetTermsList()) {
    EXPECT_FALSE(Localization::GetTranslation(term, false).empty()) << term;
  }
  ASSERT_TRUE(Localization::SetCurrentLanguage(languages[1]));
  EXPECT_NE(Localization::GetTranslation("UI/Menu/ShowHint"), "Show Hint");
}

TEST(BidiTest, RightToLeftLinesComeOutInVisualOrder) {
  // The letters alef, bet, gimel are given in reading order and come out reversed. With a line
  // break, each line is reversed by itself and the lines keep their order.
  EXPECT_EQ(ToVisualOrder("\u05D0\u05D1\u05D2"), "\u05D2\u05D1\u05D0");
  EXPECT_EQ(ToVisualOrder("\u05D0\u05D1\n\u05D2\u05D3"), "\u05D1\u05D0\n\u05D3\u05D2");
  EXPECT_EQ(ToVisualOrder(""), "");
  EXPECT_TRUE(Localization::IsRightToLeft("Arabic"));
  EXPECT_FALSE(Localization::IsRightToLeft("French"));
}

}  // namespace
}  // namespace engine
