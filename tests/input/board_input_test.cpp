// Board input: key repeat, the press table, fast-forward, picking, the walk,
// the phone's touch sequence, loss of control and the tile reports.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "engine/render/physics.h"
#include "tests/input/board_input_fixture.h"

namespace GameInput::input_test {
namespace {

using Calls = std::vector<std::string>;

// The desktop build in hold style, where an edit mode lasts as long as its button is down. Board
// input is not yet enabled, so that each test can choose when its log, board input and stage come
// in.
class DesktopBoardInput : public BoardInputTest {
 protected:
  DesktopBoardInput() : BoardInputTest(false, false) {}
};

class PhoneBoardInput : public BoardInputTest {
 protected:
  PhoneBoardInput() : BoardInputTest(true, false) {}
};

// A square board, so the parser keeps it as written: room to walk.
std::string OpenBoard(int size) {
  // One row of dashes for each y, each ended by a newline: a size of 3 gives "---\n---\n---\n".
  std::string text;
  for (int y = 0; y < size; ++y) text += std::string(static_cast<std::size_t>(size), '-') + "\n";
  return text;
}

// ---- Picking ---------------------------------------------------------------------

TEST_F(DesktopBoardInput, ThePointerPicksTheCellUnderItThroughTheCamera) {
  EnableBoardInput();
  LoadStage();
  // The fractions differ in x and y, so swapped axes or a flipped y would show. The cell is the
  // floor of the point, (2, 3), while the point itself comes back in the grid's own units.
  PointAt(2.25f, 3.75f);
  Frame();
  glm::vec2 p;
  GridCell c;
  ASSERT_TRUE(board->IsMouseOverTile(p, c));
  EXPECT_EQ(c, (GridCell{2, 3}));
  EXPECT_NEAR(p.x, 2.25f, 1e-3f);
  EXPECT_NEAR(p.y, 3.75f, 1e-3f);
}

TEST_F(BoardInputTest, BeyondAnEdgeThePointerPicksTheEdgeCellButBelowTheBottomOnlyOnDesktops) {
  struct Case {
    bool phone;
    float x, y;
    bool over;
    GridCell cell;
    float px, py;  // the point after the grace
  };
  // The board is 5 x 6.
  const Case cases[] = {
      {false, -0.5f, 2.5f, true, {0, 2}, 0.0f, 2.5f},          // left
      {false, 5.5f, 2.5f, true, {4, 2}, 5.0f, 2.5f},           // right: just inside
      {false, 2.5f, 6.5f, true, {2, 5}, 2.5f, 6.0f},           // top: just inside
      {false, 2.5f, -0.5f, true, {2, 0}, 2.5f, 0.0f},          // bottom
      {false, -1.5f, 2.5f, false, {-2, 2}, -1.5f, 2.5f},       // two cells out
      {false, 6.5f, 6.5f, false, {6, 5}, 6.5f, 6.0f},
      {true, -0.5f, 2.5f, true, {0, 2}, 0.0f, 2.5f},
      {true, 5.5f, 2.5f, true, {4, 2}, 5.0f, 2.5f},
      {true, 2.5f, 6.5f, true, {2, 5}, 2.5f, 6.0f},
      {true, 2.5f, -0.5f, false, {2, -1}, 2.5f, -0.5f},        // phones: no grace below
  };
  // Each axis gets its grace separately and only within one cell. At 5.5 the point is pulled to
  // just under 5, so its floor is 4; at (6.5, 6.5) y is pulled in to row 5 while x stays out at 6,
  // and the pick fails.
  EnableBoardInput();
  LoadStage();
  for (const Case& k : cases) {
    KWB::SetPhoneBuildForTests(k.phone);
    PointAt(k.x, k.y);
    Frame();
    glm::vec2 p;
    GridCell c;
    const std::string where = fmt::format("{} at {},{}", k.phone ? "phone" : "desktop", k.x, k.y);
    EXPECT_EQ(board->IsMouseOverTile(p, c), k.over) << where;
    // The cell and the point are filled in even when the pick fails, and the rows that miss check
    // them too.
    EXPECT_EQ(c, k.cell) << where;
    EXPECT_NEAR(p.x, k.px, 1e-3f) << where;
    EXPECT_NEAR(p.y, k.py, 1e-3f) << where;
  }
}

TEST_F(DesktopBoardInput, CreateWithThePointerOnACellTurnsTheBeltByWhereInTheCellThePointerIs) {
  struct Case {
    float x, y;
    std::string facing;  // "" for no turn
  };
  // Cell (2, 2); the fraction rule, then beyond the right and top edges of cell (4, 5).
  const Case cases[] = {{2.1f, 2.5f, "Left"}, {2.9f, 2.5f, "Right"}, {2.5f, 2.1f, "Down"},
                        {2.5f, 2.9f, "Up"},   {2.5f, 2.5f, ""},      {5.4f, 5.5f, "Right"},
                        {4.5f, 6.4f, "Up"}};
  EnableBoardInput();
  FakeStage& stage = LoadStage();
  for (const Case& k : cases) {
    // The cell that the grace will pick: for (5.4, 5.5) the floor 5 is cut to 4, the last column,
    // and for (4.5, 6.4) the floor 6 is cut to 5, the top row.
    const GridCell cell{static_cast<int>(std::min(std::floor(k.x), 4.0f)), static_cast<int>(std::min(std::floor(k.y), 5.0f))};
    cursor->SetCursorPosition(cell);
    stage.belts[cell] = Orientation::None;  // any turn changes it
    // The pointer first rests in the middle of the cell, so that the later move stays inside it
    // and the walk has no step to add.
    PointAt(std::floor(k.x) + 0.5f, std::floor(k.y) + 0.5f);
    Frame();
    devices->PressKey(Key::Space);  // hold style: create mode, pointer over the cell
    // The move comes before the frame that reads the key, so create starts with the pointer
    // already at the row's point. At (2.1, 2.5) it is 0.4 left of the middle and the belt turns
    // Left; in the exact middle no side wins.
    PointAt(k.x, k.y);
    Frame();
    const Calls edits = TakeEdits();
    const std::string where = fmt::format("{},{}", k.x, k.y);
    if (k.facing.empty()) {
      EXPECT_EQ(edits, Calls{}) << where;
    } else {
      EXPECT_EQ(edits, Calls{"Rotate " + Name(cell) + " " + k.facing}) << where;
    }
    // Ends create mode before the next row moves the cursor, so that the move lays no belts.
    devices->ReleaseKey(Key::Space);
    Frame();
    TakeCalls();
  }
}

// A full-screen image in front of the board.
engine::Image& Overlay(engine::Scene& scene) {
  engine::UiScreen::Set({static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())});
  engine::GameObject& canvasObject = scene.CreateGameObject("Canvas");
  canvasObject.AddComponent<engine::RectTransform>();
  canvasObject.AddComponent<engine::Canvas>();
  engine::GameObject& imageObject = scene.CreateGameObject("Button", &canvasObject.transform());
  imageObject.AddComponent<engine::RectTransform>().Stretch();
  engine::Image& image = imageObject.AddComponent<engine::Image>();
  // Lays the image out at once, so that its rectangle covers the screen before the next pick.
  engine::Canvas::ForceUpdateCanvases();
  return image;
}

TEST_F(DesktopBoardInput, UiThatTakesThePointerHidesTheBoardButWorldCollidersDoNot) {
  EnableBoardInput();
  LoadStage();
  engine::GameObject& box = scene->CreateGameObject("Collider");
  box.AddComponent<engine::BoxCollider>();
  // At z = -1 it is nearer to the camera than the picking plane at -0.5, so the pointer's ray
  // meets the collider first.
  box.transform().localPosition = container->transform().TransformPoint({2.5f, 2.5f, -1.0f});
  PointAtCell(2, 2);
  Frame();
  glm::vec2 p;
  GridCell c;
  EXPECT_TRUE(board->IsMouseOverTile(p, c));

  engine::Image& image = Overlay(*scene);
  Frame();
  EXPECT_FALSE(board->IsMouseOverTile(p, c));
  // The next pick follows without a frame in between, so the flag has to be honoured when asked
  // and not only at an update.
  image.raycastTarget = false;
  EXPECT_TRUE(board->IsMouseOverTile(p, c));
}

TEST_F(DesktopBoardInput, AGridDestroyedBetweenFramesPicksNothing) {
  BusLog bus(calls, true);
  EnableBoardInput();
  LoadStage();
  PointAtCell(1, 1);
  Frame();
  ASSERT_EQ(TakeCalls(), Calls{"Tile 1,1"});
  // Worked out while the grid still exists, because WindowPointAt goes through its transform.
  const glm::vec2 elsewhere = WindowPointAt(3.5f, 3.5f);
  engine::Destroy(*container);
  container = nullptr;
  Frame();
  devices->MovePointer(elsewhere.x, elsewhere.y);
  Frame();
  glm::vec2 p;
  GridCell c;
  EXPECT_FALSE(board->IsMouseOverTile(p, c));
  // The pointer now stands where cell (3, 3) was, so a pick from stale data would have reported
  // that tile.
  EXPECT_EQ(TakeCalls(), Calls{});
}

// ---- The walk and the tile reports --------------------------------------------------

TEST_F(DesktopBoardInput, ADragAcrossFifteenCellsWalksTenThisFrameAndFiveTheNext) {
  BusLog bus(calls, true);
  EnableBoardInput();
  LoadStage(OpenBoard(16));
  PointAtCell(0, 3);
  Frame();
  cursor->SetCursorPosition({0, 3});
  Frame();
  TakeCalls();
  // The pointer jumps from column 0 to 15, the last one. The cursor goes to 10 and then to 15, but
  // the tile report does not wait for it: it names the pointer's cell at once and only once.
  PointAtCell(15, 3);
  Frame();
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{10, 3}));
  EXPECT_EQ(TakeCalls(), Calls{"Tile 15,3"});
  Frame();
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{15, 3}));
}

