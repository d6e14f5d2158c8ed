// The donut view: layers, eased moves and jumps, leave triggers, speed.
#include "board/donut.h"
#include "gameplay/gameplay_manager.h"
#include "engine/core/time.h"
#include "presentation/donut_view.h"
#include "presentation/templates/board_templates.h"
#include "tests/presentation/board_view_fixture.h"

namespace {

// Checks a single donut view built from the registered board template. A test places the view with
// SetDonutPosition, hands it a donut record for the next cell through MoveDonutIntoPosition, and
// advances time with Step to watch the root's local position, layers and animator. Positions are
// in cells, so a donut at (3, 3) puts the root at x = 3, y = 3.
class DonutViewTest : public BoardViewTest {
 protected:
  void SetUp() override {
    BoardViewTest::SetUp();
    // The templates must be registered before the lookup on the next line, whose result is
    // dereferenced at once.
    BoardTemplates::RegisterAll();
    root = &engine::Instantiate(*engine::Templates::Find(BoardTemplates::Donut));
    view = root->GetComponent<DonutView>();
  }
  std::shared_ptr<Donut> DonutAt(int x, int y) {
    return std::make_shared<Donut>(x, y, false, 0, counter);
  }
  glm::vec3 At() const { return root->transform().localPosition; }

  engine::GameObject* root = nullptr;
  DonutView* view = nullptr;
  std::int32_t counter = 0;
  // Seconds for a one-cell move. Six steps are 0.1 s, so a move takes twelve.
  static constexpr float kMove = 0.2f;
};

TEST_F(DonutViewTest, ANeighbourMoveEasesOverTheMoveTimeAndEndsOnTheCell) {
  view->SetDonutPosition(*DonutAt(2, 3));
  view->MoveDonutIntoPosition(DonutAt(3, 3), kMove, nullptr);
  EXPECT_FLOAT_EQ(At().x, 2.0f);  // the curve's start, placed at once
  Step(6);                         // 0.1 s of 0.2
  // Halfway in time the view must be clearly between the cells; the wide range leaves the shape of
  // the easing curve open.
  EXPECT_GT(At().x, 2.2f);
  EXPECT_LT(At().x, 2.8f);
  // Sixteen steps in all, four more than the move needs, so this also shows that the view does not
  // overshoot.
  Step(10);
  EXPECT_FLOAT_EQ(At().x, 3.0f);
  EXPECT_FLOAT_EQ(At().y, 3.0f);
}

TEST_F(DonutViewTest, JumpsAndDiagonalStepsSnap) {
  // From (2, 3), the first target is three cells away on one axis and the second is one cell away
  // on both. Neither is a neighbour move, so the position is exact without a step.
  for (auto target : {std::pair{5, 3}, std::pair{3, 4}}) {
    view->SetDonutPosition(*DonutAt(2, 3));
    view->MoveDonutIntoPosition(DonutAt(target.first, target.second), kMove, nullptr);
    EXPECT_FLOAT_EQ(At().x, static_cast<float>(target.first));
    EXPECT_FLOAT_EQ(At().y, static_cast<float>(target.second));
  }
}

TEST_F(DonutViewTest, ANewMoveStartsWhereTheViewStands) {
  view->SetDonutPosition(*DonutAt(2, 3));
  view->MoveDonutIntoPosition(DonutAt(3, 3), kMove, nullptr);
  Step(6);
  const float x = At().x;
  ASSERT_GT(x, 2.0f);
  view->MoveDonutIntoPosition(DonutAt(2, 3), kMove, nullptr);  // turned back by a pusher
  // The new move starts from the view's place between the cells, not from cell 3 where the old
  // move was heading, so nothing jumps.
  EXPECT_FLOAT_EQ(At().x, x);
  Step(1);
  EXPECT_LT(At().x, x);
  Step(20);
  EXPECT_FLOAT_EQ(At().x, 2.0f);
}

TEST_F(DonutViewTest, ToppingBitsShowTheirLayers) {
  // Bit 2 shows the frosting, 4 the sprinkles, 8 the cream and 16 the cherry. For example, 18 is
  // 16 + 2: cherry and frosting.
  const struct {
    std::uint8_t bits;
    bool frosting, sprinkles, cream, cherry;
  } cases[] = {{1, false, false, false, false},
               {7, true, true, false, false},
               {18, true, false, false, true},
               {31, true, true, true, true}};
  for (const auto& c : cases) {
    // One view goes through all the rows, so layers must also switch off: going from 7 to 18 hides
    // the sprinkles.
    view->ShowDonutWithToppings(c.bits);
    // The cake shows in every row, even for 18, which lacks bit 1.
    EXPECT_TRUE(view->_cakeView->activeSelf());
    EXPECT_EQ(view->_frostingView->activeSelf(), c.frosting) << int(c.bits);
    EXPECT_EQ(view->_sprinklesView->activeSelf(), c.sprinkles) << int(c.bits);
    EXPECT_EQ(view->_creamView->activeSelf(), c.cream) << int(c.bits);
    EXPECT_EQ(view->_cherryView->activeSelf(), c.cherry) << int(c.bits);
  }
}

TEST_F(DonutViewTest, TheLeaveTriggerFiresByRemovalKindAtTheEndOfTheLastMove) {
  const struct {
    DonutRemovalType kind;
    const char* trigger;
  } cases[] = {{DonutRemovalType::ExitFailure, DonutView::SPAWN_OUT_FAILURE_TRIGGER},
               {DonutRemovalType::ExitSuccess, DonutView::SPAWN_OUT_SUCCESS_TRIGGER},
               {DonutRemovalType::TeleportEntrance, DonutView::SPAWN_OUT_SUCCESS_TRIGGER}};
  for (const auto& c : cases) {
    root->SetActive(false);
    root->SetActive(true);  // a fresh take: the animator back at rest
    view->SetDonutPosition(*DonutAt(2, 3));
    auto donut = DonutAt(3, 3);
    // The removal kind is set on the record before the move starts, but its trigger must wait for
    // the arrival.
    donut->DonutRemovalAnimation = c.kind;
    view->MoveDonutIntoPosition(donut, kMove, nullptr);
    EXPECT_FALSE(view->animator()->GetTrigger(c.trigger));
    // Run the move without letting the animator consume the trigger.
    view->animator()->SetEnabled(false);
    // Fourteen steps, just past the twelve of the move.
    Step(14);
    EXPECT_TRUE(view->animator()->GetTrigger(c.trigger)) << int(c.kind);
    view->animator()->SetEnabled(true);
  }
}

TEST_F(DonutViewTest, SpeedIsWrittenOnceWhenItChanges) {
  GameplayManager::speedModifier = 4.0f;
  Step();
  EXPECT_FLOAT_EQ(view->animator()->GetFloat(DonutView::SPEED_MULTIPLIER_PARAM), 4.0f);
  // A marker value: if the view wrote the speed every frame, the three steps below would bring
  // back 4.
  view->animator()->SetFloat(DonutView::SPEED_MULTIPLIER_PARAM, 9.0f);
  Step(3);
  EXPECT_FLOAT_EQ(view->animator()->GetFloat(DonutView::SPEED_MULTIPLIER_PARAM), 9.0f);
}

TEST_F(DonutViewTest, AViewGivenBackMidMoveDoesNotMoveWhenTakenAgain) {
  view->SetDonutPosition(*DonutAt(2, 3));
  view->MoveDonutIntoPosition(DonutAt(3, 3), kMove, nullptr);
  Step(3);
  // Three of twelve steps are done. Deactivating has to drop the rest of the move, or the 20 steps
  // below would carry the view to (3, 3).
  root->SetActive(false);  // back to the pool
  root->SetActive(true);
  view->SetDonutPosition(*DonutAt(8, 8));
  Step(20);
  EXPECT_FLOAT_EQ(At().x, 8.0f);
  EXPECT_FLOAT_EQ(At().y, 8.0f);
}

TEST_F(DonutViewTest, WorldSelectColoursPutTheCakesMaterialBack) {
  // Remembered before the first recolouring, which swaps in the empty cake material.
  auto own = view->_cakeRenderer->sharedMaterial();
  view->UpdateColors(look, true);
  EXPECT_EQ(view->_cakeRenderer->sharedMaterial(), view->_emptyCakeMaterial);
  EXPECT_EQ(view->_cakeRenderer->EffectiveColor(0, engine::ShaderProperty::Color()), look.colorEmptyCake);
  view->UpdateColors(look, false);
  EXPECT_EQ(view->_cakeRenderer->sharedMaterial(), own);
  EXPECT_EQ(view->_cakeRenderer->EffectiveColor(0, engine::ShaderProperty::Color()), look.colorCake);
  // The cherry renderer has two material slots: 1 takes the light colour and 0 the dark one.
  EXPECT_EQ(view->_cherryRederer->EffectiveColor(1, engine::ShaderProperty::Color()), look.colorCherryLight);
  EXPECT_EQ(view->_cherryRederer->EffectiveColor(0, engine::ShaderProperty::Color()), look.colorCherryDark);
}

}  // namespace
