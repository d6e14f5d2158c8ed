// The title and world-select widgets, the credits record and the version line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/text/world_text.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "menus/credits_record.h"
#include "menus/title_widgets.h"
#include "presentation/donut_box_view.h"
#include "save/save_manager.h"
#include "tests/support/scene_harness.h"

namespace menus_test {
namespace {

// The timestamp, hash and the two texts after them are joined by dashes behind "v.", with the hash
// cut to its first eight characters: 0123456789abcdef becomes 01234567, while abc stays whole.
// Empty facts keep their dashes, so two empty strings give v.--0.1.0-Phone. An error code such as
// K10 becomes a last part, and OK adds nothing.
TEST(VersionLine, JoinsTheBuildFactsAndAppendsAnErrorCodeButOk) {
  struct Case {
    std::string timestamp, hash, error, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"20261228.0530", "0123456789abcdef", "OK", "v.20261228.0530-01234567-0.1.0-Phone"},
           {"", "", "OK", "v.--0.1.0-Phone"},
           {"20261228.0530", "abc", "OK", "v.20261228.0530-abc-0.1.0-Phone"},
           {"20261228.0530", "0123456789abcdef", "K10", "v.20261228.0530-01234567-0.1.0-Phone-K10"},
       }) {
    EXPECT_EQ(SetVersionText::VersionLine(c.timestamp, c.hash, "0.1.0", "Phone", c.error), c.expected);
  }
}

// Letters, digits, spaces, underscores and parentheses pass in these cases. A name of nothing but
// spaces fails although a space inside a name is accepted, and one character outside the set, such
// as the tab or the ë, rejects the whole name.
TEST(UsernameDisplay, ShowsOnlyNamesOfTheAllowedCharacters) {
  struct Case {
    std::string name;
    bool valid;
  };
  for (const Case& c : std::vector<Case>{{"Player One", true},
                                         {"dough_nut (2)", true},
                                         {"A", true},
                                         {"", false},
                                         {"   ", false},
                                         {"Player!", false},
                                         {"Zoë", false},
                                         {"a\tb", false},
                                         {"x/../y", false}}) {
    EXPECT_EQ(UsernameDisplay::IsValidName(c.name), c.valid) << "\"" << c.name << "\"";
  }
}

// A bad node costs only itself: nodes 1 and 2 are dropped with one error each, and the good ones
// close up, so the fourth node of the input ends at index 1. A node without an achievement gets
// _COUNT, which stands for none, so the unknown name "HiDevz" has to be reported instead of
// quietly turning into that value.
TEST(CreditsRecordParse, SkipsNodesWithUnknownAchievementsOrNegativeSpeedsNamingThem) {
  engine::LogCapture log;
  const auto record = nlohmann::json::parse(R"({"nodes": [
    {"name": "Title", "position": [0, 1, -18], "speed": 0.06, "lines": ["UI/Credits/Title"]},
    {"name": "Typo", "speed": 0.03, "achievement": "HiDevz"},
    {"name": "Backwards", "speed": -0.5, "achievement": "HiKWB"},
    {"name": "Devs", "achievement": "HiDevs"}
  ]})");
  const std::vector<CreditNodeRecord> nodes = CreditsRecord::Parse(record);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].name, "Title");
  EXPECT_EQ(nodes[0].position, glm::vec3(0, 1, -18));
  EXPECT_EQ(nodes[0].achievement, KWB::AchievementType::_COUNT);
  EXPECT_EQ(nodes[0].lines, std::vector<std::string>{"UI/Credits/Title"});
  EXPECT_EQ(nodes[1].name, "Devs");
  // The "Devs" node gives no speed, so this is the parser's default.
  EXPECT_FLOAT_EQ(nodes[1].speed, 0.01f);
  EXPECT_EQ(nodes[1].achievement, KWB::AchievementType::HiDevs);
  // The number in the message is the node's position in the input, counted from 0, not its index
  // in the parsed list.
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Credits node 1 (Typo): unknown achievement \"HiDevz\""));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Credits node 2 (Backwards): negative speed"));
  EXPECT_TRUE(CreditsRecord::Parse(nlohmann::json::array()).empty());
}

