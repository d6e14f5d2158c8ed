/*
 * Drives the static analytics log through WriteEntry and checks both the text it gathers and where
 * each entry ends up. Edits only append short records, stamped with a tick, to RunningData; other
 * reasons may post that text as a kiosk line, send an engine event or do nothing. The log, the
 * tick counter and the last used tick are static state shared by the calls, so the order of
 * entries and frames decides the expected text. CreateStage restarts all three. The last test
 * covers the formatting of the run time that ApplicationClosed adds.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>

#include "achievements/analytics_time_text.h"
#include "analytics_fixture.h"
#include "engine/core/log.h"
#include "save/save_services.h"

namespace {

using analytics_testing::AnalyticsTest;
using analytics_testing::Fields;

// One edit as the caller passes it, and the whole of RunningData expected after it at tick 12.
struct EditCase {
  std::string_view reason;
  std::string data;
  std::string appended;
};

class EditEntries : public AnalyticsTest, public ::testing::WithParamInterface<EditCase> {};

// CreateStage sets the tick to 0, so twelve frames later the edit is stamped 12. Its own kiosk
// line is the only one, which shows that edits stay in the log until another reason posts them.
TEST_P(EditEntries, AppendExactTextAndPostNothing) {
  SetKiosk(true, true);
  SetStage("Stage 1-1");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  Frames(12);
  DunmoorAnalytics::WriteEntry(GetParam().reason, GetParam().data);
  EXPECT_EQ(DunmoorAnalytics::RunningData, GetParam().appended);
  std::vector<std::string> lines = KioskLines();
  ASSERT_EQ(lines.size(), 1u);  // CreateStage only
  EXPECT_EQ(Fields(lines[0])[3], "CreateStage");
}

// A record is a letter for the reason, the data, the tick and a ';'. A direction shrinks to its
// first letter, but "None" stays whole. Undo and redo have no data, so their tick follows the
// letter directly.
INSTANTIATE_TEST_SUITE_P(
    EveryEditReason, EditEntries,
    ::testing::Values(EditCase{DunmoorAnalytics::AddConveyorBelt, "3,4,Up", "C,3,4,U,12;"},
                      EditCase{DunmoorAnalytics::AddConveyorBelt, "2,2,Right", "C,2,2,R,12;"},
                      EditCase{DunmoorAnalytics::AddTrailingConveyorBelt, "0,1,Down", "T,0,1,D,12;"},
                      EditCase{DunmoorAnalytics::RotateConveyorBelt, "5,6,Left", "R,5,6,L,12;"},
                      EditCase{DunmoorAnalytics::AddConveyorBelt, "7,8,None", "C,7,8,None,12;"},
                      EditCase{DunmoorAnalytics::DeleteConveyorBelt, "3,4", "D,3,4,12;"},
                      EditCase{DunmoorAnalytics::UndoConveyorBelt, "", "Z,12;"},
                      EditCase{DunmoorAnalytics::RedoConveyorBelt, "", "Y,12;"}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      // The index keeps the names unique, as AddConveyorBelt appears three times and gtest rejects
      // duplicate names.
      return std::string(info.param.reason) + "_" + std::to_string(info.index);
    });

// An entry whose tick is not above the last used one moves to the next: after five frames the
// three edits get 5, 6 and 7. This keeps their order readable from the ticks alone.
TEST_F(AnalyticsTest, EntriesOfOneFrameGetIncreasingTicks) {
  SetStage("Stage 1-1");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  Frames(5);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,1,Up");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "2,1,Up");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::UndoConveyorBelt);
  EXPECT_EQ(DunmoorAnalytics::RunningData, "C,1,1,U,5;C,2,1,U,6;Z,7;");
}

// At the top of the 32-bit range neither the frame nor the step to a free tick may wrap to a
// negative number. The second entry therefore repeats the tick of the first, the one case here
// where ticks don't increase.
TEST_F(AnalyticsTest, TicksStopAtTheLargestCountInsteadOfOverflowing) {
  DunmoorAnalytics::TicksSinceLevelCreation = std::numeric_limits<std::int32_t>::max();
  Frames(1);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::UndoConveyorBelt);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::RedoConveyorBelt);
  EXPECT_EQ(DunmoorAnalytics::RunningData, "Z,2147483647;Y,2147483647;");
}

// The restart happens even without a stage; only the post depends on one. The last used tick goes
// back to -1, so that an entry at tick 0 still counts as later and keeps 0.
TEST_F(AnalyticsTest, CreateStageRestartsTheLogAndPostsOnlyWithAStage) {
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,1,Up");
  Frames(9);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);  // no current stage
  EXPECT_EQ(DunmoorAnalytics::RunningData, "");
  EXPECT_EQ(DunmoorAnalytics::TicksSinceLevelCreation, 0);
  EXPECT_EQ(DunmoorAnalytics::PreviousTicksSinceLevelCreation, -1);
  EXPECT_TRUE(events.empty());
  SetStage("Stage 2-5", 2, 5);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "CreateStage");
  // Stage 2-5 gives 17 and stage 3-4 gives 28 in the routing test; both fit (first - 1) * 12 +
  // second.
  EXPECT_EQ(events[0].parameters, (nlohmann::json{{"LevelNumber", 17}}));
}

// The entry is dropped before it takes a tick: the last used one is still -1 and the counter still
// shows the three frames. An empty log means that there were no edits to report.
TEST_F(AnalyticsTest, ResetConveyorsWithAnEmptyLogIsDropped) {
  SetKiosk(true, true);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  Frames(3);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ResetConveyors);
  EXPECT_EQ(DunmoorAnalytics::TicksSinceLevelCreation, 3);
  EXPECT_EQ(DunmoorAnalytics::PreviousTicksSinceLevelCreation, -1);
  EXPECT_TRUE(KioskLines().empty());
}

TEST_F(AnalyticsTest, ResetConveyorsWithEditsIsPostedAndTheNextEntryStartsEmpty) {
  SetKiosk(true, true);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  Frames(4);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,2,Up");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ResetConveyors);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  std::vector<std::string> lines = KioskLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(Fields(lines[0])[3], "ResetConveyors");
  // This line keeps the edit's closing ';', whereas a StartSimulation line carries the log with it
  // trimmed.
  EXPECT_EQ(Fields(lines[0])[4], "C,1,2,U,4;");
  EXPECT_EQ(Fields(lines[1])[3], "StartSimulation");
  EXPECT_EQ(Fields(lines[1])[4], "");
}

// These reasons only mark the log for clearing. The text is still there right after them, and the
// next entry, here an edit, empties it before adding its own record. Only the first two characters
// are compared because the ticks differ from pass to pass.
TEST_F(AnalyticsTest, ClearingReasonsEmptyTheLogBeforeTheNextEntryOfAnyKind) {
  for (std::string_view reason : {DunmoorAnalytics::LevelCompleted, DunmoorAnalytics::SkipLevel,
                                  DunmoorAnalytics::GoToDonutBox}) {
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,2,Up");
    DunmoorAnalytics::WriteEntry(reason);
    EXPECT_EQ(DunmoorAnalytics::RunningData.substr(0, 2), "C,") << reason;
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::RedoConveyorBelt);
    EXPECT_EQ(DunmoorAnalytics::RunningData.substr(0, 2), "Y,") << reason;
    // Restarts the log, so that the next reason in the loop begins with an empty one.
    DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  }
}

// Posting trims the stored log itself, not just the text sent out. The next edit is then joined
// without a separator: "12" is followed directly by "C".
TEST_F(AnalyticsTest, APostedEntryTrimsTheLogSoTheNextEditFollowsDirectly) {
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CreateStage);
  Frames(12);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "3,4,Up");
  EXPECT_EQ(DunmoorAnalytics::RunningData, "C,3,4,U,12;");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  EXPECT_EQ(DunmoorAnalytics::RunningData, "C,3,4,U,12");
  // StartSimulation came in the same frame as the edit and moved the counter from 12 to 13, so 17
  // more frames reach 30.
  Frames(30 - 13);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "4,4,Right");
  EXPECT_EQ(DunmoorAnalytics::RunningData, "C,3,4,U,12C,4,4,R,30;");
}

// Without a CreateStage the edit gets tick 0. The cleanup entries add no record, take no tick and
// post nothing, so two frames later the counter reads 2.
TEST_F(AnalyticsTest, CleanupReasonsAreDropped) {
  SetKiosk(true, true);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,2,Up");
  Frames(2);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CleanupHistory);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::CleanupObjects);
  EXPECT_EQ(DunmoorAnalytics::RunningData, "C,1,2,U,0;");
  EXPECT_EQ(DunmoorAnalytics::TicksSinceLevelCreation, 2);
  EXPECT_TRUE(KioskLines().empty());
}

TEST_F(AnalyticsTest, ApplicationClosedAppendsTheRunTimeOnTheMonotonicClock) {
  facts->monotonic = 100;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationStarted);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,2,Up");
  facts->monotonic = 165.25;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationClosed);
  // Only the ends are trimmed, so the edit's ";" stays before the "|".
  EXPECT_EQ(DunmoorAnalytics::RunningData, "C,1,2,U,1;|00:01:05.2500000");

  // With an empty log the run time stands alone, without the "|". The start is still 100, so 200
  // gives 100 seconds, or 00:01:40.
  DunmoorAnalytics::RunningData.clear();
  facts->monotonic = 200;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationClosed);
  EXPECT_EQ(DunmoorAnalytics::RunningData, "00:01:40");
}

// No ApplicationStarted is written here, so the first entry, at 50, fixes the start and closing at
// 53 gives three seconds.
TEST_F(AnalyticsTest, TheRunClockStartsAtTheFirstUseOfTheService) {
  facts->monotonic = 50;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  facts->monotonic = 53;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ApplicationClosed);
  EXPECT_EQ(DunmoorAnalytics::RunningData, "00:00:03");
}

enum class Outcome { FileLine, EngineEvent, Nothing };

struct RouteCase {
  bool kioskActive;
  bool recordAnalytics;
  bool stageCurrent;
  std::string_view reason;
  Outcome outcome;
};

class Routing : public AnalyticsTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, PostsToTheKioskFileTheEngineOrNowhere) {
  const RouteCase& c = GetParam();
  SetKiosk(c.kioskActive, c.recordAnalytics);
  if (c.stageCurrent) SetStage("Stage 3-4", 3, 4);
  // The belt edit is the one reason in the table that needs data in the "x,y,direction" form.
  DunmoorAnalytics::WriteEntry(c.reason, c.reason == DunmoorAnalytics::AddConveyorBelt ? "1,1,Up" : "");
  std::vector<std::string> lines = KioskLines();
  switch (c.outcome) {
    case Outcome::FileLine:
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(Fields(lines[0])[3], c.reason);
      EXPECT_TRUE(events.empty());
      break;
    case Outcome::EngineEvent:
      EXPECT_TRUE(lines.empty());
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].name, c.reason);
      // Without a current stage the event still goes out, with level 1.
      EXPECT_EQ(events[0].parameters, (nlohmann::json{{"LevelNumber", c.stageCurrent ? 28 : 1}}));
      break;
    case Outcome::Nothing:
      EXPECT_TRUE(lines.empty());
      EXPECT_TRUE(events.empty());
      break;
  }
}

// A kiosk that is active and recording takes lifecycle, simulation and feedback reasons alike, but
// no edits. In the other kiosk states the engine gets only level events and hints, and the rest is
// dropped. CreateStage without a stage goes nowhere in either case, while LevelCompleted needs no
// stage.
INSTANTIATE_TEST_SUITE_P(
    KioskAndReasons, Routing,
    ::testing::Values(RouteCase{true, true, true, DunmoorAnalytics::LevelCompleted, Outcome::FileLine},
                      RouteCase{true, true, true, DunmoorAnalytics::StartSimulation, Outcome::FileLine},
                      RouteCase{true, true, false, DunmoorAnalytics::FeedbackBad, Outcome::FileLine},
                      RouteCase{true, true, true, DunmoorAnalytics::AddConveyorBelt, Outcome::Nothing},
                      RouteCase{true, true, false, DunmoorAnalytics::CreateStage, Outcome::Nothing},
                      RouteCase{true, false, true, DunmoorAnalytics::LevelCompleted, Outcome::EngineEvent},
                      RouteCase{true, false, true, DunmoorAnalytics::StartSimulation, Outcome::Nothing},
                      RouteCase{false, true, true, DunmoorAnalytics::ShowHint, Outcome::EngineEvent},
                      RouteCase{false, false, true, DunmoorAnalytics::CreateStage, Outcome::EngineEvent},
                      RouteCase{false, false, false, DunmoorAnalytics::CreateStage, Outcome::Nothing},
                      RouteCase{false, false, true, DunmoorAnalytics::SkipLevel, Outcome::EngineEvent},
                      RouteCase{false, false, false, DunmoorAnalytics::LevelCompleted, Outcome::EngineEvent},
                      RouteCase{false, false, true, DunmoorAnalytics::FeedbackGood, Outcome::Nothing},
                      RouteCase{false, false, true, DunmoorAnalytics::ApplicationStarted, Outcome::Nothing},
                      RouteCase{false, false, true, DunmoorAnalytics::GameCompleted, Outcome::Nothing}),
    [](const ::testing::TestParamInfo<RouteCase>& info) {
      const RouteCase& c = info.param;
      // The recording flag is left out of the name when the kiosk is off; the reason and stage
      // parts still keep those names apart.
      std::string kiosk = !c.kioskActive ? "KioskOff" : c.recordAnalytics ? "KioskRecording" : "KioskNotRecording";
      return kiosk + (c.stageCurrent ? "_Stage_" : "_NoStage_") + std::string(c.reason);
    });

// The fields are joined by "=+=", and a missing stage is written as [None]. Feedback doesn't clear
// the log, so both lines carry the same edit. The clock stands still, yet the second stamp is one
// higher, since no two lines may share a stamp.
TEST_F(AnalyticsTest, TheKioskLineCarriesVersionUserStageReasonLogAndStamp) {
  SetKiosk(true, true);
  SetStage("Stage 1-2", 1, 2);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "3,4,Up");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  SetStage(std::nullopt);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::FeedbackGood);
  std::int64_t t = facts->fixed.ticks;
  EXPECT_EQ(KioskLines(),
            (std::vector<std::string>{"3=+=host/player=+=Stage 1-2=+=StartSimulation=+=C,3,4,U,0=+=" + std::to_string(t),
                                      "3=+=host/player=+=[None]=+=FeedbackGood=+=C,3,4,U,0=+=" +
                                          std::to_string(t + 1)}));
}

// The missing relay costs only the relay action: the error is logged and the kiosk line is written
// all the same.
TEST_F(AnalyticsTest, GameCompletedWithoutARelayIsLoggedAndStillPosted) {
  SetKiosk(true, true);
  engine::LogCapture log;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::GameCompleted);
  EXPECT_TRUE(log.Contains(engine::LogType::Error,
                           "Got exception when trying to log AnalyticsRelay action. No analytics relay exists."));
  std::vector<std::string> lines = KioskLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Fields(lines[0])[3], "GameCompleted");
}

TEST_F(AnalyticsTest, StartInstallsTheSaveSubsystemsWriter) {
  SetKiosk(true, true);
  DunmoorAnalytics::Start();
  SaveServices::WriteAnalyticsEntry("ApplicationStartedForFirstTime");
  // The writer is global, so it is removed here to keep it from outliving the test.
  SaveServices::SetAnalyticsWriter(nullptr);
  std::vector<std::string> lines = KioskLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Fields(lines[0])[3], "ApplicationStartedForFirstTime");
}

// Days appear only when there are any, set off by a dot, and the fraction has either seven digits
// or none. So 86400 + 3661.25 seconds is one day, 1:01:01 and a quarter, and the sign stands once
// in front of the whole.
TEST(TimeSpanText, Forms) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "00:00:00"},
      {59.0, "00:00:59"},
      {86400 + 2 * 3600 + 3 * 60 + 4.5, "1.02:03:04.5000000"},
      {-1, "-00:00:01"},
      {-(86400 + 3661.25), "-1.01:01:01.2500000"},
      {0.0000001, "00:00:00.0000001"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatTimeSpan(seconds), text) << seconds;
}

}  // namespace
