// The shipped texts in the running game: the guidance record loads with no
// entry refused, every parameter a text names is one the game answers, and a
// walk through every view and every window of the game scene in each language,
// on a 1080 x 1980 screen, logs no missing term and shows every label and
// every guidance line inside its box, and every label of the 3D scene the
// camera shows (the title's entries, each world box's title) whole on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/localization/localization.h"
#include "engine/localization/localized_text.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/text/rich_text.h"
#include "engine/text/world_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "gameplay/view_manager.h"
#include "gameplay/world_selection_manager.h"
#include "guidance/guidance_record.h"
#include "guidance/narrative_display_controller.h"
#include "input/glyph_manager.h"
#include "input/input_action_id.h"
#include "input/input_manager.h"
#include "menus/popup_window_controller.h"
#include "presentation/donut_box_view.h"
#include "presentation/templates/donut_box_template.h"
#include "scenes/game_scenes.h"
#include "tests/support/scene_harness.h"
#include "tools/content_checks.h"

namespace {

using testing_support::SceneHarness;

void StartGame(SceneHarness& game) {
  game.LoadScene("BootNoVideo");
  ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); })) << game.LogLines(engine::LogType::Error);
  game.StepSeconds(1.0);
}

// Every object of the loaded scenes, active or not.
std::vector<engine::GameObject*> AllObjects() {
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) {
    for (const auto& go : engine::SceneManager::GetSceneAt(i)->objects()) {
      if (!go->destroyRequested()) objects.push_back(go.get());
    }
  }
  return objects;
}

// Why a laid-out text does not fit its rectangle; empty when it does.
std::string Overflow(engine::RichText& text) {
  const engine::RectTransform* rect = text.rectTransform();
  if (!rect) return {};
  const engine::UiRect box = rect->rect();
  if (box.width <= 0.0f || box.height <= 0.0f) return {};
  const engine::TextInfo& info = text.textInfo();
  constexpr float kSlack = 0.5f;
  if (info.width <= box.width + kSlack && info.height <= box.height + kSlack) return {};
  return "\"" + text.text() + "\" needs " + std::to_string(info.width) + " x " + std::to_string(info.height) +
         " in a box of " + std::to_string(box.width) + " x " + std::to_string(box.height);
}

// Whether the main camera shows the middle of a label in the scene.
bool Facing(engine::WorldText& label) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera || label.text().empty()) return false;
  const glm::vec3 middle = camera->WorldToViewportPoint(label.transform().position());
  return middle.z > 0.0f && middle.x > 0.0f && middle.x < 1.0f && middle.y > 0.0f && middle.y < 1.0f;
}

// Why a label in the scene (a world-box title, a title-screen entry), laid
// out at its object, does not stand inside the main camera's picture; empty
// when it does. It has no rectangle of its own: its room is the screen's width.
std::string OffScreen(engine::WorldText& title) {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return "no camera shows it";
  const engine::Transform& at = title.transform();
  constexpr float kMargin = 0.02f;  // of the screen's width, kept clear at each edge
  float left = 1.0f, right = 0.0f;
  // The glyphs' own quads, wherever the alignment put them.
  for (const engine::CharacterInfo& c : title.textInfo().characterInfo) {
    if (!c.isVisible) continue;
    for (const glm::vec2 corner : {c.bottomLeft, c.topRight, glm::vec2(c.bottomLeft.x, c.topRight.y),
                                   glm::vec2(c.topRight.x, c.bottomLeft.y)}) {
      const glm::vec3 viewport = camera->WorldToViewportPoint(at.TransformPoint({corner, 0.0f}));
      left = std::min(left, viewport.x);
      right = std::max(right, viewport.x);
    }
  }
  if (left > right || (left >= kMargin && right <= 1.0f - kMargin)) return {};
  return "\"" + title.text() + "\" spans " + std::to_string(left) + " to " + std::to_string(right) +
         " of the screen's width";
}


class TextsInTheGame : public ::testing::Test {
 protected:
  void SetUp() override { StartGame(game); }
  void TearDown() override {
    if (previousDisplay_) engine::Screen::SetDisplay(previousDisplay_);
  }