// Node 0 carries no achievement, and node i must carry the value HiDevs + i - 1, so node 1 has
// HiDevs itself and node 7 the sixth value after it. This ties the order of the shipped roll to
// the order of the enum: moving either one alone fails here.
TEST(CreditsRecordParse, TheShippedRollPutsTheSevenCreditsAchievementsOnNodesOneToSeven) {
  testing_support::SceneHarness game;  // the shipped content
  const std::vector<CreditNodeRecord> nodes = CreditsRecord::Load();
  ASSERT_EQ(nodes.size(), 8u);
  EXPECT_EQ(nodes[0].achievement, KWB::AchievementType::_COUNT);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(static_cast<int>(nodes[static_cast<std::size_t>(i)].achievement),
              static_cast<int>(KWB::AchievementType::HiDevs) + i - 1);
  }
  EXPECT_EQ(game.log.Count(engine::LogType::Error), 0u) << game.LogLines(engine::LogType::Error);
}

// ---- Widgets in a running game scene -------------------------------------------------

class WidgetsTest : public ::testing::Test {
 protected:
  // Goes through the boot scene instead of loading MobileScene directly, then runs one more frame,
  // so that tests add their widgets to a scene that has already been updated.
  void Boot() {
    game.LoadScene("BootNoVideo");
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
    game.StepFrame();
  }
  testing_support::SceneHarness game;
};

TEST_F(WidgetsTest, BuildInformationFadesOutFirstThenInAndOutWithTheTitle) {
  Boot();
  engine::Scene& scene = *engine::SceneManager::GetActiveScene();
  // Created inactive so that buildInfo can be set before the controller first runs;
  // SetActive(true) below is what sets it going.
  engine::GameObject& host = scene.CreateGameObject("Info", nullptr, false);
  auto& text = host.AddComponent<engine::RichText>();
  auto& fade = host.AddComponent<BuildInfoController>();
  fade.buildInfo = &text;
  host.SetActive(true);
  EXPECT_FLOAT_EQ(text.alpha(), 0.0f);
  game.StepFrame();
  EXPECT_FLOAT_EQ(text.alpha(), 1.0f) << "the first frame starts the fade from 1";
  game.StepFrame();
  EXPECT_LT(text.alpha(), 1.0f);
  game.StepSeconds(0.2);
  EXPECT_NEAR(text.alpha(), 0.5f, 0.1f);
  game.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(text.alpha(), 0.0f);

  // Leaving the title while the text is already at 0 must not start another fade from 1.
  ViewManager::instance()->GoToView(View::WorldSelect);
  game.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(text.alpha(), 0.0f);
  ViewManager::instance()->GoToView(View::StartScreen);
  game.StepSeconds(0.2);
  EXPECT_NEAR(text.alpha(), 0.5f, 0.1f) << ViewName(ViewManager::currentView());
  game.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(text.alpha(), 1.0f);
  ViewManager::instance()->GoToView(View::WorldSelect);
  game.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(text.alpha(), 0.0f);
}

// Two displays differ only in InCredits. Both clear the "stale" text, but only the credits one
// writes a greeting, and not before FIRST_WAIT has passed. The static reset comes before Boot so
// that an earlier test's state cannot change what is shown.
TEST_F(WidgetsTest, TheCreditsLineGreetsThePlayerAfterTheFirstWaitOthersStayEmpty) {
  UsernameDisplay::ResetForTests();
  Boot();
  engine::Scene& scene = *engine::SceneManager::GetActiveScene();
  std::vector<engine::RichText*> texts;
  for (bool credits : {true, false}) {
    engine::GameObject& host = scene.CreateGameObject(credits ? "Credits" : "Title", nullptr, false);
    auto& text = host.AddComponent<engine::RichText>();
    auto& display = host.AddComponent<UsernameDisplay>();
    display.Username = &text;
    display.InCredits = credits;
    text.SetText("stale");
    host.SetActive(true);
    texts.push_back(&text);
  }
  EXPECT_EQ(texts[0]->text(), "");
  // The extra 0.1 seconds puts the check clearly past the end of the wait, not on its edge.
  game.StepSeconds(UsernameDisplay::FIRST_WAIT + 0.1);
  EXPECT_EQ(texts[0]->text(), "You, yes you!");
  EXPECT_EQ(texts[1]->text(), "");
}

