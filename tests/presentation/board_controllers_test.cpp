// The colour controllers: which palette pair each slot gets, the beat flash,
// and when views repaint.
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "gameplay/gameplay_manager.h"
#include "presentation/board_piece_material_controllers.h"
#include "tests/presentation/board_view_fixture.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::Color;
using Field = Color WorldViewData::*;

// Both ids are looked up once at start-up and shared by the tests below. EffectiveColor takes a
// slot and one of these ids, so a slot's base colour and its emission are read and checked
// separately.
const int kColor = engine::ShaderProperty::Color();
const int kEmission = engine::ShaderProperty::EmissionColor();

// Compares channel by channel with a small tolerance, because blended colours carry rounding
// error. The text in what names the slot, which matters in the loops where one failing line serves
// many cases.
void ExpectNear(const Color& a, const Color& b, const std::string& what) {
  EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
  EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
  EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
  EXPECT_NEAR(a.a, b.a, 1e-5f) << what;
}

TEST(FlashTest, StrengthFollowsTheBeatWithTheDefaultAlpha) {
  // The alpha of the offending colour is the flash strength. The expected values lie on 0.3 x |1 -
  // 2 x progress|: 0.3 on the beat, 0.15 a quarter in, 0 half-way and 0.15 again at three
  // quarters, so the flash fades out and comes back within one beat.
  const float alpha = WorldViewData{}.colorOffendingPoint.a;
  const struct {
    float progress, delta;
  } cases[] = {{0.0f, 0.3f}, {0.25f, 0.15f}, {0.5f, 0.0f}, {0.75f, 0.15f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(BoardPieceMaterialControllerCore::FlashDelta(alpha, c.progress), c.delta, 1e-6f) << c.progress;
  }
}

// One row per controller: how to make it with its piece, and each slot's pair.
struct SlotCase {
  // Used both as the view's name and in the failure messages.
  std::string name;
  // How many material slots the view is created with. It should equal the length of pairs, since
  // the checks run over pairs and a slot without a pair would go untested.
  int slots;
  std::function<void(engine::GameObject&, const WorldViewData&)> make;
  // The index is the slot; first is the base colour, second the emission. These are member
  // pointers and not colours, so they are read from the test's own look when the check runs.
  std::vector<std::pair<Field, Field>> pairs;
};

// Hides the controller and piece types behind one signature so that rows of different kinds fit in
// one table. The piece factory runs inside the returned function, so every call gets a new piece
// and no state passes from one use to another.
template <typename Controller, typename Piece>
std::function<void(engine::GameObject&, const WorldViewData&)> Make(std::function<std::shared_ptr<Piece>()> piece) {
  return [piece](engine::GameObject& go, const WorldViewData& look) {
    go.AddComponent<Controller>().Initialize(look, piece());
  };
}

// The cell (2, 3) is the one the tests mark for flashing, so the two must stay equal. The type is
// Frosting even for the sprinkle, cream and cherry rows: there the expected colours follow from
// the controller class, not from the station's type.
std::shared_ptr<Station> StationAt() { return std::make_shared<Station>(StationType::Frosting, Orientation::Up, 2, 3); }

// The pair shared by the metal parts of many pieces.
const std::pair<Field, Field> kMetal{&WorldViewData::colorMetal, &WorldViewData::emissiveMetal};
// Joins the name onto both prefixes, so PAIR(Frosting) gives colorFrosting with emissiveFrosting.
// It fits just those palette entries whose colour and emission share a name.
#define PAIR(name) std::pair<Field, Field>{&WorldViewData::color##name, &WorldViewData::emissive##name}

// Every piece here stands on cell (2, 3). The fixed belt differs from the player's belt in slot 0
// alone, where it mixes the fixed conveyor colour with the ordinary belt emission; that pair has
// two different names, so it is written out instead of using PAIR.
std::vector<SlotCase> SlotCases() {
  return {
      {"PlayerBelt", 4,
       Make<ConveyorMaterialController, ConveyorBelt>(
           [] { return std::make_shared<ConveyorBelt>(Orientation::Up, 2, 3, false); }),
       {PAIR(ConveyorBelt), kMetal, PAIR(ConveyorBelt), kMetal}},
      {"FixedBelt", 4,
       Make<ConveyorMaterialController, ConveyorBelt>(
           [] { return std::make_shared<ConveyorBelt>(Orientation::Up, 2, 3, true); }),
       {{&WorldViewData::colorFixedConveyorStation, &WorldViewData::emissiveConveyorBelt}, kMetal,
        PAIR(ConveyorBelt), kMetal}},
      {"FixedWall", 2,
       Make<FixedWallStationMaterialController, FixedWall>([] { return std::make_shared<FixedWall>(2, 3); }),
       {kMetal, PAIR(ConveyorBelt)}},
      {"Frosting", 3, Make<FrostingStationMaterialController, Station>(StationAt), {kMetal, PAIR(Frosting), kMetal}},
      {"Sprinkles", 3,
       Make<SprinkleStationMaterialController, Station>(StationAt),
       {kMetal, PAIR(SprinklesLight), PAIR(Sprinkles)}},
      {"WhippedCream", 2, Make<WhippedCreamStationMaterialController, Station>(StationAt), {kMetal, PAIR(WhippedCream)}},
      {"Cherries", 3, Make<CherryStationMaterialController, Station>(StationAt), {PAIR(CherryLight), kMetal, kMetal}},
      {"PusherSprinkles", 2,
       Make<PusherStationMaterialController, Pusher>(
           [] { return std::make_shared<Pusher>(StationType::Sprinkles, Orientation::Up, 2, 3); }),
       {kMetal, PAIR(Sprinkles)}},
      {"Splitter", 2,
       Make<ToggleMaterialController, TogglingConveyorBelt>(
           [] { return std::make_shared<TogglingConveyorBelt>(Orientation::Up, 2, 3); }),
       {kMetal, PAIR(ToggleStation)}},
      {"Turntable", 4,
       Make<TurntableStationMaterialController, TurntableConveyorBelt>(
           [] { return std::make_shared<TurntableConveyorBelt>(2, 3); }),
       {kMetal, PAIR(IntersectionStation), PAIR(IntersectionStationStripe1), PAIR(IntersectionStationStripe2)}},
      {"Oven", 4,
       Make<StartStationMaterialController, StartPoint>(
           [] { return std::make_shared<StartPoint>(Orientation::Up, 2, 3, 0); }),
       {PAIR(StartStationBase), kMetal, kMetal, PAIR(StartStationConveyor)}},
      {"Exit", 3,
       Make<EndStationMaterialController, EndPoint>(
           [] { return std::make_shared<EndPoint>(Orientation::Up, 2, 3, StationType::Plain, 0); }),
       {PAIR(EndStationLight), PAIR(EndStationDark), kMetal}},
  };
}

TEST_F(BoardViewTest, EachControllerPaintsItsSlotsWithTheirPairsAndFlashesAllOfThem) {
  // With alpha 1 the blend on the beat reaches the offending colour itself, so the flashed slots
  // can be compared with it directly. A smaller alpha would leave part of the slot's own colour in
  // the result.
  look.colorOffendingPoint = Color(1, 0, 0, 1);  // flash at full strength on the beat
  look.emissiveOffendingPoint = Color(0, 0, 1, 1);
  SetCurrentStage(true);
  for (const SlotCase& c : SlotCases()) {
    engine::GameObject& go = ViewObject(c.slots, c.name.c_str());
    c.make(go, look);
    auto* r = go.GetComponent<engine::Renderer>();
    // Read straight after Initialize and before any Step, so the first paint must come from
    // Initialize itself.
    for (std::size_t slot = 0; slot < c.pairs.size(); ++slot) {
      const std::string what = c.name + " slot " + std::to_string(slot);
      ExpectNear(r->EffectiveColor(static_cast<int>(slot), kColor), look.*(c.pairs[slot].first), what);
      ExpectNear(r->EffectiveColor(static_cast<int>(slot), kEmission), look.*(c.pairs[slot].second), what);
    }
    std::vector<GridCell> marked{{2, 3}};
    markers->TakeOver(marked);
    // Progress 0 is the peak of the flash. The Step after it lets the controller see both the
    // marked cell and the beat.
    SetBeatProgress(0.0f);
    Step();
    for (std::size_t slot = 0; slot < c.pairs.size(); ++slot) {
      const std::string what = c.name + " flashed slot " + std::to_string(slot);
      ExpectNear(r->EffectiveColor(static_cast<int>(slot), kColor), look.colorOffendingPoint, what);
      ExpectNear(r->EffectiveColor(static_cast<int>(slot), kEmission), look.emissiveOffendingPoint, what);
    }
    // The next row uses the same cell, so the mark and this view are both removed before it is
    // built.
    markers->Clear();
    engine::Destroy(go);
    Step();
  }
}

TEST_F(BoardViewTest, TeleportersTakeTheirIdsEntryOfEachList) {
  struct Case {
    int id;
    std::size_t entry;
  };
  // Ids count from 1 and list entries from 0: id 1 takes entry 0 and id 2 takes entry 1. Id 3
  // stays on entry 1, so it shares its colours with id 2.
  for (Case c : {Case{1, 0}, Case{2, 1}, Case{3, 1}}) {
    engine::GameObject& in = ViewObject(3);
    // The entrance is set up from an EndPoint and the exit from a StartPoint. In both the id is
    // the last constructor argument.
    auto entrance = std::make_shared<EndPoint>(Orientation::Up, 1, 1, StationType::Plain, c.id);
    in.AddComponent<TeleportEntranceMaterialController>().Initialize(look, entrance);
    auto* r = in.GetComponent<engine::Renderer>();
    ExpectNear(r->EffectiveColor(0, kColor), look.colorsTeleportStationBase[c.entry], "entrance base");
    ExpectNear(r->EffectiveColor(1, kColor), look.colorsTeleportStationPortal[c.entry], "entrance portal");
    ExpectNear(r->EffectiveColor(1, kEmission), look.emissivesTeleportStationPortal[c.entry], "portal emission");
    ExpectNear(r->EffectiveColor(2, kColor), look.colorMetal, "entrance metal");

    // The exit has its own slot order: metal is slot 0 and the base slot 1, while on the entrance
    // the base is slot 0 and metal slot 2.
    engine::GameObject& out = ViewObject(4);
    auto exit = std::make_shared<StartPoint>(Orientation::Up, 4, 4, c.id);
    out.AddComponent<TeleportExitMaterialController>().Initialize(look, exit);
    auto* o = out.GetComponent<engine::Renderer>();
    ExpectNear(o->EffectiveColor(0, kColor), look.colorMetal, "exit metal");
    ExpectNear(o->EffectiveColor(1, kColor), look.colorsTeleportStationBase[c.entry], "exit base");
    ExpectNear(o->EffectiveColor(3, kColor), look.colorsTeleportStationConveyor[c.entry], "exit belt");
    ExpectNear(o->EffectiveColor(3, kEmission), look.emissivesTeleportStationConveyor[c.entry], "exit belt emission");
  }
}

TEST_F(BoardViewTest, AnEmptyTeleporterListPaintsMetalWithOneWarning) {
  look.colorsTeleportStationBase.clear();
  // Must exist before the first Initialize, or the warning would be logged before anything counts
  // it.
  engine::LogCapture capture;
  engine::GameObject& in = ViewObject(3);
  auto& controller = in.AddComponent<TeleportEntranceMaterialController>();
  controller.Initialize(look, std::make_shared<EndPoint>(Orientation::Up, 1, 1, StationType::Plain, 1));
  // The second call meets the same empty list. The count below stays at 1, so the warning is not
  // repeated on every set-up.
  controller.Initialize(look, std::make_shared<EndPoint>(Orientation::Up, 1, 1, StationType::Plain, 1));
  ExpectNear(in.GetComponent<engine::Renderer>()->EffectiveColor(0, kColor), look.colorMetal, "empty list");
  EXPECT_EQ(capture.Count(engine::LogType::Warning), 1);
}

TEST_F(BoardViewTest, APusherPaintsItsTypesToppingAndKeepsThePairForOtherTypes) {
  const struct {
    StationType type;
    Field color;
  } cases[] = {{StationType::Plain, &WorldViewData::colorCake},
               {StationType::Frosting, &WorldViewData::colorFrosting},
               {StationType::Sprinkles, &WorldViewData::colorSprinkles},
               {StationType::WhippedCream, &WorldViewData::colorWhippedCream},
               {StationType::Cherries, &WorldViewData::colorCherryLight}};
  // One view and one controller serve all the cases, as when a view is set up again for another
  // piece. The order of the table matters: Cherries comes last, and the check after the loop
  // relies on its colour still being there.
  engine::GameObject& go = ViewObject(2);
  auto& controller = go.AddComponent<PusherStationMaterialController>();
  for (const auto& c : cases) {
    controller.Initialize(look, std::make_shared<Pusher>(c.type, Orientation::Left, 0, 0));
    ExpectNear(go.GetComponent<engine::Renderer>()->EffectiveColor(1, kColor), look.*c.color, "pusher");
  }
  // Any is no topping: the cherry pair painted last stays.
  controller.Initialize(look, std::make_shared<Pusher>(StationType::Any, Orientation::Left, 0, 0));
  ExpectNear(go.GetComponent<engine::Renderer>()->EffectiveColor(1, kColor), look.colorCherryLight, "remembered");
}

TEST_F(BoardViewTest, AnUnflaggedCellRepaintsOnceAndALostStageRepaintsOnce) {
  engine::GameObject& go = ViewObject(3);
  auto& c = go.AddComponent<FrostingStationMaterialController>();
  c.Initialize(look, StationAt());
  auto* r = go.GetComponent<engine::Renderer>();
  SetCurrentStage(true);
  std::vector<GridCell> marked{{2, 3}};
  markers->TakeOver(marked);
  SetBeatProgress(0.0f);
  Step();
  // The look keeps its default alpha here, so on the beat the strength is 0.3. The flashed colour
  // is then a mix, which is why the next check asks only that it differs from the frosting colour.
  EXPECT_NEAR(c.cachedDelta(), 0.3f, 1e-6f);
  const Color flashed = r->EffectiveColor(1, kColor);
  EXPECT_NE(flashed, look.colorFrosting);

  // Unflagged: one repaint with 0, then the slots are left alone.
  markers->Clear();
  Step();
  EXPECT_EQ(r->EffectiveColor(1, kColor), look.colorFrosting);
  // A green written behind the controller's back. If the controller paints the slot again the
  // green is lost, so finding it after several frames proves that nothing was repainted.
  engine::MaterialPropertyBlock poke;
  poke.SetColor(kColor, Color(0, 1, 0, 1));
  r->SetPropertyBlock(poke, 1);
  Step(3);
  EXPECT_EQ(r->EffectiveColor(1, kColor), Color(0, 1, 0, 1)) << "an idle controller repainted";

  // Flagged again, then the stage goes: one repaint without flash.
  marked = {{2, 3}};
  markers->TakeOver(marked);
  Step();
  // The cell is still marked at this point, so the return to the plain colour comes from the stage
  // going away and not from the markers.
  SetCurrentStage(false);
  Step();
  EXPECT_EQ(r->EffectiveColor(1, kColor), look.colorFrosting);
  // The same green again, now to show that the controller also rests after its one repaint without
  // a stage.
  r->SetPropertyBlock(poke, 1);
  Step(2);
  EXPECT_EQ(r->EffectiveColor(1, kColor), Color(0, 1, 0, 1));
}

TEST_F(BoardViewTest, AUsedOvenBrightensItsColoursOnlyWhilePlaying) {
  engine::GameObject& go = ViewObject(4);
  auto oven = std::make_shared<StartPoint>(Orientation::Up, 2, 3, 0);
  go.AddComponent<StartStationMaterialController>().Initialize(look, oven);
  auto* r = go.GetComponent<engine::Renderer>();
  SetCurrentStage(true);
  GameplayManager::isPlaying = true;
  // One delivered donut makes the oven count as used. Together with isPlaying this turns the
  // brightening on.
  oven->NumberOfDeliveredDonuts = 1;
  Step();
  // The result lies 70 percent of the way to the brighten colour: a base channel of 0.2 with a
  // brighten channel of 1.0 gives 0.2 + 0.7 x 0.8 = 0.76.
  const Color expected = Color::Lerp(look.colorStartStationBase, look.colorUsedStationBrighten, 0.7f);
  ExpectNear(r->EffectiveColor(0, kColor), expected, "brightened base");
  ExpectNear(r->EffectiveColor(0, kEmission), look.emissiveStartStationBase, "emission unchanged (alpha 0)");
  // The delivered count stays at 1, so the flag alone must bring the plain colour back.
  GameplayManager::isPlaying = false;
  Step();
  ExpectNear(r->EffectiveColor(0, kColor), look.colorStartStationBase, "back when play stops");
}

TEST_F(BoardViewTest, AFlaggedExitFlashesWhileRunningOnlyWhenAllowed) {
  for (bool allowed : {false, true}) {
    engine::GameObject& go = ViewObject(3);
    auto exit = std::make_shared<EndPoint>(Orientation::Up, 2, 3, StationType::Plain, 0);
    exit->AllowFlashingWhilePlaying = allowed;
    go.AddComponent<EndStationMaterialController>().Initialize(look, exit);
    auto* r = go.GetComponent<engine::Renderer>();
    SetCurrentStage(true);
    GameplayManager::isPlaying = true;
    Step();  // a start clears the markers; the simulation lists its unfed exits after it
    std::vector<GridCell> marked{{2, 3}};
    markers->TakeOver(marked);
    SetBeatProgress(0.0f);
    Step();
    // The comparison is itself a bool: the colour must have changed when flashing is allowed and
    // must be untouched when it is not.
    EXPECT_EQ(r->EffectiveColor(0, kColor) != look.colorEndStationLight, allowed) << allowed;
    // Stopped, every flagged exit flashes.
    GameplayManager::isPlaying = false;
    // Slightly past the beat the flash is still strong: on the line through the values in
    // FlashTest, progress 0.1 gives 0.24 with the default alpha.
    SetBeatProgress(0.1f);
    Step();
    EXPECT_NE(r->EffectiveColor(0, kColor), look.colorEndStationLight) << allowed;
    markers->Clear();
    engine::Destroy(go);
    Step();
  }
}

TEST_F(BoardViewTest, IdleAndFlashingControllersAllocateNothingPerFrame) {
  SetCurrentStage(true);
  std::vector<GridCell> marked;
  std::vector<ConveyorMaterialController*> controllers;
  for (int i = 0; i < 50; ++i) {
    engine::GameObject& go = ViewObject(4);
    controllers.push_back(&go.AddComponent<ConveyorMaterialController>());
    controllers.back()->Initialize(look, std::make_shared<ConveyorBelt>(Orientation::Up, i, 0, false));
    // Belts with an even index are marked, so 25 controllers flash and 25 stay idle in the same
    // measurement.
    if (i % 2 == 0) marked.push_back({i, 0});
  }
  markers->TakeOver(marked);
  // Lets first-frame work happen before counting starts. The set-up above allocates, so it too has
  // to stay outside the scope.
  Step(2);
  test_support::AllocationScope scope;
  for (int f = 0; f < 20; ++f) {
    // Runs from 0 to 0.95, so the strength changes from frame to frame and the marked belts have
    // new colours to write.
    SetBeatProgress(f / 20.0f);
    // Update is called directly instead of through Step, so allocations elsewhere in the engine's
    // frame do not enter the count.
    for (auto* c : controllers) c->Update();
  }
  EXPECT_EQ(scope.count(), 0);
}

TEST_F(BoardViewTest, ThePointerIndicatorTakesTheTutorialPointerPair) {
  look.colorTutorialPointer = Color(0.2f, 0.4f, 0.6f, 1);
  // This controller is given no look through an Initialize call, so the changed one has to be
  // installed before the pointer is switched on.
  InstallLook();
  engine::GameObject& go = ViewObject(1);
  // The object is inactive while the component is added, so pointerRenderer can be assigned before
  // the controller first runs. Activation then paints at once: the check follows without a Step.
  go.SetActive(false);
  auto& pointer = go.AddComponent<PointerIndicatorMaterialController>();
  pointer.pointerRenderer = go.GetComponent<engine::Renderer>();
  go.SetActive(true);
  EXPECT_EQ(go.GetComponent<engine::Renderer>()->EffectiveColor(0, kColor), look.colorTutorialPointer);
}

}  // namespace
