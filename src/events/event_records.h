/*
 * Defines the plain structs that the event bus sends and subscribes to by type; fields carry the
 * payload, and an empty struct says only that something happened. All can be built without
 * arguments and copied, as EventRecord demands. Queued delivery depends on both: a pooled record
 * starts as T{}, is assigned a copy of the sent one, and returns to T{} on release. One-argument
 * constructors are explicit, so a bare bool or number does not silently become a record.
 */
#pragma once
// The game's event records. Each record type is its own channel, so records
// with the same fields never reach each other's subscribers. Records travel by
// value; what they refer to (the stage record, callbacks, texts) is shared.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "events/board_refs.h"
#include "gameplay/view.h"
#include "settings/setting_type.h"
#include "simulation/simulation_types.h"

struct EvAdvanceText final {};

struct EvClearSaveRequest final {};

struct EvConfirmationRequest final {
  // Declared because the constructor below would otherwise suppress the implicit default one, and
  // the record would no longer satisfy EventRecord.
  EvConfirmationRequest() = default;
  EvConfirmationRequest(std::function<void()> onConfirmationClose, std::string confirmationText)
      : onConfirmationClose(std::move(onConfirmationClose)), confirmationText(std::move(confirmationText)) {}
  // Empty in a default-built record, and calling an empty std::function throws
  // std::bad_function_call, so test it before the call.
  std::function<void()> onConfirmationClose;
  std::string confirmationText;
};

struct EvControlsScreenRequest final {};

// With no constructors declared this is an aggregate, filled with braces as in
// EvConveyorCreated{cell}.
struct EvConveyorCreated final {
  GridCell conveyorPosition;
};

struct EvConveyorChanged final {
  GridCell conveyorPosition;
};

struct EvConveyorDestroyed final {
  GridCell conveyorPosition;
  // Stays false when only the position is given, as in EvConveyorDestroyed{cell}.
  bool destroyedLastAdded = false;
};

struct EvCreditsRequest final {
  EvCreditsRequest() = default;
  explicit EvCreditsRequest(std::function<void()> onCreditsClose) : onCreditsClose(std::move(onCreditsClose)) {}
  std::function<void()> onCreditsClose;
};

struct EvCurrentWorldSet final {
  EvCurrentWorldSet() = default;
  explicit EvCurrentWorldSet(std::int32_t worldNumber) : worldNumber(worldNumber) {}
  std::int32_t worldNumber = 0;
};

struct EvDemoComplete final {};

struct EvEndOfDemo final {};

struct EvFeedbackRequest final {
  EvFeedbackRequest() = default;
  explicit EvFeedbackRequest(bool finalCompletedStage) : finalCompletedStage(finalCompletedStage) {}
  bool finalCompletedStage = false;
};

struct EvFloorTileEntered final {
  EvFloorTileEntered() = default;
  explicit EvFloorTileEntered(GridCell position) : position(position) {}
  GridCell position;
};

struct EvHintUsed final {};

struct EvLoadStage final {
  EvLoadStage() = default;
  explicit EvLoadStage(std::shared_ptr<StageData> stageData) : stageData(std::move(stageData)) {}
  // Copies of the record share one StageData, so a change made through one is seen by all holders.
  // A queued copy keeps it alive until the record is released. Null in a default-built record.
  std::shared_ptr<StageData> stageData;
};

struct EvMainMenuRequest final {
  EvMainMenuRequest() = default;
  explicit EvMainMenuRequest(bool ignoreIfMenuAlreadyOpen) : ignoreIfMenuAlreadyOpen(ignoreIfMenuAlreadyOpen) {}
  bool ignoreIfMenuAlreadyOpen = false;
};

struct EvOptionsRequest final {
  EvOptionsRequest() = default;
  explicit EvOptionsRequest(std::function<void()> onOptionsClose) : onOptionsClose(std::move(onOptionsClose)) {}
  std::function<void()> onOptionsClose;
};

struct EvRequestResetStageNarrative final {
  EvRequestResetStageNarrative() = default;
  // World first, then stage: both are the same integer type, so swapped arguments would compile
  // unnoticed.
  EvRequestResetStageNarrative(std::int32_t worldNumber, std::int32_t stageNumber)
      : worldNumber(worldNumber), stageNumber(stageNumber) {}
  std::int32_t worldNumber = 0;
  std::int32_t stageNumber = 0;
};

struct EvResetDemoCountdown final {};

struct EvReviewScreenRequest final {};

struct EvSettingsUpdated final {
  EvSettingsUpdated() = default;
  explicit EvSettingsUpdated(SettingType settingType) : settingType(settingType) {}
  // The default names a real setting, so a record built without arguments looks the same as one
  // sent for MusicVolume.
  SettingType settingType = SettingType::MusicVolume;
};

struct EvSimulationStarted final {
  EvSimulationStarted() = default;
  explicit EvSimulationStarted(bool resumeFromPaused) : resumeFromPaused(resumeFromPaused) {}
  bool resumeFromPaused = false;
};

struct EvSimulationStopped final {
  EvSimulationStopped() = default;
  explicit EvSimulationStopped(bool isPausing) : isPausing(isPausing) {}
  bool isPausing = false;
};

struct EvStageCompleted final {
  EvStageCompleted() = default;
  explicit EvStageCompleted(bool finalCompletedStage) : finalCompletedStage(finalCompletedStage) {}
  bool finalCompletedStage = false;
};

struct EvStageFailed final {
  EvStageFailed() = default;
  explicit EvStageFailed(SimulationResult state) : state(state) {}
  SimulationResult state = SimulationResult::None;
};

struct EvStageLoaded final {
  EvStageLoaded() = default;
  explicit EvStageLoaded(std::shared_ptr<StageData> stageData) : stageData(std::move(stageData)) {}
  // Null unless a stage was passed in, so check it before use.
  std::shared_ptr<StageData> stageData;
};

struct EvStageReset final {
  EvStageReset() = default;
  explicit EvStageReset(bool isManualReset) : isManualReset(isManualReset) {}
  bool isManualReset = false;
};

struct EvStageSelected final {};

struct EvUsedUndo final {};

struct EvViewChanged final {
  EvViewChanged() = default;
  explicit EvViewChanged(View view) : view(view) {}
  // A record built without arguments reads as a change to StartScreen.
  View view = View::StartScreen;
};

struct EvWorldColorsSet final {
  EvWorldColorsSet() = default;
  explicit EvWorldColorsSet(std::int32_t worldNumber) : worldNumber(worldNumber) {}
  std::int32_t worldNumber = 0;
};
