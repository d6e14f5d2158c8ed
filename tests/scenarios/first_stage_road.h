#pragma once
// A new player's first stage, from the boot to the next stage, on the
// content folder "first_stage": the logo, the title with its live factory,
// text progression set to manual in the title's settings, Play on a new save, the intro into stage 1 ("Corridor", a corridor from the
// oven at (0, 2) to the exit at (4, 2)), one drag of belts over (1, 2) to
// (3, 2), the start, the win on the beat, the win popup's confirm and
// stage 2 ("Corner") sliding in, then quit. The headless scenario, the
// rendered road and the desktop scenario all play it and check it the same
// way; only the player's devices and what is looked at on the way differ.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/scenarios/scenario_game.h"

namespace scenarios {

inline constexpr const char* kFirstStageContent = "first_stage";
inline constexpr const char* kFirstStageName = "Corridor";
inline constexpr const char* kSecondStageName = "Corner";

// The gameplay events the first stage's checks compare.
inline const std::vector<std::string_view> kRoadEvents = {
    "EvViewChanged", "EvLoadStage", "EvStageLoaded", "EvConveyorCreated", "EvConveyorDestroyed",
    "EvSimulationStarted", "EvSimulationStopped", "EvStageCompleted", "EvStageFailed"};

enum class RoadDevices {
  Touch,  // the phone: taps on the title entries, a drag on the board, the strip's buttons
  Keys,   // the desktop: arrows and confirm, the cursor moved with the create key held
};

// Points on the road a caller may look at (the rendered road takes screenshots).
enum class RoadPoint { Title, BeltsLaid, MidRun, WinPopup };

struct RoadRecord {
  // Frames (engine::Time::frameCount) of what the checks compare.
  int logoFrames = 0;
  int playFrame = 0;  // the frame Play was pressed and released by
  std::vector<int> titleStepFrames;
  std::vector<int> predictedStepFrames;  // from the beat clock read each frame, by the beat rule
  std::vector<int> stepFrames;           // when the stage's step count rose
  int startFrame = 0;
  int wonStepCount = 0;
  std::string containerAtWin;
  std::vector<std::string> events;
};

// Plays the road; a fatal failure ends it early (check HasFatalFailure).
void PlayFirstStageRoad(ScenarioGame& s, RoadDevices devices, RoadRecord& record,
                        const std::function<void(RoadPoint)>& lookAt = {});

// Every check of the road's record: the ordered events with their fields
// and frames, the beat, the container and its two blobs (the progress
// record byte for byte against the JSON written here), no error logged.
void CheckFirstStageRecord(const ScenarioGame& s, const RoadRecord& record);

// The headless scenario whole: a fresh (shared) data folder, the road with
// the given devices, the guidance met, the checks, and the trace kept as
// `traceName` (and compared with an earlier run's when CTest names one).
void PlayAndCheckFirstStage(RoadDevices devices, const std::string& traceName);

}  // namespace scenarios