  // The screen of a 1080 x 1980 phone, from the next frame on.
  void UsePhoneScreen() {
    auto display = std::make_shared<engine::NullDisplay>();
    display->modes = {{1080, 1980, 60}};
    display->state.width = 1080;
    display->state.height = 1980;
    previousDisplay_ = engine::Screen::SetDisplay(display);
    engine::UiScreen::Set({1080.0f, 1980.0f});
    game.StepFrames(2);
  }

  // Missing terms logged since the last look, and every active localised label
  // that does not fit, each a line naming where it showed.
  void Look(const std::string& where) {
    for (const engine::LogEntry& entry : game.log.entries()) {
      if (entry.message.find("Missing term") != std::string::npos) faults_ += where + ": " + entry.message + "\n";
    }
    game.log.Clear();
    for (engine::GameObject* go : AllObjects()) {
      if (!go->activeInHierarchy() || !go->GetComponent<engine::LocalizedText>()) continue;
      // A label in the scene: one the camera shows must stand whole on screen.
      if (auto* label = go->GetComponent<engine::WorldText>()) {
        if (!Facing(*label)) continue;
        ++labelsSeen_;
        if (std::string fault = OffScreen(*label); !fault.empty()) faults_ += where + ": " + go->name() + " " + fault + "\n";
        continue;
      }
      auto* text = go->GetComponent<engine::RichText>();
      if (!text) continue;
      ++labelsSeen_;
      if (std::string overflow = Overflow(*text); !overflow.empty()) {
        faults_ += where + ": " + go->name() + " " + overflow + "\n";
      }
    }
  }

  // Every world's title, normal and demo, on the box world select shows.
  void LookAtWorldTitles(const std::string& language) {
    auto* worldSelect = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
    DonutBoxView* box = worldSelect ? worldSelect->currentBox() : nullptr;
    if (!box || !box->_worldDisplay) {
      faults_ += language + " world select: no box title\n";
      return;
    }
    engine::WorldText& title = *box->_worldDisplay;
    const std::string shown = title.text();
    for (int world = 1; world <= DonutBoxTemplate::WORLD_COUNT; ++world) {
      for (const char* kind : {"World", "DemoWorld"}) {
        const std::string term = "UI/WorldSelect/" + std::string(kind) + std::to_string(world);
        if (!engine::Localization::HasTerm(term)) continue;
        title.SetText(engine::Localization::GetTranslation(term));
        ++worldTitlesSeen_;
        if (std::string fault = OffScreen(title); !fault.empty()) faults_ += language + " " + term + ": " + fault + "\n";
      }
    }
    title.SetText(shown);
  }

  SceneHarness game;
  std::string faults_;
  int labelsSeen_ = 0;
  int worldTitlesSeen_ = 0;

 private:
  std::shared_ptr<engine::IDisplay> previousDisplay_;
};

TEST_F(TextsInTheGame, TheGuidanceRecordLoadsWithNoEntryRefused) {
  const GuidanceRecord record = GuidanceRecordLoader::Load();
  std::string errors;
  for (const std::string& e : record.errors) errors += e + "\n";
  EXPECT_TRUE(record.errors.empty()) << errors;
  EXPECT_FALSE(game.log.Contains(engine::LogType::Error, "Guidance")) << game.LogLines(engine::LogType::Error);
}

TEST_F(TextsInTheGame, EveryParameterATextNamesIsAnswered) {
  const engine::InputActionTable actions = GameInput::GameActionTable();
  std::string unanswered;
  for (const std::string& language : engine::Localization::GetAllLanguages()) {
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage(language));
    for (const std::string& term : engine::Localization::GetTermsList()) {
      for (const std::string& name : TextParameters(engine::Localization::GetTranslation(term, false))) {
        // Actions and the move pair are glyphs of the controller in use; the rest answer outright.
        const bool glyph = actions.FindByName(name) || name == "Move" || name == "MoveAlt";
        if (glyph) continue;
        const std::string value =
            GameInput::GlyphManager::GetParameterValue(name, GameInput::InputManager::instance().player());
        if (value == "[" + name + "]") unanswered += language + " " + term + ": {" + name + "}\n";
      }
    }
  }
  EXPECT_TRUE(unanswered.empty()) << unanswered;
}

