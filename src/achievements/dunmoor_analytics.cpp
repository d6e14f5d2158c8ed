/*
 * Turns the game's log reasons into kiosk file lines or engine events. WriteEntry is the way in:
 * it passes a completed game to the relay, then lets CustomDunmoorProcessing decide whether the
 * entry is posted at all. Edits are not posted one by one; they collect in RunningData, each with
 * a tick that Update advances, and leave with a later entry. The run clock, the user name and the
 * file writer live in one shared state, which Stop and the reset wind down.
 */
#include "achievements/dunmoor_analytics.h"

#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

#include "achievements/analytics_relay.h"
#include "achievements/analytics_services.h"
#include "achievements/analytics_time_text.h"
#include "achievements/kiosk_log_writer.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/online_services.h"
#include "save/save_services.h"

namespace {

constexpr std::string_view kTag = "Analytics";
constexpr std::string_view kNoStage = "[None]";

struct RunState {
  std::optional<double> startedTime;
  std::unique_ptr<KioskLogWriter> writer;
  // Machine and user names, read once: the user name comes from the account
  // database, a file the main thread should not read per entry.
  std::optional<std::string> user;
};

RunState& R() {
  static RunState state;
  return state;
}

// "x,y,Right" -> "x,y,R"; "None" and anything unknown stay as they are.
std::string ShortenOrientation(std::string_view data) {
  // The comma stays with the head. Data without a comma is taken whole as the name, so "Right"
  // alone becomes "R".
  std::size_t comma = data.rfind(',');
  std::string_view head = comma == std::string_view::npos ? std::string_view() : data.substr(0, comma + 1);
  std::string_view name = comma == std::string_view::npos ? data : data.substr(comma + 1);
  std::string_view shortName = name;
  if (name == "Right") shortName = "R";
  else if (name == "Left") shortName = "L";
  else if (name == "Up") shortName = "U";
  else if (name == "Down") shortName = "D";
  std::string out;
  out.reserve(data.size());
  out.append(head);
  out.append(shortName);
  return out;
}

// The edit entry's prefix, or none for a reason that is not an edit.
std::optional<std::string_view> EditPrefix(std::string_view reason) {
  if (reason == DunmoorAnalytics::AddConveyorBelt) return "C,";
  if (reason == DunmoorAnalytics::AddTrailingConveyorBelt) return "T,";
  if (reason == DunmoorAnalytics::RotateConveyorBelt) return "R,";
  if (reason == DunmoorAnalytics::DeleteConveyorBelt) return "D,";
  if (reason == DunmoorAnalytics::UndoConveyorBelt) return "Z,";
  if (reason == DunmoorAnalytics::RedoConveyorBelt) return "Y,";
  return std::nullopt;
}

void Trim(std::string& text) {
  // Only the ends are trimmed: ";C,3,4,R,12; " becomes "C,3,4,R,12", and separators between edits
  // stay.
  constexpr std::string_view kTrimmed = " ;|";
  std::size_t end = text.find_last_not_of(kTrimmed);
  if (end == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(end + 1);
  text.erase(0, text.find_first_not_of(kTrimmed));
}

double Now() { return engine::Application::systemFacts().MonotonicSeconds(); }

const std::string& User() {
  if (!R().user) {
    const engine::ISystemFacts& facts = engine::Application::systemFacts();
    R().user = facts.HostName() + "/" + facts.UserName();
  }
  return *R().user;
}

void StopWriter() {
  // Once the writer is gone, the next kiosk line makes a new one.
  if (R().writer) R().writer->Stop();
  R().writer.reset();
}

}  // namespace

void DunmoorAnalytics::Start() {
  // Asked for its side effect: the names are read now, so that no later entry has to wait for
  // them.
  User();
  SaveServices::SetAnalyticsWriter([](const std::string& entry) { WriteEntry(entry); });
}

double DunmoorAnalytics::applicationStartedTime() {
  if (!R().startedTime) R().startedTime = Now();
  return *R().startedTime;
}

void DunmoorAnalytics::WriteEntry(std::string_view logReason) { WriteEntry(logReason, {}); }

void DunmoorAnalytics::WriteEntry(std::string_view logReason, std::string_view data) {
  applicationStartedTime();  // the run clock starts at the service's first use
  if (logReason == GameCompleted) {
    // This has its own try block, so a missing relay or a failed track is logged and the entry
    // still goes through the normal path below.
    try {
      AnalyticsRelay* relay = AnalyticsRelay::Instance();
      if (!relay) throw std::runtime_error("No analytics relay exists.");
      relay->Track(Actions::GameCompleted);
    } catch (const std::exception& e) {
      engine::Log::Error(kTag, fmt::format("Got exception when trying to log AnalyticsRelay action. {0}", e.what()));
    }
  }
  // A failure here loses this entry only; the game goes on.
  try {
    if (!CustomDunmoorProcessing(logReason, data)) return;
    AnalyticsServices::CurrentStage current = AnalyticsServices::Stage();
    std::string_view stage = current.stageName ? std::string_view(*current.stageName) : kNoStage;
    // Worlds count from 1 and take 12 numbers each: world 2, stage 3 gives (2 - 1) * 12 + 3 = 15.
    int levelNumber = (current.worldNumber - 1) * 12 + current.stageNumber;
    std::int64_t stamp = UniqueStamp();
    AnalyticsServices::KioskFlags kiosk = AnalyticsServices::Kiosk();
    if (kiosk.isActive && kiosk.recordAnalytics) {
      PostToFile(KioskLineVersion, User(), stage, logReason, RunningData, stamp);
    } else {
      PostToWeb(levelNumber, logReason);
    }
  } catch (const std::exception&) {
  }
}

std::int64_t DunmoorAnalytics::UniqueStamp() {
  // Two entries that read the same clock value get different stamps: if 500 is taken, the second
  // becomes 501.
  std::int64_t stamp = engine::Application::systemFacts().UtcNowTicks();
  while (utcHash.contains(stamp)) ++stamp;
  utcHash.insert(stamp);
  return stamp;
}

bool DunmoorAnalytics::CustomDunmoorProcessing(std::string_view log, std::string_view data) {
  // The clearing waits until now because WriteEntry reads RunningData after this method returns;
  // clearing at once would empty the line being posted. It also has to precede the next test, so
  // that a ResetConveyors right after a completed level finds no data and is dropped.
  if (ClearRunningDataNextEntry) {
    RunningData.clear();
    ClearRunningDataNextEntry = false;
  }
  if (log == CleanupObjects || log == CleanupHistory || (log == ResetConveyors && RunningData.empty())) return false;
  if (log == CreateStage) {
    TicksSinceLevelCreation = 0;
    // With -1 the first entry of the new stage can keep tick 0. A second one in the same frame
    // then finds 0 >= 0 and gets 1.
    PreviousTicksSinceLevelCreation = -1;
    RunningData.clear();
    return AnalyticsServices::Stage().stageName.has_value();
  }
  // Successive entries get strictly increasing ticks, also within one frame.
  if (PreviousTicksSinceLevelCreation >= TicksSinceLevelCreation &&
      PreviousTicksSinceLevelCreation < std::numeric_limits<std::int32_t>::max()) {
    TicksSinceLevelCreation = PreviousTicksSinceLevelCreation + 1;
  }
  PreviousTicksSinceLevelCreation = TicksSinceLevelCreation;

  if (std::optional<std::string_view> prefix = EditPrefix(log)) {
    RunningData += *prefix;
    if (log == DeleteConveyorBelt) {
      // A deletion's data is added unchanged, so "3,4" at tick 12 gives "D,3,4,12;". Adding a belt
      // with "3,4,Right" gives "C,3,4,R,12;", and an undo has no data: "Z,12;".
      RunningData += data;
      RunningData += ',';
    } else if (log != UndoConveyorBelt && log != RedoConveyorBelt) {
      RunningData += ShortenOrientation(data);
      RunningData += ',';
    }
    RunningData += std::to_string(TicksSinceLevelCreation);
    RunningData += ';';
    return false;
  }
  if (log == ApplicationClosed) {
    std::string span = FormatTimeSpan(Now() - applicationStartedTime());
    // The bar sets the run time apart from edits not yet posted; without edits the span stands
    // alone.
    if (!RunningData.empty()) RunningData += '|';
    RunningData += span;
  }
  // This replaces the start time that WriteEntry set at the first use, so the run is measured from
  // here.
  if (log == ApplicationStarted) R().startedTime = Now();
  if (log == ResetConveyors || log == SkipLevel || log == GoToDonutBox || log == LevelCompleted) {
    ClearRunningDataNextEntry = true;
  } else {
    Trim(RunningData);
  }
  return true;
}

void DunmoorAnalytics::PostToWeb(int levelNumber, std::string_view logReason) {
  // Only these four reasons reach the engine's analytics; others end here without an event.
  if (logReason != CreateStage && logReason != LevelCompleted && logReason != SkipLevel && logReason != ShowHint) {
    return;
  }
  try {
    AnalyticsServices::PostEngineEvent(std::string(logReason), {{"LevelNumber", levelNumber}});
  } catch (const std::exception&) {
  }
}

void DunmoorAnalytics::PostToFile(std::string_view version, std::string_view userName, std::string_view stage,
                                  std::string_view logReason, std::string_view data, std::int64_t utcNow) {
  std::string line;
  // The 40 extra characters cover five separators of 3 and a stamp of at most 20, so the line is
  // built without growing.
  line.reserve(version.size() + userName.size() + stage.size() + logReason.size() + data.size() + 40);
  for (std::string_view part : {version, userName, stage, logReason, data}) {
    line.append(part);
    // A separator follows each part even when it is empty, so the stamp stays the sixth field of a
    // line without running data.
    line.append("=+=");
  }
  line.append(std::to_string(utcNow));
  // The sink is fetched when the writer is made, so a test has to set its own before the first
  // kiosk line.
  if (!R().writer) R().writer = std::make_unique<KioskLogWriter>(AnalyticsServices::KioskFileSink());
  R().writer->Post(utcNow, std::move(line));
}

void DunmoorAnalytics::Update() {
  // A kiosk left on one stage for over a year must not overflow the count.
  if (TicksSinceLevelCreation < std::numeric_limits<std::int32_t>::max()) TicksSinceLevelCreation += 1;
}

void DunmoorAnalytics::Stop() {
  StopWriter();
  if (AnalyticsRelay* relay = AnalyticsRelay::Instance()) relay->StopClient();
  engine::Analytics::Flush();
}

void DunmoorAnalytics::ResetForTests() {
  // The writer is stopped before the services are reset below, because the seams may only change
  // while no writer thread runs.
  StopWriter();
  engine::Analytics::Flush();
  R() = RunState{};
  RunningData.clear();
  TicksSinceLevelCreation = 0;
  PreviousTicksSinceLevelCreation = -1;
  ClearRunningDataNextEntry = false;
  utcHash.clear();
  AnalyticsServices::ResetForTests();
}
