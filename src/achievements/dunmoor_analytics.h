#pragma once
// The gameplay analytics log. Callers (gameplay, menus, save) hand it a reason
// and, for board edits, a short data text. Board edits are folded into a
// running edit log of the current stage, stamped with the frame on which they
// happened; the other reasons are posted: in the kiosk mode that records
// analytics, as one line per entry in a file of its own under "Analytics/"
// (written by the kiosk writer thread), otherwise four of them as engine
// analytics events. "GameCompleted" also goes to the analytics relay.
//
// Main thread only. Nothing here touches files or the network: a posted entry
// is a formatted line pushed onto a queue.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

class DunmoorAnalytics {
 public:
  DunmoorAnalytics() = delete;

  static constexpr std::string_view ApplicationStartedForFirstTime = "ApplicationStartedForFirstTime";
  static constexpr std::string_view ApplicationStarted = "ApplicationStarted";
  static constexpr std::string_view ApplicationClosed = "ApplicationClosed";
  static constexpr std::string_view AddConveyorBelt = "AddConveyorBelt";
  static constexpr std::string_view AddTrailingConveyorBelt = "AddTrailingConveyorBelt";
  static constexpr std::string_view RotateConveyorBelt = "RotateConveyorBelt";
  static constexpr std::string_view DeleteConveyorBelt = "DeleteConveyorBelt";
  static constexpr std::string_view UndoConveyorBelt = "UndoConveyorBelt";
  static constexpr std::string_view RedoConveyorBelt = "RedoConveyorBelt";
  static constexpr std::string_view CleanupHistory = "CleanupHistory";
  static constexpr std::string_view CleanupObjects = "CleanupObjects";
  static constexpr std::string_view ResetConveyors = "ResetConveyors";
  static constexpr std::string_view CreateStage = "CreateStage";
  static constexpr std::string_view StartSimulation = "StartSimulation";
  static constexpr std::string_view PauseSimulation = "PauseSimulation";
  static constexpr std::string_view ResumeSimulation = "ResumeSimulation";
  static constexpr std::string_view StopSimulation = "StopSimulation";
  static constexpr std::string_view SpeedUpSimulation = "SpeedUpSimulation";
  static constexpr std::string_view SlowDownSimulation = "SlowDownSimulation";
  static constexpr std::string_view ShowHint = "ShowHint";
  static constexpr std::string_view LevelCompleted = "LevelCompleted";
  static constexpr std::string_view SkipLevel = "SkipLevel";
  static constexpr std::string_view GoToDonutBox = "GoToDonutBox";
  static constexpr std::string_view FeedbackGood = "FeedbackGood";
  static constexpr std::string_view FeedbackBad = "FeedbackBad";
  static constexpr std::string_view GameCompleted = "GameCompleted";

  // Format version of the kiosk line.
  static constexpr std::string_view KioskLineVersion = "3";

  // The running edit log of the current stage.
  static inline std::string RunningData;
  // Frames since the current stage was set up; Update adds one per frame.
  static inline std::int32_t TicksSinceLevelCreation = 0;
  // Tick of the last edit-log entry.
  static inline std::int32_t PreviousTicksSinceLevelCreation = -1;
  static inline bool ClearRunningDataNextEntry = false;
  // Every stamp used in this run, so each posted entry gets its own.
  static inline std::unordered_set<std::int64_t> utcHash;

  // Start-up: installs WriteEntry as the save subsystem's analytics writer and
  // reads the machine and user names of the kiosk lines.
  static void Start();

  static void WriteEntry(std::string_view logReason);
  static void WriteEntry(std::string_view logReason, std::string_view data);
  // The per-frame tick (the view manager's per-frame pump).
  static void Update();
  // Quit, after "ApplicationClosed": the kiosk writer writes what is queued and
  // stops, the relay saves its unsent events and stops; both threads are joined.
  static void Stop();

  // Folds the entry into the edit log; true when the entry is to be posted.
  static bool CustomDunmoorProcessing(std::string_view log, std::string_view data);
  // Engine analytics event for "CreateStage", "LevelCompleted", "SkipLevel" and "ShowHint".
  static void PostToWeb(int levelNumber, std::string_view logReason);
  static void PostToFile(std::string_view version, std::string_view userName, std::string_view stage,
                         std::string_view logReason, std::string_view data, std::int64_t utcNow);

  // The run clock (monotonic seconds): first use of the service, then
  // "ApplicationStarted".
  static double applicationStartedTime();

  // Stops the writer and restores every field and seam default.
  static void ResetForTests();

 private:
  static std::int64_t UniqueStamp();
};