TEST_F(TextsInTheGame, EveryScreenInEachLanguageShowsItsTermsInsideTheirBoxes) {
  UsePhoneScreen();
  const GuidanceRecord record = GuidanceRecordLoader::Load();
  std::vector<PopupWindowController*> windows;
  for (engine::GameObject* go : AllObjects()) {
    for (PopupWindowController* w : go->GetComponents<PopupWindowController>()) windows.push_back(w);
  }
  ASSERT_FALSE(windows.empty());

  for (const std::string& language : LANGUAGES) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(engine::Localization::SetCurrentLanguage(language));
    // Each language from the title on: the last one ended in the game view.
    ViewManager::instance()->GoToView(View::StartScreen);
    game.StepSeconds(3.0);
    Look(language + " title");
    for (View view : {View::WorldSelect, View::Game}) {
      ViewManager::instance()->GoToView(view);
      game.StepSeconds(3.0);
      Look(language + " " + std::string(ViewName(view)));
      if (view == View::WorldSelect) LookAtWorldTitles(language);
    }
    for (PopupWindowController* window : windows) {
      const std::string name = window->gameObject().name();
      window->ShowPopup();
      game.StepSeconds(0.6);
      Look(language + " " + name);
      window->ClosePopup();
      game.StepSeconds(0.6);
    }

    // Each guidance line in the text box it shows in.
    for (engine::GameObject* go : AllObjects()) {
      auto* box = go->GetComponent<NarrativeDisplayController>();
      if (!box || !box->text) continue;
      const bool worldSelectBox = go->name().find("World Select") != std::string::npos;
      for (const GuidanceEntry& entry : record.entries) {
        if ((entry.textBox == GuidanceTextBox::WorldSelect) != worldSelectBox) continue;
        for (const auto& [family, wordings] : entry.segments) {
          for (const GuidanceWording& wording : wordings) {
            for (const std::string& term : {wording.term, wording.toggleTerm}) {
              if (term.empty()) continue;
              box->text->SetText(engine::Localization::GetTranslation(term));
              if (std::string overflow = Overflow(*box->text); !overflow.empty()) {
                faults_ += language + " " + entry.id + " " + term + ": " + overflow + "\n";
              }
            }
          }
        }
      }
      box->text->SetText("");
    }
    Look(language + " guidance lines");
  }
  EXPECT_GT(labelsSeen_, 40) << "the walk saw the windows' labels";
  EXPECT_EQ(worldTitlesSeen_, 2 * (DonutBoxTemplate::WORLD_COUNT + 2)) << "the walk saw every world's title";
  EXPECT_TRUE(faults_.empty()) << faults_;
}

// World select titles the box with the world's name, and with the demo
// world's own while the kiosk serves the demo worlds.
TEST(WorldTitles, TheBoxShowsTheNormalOrTheDemoWorldsTitle) {
  for (const auto& [boot, term] : {std::pair{GameScenes::BOOT_NO_VIDEO, "UI/WorldSelect/World1"},
                                   std::pair{GameScenes::DEMO_BOOT, "UI/WorldSelect/DemoWorld1"}}) {
    SCOPED_TRACE(boot);
    SceneHarness game;
    game.LoadScene(boot);
    ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs(GameScenes::MOBILE_SCENE); }));
    game.StepSeconds(1.0);
    ViewManager::instance()->GoToView(View::WorldSelect);
    auto* worldSelect = dynamic_cast<WorldSelectionManager*>(ViewManager::instance()->Controller(View::WorldSelect));
    ASSERT_NE(worldSelect, nullptr);
    ASSERT_TRUE(game.StepUntil([&] { return !worldSelect->viewTransitioning() && !worldSelect->loadingWorld(); }));
    DonutBoxView* box = worldSelect->currentBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->_worldDisplay, nullptr);
    EXPECT_FALSE(box->_worldDisplay->text().empty());
    EXPECT_EQ(box->_worldDisplay->text(), engine::Localization::GetTranslation(term));
  }
}

}  // namespace
