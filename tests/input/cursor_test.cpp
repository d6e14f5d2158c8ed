// The board cursor: steps and facing, visibility with the hide-UI setting and
// the run, colours over fixed pieces, and the toggle-style indicators.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "input/cursor_template.h"
#include "tests/input/board_input_fixture.h"

namespace GameInput::input_test {
namespace {

// The object tree mirrors what the cursor code expects: the display under the cursor's root, the
// turned container under the display, the highlight under that, and both indicators beside the
// container. The tests read activeSelf(), which is an object's own flag, so a hidden parent does
// not change what an indicator reports.
class CursorTest : public BoardInputTest {
 protected:
  CursorTest() : BoardInputTest(false, false) {
    // Belt colours use the red channel and selection colours the green one, and all eight values
    // differ. A colour taken from the wrong set, the wrong part, or emission in place of colour
    // therefore fails a comparison.
    look->colors.normal.belt = {engine::Color(0.1f, 0, 0, 1), engine::Color(0.2f, 0, 0, 1)};
    look->colors.error.belt = {engine::Color(0.9f, 0, 0, 1), engine::Color(0.8f, 0, 0, 1)};
    look->colors.normal.selection = {engine::Color(0, 0.1f, 0, 1), engine::Color(0, 0.2f, 0, 1)};
    look->colors.error.selection = {engine::Color(0, 0.9f, 0, 1), engine::Color(0, 0.8f, 0, 1)};

    engine::GameObject& root = cursor->gameObject();
    display = &scene->CreateGameObject("Display", &root.transform());
    turned = &scene->CreateGameObject("Turned", &display->transform());
    model = &turned->AddComponent<engine::MeshRenderer>();
    // Four material slots are needed because the tests read slots up to 3; slot 0 takes the belt
    // colours and slot 3 is the bed.
    model->SetSharedMaterials({engine::Material::Create("Glaze/Lit"), engine::Material::Create("Glaze/Lit"),
                               engine::Material::Create("Glaze/Lit"), engine::Material::Create("Glaze/Lit")});
    highlight = &scene->CreateGameObject("Highlight", &turned->transform()).AddComponent<engine::MeshRenderer>();
    highlight->SetSharedMaterials({engine::Material::Create("Glaze/Lit")});
    createIndicator = &scene->CreateGameObject("Create", &display->transform());
    destroyIndicator = &scene->CreateGameObject("Destroy", &display->transform());
    // The cursor's references are wired by hand here; the template test at the end checks the same
    // wiring as the template makes it.
    cursor->_cursorDisplay = display;
    cursor->_rotateContainer = turned;
    cursor->_cursorRenderer = model;
    cursor->_cursorSelectionRenderer = highlight;
    cursor->_createIndicator = createIndicator;
    cursor->_destroyIndicator = destroyIndicator;
  }

  // Reads the per-slot property block rather than the shared material, because that block is where
  // the cursor puts its colours. A slot's block is separate from its neighbours', so the slot
  // index matters.
  engine::Color SlotColor(engine::MeshRenderer& renderer, int slot, const char* property = "_Color") const {
    engine::MaterialPropertyBlock block;
    renderer.GetPropertyBlock(block, slot);
    return block.GetColor(property);
  }
  // The angle comes back through Euler extraction, which is ambiguous around a half turn. It suits
  // the quarter turn checked below; the facing test compares quaternions instead.
  float ZDegrees() const { return glm::degrees(glm::eulerAngles(turned->transform().localRotation).z); }
  // The setting is stored before the event goes out, because the event carries just the setting's
  // type and a handler has to read the value itself.
  void SetHideUi(bool hide) {
    SetStoredInt(SettingsManager::KEY_HIDE_UI, hide ? 1 : 0);
    EventBus::EventManager::SendEvent(EvSettingsUpdated(SettingType::HideUI));
  }

