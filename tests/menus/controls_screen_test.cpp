// The controls screen as the game builds it, driven through the scripted
// keyboard: the wait for the confirm press to end, the remaps that cannot
// start, which controller's map is edited, conflicts, the remapped mark and
// the saved mapping data, restoring the defaults and the scrolled list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_element.h"
#include "engine/localization/localization.h"
#include "input/remap_button.h"
#include "menus/game_menu_controls_controller.h"
#include "scenes/menu_parts.h"
#include "settings/settings_manager.h"
#include "tests/menus/menus_fixture.h"

namespace menus_test {
namespace {

using engine::Key;
using Id = GameInput::InputActionId;

class ControlsScreenTest : public MenusTest {
 protected:
  ControlsScreenTest() {
    engine::Localization::LoadTerms();
    screen = &GameScenes::AddControlsScreen(*canvas);
    // Count the saves of the mapping data, and keep what was saved.
    game.inputSystem.SetMappingDataStore({[] { return std::optional<std::string>(); }, [this](const std::string& text) {
                                            ++saves;
                                            saved = text;
                                          }});
    game.StepFrame();
  }

  void Open() {
    screen->ShowPopup();
    game.StepSeconds(0.4);
  }
  std::vector<MenuButton*> Rows() {
    std::vector<MenuButton*> rows;
    for (const auto& remap : screen->_remapButtons) rows.push_back(remap->gameObject().GetComponent<MenuButton>());
    return rows;
  }
  MenuButton& RowOf(int actionId) {
    for (const auto& remap : screen->_remapButtons) {
      if (remap->actionId == actionId) return *remap->gameObject().GetComponent<MenuButton>();
    }
    throw std::logic_error("no row");
  }
  std::string LabelOf(int actionId) { return RowOf(actionId).transform().GetChild(0)->gameObject().GetComponent<engine::RichText>()->text(); }
  // Keys of the keyboard's default map bound to an action.
  std::vector<Key> KeysOf(int actionId) {
    std::vector<Key> keys;
    const engine::ControllerMap* map = game.inputSystem.GetMap(engine::ControllerKind::Keyboard, "Default", "Default");
    for (const auto& b : map->bindings()) {
      if (b.actionId == actionId && b.element.kind == engine::ElementKind::Key) keys.push_back(static_cast<Key>(b.element.code));
    }
    return keys;
  }
  bool Locked() { return input().ControlLocked(); }
  // Chooses the Undo row as a player: select it, press confirm.
  void ChooseUndoWithConfirm() {
    screen->RequestSelectButton(RowOf(Id::UNDO), false);
    game.input.PressKey(Key::Return);
    game.StepFrame();
  }
  void TapKey(Key key) { Tap(key); }

