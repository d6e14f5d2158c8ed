/*
 * Connects input and guidance with gameplay by small forwarding objects and lambdas, so that
 * neither side has to know the other's classes. Install hands these to the seams and hooks; from
 * then on a call from input passes through an adapter to the static members of the controller, the
 * conveyor manager or the presentation classes. Stage calls take one more step: the gameplay
 * adapter points its single stage adapter at the current stage and lends it out. Guidance instead
 * receives a copied set of facts about the stage. Uninstall takes the connections down again.
 */
#include "gameplay/gameplay_seam_adapters.h"

#include <memory>
#include <typeindex>

#include "board/conveyor_belt.h"
#include "board/end_point.h"
#include "board/fixed_wall.h"
#include "board/start_point.h"
#include "board/station.h"
#include "gameplay/conveyor_manager.h"
#include "gameplay/gameplay_hooks.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "guidance/guidance_services.h"
#include "guidance/narrative_base.h"
#include "input/board_input_seams.h"
#include "input/cursor_manager.h"
#include "input/game_input_manager.h"
#include "input/mouse_controls_controller.h"
#include "input/pointer_strip_seams.h"
#include "presentation/cinematic_controller.h"
#include "presentation/world_view_data.h"
#include "presentation/world_view_data_manager.h"

namespace {

// The class of board piece a kind is held in. Topping stations share one
// class, so a topping kind matches any of them.
std::type_index PieceClass(BoardPieceType type) {
  // A kind not listed falls to Station. A new kind held in another class needs its own case, or
  // HasNeighborOfType would look for stations in its place.
  switch (type) {
    case BoardPieceType::Conveyor: return typeid(ConveyorBelt);
    case BoardPieceType::Pushers: return typeid(Pusher);
    case BoardPieceType::StartPoints: return typeid(StartPoint);
    case BoardPieceType::EndPoints: return typeid(EndPoint);
    case BoardPieceType::FixedWalls: return typeid(FixedWall);
    default: return typeid(Station);
  }
}

// One stage object as input sees it. The stage is held by Ref and asked on
// each call, so a stage destroyed since the last frame answers the defaults.
class BoardStageAdapter final : public GameInput::IBoardStage {
 public:
  // Changes the target in place, so whoever still holds this adapter from an earlier
  // currentStage() call is moved to the new stage as well.
  void Point(StageManager* stage) { _stage = stage; }

  // The bare pointer gives the caller no share in the data. Use it at once and ask again later,
  // since the stage may be gone or hold other data by then.
  const StageData* stageData() const override { return _stage ? _stage->stageData().get() : nullptr; }
  SimulationResult activeSimulationResult() const override {
    return _stage ? _stage->activeSimulationResult() : SimulationResult::None;
  }
  bool isSimulating() const override { return _stage && _stage->isSimulating(); }
  // With no stage this is a default-built plane, which a caller cannot tell from a real answer; a
  // null currentStage() is the sign that there is no stage.
  engine::Plane stagePlane() const override { return _stage ? _stage->stagePlane() : engine::Plane{}; }
  engine::Ref<engine::GameObject> gridObjectsContainer() const override {
    return _stage ? _stage->gridObjectsContainer : nullptr;
  }

  // Like the other commands here, this is dropped silently when the stage is gone. The caller gets
  // no result, so it must not count on the piece having been placed.
  void CreateStationAtPosition(GridCell currentPosition, GridCell previousPosition, Orientation orientation,
                               BoardPieceType boardPieceType, StationType filterType, std::int32_t teleporterId,
                               bool isFixedConveyor, bool playSoundEffect) override {
    if (_stage) {
      _stage->CreateStationAtPosition(currentPosition, previousPosition, orientation, boardPieceType, filterType,
                                      teleporterId, isFixedConveyor, playSoundEffect);
    }
  }
  void DestroyStationAtPosition(GridCell position, BoardPieceType boardPieceType) override {
    if (_stage) _stage->DestroyStationAtPosition(position, boardPieceType);
  }
  void RotateConveyorAtPosition(GridCell position, Orientation orientation) override {
    if (_stage) _stage->RotateConveyorAtPosition(position, orientation);
  }
  // The order of the two cells matters: the trailing cell comes first, then the cell that receives
  // the belt. ShowHint passes the same cell twice to lay a belt that trails no other.
  void AddConveyorBelt(GridCell trailingPosition, GridCell position, Orientation orientation, bool isFixed,
                       bool playSoundEffect) override {
    if (_stage) _stage->AddConveyorBelt(trailingPosition, position, orientation, isFixed, playSoundEffect);
  }
  void ResetGrid(bool isManualReset) override {
    if (_stage) _stage->ResetGrid(isManualReset);
  }
  void Undo() override {
    if (_stage) _stage->Undo();
  }
  void Redo() override {
    if (_stage) _stage->Redo();
  }
  // False covers both a missing stage and an empty history, so a button bound to this is simply
  // disabled in either case.
  bool CanUndo() const override { return _stage && _stage->CanUndo(); }
  bool CanRedo() const override { return _stage && _stage->CanRedo(); }