TEST_F(DesktopBoardInput, TheLastReportedCellSurvivesAStageLoad) {
  BusLog bus(calls, true);
  EnableBoardInput();
  LoadStage();
  PointAtCell(3, 1);
  Frame();
  EXPECT_EQ(TakeCalls(), Calls{"Tile 3,1"});
  LoadStage();
  Frame();
  Frame();
  // The pointer still rests on (3, 1), which was reported before the load, so the new stage brings
  // no second report.
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(board->touchTargetPosition(), GameInputManager::INVALID_TOUCH_POSITION);
  PointAtCell(3, 2);
  Frame();
  EXPECT_EQ(TakeCalls(), Calls{"Tile 3,2"});
}

// ---- Key repeat -----------------------------------------------------------------------

class KeyRepeat : public DesktopBoardInput {
 protected:
  KeyRepeat() {
    EnableBoardInput();
    LoadStage(OpenBoard(12));
    PointAt(-40.0f, -40.0f);  // off the board: the pointer walks nothing
    Frame();
    // Leaves eleven free cells to the right, so the edge does not stop a repeat.
    cursor->SetCursorPosition({0, 5});
    Frame(0.1);  // past the debounce of game start
  }
  // Seconds after `since` of each frame in which the cursor moved.
  std::vector<double> MovesOver(int frames, double dt, double since) {
    std::vector<double> moves;
    GridCell last = cursor->currentCoordinates;
    for (int i = 0; i < frames; ++i) {
      Frame(dt);
      // Looks at the cell once per frame, so two steps within one frame would count as one move.
      if (cursor->currentCoordinates != last) {
        moves.push_back(engine::Time::time() - since);
        last = cursor->currentCoordinates;
      }
    }
    return moves;
  }
};

