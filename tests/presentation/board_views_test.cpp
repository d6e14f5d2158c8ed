// Station, belt, icon, particle and teleporter views.
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

#include "board/conveyor_belt.h"
#include "gameplay/gameplay_manager.h"
#include "board/station.h"
#include "presentation/board_piece_material_controllers.h"
#include "presentation/board_piece_views.h"
#include "presentation/sound_effect_manager.h"
#include "presentation/station_views.h"
#include "presentation/templates/board_templates.h"
#include "tests/presentation/board_view_fixture.h"

namespace {

// Adds registered templates and audio to the base scene, so a test can take a real piece, drive it
// and ask which station sounds it started.
class BoardPieceViewTest : public BoardViewTest {
 protected:
  void SetUp() override {
    BoardViewTest::SetUp();
    BoardTemplates::RegisterAll();
    audio.AttachTo(engine);
    // One clip per station sound, on the virtual output.
    engine::GameObject& object = scene.CreateGameObject("Effects", nullptr, false);
    // The object starts inactive and is switched on after the list is filled, so the manager is
    // not activated with half its effects.
    sounds = &object.AddComponent<SoundEffectManager>();
    for (SoundEffectType type : kStationSounds) {
      SoundEffectManager::SoundEffect effect;
      effect.type = type;
      // The clip must carry the effect's type name, because Playing finds sources by comparing
      // clip names.
      effect.clips = {engine::AudioClip::Create(std::string(SoundEffectTypeName(type)), 1, 22050,
                                                std::vector<float>(5512, 0.1f))};  // 0.25 s
      sounds->soundEffects.push_back(std::move(effect));
    }
    object.SetActive(true);
  }
  engine::GameObject& Take(const char* name) {
    // The name must be one already registered, since the result of Find is dereferenced directly.
    return engine::Instantiate(*engine::Templates::Find(name));
  }
  // The sources the manager has playing or waiting to play, by effect.
  std::vector<const engine::AudioSource*> Playing(SoundEffectType type) const {
    std::vector<const engine::AudioSource*> playing;
    for (const auto& source : sounds->audioSources())
      if (source && source->isPlaying() && source->clip() && source->clip()->name() == SoundEffectTypeName(type))
        playing.push_back(source.get());
    return playing;
  }
  int PlayingCount() const {
    int count = 0;
    for (SoundEffectType type : kStationSounds) count += static_cast<int>(Playing(type).size());
    return count;
  }
  // Counts a frame as 1/60 s, so 0.05 s is 3 frames. Rounding, unlike truncating, does not lose a
  // frame when the product lands just under a whole number.
  void StepSeconds(double seconds) { engine.StepFrames(static_cast<int>(std::llround(seconds * 60.0))); }

