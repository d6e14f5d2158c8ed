// World-select input: when it takes control, what each action does, and a
// disabled owner that acts on nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/board_input_seams.h"
#include "input/world_select_input_manager.h"
#include "tests/input/board_input_fakes.h"
#include "tests/input/input_fixture.h"

namespace GameInput::input_test {
namespace {

using DMInput::WorldSelectInputManager;
using Calls = std::vector<std::string>;

// The screen starts inactive with its input owner on it, and a recorder already holds control
// underneath. Each test then decides when the screen turns on, and any action the owner does not
// take shows up at the recorder.
class WorldSelectTest : public InputTest {
 protected:
  WorldSelectTest() {
    InputSeams::SetWorldSelection(selection);
    InputSeams::SetCinematics(cinematics);
    WorldSelectInputManager::ResetForTests();
    manager();
    // Created inactive, so adding the component does not yet enable it and the tests can set the
    // selection and cinematic state first.
    screen = &scene->CreateGameObject("World Select", nullptr, false);
    owner = &screen->AddComponent<WorldSelectInputManager>();
    below = &Make<Recorder>("below");
    manager().TakeControl(*below);
    Frame();
    // Clears what taking control logged, so the tests begin with an empty record.
    Take();
  }
  // hasControl is a static that outlives the fixture, so it is reset here as well as in the
  // constructor to keep one test's state out of the next.
  ~WorldSelectTest() override {
    InputSeams::ResetForTests();
    WorldSelectInputManager::ResetForTests();
  }
  // Returns the selection's commands and leaves the list empty. Take() is the other record: what
  // the recorders heard.
  Calls TakeCalls() { return std::exchange(calls, {}); }

  // Must stay above selection: members are initialised in the order of declaration, and the fake
  // is built over this list.
  Calls calls;
  std::shared_ptr<FakeWorldSelection> selection = std::make_shared<FakeWorldSelection>(calls);
  std::shared_ptr<FakeCinematics> cinematics = std::make_shared<FakeCinematics>();
  engine::GameObject* screen = nullptr;
  WorldSelectInputManager* owner = nullptr;
  Recorder* below = nullptr;
};

TEST_F(WorldSelectTest, AQueuedAutoTransitionHoldsControlBackUntilItClears) {
  selection->queued = true;
  screen->SetActive(true);
  Frame();
  Frame();
  EXPECT_FALSE(manager().HasControl(*owner));
  Tap(Key::D);  // goes to the owner below meanwhile
  // D is bound to a board action and a menu action at once, so one tap gives two presses and two
  // releases.
  EXPECT_EQ(Take(), (Strings{"below +Right", "below +UIRight", "below -Right", "below -UIRight"}));
  // The screen is not switched off and on here. The waiting owner has to notice by itself that the
  // queue is clear.
  selection->queued = false;
  Frame();
  Frame();
  EXPECT_TRUE(manager().HasControl(*owner));
  EXPECT_TRUE(WorldSelectInputManager::hasControl);
  // Release happens within the call, with no frame between, and the static flag has to follow it.
  screen->SetActive(false);
  EXPECT_FALSE(manager().HasControl(*owner));
  EXPECT_FALSE(WorldSelectInputManager::hasControl);
}

TEST_F(WorldSelectTest, DuringTheOutroItNeitherTakesNorReleases) {
  cinematics->outro = true;
  screen->SetActive(true);
  Frame();
  EXPECT_FALSE(manager().HasControl(*owner));
  cinematics->outro = false;
  // Off and on again gives the owner a fresh start with the outro over, so it takes control this
  // time.
  screen->SetActive(false);
  screen->SetActive(true);
  Frame();
  ASSERT_TRUE(manager().HasControl(*owner));
  // Set while the owner holds control, which makes the coming disable skip the release that the
  // test above sees.
  cinematics->outro = true;
  screen->SetActive(false);
  EXPECT_TRUE(manager().HasControl(*owner));  // left on the stack under the outro
}

TEST_F(WorldSelectTest, ActionsMapToSelectionOperationsAndBoardActionsDoNothing) {
  screen->SetActive(true);
  Frame();
  Frame();
  ASSERT_TRUE(manager().HasControl(*owner));
  // Lists are compared whole, so a key bound to two actions must still give exactly one command.
  // The rows with an empty list are board actions that must not reach the selection.
  const struct {
    Key key;
    Calls expected;
  } cases[] = {
      {Key::Escape, {"ReturnToTitle"}},
      {Key::Backspace, {"ReturnToTitle"}},
      {Key::W, {"SelectPreviousStageUp"}},
      {Key::UpArrow, {"SelectPreviousStageUp"}},
      {Key::S, {"SelectNextStageDown"}},
      {Key::DownArrow, {"SelectNextStageDown"}},
      {Key::A, {"SelectPreviousStage"}},
      {Key::LeftArrow, {"SelectPreviousStage"}},
      {Key::D, {"SelectNextStage"}},
      {Key::RightArrow, {"SelectNextStage"}},
      {Key::Q, {"LoadPreviousWorld"}},
      {Key::E, {"LoadNextWorld true"}},
      {Key::Return, {"StartGame"}},        // UIConfirm; ToggleMode does nothing
      {Key::Space, {"StartGame"}},         // UIConfirm; CreateConveyor does nothing
      {Key::F, {}},                        // SpeedUp
      {Key::R, {}},                        // Reset
      {Key::LeftShift, {}},                // DeleteConveyor
  };
  for (const auto& k : cases) {
    Tap(k.key);
    // Prints the key's number on failure, since the rows carry no names. Taking the calls also
    // empties the list for the next row.
    EXPECT_EQ(TakeCalls(), k.expected) << static_cast<int>(k.key);
  }
}

TEST_F(WorldSelectTest, AnOwnerLeftUnderTheOutroActsOnNothingOnceDisabled) {
  screen->SetActive(true);
  Frame();
  Frame();
  // The popup lies on top of the owner, so the owner is on the stack without being in control when
  // the screen goes off.
  Recorder& popup = Make<Popup>("popup");
  manager().TakeControl(popup);
  Frame();
  cinematics->outro = true;
  screen->SetActive(false);  // not released: the outro plays
  // With the popup gone the disabled owner is at the top again. It must not report control, nor
  // answer Escape, which for an enabled owner returns to the title.
  manager().ReleaseControl(popup);
  Frame();
  EXPECT_FALSE(WorldSelectInputManager::hasControl);
  Tap(Key::Escape);
  EXPECT_EQ(TakeCalls(), Calls{});
}

}  // namespace
}  // namespace GameInput::input_test