// Frames of 0.045 s fall off the repeat times, so "the first frame past" is exact.
TEST_F(KeyRepeat, HoldingRightMovesAtOnceAfterSixTenthsThenEveryQuarterSecond) {
  const double pressed = engine::Time::time();
  devices->PressKey(Key::D);
  // 26 frames last 1.17 seconds, short of the next repeat at 1.35. The repeats keep to a fixed
  // schedule: counted from the late move at 0.630, the next would come after 0.880, in the frame
  // at 0.900 and not at 0.855.
  const std::vector<double> moves = MovesOver(26, 0.045, pressed);
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_NEAR(moves[0], 0.045, 1e-6);  // the press's own frame
  EXPECT_NEAR(moves[1], 0.630, 1e-6);  // first frame past 0.6
  EXPECT_NEAR(moves[2], 0.855, 1e-6);  // past 0.85
  EXPECT_NEAR(moves[3], 1.125, 1e-6);  // past 1.10
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{4, 5}));
}

TEST_F(KeyRepeat, TwoPressesWithinTheDebounceMoveOnce) {
  devices->PressKey(Key::D);
  Frame(0.02);
  devices->ReleaseKey(Key::D);
  Frame(0.02);
  devices->PressKey(Key::D);
  // Read only 0.025 seconds after the frame that took the first press, so the second press is
  // swallowed.
  Frame(0.005);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{1, 5}));
}