  engine::GameObject* display = nullptr;
  engine::GameObject* turned = nullptr;
  engine::MeshRenderer* model = nullptr;
  engine::MeshRenderer* highlight = nullptr;
  engine::GameObject* createIndicator = nullptr;
  engine::GameObject* destroyIndicator = nullptr;
};

// The board is 5 cells wide and 6 high, so x runs from 0 to 4 and y from 0 to 5. Stepping right
// from x = 4 would give 5, which is refused, while the facing still changes.
TEST_F(CursorTest, AStepAtTheEdgeKeepsTheCellAndOnlyTurns) {
  LoadStage();
  cursor->SetCursorPosition({4, 3});
  cursor->MoveAndFaceCursor(Orientation::Right);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{4, 3}));
  // After a refused step the previous cell equals the current one, so code comparing the two sees
  // no movement.
  EXPECT_EQ(cursor->previousCoordinates, (GridCell{4, 3}));
  EXPECT_EQ(cursor->currentOrientation, Orientation::Right);
  EXPECT_NEAR(ZDegrees(), -90.0f, 1e-3f);
  cursor->MoveAndFaceCursor(Orientation::Left);
  // The same call in the free direction moves from x = 4 to x = 3 and records the cell that was
  // left. In the position below, 2.5 and 3.0 are half of the board's 5 by 6 cells.
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{3, 3}));
  EXPECT_EQ(cursor->previousCoordinates, (GridCell{4, 3}));
  // The cursor sits on its cell's lower-left corner in the stage's space.
  EXPECT_EQ(cursor->gameObject().transform().localPosition, glm::vec3(3 - 2.5f, 3 - 3.0f, 0));
}

TEST_F(CursorTest, FacingTurnsAboutZOnlyAndKeepsTheOtherAxes) {
  // A tilt of 30 degrees about x is set first, so a facing that overwrote the whole rotation would
  // lose it and fail.
  turned->transform().localRotation = glm::quat(glm::vec3(glm::radians(30.0f), 0, 0));
  const struct {
    Orientation o;
    float degrees;
  } cases[] = {{Orientation::Up, 0}, {Orientation::None, 0}, {Orientation::Down, 180}, {Orientation::Left, 90},
               {Orientation::Right, -90}};
  // The rotation is not reset between cases, so each facing starts from the one before. This shows
  // that the angle is set outright and not added: Left after Down must give 90, not 270.
  for (const auto& k : cases) {
    cursor->FaceCursor(k.o);
    const glm::quat expected(glm::vec3(glm::radians(30.0f), 0, glm::radians(k.degrees)));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 instead of comparing components.
    EXPECT_NEAR(std::abs(glm::dot(turned->transform().localRotation, expected)), 1.0f, 1e-4f) << Name(k.o);
  }
}

// The expected cells fit pulling the cursor onto the nearest board cell first and stepping
// afterwards. The invalid touch cell becomes {0, 0} and a step up gives {0, 1}; the unplaced cell
// becomes {4, 5} and a step left gives {3, 5}. Stepping first and clamping last would end on the
// corners themselves.
TEST_F(CursorTest, AStepFromOffTheBoardLandsOnTheBoard) {
  LoadStage();
  cursor->SetCursorPosition(GameInputManager::INVALID_TOUCH_POSITION);
  cursor->MoveAndFaceCursor(Orientation::Up);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{0, 1}));
  cursor->SetCursorPosition({CursorManager::UNPLACED, CursorManager::UNPLACED});
  cursor->MoveAndFaceCursor(Orientation::Left);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{3, 5}));
}

TEST_F(CursorTest, HideUiHidesAShownCursorAndOffShowsItOnlyIfWanted) {
  LoadStage();
  EXPECT_TRUE(display->activeSelf());  // shown on stage loaded
  SetHideUi(true);
  EXPECT_FALSE(display->activeSelf());
  SetHideUi(false);
  EXPECT_TRUE(display->activeSelf());

  // The run takes away the wish to show the cursor, which is kept apart from the setting. Turning
  // hide-UI on and off again must bring back that wish, not simply show the display.
  EventBus::EventManager::SendEvent(EvSimulationStarted(false));
  EXPECT_FALSE(display->activeSelf());
  SetHideUi(true);
  SetHideUi(false);
  EXPECT_FALSE(display->activeSelf());  // not wanted while the run goes
}

