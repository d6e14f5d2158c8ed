#pragma once
// AchievementManager, the static service that decides when each of the 78
// achievements is earned. It has no scene object and hears no events: the
// gameplay controller, the layout editor, the stage set-up, the simulation's
// reporter, the pause menu, the credits roll and two reminders call it
// directly, and the view manager pumps OnUpdate once per frame.
//
// Clock: every timer runs on unpaused real time, the real time since start-up
// less the time the pause menu was showing, counted by OnUpdate. Fast-forward
// and the game's time scale do not touch it.
//
// An earned achievement goes to the platform facade's cache, then to the
// progress record; nothing is saved here (the next push writes it, and the
// game's quit step pushes a pending unlock). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "board/board_types.h"
#include "platform/achievement_type.h"

class Donut;
class IAchievementServices;
class StageSimulation;
struct StageData;

class AchievementManager {
 public:
  AchievementManager() = delete;

  // The kind of board edit the layout editor reports.
  enum class ConveyorChangedType : std::int32_t {
    AddedStandard = 0,   // a belt laid at the cursor cell
    AddedTrailing = 1,   // a belt laid on the cell left behind while dragging
    BoardCleared = 2,    // all player belts removed
    CleanupHistory = 3,  // layout history cleared
    CleanupObjects = 4,  // belt views cleared
    CreateStage = 5,     // a stage was set up
    Deleted = 6,         // one belt removed
    Redo = 7,
    Rotated = 8,
    Undo = 9,
  };

  // The cell the one-argument OnConveyorsChanged passes: no cell.
  static constexpr GridCell NoCell{10000, 10000};
  static constexpr double HypnosisSeconds = 33.0;
  static constexpr double DancePartySeconds = 60.0;
  static constexpr double CareforaHintThinkingSeconds = 300.0;
  static constexpr double NoncommittalSeconds = 60.0;
  static constexpr std::int32_t PatientSteps = 249;
  static constexpr std::int32_t ThatsMyJamMusicLevel = 11;
  static constexpr float UnlockedPercentage = 99.99f;

  // Process-wide; nothing of it is saved. Seconds are unpaused real time
  // unless said otherwise (double, so timers stay exact in long sessions).
  struct StaticState {
    bool isPaused = false;
    // Real time since start-up at the previous OnUpdate.
    double previousTime = 0.0;
    double unpausedRealtime = 0.0;
    // With a stage current and its factory not running.
    double timeThinkingAboutPuzzle = 0.0;
    bool isWaitingToUnlockHypnosisAchievement = false;
    double timeHypnosisStarted = 0.0;
    bool isWatchingForDanceParty = false;
    double timeUntilDancePartyUnlocked = 0.0;
    // The last board clears, oldest first, at most 4.
    std::vector<double> boardClearTimes;
    // No disqualifying edit since the stage was set up.
    bool isWatchingForFirstTryAchievement = false;
    GridCell previousCursorPositionForFirstTry = NoCell;
    // Cells laid while watching, each once.
    std::vector<GridCell> occupiedSpotsForFirstTry;
    bool needsSymmetryIsBeautifulCheck = true;
  };

  // Repeating an unlock changes nothing; a number that names no achievement
  // is logged and dropped.
  static void UnlockAchievement(KWB::AchievementType achievementType);
  // Reported as it comes (above 100 too); 99.99 or more also records the unlock.
  static void OnAchievementProgressMade(KWB::AchievementType achievementType, float percentage);

  // Once per frame.
  static void OnUpdate();
  // The pause menu is shown / hidden.
  static void OnPause();
  static void OnUnpause();

  // After the win was recorded, so both counts include the stage; the stage's
  // simulation and record are read for Lonely and Patient. Not called while
  // the kiosk mode blocks saving.
  static void OnCompletedStage(const StageSimulation& stageSimulation, const StageData& stageData,
                               std::int32_t boxNumber, std::int32_t puzzleNumber,
                               std::int32_t numberOfStagesCompletedInBox, std::int32_t numberOfStagesCompletedInGame,
                               bool isGameCompleted);
  static void OnContinuingPastStageAfterCompleted();
  static void OnFastForwarding();
  static void OnFactoryStarted();
  static void OnFactoryStopped();
  // For each donut that enters an exit in a real run, with the lifetime total
  // after counting it.
  static void OnDonutDelivered(const StageSimulation& stageSimulation, const StageData& stageData, const Donut& donut,
                               std::int32_t totalNumberOfDonutsDelivered);
  // AddedStandard with the cursor cell, AddedTrailing with the trailing cell.
  static void OnConveyorsChanged(ConveyorChangedType conveyorChangedType, GridCell currentCursorSpot);
  // Every other kind.
  static void OnConveyorsChanged(ConveyorChangedType conveyorChangedType);

  // A null installs the defaults (DefaultAchievementServices).
  static void SetServices(std::shared_ptr<IAchievementServices> services);
  static IAchievementServices& Services();

  static const StaticState& state();
  // Every field back to its initial value and the catalogue check due again (tests).
  static void ResetForTests();
};