  // No stage and no belt both give an empty result. Just the orientation is copied out, so input
  // holds no share in the belt and sees a later rotation only by asking again.
  std::optional<Orientation> GetConveyorBelt(GridCell position) const override {
    if (!_stage) return std::nullopt;
    const std::shared_ptr<ConveyorBelt> belt = _stage->GetConveyorBelt(position);
    if (!belt) return std::nullopt;
    return belt->orientation;
  }
  // The stage's own search runs on the controller's current stage, which is
  // the only stage input is ever handed.
  bool HasNeighborOfType(BoardPieceType type, GridCell position, Orientation& neighborDirection) const override {
    if (!_stage) {
      // The out parameter is written even though nothing is searched, so a caller that reads it
      // without checking the result finds None and not a direction left from an earlier query.
      neighborDirection = Orientation::None;
      return false;
    }
    // The search is static and takes no stage, so _stage serves here just as the guard above. The
    // piece kind is turned into a class because the search compares classes.
    return StageManager::HasNeighborOfType(PieceClass(type), position, neighborDirection);
  }
  bool CellOccupiedByStation(GridCell position) const override {
    return _stage && _stage->CellOccupiedByStation(position);
  }

 private:
  engine::Ref<StageManager> _stage;
};

class GameplayAdapter final : public GameInput::IGameplay {
 public:
  // Returns the same object for each stage, retargeted on the way out. Two calls therefore give
  // equal pointers even when the stage has changed between them, so the pointer cannot be used to
  // detect a new stage.
  GameInput::IBoardStage* currentStage() override {
    StageManager* stage = GameplayManager::currentStage.get();
    if (!stage) return nullptr;
    _stage.Point(stage);
    return &_stage;
  }
  bool isPlaying() const override { return GameplayManager::isPlaying; }
  bool isPaused() const override { return GameplayManager::isPaused; }
  bool isFastForwarding() const override { return GameplayManager::isFastForwarding(); }
  bool demoRestartCountdown() const override { return GameplayManager::demoMode().demoRestartCountdown(); }

  bool StartSimulation() override { return GameplayManager::StartSimulation(); }
  void StopSimulation(bool stopMusic) override { GameplayManager::StopSimulation(stopMusic); }
  void ToggleSimulation() override { GameplayManager::ToggleSimulation(); }
  void SpeedUpSimulation() override { GameplayManager::SpeedUpSimulation(); }
  void SlowDownSimulation() override { GameplayManager::SlowDownSimulation(); }
  void Reset(bool isManualReset) override { GameplayManager::Reset(isManualReset); }
  void ShowHint(bool isManualRequest) override { GameplayManager::ShowHint(isManualRequest); }

 private:
  // Held by value, so the pointer lent by currentStage() lives just as long as this adapter. Input
  // must not keep it past Uninstall, which gives up the seam's hold on the adapter.
  BoardStageAdapter _stage;
};

// Reads and writes the same static switch that ShowHint holds while it lays a hint. A value set
// here is not scoped: it stays until someone sets it again.
class SnappingAdapter final : public GameInput::IConveyorSnapping {
 public:
  void SetSkipEndPointConveyorSnapping(bool skip) override { ConveyorManager::SkipEndPointConveyorSnapping = skip; }
  bool SkipEndPointConveyorSnapping() const override { return ConveyorManager::SkipEndPointConveyorSnapping; }
};

class CinematicsAdapter final : public GameInput::ICinematics {
 public:
  bool introCinematicIsPlaying() const override { return CinematicController::introCinematicIsPlaying; }
  bool outroCinematicIsPlaying() const override { return CinematicController::outroCinematicIsPlaying; }
};

class WorldLookAdapter final : public GameInput::IWorldLook {
 public:
  GameInput::CursorColors CurrentCursorColors() const override {
    GameInput::CursorColors colors;
    const WorldViewData* look = WorldViewDataManager::GetCurrentWorldViewData();
    if (!look) return colors;
    // Filled by position: each pair is colour then emissive, and the rows run belt, base, metal,
    // conveyor bed, selection. Swapping two rows still compiles but tints the wrong part of the
    // cursor.
    colors.normal = {{look->colorCursorBelt, look->emissiveCursorBelt},
                     {look->colorCursorBase, look->emissiveCursorBase},
                     {look->colorCursorMetal, look->emissiveCursorMetal},
                     {look->colorConveyorBed, look->emissiveConveyorBed},
                     {look->colorConveyorSelection, look->emissiveConveyorSelection}};
    // Must keep the row order of the normal set, so that a part turning to its error look takes
    // its own colours.
    colors.error = {{look->colorCursorBeltError, look->emissiveCursorBeltError},
                    {look->colorCursorBaseError, look->emissiveCursorBaseError},
                    {look->colorCursorMetalError, look->emissiveCursorMetalError},
                    {look->colorConveyorBedError, look->emissiveConveyorBedError},
                    {look->colorConveyorSelectionError, look->emissiveConveyorSelectionError}};
    return colors;
  }
  // Takes a world number instead of the current world and uses the lookup with the title's look as
  // a fallback; white remains for when even that finds nothing.
  engine::Color MouseCursorColor(std::int32_t worldNumber) const override {
    const WorldViewData* look = WorldViewDataManager::GetWorldViewDataOrTitle(worldNumber);
    return look ? look->colorMouseCursor : engine::Color::white();
  }
};

class NarrativeFocusAdapter final : public GameInput::INarrativeFocus {
 public:
  std::vector<int> currentlyReferencedActionIds() const override {
    const auto& ids = NarrativeBase::currentlyReferencedActionIds;
    // Copies the ids, so the caller can go through its list while the narrative changes the
    // original. The order is that of the source container.
    return {ids.begin(), ids.end()};
  }
};

// A snapshot for guidance: the values are copied at the call and do not follow the stage
// afterwards. An empty result means no current stage, which differs from a stage that is still
// loading.
std::optional<GuidanceServices::StageFacts> CurrentStageFacts() {
  StageManager* stage = GameplayManager::currentStage.get();
  if (!stage) return std::nullopt;
  GuidanceServices::StageFacts facts;
  facts.stageLoading = stage->stageLoading();
  facts.activeSimulationResult = stage->activeSimulationResult();
  facts.activeSimulationState = stage->activeSimulationState();
  // Without a grid container the position keeps the default of StageFacts, while the other facts
  // are still reported.
  if (engine::GameObject* grid = stage->gridObjectsContainer.get()) facts.originCellPosition = grid->transform().position();
  return facts;
}

}  // namespace