  // Drives both the clips made in SetUp and the sum in PlayingCount; a type left out here gets no
  // clip there and is not counted.
  static constexpr SoundEffectType kStationSounds[] = {
      SoundEffectType::StationPress,     SoundEffectType::StationPush,         SoundEffectType::StationToggle,
      SoundEffectType::StationTurntable, SoundEffectType::StationTeleportAway, SoundEffectType::StationTeleportReturn};
  // Destroyed before the engine it is attached to, because derived members go before those of the
  // base.
  engine::AudioSystem audio{engine::AudioOutputKind::Virtual};
  SoundEffectManager* sounds = nullptr;
};

TEST_F(BoardPieceViewTest, BeltRailsAndCornersFollowTheEdgeState) {
  engine::GameObject& go = Take(BoardTemplates::Belt);
  auto* belt = go.GetComponent<BeltView>();
  for (bool left : {false, true}) {
    for (bool right : {false, true}) {
      // The order is entrance, exit, left, right. With left true and right false, the left edge
      // shows, both left corner bits hide and both right ones show.
      belt->SetEdgeState({true, false, left, right});
      EXPECT_TRUE(belt->entranceBeltEdge->activeSelf());
      EXPECT_FALSE(belt->exitBeltEdge->activeSelf());
      EXPECT_EQ(belt->leftBeltEdge->activeSelf(), left);
      EXPECT_EQ(belt->rightBeltEdge->activeSelf(), right);
      EXPECT_EQ(belt->exitLeftRoundyBit->activeSelf(), !left);
      EXPECT_EQ(belt->entranceLeftRoundyBit->activeSelf(), !left);
      EXPECT_EQ(belt->exitRightRoundyBit->activeSelf(), !right);
      EXPECT_EQ(belt->entranceRightRoundyBit->activeSelf(), !right);
    }
  }
}

TEST_F(BoardPieceViewTest, ASplitterShowsItsToggleAndReportsOnlyChanges) {
  engine::GameObject& go = Take(BoardTemplates::Splitter);
  auto* view = go.GetComponent<TogglingStationView>();
  engine::Animator* animator = view->_animator.get();
  // State is 2 before any toggle is shown, 1 for true, and 2 again after a reset.
  EXPECT_EQ(animator->GetInteger("State"), 2);
  TogglingConveyorBelt splitter(Orientation::Up, 0, 0);
  splitter.DoToggle();  // true
  EXPECT_TRUE(view->SetToggleState(splitter.toggle()));
  EXPECT_EQ(animator->GetInteger("State"), 1);
  // The same value a second time returns false, so a caller can tell a real change from a repeat.
  EXPECT_FALSE(view->SetToggleState(splitter.toggle()));
  view->ResetAnimation();
  EXPECT_EQ(animator->GetInteger("State"), 2);
}

TEST_F(BoardPieceViewTest, ATurntableRestsBothDownThenShowsAVerticalCrossingWithItsSound) {
  engine::GameObject& go = Take(BoardTemplates::Turntable);
  auto* view = go.GetComponent<TogglingStationView>();
  TurntableConveyorBelt turntable(0, 0);
  view->AnimateStation(turntable);
  // With no toggle value yet the state is 0; once there is one, true gives 1 and false gives 2.
  EXPECT_EQ(view->_animator->GetInteger("State"), 0);
  StepSeconds(0.5);  // what the resting state played has finished
  // Starting from silence means the count of 1 below comes from the crossing, not from the resting
  // state.
  ASSERT_EQ(PlayingCount(), 0);
  turntable.TryToggle(Orientation::Up);
  ASSERT_TRUE(turntable.toggle().has_value());
  view->AnimateStation(turntable);
  EXPECT_EQ(view->_animator->GetInteger("State"), *turntable.toggle() ? 1 : 2);
  EXPECT_EQ(PlayingCount(), 1);
  const auto turning = Playing(SoundEffectType::StationTurntable);
  ASSERT_EQ(turning.size(), 1u);
  // It waits 0.12 s before it sounds.
  StepSeconds(0.1);
  // Six frames make 0.1 s, short of the delay, yet Playing already lists the waiting source. Three
  // more reach 0.15 s, about 0.03 s into the clip.
  EXPECT_EQ(turning[0]->time(), 0.0f);
  StepSeconds(0.05);
  EXPECT_GT(turning[0]->time(), 0.0f);
}

TEST_F(BoardPieceViewTest, AStationStampsOnlyWhenUsedAndRunsAtFourTimesTheSpeed) {
  engine::GameObject& go = Take(BoardTemplates::FrostingStation);
  auto* view = go.GetComponent<StampingStationView>();
  Station station(StationType::Frosting, Orientation::Up, 0, 0);
  view->AnimateStation(station);
  EXPECT_EQ(PlayingCount(), 0);
  station.UsedThisTurn = true;
  view->AnimateStation(station);
  EXPECT_EQ(Playing(SoundEffectType::StationPress).size(), 1u);
  GameplayManager::speedModifier = 2.0f;
  Step();
  // The modifier of 2 times the station's own factor of 4 gives 8, read after a frame has run.
  EXPECT_FLOAT_EQ(view->_animator->GetFloat("SpeedMultiplier"), 8.0f);
}

TEST_F(BoardPieceViewTest, HatLayersFollowTheTypeAndTheHandleTurnsWithThePusher) {
  // Needs the templates registered in SetUp. The look is then installed again before the pusher is
  // taken, because the loader still holds a copy without this hat.
  look.hatTemplate = engine::Templates::Find(BoardTemplates::Hat);
  InstallLook();
  engine::GameObject& go = Take(BoardTemplates::Pusher);
  auto* icon = go.GetComponent<IconController>();
  // Layers build up: Sprinkles shows cake, frosting and sprinkles but no cream or cherry. Any
  // shows none of them.
  const struct {
    StationType type;
    bool cake, frosting, sprinkles, cream, cherry;
  } cases[] = {{StationType::Plain, true, false, false, false, false},
               {StationType::Frosting, true, true, false, false, false},
               {StationType::Sprinkles, true, true, true, false, false},
               {StationType::WhippedCream, true, true, true, true, false},
               {StationType::Cherries, true, true, true, true, true},
               {StationType::Any, false, false, false, false, false}};
  for (const auto& c : cases) {
    icon->SetIcon(c.type, Orientation::Right);
    auto* hat = icon->_currentHat->GetComponent<IconView>();
    EXPECT_EQ(hat->_cakeIcon->activeSelf(), c.cake);
    EXPECT_EQ(hat->_frostingIcon->activeSelf(), c.frosting);
    EXPECT_EQ(hat->_sprinklesIcon->activeSelf(), c.sprinkles);
    EXPECT_EQ(hat->_whippedCreamIcon->activeSelf(), c.cream);
    EXPECT_EQ(hat->_cherryIcon->activeSelf(), c.cherry);
    // Exact equality works because floats survive the trip through JSON's doubles. colorCake is
    // the eleventh colour drawn, about (0.507, 0.201, 0.983).
    EXPECT_EQ(hat->cakeMaterial()->color(), look.colorCake);
  }
  glm::quat expected = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0));
  glm::quat actual = icon->rotationHandle->transform().localRotation;
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f);
  // Each icon gives the last hat back to its pool first, so one hat serves them all.
  engine::GameObject* last = icon->_currentHat.get();
  icon->SetIcon(StationType::Plain, Orientation::Up);
  EXPECT_EQ(icon->_currentHat.get(), last);
}