TEST_F(WidgetsTest, SetVersionTextWritesTheLineIntoBothTexts) {
  Boot();
  engine::Scene& scene = *engine::SceneManager::GetActiveScene();
  engine::GameObject& host = scene.CreateGameObject("Version", nullptr, false);
  auto& header = host.AddComponent<engine::RichText>();
  engine::GameObject& shadowHost = scene.CreateGameObject("Shadow", &host.transform());
  auto& shadow = shadowHost.AddComponent<engine::RichText>();
  auto& line = host.AddComponent<SetVersionText>();
  line.headerText = &header;
  line.backgroundText = &shadow;
  host.SetActive(true);
  // Compared with the class's own line and not with a literal, because the timestamp and hash
  // depend on the build.
  EXPECT_EQ(header.text(), SetVersionText::CurrentVersionLine());
  EXPECT_EQ(shadow.text(), header.text());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(header.text().rfind("v.", 0), 0u);
}

// Two worlds: the arrows of world 1 and of world 2.
class WorldArrowsTest : public WidgetsTest {
 protected:
  // The catalogue is written in the constructor, before a test calls Boot, so the game finds these
  // worlds when it loads. Each world holds one stage, which makes world 1 the first and world 2
  // already the last.
  WorldArrowsTest() {
    const std::string stage = "WinOrder: 1; Plain\n'-\"\n";
    game.WriteCatalogue({{{"A1", stage}}, {{"B1", stage}}});
  }
  // Looks the arrow up below the box on show and gives null when there is no box or no such child.
  // Hidden arrows are found too, which lets the tests check that they are inactive. The result
  // belongs to that one box, so ask again after a change of world.
  WorldSelectButton* Arrow(const char* name) {
    DonutBoxView* box = WorldSelectionManager::instance()->currentBox();
    if (!box) return nullptr;
    engine::Transform* arrow = box->transform().Find(name);
    return arrow ? arrow->gameObject().GetComponent<WorldSelectButton>() : nullptr;
  }
  // Waits until a box exists and both the loading and the view transition are over. The two
  // further frames let the arrows come to rest, since an arrow that moved during a frame refuses
  // clicks.
  void GoToWorldSelect() {
    ViewManager::instance()->GoToView(View::WorldSelect);
    ASSERT_TRUE(game.StepUntil([] {
      WorldSelectionManager* worlds = WorldSelectionManager::instance();
      return worlds && worlds->currentBox() && !worlds->loadingWorld() && !worlds->viewTransitioning();
    }));
    game.StepFrames(2);
  }
};

TEST_F(WorldArrowsTest, ArrowsHideAtTheEndsAndIgnoreClicksWhileMoving) {
  Boot();
  SaveManager::SetStageCompleted("A1");  // world 2 opens
  GoToWorldSelect();
  ASSERT_EQ(GameplayManager::currentWorldNumber(), 1);
  ASSERT_NE(Arrow("PreviousWorld"), nullptr);
  ASSERT_NE(Arrow("NextWorld"), nullptr);
  EXPECT_FALSE(Arrow("PreviousWorld")->gameObject().activeSelf());
  WorldSelectButton& next = *Arrow("NextWorld");
  ASSERT_TRUE(next.gameObject().activeSelf());
  EXPECT_TRUE(next.isEnabled());

  // Moved this frame: the click is ignored; still the next frame: it counts.
  next.transform().localPosition += glm::vec3(0.0f, 0.01f, 0.0f);
  // In this frame the arrow finds its position changed by 0.01 and disables itself; the next frame
  // sees no change and enables it again.
  game.StepFrame();
  EXPECT_FALSE(next.isEnabled());
  next.OnClick();
  EXPECT_EQ(WorldSelectionManager::instance()->targetWorld(), 1);
  game.StepFrame();
  EXPECT_TRUE(next.isEnabled());
  next.OnClick();
  // The click sets the target at once, while the current world number follows later, hence the
  // wait below.
  EXPECT_EQ(WorldSelectionManager::instance()->targetWorld(), 2);
  ASSERT_TRUE(game.StepUntil([] {
    return GameplayManager::currentWorldNumber() == 2 && !WorldSelectionManager::instance()->loadingWorld();
  }));
  game.StepFrame();
  // Fetched anew, because the earlier reference came from the box of world 1.
  ASSERT_NE(Arrow("NextWorld"), nullptr);
  EXPECT_FALSE(Arrow("NextWorld")->gameObject().activeSelf()) << "the last world has no next";
  EXPECT_TRUE(Arrow("PreviousWorld")->gameObject().activeSelf());
}

}  // namespace
}  // namespace menus_test