  GameMenuControlsController* screen = nullptr;
  int saves = 0;
  std::string saved;
};

TEST_F(ControlsScreenTest, TheConfirmPressMustEndBeforeTheRemapperListensAndTheLockAlwaysComesBack) {
  struct Case {
    const char* name;
    bool otherKeyHeld;
    double releaseConfirmAfter;  // seconds after the press
    bool started;
  };
  const Case cases[] = {
      {"confirm released at once", false, 0.0, true},
      {"confirm released after 0.3 s", false, 0.3, true},
      {"confirm held past 1 s", false, 1.2, false},
      {"another key held too", true, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    game.log.Clear();
    if (c.otherKeyHeld) {
      game.input.PressKey(Key::Q);
      game.StepFrame();
    }
    ChooseUndoWithConfirm();
    EXPECT_EQ(Locked(), !c.otherKeyHeld) << "buttons are locked from the choice on, unless it is given up at once";
    game.StepSeconds(c.releaseConfirmAfter);
    game.input.ReleaseKey(Key::Return);
    game.input.ReleaseKey(Key::Q);
    game.StepSeconds(0.25);
    EXPECT_EQ(screen->inputMapper()->isRunning(), c.started);
    EXPECT_EQ(game.log.Contains(engine::LogType::Info, "Starting Input Remapping..."), c.started);
    if (c.started) {
      EXPECT_TRUE(Locked());
      EXPECT_EQ(LabelOf(Id::UNDO), "Press a key...") << "the row shows it is listening";
      // Nothing heard: the remapper gives up after its 10 s and the lock goes.
      game.StepSeconds(10.1);
      EXPECT_FALSE(screen->inputMapper()->isRunning());
      EXPECT_EQ(LabelOf(Id::UNDO), "Undo");
    }
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(screen->dirty());
    screen->ClosePopup();
    game.StepSeconds(0.4);
  }
}

TEST_F(ControlsScreenTest, ClosingTheScreenDuringARemapGivesTheLockBackAndStartsNothing) {
  // Back tapped while the confirm press is still held: no remap starts later.
  Open();
  ChooseUndoWithConfirm();
  ASSERT_TRUE(Locked());
  screen->ClosePopup();
  EXPECT_FALSE(Locked());
  game.input.ReleaseKey(Key::Return);
  game.StepSeconds(0.3);
  EXPECT_FALSE(screen->inputMapper()->isRunning());
  EXPECT_FALSE(Locked());

  // Closed while listening: the remapper stops, so nothing lands after the save.
  game.StepSeconds(0.4);
  Open();
  screen->TryStartRemap(Id::UNDO, {});
  game.StepFrame();
  ASSERT_TRUE(screen->inputMapper()->isRunning());
  screen->ClosePopup();
  EXPECT_FALSE(screen->inputMapper()->isRunning());
  EXPECT_FALSE(Locked());
  TapKey(Key::K);
  EXPECT_EQ(KeysOf(Id::UNDO), std::vector<Key>{Key::Z});
}

TEST_F(ControlsScreenTest, ARemapThatCannotStartGivesTheLockBackWithOneWarning) {
  struct Case {
    const char* name;
    int actionId;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"no Default map for the keyboard", Id::UNDO,
       [this] { game.inputSystem.SetDefaultMaps(engine::ControllerKind::Keyboard, {}); }},
      {"the action has no binding", Id::UNDO,
       [this] {
         engine::ControllerMap* map = game.inputSystem.GetMap(engine::ControllerKind::Keyboard, "Default", "Default");
         map->Remove(map->GetFirstElementMapWithAction(Id::UNDO)->id);
       }},
      {"the remapper refuses (an excluded action)", Id::UICANCEL, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.inputSystem.LoadDefaultMapsFromContent();
    Open();
    c.prepare();
    game.log.Clear();
    screen->TryStartRemap(c.actionId, {});
    game.StepFrame();
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(screen->inputMapper()->isRunning());
    std::size_t ours = 0;
    for (const auto& e : game.log.entries()) ours += e.type == engine::LogType::Warning && e.message.find("Cannot remap") == 0;
    EXPECT_EQ(ours, 1u) << game.LogLines(engine::LogType::Warning);
    EXPECT_FALSE(screen->dirty());
    screen->ClosePopup();
    game.StepSeconds(0.4);
  }
  game.inputSystem.LoadDefaultMapsFromContent();
}

TEST_F(ControlsScreenTest, WithTheMouseLastOrNothingActiveTheKeyboardMapIsEdited) {
  Open();
  // Nothing pressed yet: the first keyboard.
  screen->TryStartRemap(Id::UNDO, {});
  game.StepFrame();
  ASSERT_TRUE(screen->inputMapper()->isRunning());
  TapKey(Key::K);
  EXPECT_EQ(KeysOf(Id::UNDO), std::vector<Key>{Key::K});
  EXPECT_FALSE(Locked());

  // The mouse last: still the keyboard's map.
  game.input.MovePointer(100, 100);
  game.StepFrame();
  ASSERT_EQ(game.inputSystem.GetLastActiveController()->kind, engine::ControllerKind::Mouse);
  screen->TryStartRemap(Id::REDO, {});
  game.StepFrame();
  ASSERT_TRUE(screen->inputMapper()->isRunning());
  TapKey(Key::L);
  EXPECT_EQ(KeysOf(Id::REDO), std::vector<Key>{Key::L});
  EXPECT_TRUE(screen->dirty());
}

TEST_F(ControlsScreenTest, ConflictsMoveThePlayKeyButLeaveTheMenuKeys) {
  Open();
  // Backspace cancels in menus: the menus keep it.
  screen->TryStartRemap(Id::UNDO, {});
  game.StepFrame();
  TapKey(Key::Backspace);
  EXPECT_EQ(KeysOf(Id::UNDO), std::vector<Key>{Key::Backspace});
  EXPECT_EQ(KeysOf(Id::UICANCEL), std::vector<Key>{Key::Backspace});
  EXPECT_TRUE(screen->isOpen()) << "the press went to the remapper, not the menu";

  // R resets the stage: it moves to Undo; Reset loses R and nothing else changes.
  const std::vector<Key> redoBefore = KeysOf(Id::REDO);
  screen->TryStartRemap(Id::UNDO, {});
  game.StepFrame();
  TapKey(Key::R);
  EXPECT_EQ(KeysOf(Id::UNDO), std::vector<Key>{Key::R});
  EXPECT_TRUE(KeysOf(Id::RESET).empty());
  EXPECT_EQ(KeysOf(Id::REDO), redoBefore);
}

TEST_F(ControlsScreenTest, TheMarkFollowsSuccessfulRemapsAndTheDataIsSavedOnEveryClose) {
  SettingsManager::SetControlsHaveBeenRemapped(false);
  Open();
  screen->TryStartRemap(Id::UNDO, {});
  game.StepSeconds(10.2);  // heard nothing
  screen->ClosePopup();
  EXPECT_FALSE(SettingsManager::controlsRemapped());
  EXPECT_EQ(saves, 1);

  SettingsManager::SetControlsHaveBeenRemapped(true);
  Open();
  screen->ClosePopup();
  EXPECT_TRUE(SettingsManager::controlsRemapped()) << "a close without a remap leaves the mark";
  EXPECT_EQ(saves, 2);

  SettingsManager::SetControlsHaveBeenRemapped(false);
  game.StepSeconds(0.4);
  Open();
  screen->TryStartRemap(Id::UNDO, {});
  game.StepFrame();
  TapKey(Key::K);
  EXPECT_TRUE(screen->dirty());
  EXPECT_FALSE(SettingsManager::controlsRemapped()) << "marked when the screen closes";
  screen->ClosePopup();
  EXPECT_TRUE(SettingsManager::controlsRemapped());
  EXPECT_EQ(saves, 3);
  EXPECT_NE(saved.find("Undo"), std::string::npos) << saved;

  // Restoring the defaults relabels every row and clears the mark at once.
  game.StepSeconds(0.4);
  Open();
  for (const auto& remap : screen->_remapButtons) remap->displayText->SetText("stale");
  screen->RestoreDefaults();
  EXPECT_FALSE(SettingsManager::controlsRemapped());
  EXPECT_EQ(KeysOf(Id::UNDO), std::vector<Key>{Key::Z});
  for (const auto& remap : screen->_remapButtons) EXPECT_NE(remap->displayText->text(), "stale") << remap->keyTerm;
  EXPECT_EQ(LabelOf(Id::UNDO), "Undo");
  EXPECT_TRUE(game.log.Contains(engine::LogType::Info, "Default Controls Restored!"));
}

TEST_F(ControlsScreenTest, TheListScrollsToKeepTheRowChosenWithTheNavigationButtonsInView) {
  Open();
  std::vector<MenuButton*> rows = Rows();
  ASSERT_EQ(rows.size(), 13u);
  // Rows 140 apart from y = -90 in the content, each 120 high; the viewport
  // shows 1080: a margin of 60 + 10 + 20 is kept in view.
  struct Case {
    const char* name;
    float scrolledTo;
    int row;  // -1 restore defaults, -2 back
    bool withButton;
    float expected;
  };
  const Case cases[] = {
      {"inside", 0.0f, 3, true, 0.0f},
      {"below", 0.0f, 8, true, -1080.0f + (90.0f + 8 * 140.0f + 90.0f)},
      {"last row", 0.0f, 12, true, -1080.0f + (90.0f + 12 * 140.0f + 90.0f)},
      {"above", 600.0f, 1, true, (90.0f + 140.0f) - 90.0f},
      {"restore defaults", 600.0f, -1, true, 600.0f},
      {"back", 600.0f, -2, true, 600.0f},
      {"below, by pointer", 0.0f, 8, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->contentRect->SetAnchoredPosition({0, c.scrolledTo});
    MenuButton& target = c.row == -1 ? *screen->restoreDefaultsButton : c.row == -2 ? *screen->backButton : *rows[c.row];
    screen->RequestSelectButton(target, c.withButton);
    EXPECT_FLOAT_EQ(screen->contentRect->anchoredPosition().y, c.expected);
  }

  // Through the keyboard: down from row 7 to row 8 scrolls it into view.
  screen->contentRect->SetAnchoredPosition({0, 0});
  screen->RequestSelectButton(*rows[7], false);
  Tap(Key::DownArrow);
  EXPECT_EQ(screen->currentButton(), rows[8]);
  EXPECT_FLOAT_EQ(screen->contentRect->anchoredPosition().y, -1080.0f + (90.0f + 8 * 140.0f + 90.0f));
}

}  // namespace
}  // namespace menus_test