TEST_F(KeyRepeat, UpPressedDuringTheRepeatTurnsTheRepeatAtItsNextTick) {
  devices->PressKey(Key::D);
  // 15 frames last 0.675 seconds, with moves at 0.045 and 0.630, so the next tick is due at 0.85.
  MovesOver(15, 0.045, 0);  // moved twice: now in the 0.25 s phase
  ASSERT_EQ(cursor->currentCoordinates, (GridCell{2, 5}));
  devices->PressKey(Key::W);
  Frame(0.045);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{2, 5}));  // not at once
  // Runs to 0.990 seconds, past the tick at 0.85 but short of 1.10, so exactly one move fits. It
  // goes up although right is still held.
  const std::vector<double> moves = MovesOver(6, 0.045, 0);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{2, 6}));
}

TEST_F(KeyRepeat, ReleasingUpWhileRightIsHeldMovesRightAtOnceAndRestartsTheWait) {
  devices->PressKey(Key::D);
  Frame(0.045);
  devices->PressKey(Key::W);
  // Still within the first wait, where a new direction moves at once. The long frame also clears
  // the debounce.
  Frame(0.1);
  ASSERT_EQ(cursor->currentCoordinates, (GridCell{1, 6}));
  devices->ReleaseKey(Key::W);
  const double released = engine::Time::time();
  Frame(0.045);
  EXPECT_EQ(cursor->currentCoordinates, (GridCell{2, 6}));
  // The wait starts over from the release: 0.6 seconds later the first frame past it is at 0.630.
  // A wait still counted from the first press would have ended sooner.
  const std::vector<double> moves = MovesOver(14, 0.045, released);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_NEAR(moves[0], 0.630, 1e-6);
}

// ---- Fast-forward ---------------------------------------------------------------------

TEST_F(DesktopBoardInput, AHeldFastForwardEndsOnReleaseAQuickOneStaysOn) {
  EnableBoardInput();
  LoadStage();
  // Set before the key goes down, since fast-forward is tried on a running factory.
  gameplay->playing = true;
  devices->PressKey(Key::F);
  Frame();
  StepSeconds(1.5);
  devices->ReleaseKey(Key::F);
  Frame();
  // The time between press and release decides: 1.5 seconds counts as a hold, and letting go slows
  // the run down.
  EXPECT_EQ(TakeCalls(), (Calls{"SpeedUp", "SlowDown"}));

  devices->PressKey(Key::F);
  Frame();
  StepSeconds(0.5);
  devices->ReleaseKey(Key::F);
  Frame();
  // Half a second is a quick press, so its release gives no SlowDown and the speed stays up.
  EXPECT_EQ(TakeCalls(), Calls{"SpeedUp"});
  EXPECT_TRUE(gameplay->fastForwarding);
  StepSeconds(0.1);
  devices->PressKey(Key::F);
  Frame();
  // Read before the key is released: while the speed is latched, the press itself turns it off.
  EXPECT_EQ(TakeCalls(), Calls{"SlowDown"});
}

}  // namespace
}  // namespace GameInput::input_test