TEST_F(CursorTest, TheRunAndTheViewHideItAPauseLeavesItHiddenAStopShowsIt) {
  LoadStage();
  EventBus::EventManager::SendEvent(EvSimulationStarted(false));
  EXPECT_FALSE(display->activeSelf());
  // The flag tells the two stops apart: true leaves the cursor hidden and false brings it back.
  EventBus::EventManager::SendEvent(EvSimulationStopped(true));
  EXPECT_FALSE(display->activeSelf());
  EventBus::EventManager::SendEvent(EvSimulationStopped(false));
  EXPECT_TRUE(display->activeSelf());
  EventBus::EventManager::SendEvent(EvViewChanged(View::WorldSelect));
  EXPECT_FALSE(display->activeSelf());
  EventBus::EventManager::SendEvent(EvStageLoaded());
  EXPECT_TRUE(display->activeSelf());
  // Starting to load a stage hides the cursor, and the loaded event shows it again unless an intro
  // is playing, as the last step checks.
  EventBus::EventManager::SendEvent(EvLoadStage());
  EXPECT_FALSE(display->activeSelf());
  cinematics->intro = true;
  EventBus::EventManager::SendEvent(EvStageLoaded());
  EXPECT_FALSE(display->activeSelf());
}

TEST_F(CursorTest, ErrorColoursOverAFixedPieceNormalColoursOffIt) {
  LoadStage();
  cursor->SetCursorPosition({2, 4});  // the wall
  EXPECT_EQ(SlotColor(*model, 0), look->colors.error.belt.color);
  EXPECT_EQ(SlotColor(*model, 0, "_EmissionColor"), look->colors.error.belt.emission);
  EXPECT_EQ(SlotColor(*highlight, 0), look->colors.error.selection.color);
  // One step down goes from the wall at {2, 4} to the free cell {2, 3}. The error colours must be
  // overwritten there, since a property block keeps its values until it is set again.
  cursor->MoveAndFaceCursor(Orientation::Down);
  EXPECT_EQ(SlotColor(*model, 0), look->colors.normal.belt.color);
  EXPECT_EQ(SlotColor(*model, 0, "_EmissionColor"), look->colors.normal.belt.emission);
  EXPECT_EQ(SlotColor(*highlight, 0, "_EmissionColor"), look->colors.normal.selection.emission);
  EXPECT_EQ(SlotColor(*model, 3), engine::Color::white());  // the bed: the look's default
}

TEST_F(CursorTest, OffBoardCellsTakeNormalColoursWithoutAskingTheStage) {
  FakeStage& stage = LoadStage();
  // Loading the stage may have asked about cells already, so the record is cleared to leave just
  // the queries made by the loop.
  stage.queriedCells.clear();
  // The list has far-off cells as well as cells one past an edge: x = 5, y = 6 and x = -1. Those
  // catch an off-by-one in the bounds check, which has to come before any question to the stage.
  for (GridCell cell : {GridCell{-999, -999}, GridCell{5, 0}, GridCell{0, 6}, GridCell{-1, 2},
                        GridCell{CursorManager::UNPLACED, CursorManager::UNPLACED}}) {
    cursor->SetCursorPosition(cell);
    EXPECT_EQ(SlotColor(*model, 0), look->colors.normal.belt.color) << Name(cell);
  }
  EXPECT_TRUE(stage.queriedCells.empty());

  gameplay->stage.reset();  // no stage: normal colours, the position kept
  const glm::vec3 before = cursor->gameObject().transform().localPosition;
  // With a stage this cell is the wall and would give error colours, so normal colours here show
  // that the missing stage is handled before the cell is looked up.
  cursor->SetCursorPosition({2, 4});
  EXPECT_EQ(SlotColor(*model, 0), look->colors.normal.belt.color);
  EXPECT_EQ(cursor->gameObject().transform().localPosition, before);
}