// Can run before the cursor, board input or pointer strip exist: the lambdas look up the instance
// at each call and do nothing when it is null. Capturing an instance here instead would tie the
// hooks to one scene's object.
void GameplaySeamAdapters::Install() {
  GameInput::InputSeams::SetGameplay(std::make_shared<GameplayAdapter>());
  GameInput::InputSeams::SetConveyorSnapping(std::make_shared<SnappingAdapter>());
  GameInput::InputSeams::SetCinematics(std::make_shared<CinematicsAdapter>());
  GameInput::InputSeams::SetWorldLook(std::make_shared<WorldLookAdapter>());
  GameInput::PointerStripSeams::SetNarrative(std::make_shared<NarrativeFocusAdapter>());

  GameplayHooks::enableBoardInput = [] {
    if (GameInput::GameInputManager* board = GameInput::GameInputManager::instance()) board->Enable();
  };
  GameplayHooks::disableBoardInput = [] {
    if (GameInput::GameInputManager* board = GameInput::GameInputManager::instance()) board->Disable();
  };
  GameplayHooks::setCursorVisibility = [](bool visible) {
    if (CursorManager* cursor = CursorManager::instance()) cursor->SetCursorVisibility(visible);
  };
  GameplayHooks::setCursorPosition = [](GridCell cell) {
    if (CursorManager* cursor = CursorManager::instance()) cursor->SetCursorPosition(cell);
  };
  GameplayHooks::enableMouseControls = [] {
    if (MouseControlsController* strip = MouseControlsController::instance()) {
      strip->EnableMouseControls();
    }
  };
  // The parade calls this as its first step, before it clears isPlaying, to take the pointer strip
  // out of use while the boards cross.
  GameplayHooks::disableMouseControls = [] {
    if (MouseControlsController* strip = MouseControlsController::instance()) strip->DisableMouseControls();
  };

  // Filled completely before it is handed over, so guidance does not see a set with some hooks
  // still empty.
  GuidanceServices::Hooks hooks;
  hooks.currentStage = CurrentStageFacts;
  hooks.cursorExists = [] { return CursorManager::instance() != nullptr; };
  hooks.setCursorVisibility = [](bool visible) {
    if (CursorManager* cursor = CursorManager::instance()) cursor->SetCursorVisibility(visible);
  };
  GuidanceServices::SetHooks(std::move(hooks));
}

// Empties what Install filled. Callers of GameplayHooks have to test a hook before calling it, as
// SetCursorVisible in the parade does, because calling an empty one fails. A hook added to Install
// needs its line here too.
void GameplaySeamAdapters::Uninstall() {
  GameInput::InputSeams::SetGameplay(nullptr);
  GameInput::InputSeams::SetConveyorSnapping(nullptr);
  GameInput::InputSeams::SetCinematics(nullptr);
  GameInput::InputSeams::SetWorldLook(nullptr);
  GameInput::PointerStripSeams::SetNarrative(nullptr);
  GameplayHooks::enableBoardInput = nullptr;
  GameplayHooks::disableBoardInput = nullptr;
  GameplayHooks::setCursorVisibility = nullptr;
  GameplayHooks::setCursorPosition = nullptr;
  GameplayHooks::enableMouseControls = nullptr;
  GameplayHooks::disableMouseControls = nullptr;
  GuidanceServices::ResetForTests();
}
