// The language default, the language steps and the language the start-up applies.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "tests/settings/settings_fixture.h"

namespace settings_test {
namespace {

using KWB::SystemLanguage;
using S = SettingsManager;

// Runs a table of device locales, listed languages and stored choices through the plain read, the
// start-up and both steps, and checks which language each one picks. Every LanguageCase becomes
// one LanguageTable run, which loads its own term list, stores the choice and only then creates
// the component. The plain read returns a stored choice even when it is not listed, while the
// start-up settles on a listed one. Two further tests call the default rule directly and step
// through an empty list.
struct LanguageCase {
  const char* name;
  const char* locale;     // the device's
  const char* languages;  // the enabled ones, comma-separated
  const char* stored;     // null: nothing stored
  const char* current;
  const char* next;
  const char* previous;
  const char* applied;  // by the start-up
};

class LanguageTable : public SettingsTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  // Null leaves the key absent, so the language has to come from the device; an empty string still
  // counts as a stored value.
  void Store(const char* language) {
    if (language) {
      KWB::PlayerPrefsWrapper::SetString(S::KEY_LANGUAGE, language);
    } else {
      KWB::PlayerPrefsWrapper::DeleteAll();
    }
  }
};

TEST_P(LanguageTable, CurrentStepsAndStartup) {
  const LanguageCase& c = GetParam();
  const std::string listed = c.languages;
  // Commas plus one gives the number of term cells, so three languages need the row
  // "UI/Ok,ok,ok,ok" to match the header.
  const auto cells = std::count(listed.begin(), listed.end(), ',') + 1;
  std::string row = "UI/Ok";
  for (int i = 0; i < cells; ++i) row += ",ok";
  engine::Localization::Reset();
  ASSERT_TRUE(engine::Localization::LoadTermsFromText("Key," + listed + "\n" + row + "\n"));
  const std::vector<std::string> languages = engine::Localization::GetAllLanguages();
  // Start away from the language the start-up should pick.
  for (const std::string& l : languages) {
    // The last listed language other than the expected one stays current: Simplified Chinese when
    // Italian is expected from the three. Otherwise the check after the start-up could pass
    // without anything having been applied.
    if (l != c.applied) engine::Localization::SetCurrentLanguage(l);
  }
  clock->locale = c.locale;
  Store(c.stored);

  engine::LogCapture log;
  EXPECT_EQ(S::GetCurrentLanguage(), c.current);
  S& settings = AddManager();
  EXPECT_EQ(engine::Localization::CurrentLanguage(), c.applied);
  // The warning is due exactly when the start-up applies something other than what the read
  // returned, as with a stored Klingon that gives way to Italian.
  EXPECT_EQ(log.Contains(engine::LogType::Warning, "is not listed"), std::string(c.current) != c.applied);

  Store(c.stored);
  settings.NextLanguage();
  EXPECT_EQ(S::GetCurrentLanguage(), c.next);
  EXPECT_EQ(engine::Localization::CurrentLanguage(), c.next);
  // NextLanguage has stored its result, so the starting value is put back. Without this, the
  // Italian device would step back from Simplified Chinese to Italian instead of from Italian to
  // English.
  Store(c.stored);
  settings.PreviousLanguage();
  EXPECT_EQ(S::GetCurrentLanguage(), c.previous);
  EXPECT_EQ(engine::Localization::CurrentLanguage(), c.previous);
  // Only the two steps announce a change; the recorder was already subscribed during the start-up,
  // so an event from there would show up here.
  EXPECT_EQ(events.types, (std::vector<SettingType>{SettingType::LanguageChanged, SettingType::LanguageChanged}));
}

const char* kThree = "English,Italian,Simplified Chinese";
// Steps wrap at both ends of the list, and from an unlisted language both directions land on the
// first listed one.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageTable,
    ::testing::Values(
        LanguageCase{"italianDevice", "it_IT", kThree, nullptr, "Italian", "Simplified Chinese", "English", "Italian"},
        LanguageCase{"chineseDevice", "zh_CN", kThree, nullptr, "Simplified Chinese", "English", "Italian",
                     "Simplified Chinese"},
        LanguageCase{"unlistedDevice", "de_DE", kThree, nullptr, "English", "Italian", "Simplified Chinese", "English"},
        LanguageCase{"storedWins", "it_IT", kThree, "Simplified Chinese", "Simplified Chinese", "English", "Italian",
                     "Simplified Chinese"},
        LanguageCase{"storedNotListed", "it_IT", kThree, "Klingon", "Klingon", "English", "English", "Italian"},
        LanguageCase{"storedEmpty", "en_GB", kThree, "", "", "English", "English", "English"},
        LanguageCase{"noEnglishListed", "de_DE", "Italian,French", nullptr, "English", "Italian", "Italian",
                     "Italian"},
        LanguageCase{"deviceListedAfterBadStore", "fr_FR", "Italian,French", "Klingon", "Klingon", "Italian",
                     "Italian", "French"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageDefault, TheSystemLanguageNamesTheDefaultOnlyWhenListed) {
  const std::vector<std::string> listed{"English", "French", "Simplified Chinese", "Traditional Chinese"};
  struct Row {
    SystemLanguage system;
    const char* expected;
  };
  for (Row r : {Row{SystemLanguage::French, "French"}, Row{SystemLanguage::Chinese, "Simplified Chinese"},
                Row{SystemLanguage::ChineseSimplified, "Simplified Chinese"},
                Row{SystemLanguage::ChineseTraditional, "Traditional Chinese"},
                Row{SystemLanguage::German, "English"}, Row{SystemLanguage::Unknown, "English"}}) {
    EXPECT_EQ(S::DefaultLanguageFor(r.system, listed), r.expected) << static_cast<int>(r.system);
  }
  // English is returned here although the list only has "english", so the fallback is not itself
  // checked against the list.
  EXPECT_EQ(S::DefaultLanguageFor(SystemLanguage::French, {"english", "french"}), "English");  // exact names only
}

TEST_F(SettingsTest, AnEmptyLanguageListStepsNowhere) {
  S& settings = AddManager();
  // The list is emptied after the component has started, and the capture begins later still, so
  // the two errors belong to the two steps.
  engine::Localization::Reset();
  engine::LogCapture log;
  settings.NextLanguage();
  settings.PreviousLanguage();
  EXPECT_TRUE(events.types.empty());
  EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
  EXPECT_TRUE(KWB::PlayerPrefsWrapper::AllStrings().empty());
}

}  // namespace
}  // namespace settings_test