TEST_F(CursorTest, ADisabledCursorNeverShows) {
  cursor->_disableCursor = true;
  // Switching the object off and on runs the enable step again, now with the flag set.
  cursor->gameObject().SetActive(false);
  cursor->gameObject().SetActive(true);  // enabling again deactivates the display
  EXPECT_FALSE(display->activeSelf());
  LoadStage();
  // From here on come the calls that would show an enabled cursor: a direct request, a full stop
  // of the run and hide-UI turned off. The disabled flag has to win over all of them.
  cursor->SetCursorVisibility(true);
  EventBus::EventManager::SendEvent(EvSimulationStopped(false));
  SetHideUi(false);
  EXPECT_FALSE(display->activeSelf());
}

TEST_F(CursorTest, TheIndicatorsShowTheEditModeInToggleStyleOnly) {
  GameInputManager::createMode = true;
  // A frame is run after each change because the indicators are brought up to date by the frame
  // and not by the assignment.
  Frame();
  EXPECT_FALSE(createIndicator->activeSelf());  // hold style
  EXPECT_FALSE(destroyIndicator->activeSelf());

  SetStoredInt(SettingsManager::KEY_BUILD_DELETE_BUTTON_STYLE, 0);
  Frame();
  EXPECT_TRUE(createIndicator->activeSelf());
  EXPECT_FALSE(destroyIndicator->activeSelf());
  GameInputManager::createMode = false;
  GameInputManager::destroyMode = true;
  Frame();
  EXPECT_FALSE(createIndicator->activeSelf());
  EXPECT_TRUE(destroyIndicator->activeSelf());
}

// Uses the base fixture, so the scene's own cursor does not get the display objects that
// CursorTest wires up.
TEST_F(BoardInputTest, TheCursorTemplateIsAWiredCursorOnItsCellsLowerLeftCorner) {
  CursorTemplate::Register();
  CursorTemplate::Register();  // once
  const engine::Template* t = engine::Templates::Find(CursorTemplate::Name);
  ASSERT_NE(t, nullptr);
  cursor->gameObject().SetActive(false);  // only the template's cursor is found
  engine::GameObject& root = engine::Instantiate(*t);
  auto* made = root.GetComponent<CursorManager>();
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->_cursorRenderer);
  // At least four slots, since colours are applied by slot index up to 3; a model with fewer would
  // have no bed slot.
  EXPECT_GE(made->_cursorRenderer->materialCount(), 4);
  EXPECT_EQ(made->_cursorSelectionRenderer->materialCount(), 1);
  // The root sits on the cell's lower-left corner, so the turned container is moved by half a
  // cell. Without this the model would swing around the corner instead of turning about the cell's
  // centre.
  EXPECT_EQ(made->_rotateContainer->transform().localPosition, glm::vec3(0.5f, 0.5f, 0.0f));
  EXPECT_FALSE(made->_createIndicator->activeSelf());
  EXPECT_FALSE(made->_destroyIndicator->activeSelf());
  EXPECT_FALSE(made->_cursorDisplay->activeSelf());  // until a stage has loaded

  // It takes the look's colours and follows the events like the scene's cursor.
  look->colors.normal.metal = {engine::Color(0, 0, 0.5f, 1), engine::Color(0, 0, 0.25f, 1)};
  LoadStage();
  EXPECT_TRUE(made->_cursorDisplay->activeSelf());
  // {1, 1} is a free cell, so the normal set applies; slot 2 takes the metal colours that were set
  // before the stage was loaded.
  made->SetCursorPosition({1, 1});
  engine::MaterialPropertyBlock block;
  made->_cursorRenderer->GetPropertyBlock(block, 2);
  EXPECT_EQ(block.GetColor("_Color"), look->colors.normal.metal.color);
  EXPECT_EQ(block.GetColor("_EmissionColor"), look->colors.normal.metal.emission);
  EventBus::EventManager::SendEvent(EvSimulationStarted(false));
  EXPECT_FALSE(made->_cursorDisplay->activeSelf());
}

}  // namespace
}  // namespace GameInput::input_test