TEST_F(BoardPieceViewTest, AnOvenPuffsWhenItsDeliveredCountRisesWhilePlayingNotOnARestart) {
  engine::GameObject& go = Take(BoardTemplates::Oven);
  auto oven = std::make_shared<StartPoint>(Orientation::Up, 0, 0, 0);
  // The oven goes in through the material controller; the test hands nothing to the puff component
  // itself.
  go.GetComponent<StartStationMaterialController>()->Initialize(look, oven);
  auto* puffs = go.GetComponent<PlayParticlesOnOvenFirstUse>();
  GameplayManager::isPlaying = true;
  // Runs one frame with the count at 0, so the later rise to 1 happens between two frames.
  Step();
  EXPECT_FALSE(puffs->particleSystems[0]->isPlaying());
  oven->NumberOfDeliveredDonuts = 1;
  Step();
  EXPECT_TRUE(puffs->particleSystems[0]->isPlaying());
  // Stopped by hand, so a playing system below would mean that the drop from 1 to 0 had started a
  // new puff.
  puffs->particleSystems[0]->Stop();
  oven->NumberOfDeliveredDonuts = 0;  // a restart
  Step();
  EXPECT_FALSE(puffs->particleSystems[0]->isPlaying());
}

TEST_F(BoardPieceViewTest, ATeleporterShowsOnlyTheEffectOfItsId) {
  engine::GameObject& go = Take(BoardTemplates::TeleportEntrance);
  auto* effects = go.GetComponent<TeleporterEffectsController>();
  for (int id = 1; id <= 3; ++id) {
    effects->Initialize(id);
    // Ids start at 1, so id 2 shows index 1. One object takes the three ids in turn, so each call
    // must also hide the effect shown before.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(effects->teleporterEffects[i]->activeSelf(), i == id - 1) << id;
  }
}

TEST_F(BoardPieceViewTest, CornerPiecesHideWhenTakenAndShowByTheirState) {
  engine::GameObject& go = Take(BoardTemplates::Exit);
  auto* view = go.GetComponent<StampingStationView>();
  EXPECT_FALSE(view->exitLeftRoundyBit->activeSelf());
  view->SetCornerState({true, false, false, true});
  EXPECT_TRUE(view->exitLeftRoundyBit->activeSelf());
  EXPECT_FALSE(view->exitRightRoundyBit->activeSelf());
  EXPECT_TRUE(view->entranceRightRoundyBit->activeSelf());
  // Going inactive and active again hides the corners, so their state has to be set after the
  // piece is activated.
  go.SetActive(false);
  go.SetActive(true);
  EXPECT_FALSE(view->exitLeftRoundyBit->activeSelf());
}

TEST_F(BoardPieceViewTest, RotatingKeepsTheViewInTheCell) {
  engine::GameObject& go = Take(BoardTemplates::Belt);
  // The cell runs from (4, 7) to (5, 8), so its centre is (4.5, 7.5). A left turn about the cell's
  // corner would instead carry that centre to (3.5, 7.5).
  go.transform().localPosition = {4, 7, 0};
  auto* r = go.GetComponent<RotatableObject>();
  r->RotateObject(Orientation::Left);
  glm::vec3 centre = r->_viewObject->transform().position();
  EXPECT_NEAR(centre.x, 4.5f, 1e-5f);
  EXPECT_NEAR(centre.y, 7.5f, 1e-5f);
  glm::vec3 up = r->_viewObject->transform().up();
  EXPECT_NEAR(up.x, -1.0f, 1e-5f);  // Left is a quarter turn counterclockwise
}

}  // namespace
