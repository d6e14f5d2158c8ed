/*
 * Checks how kiosk lines get from WriteEntry to disk: one file per line, named by its stamp,
 * written by a background writer that wakes periodically. Some tests use real files in a temporary
 * working directory, others a recording sink that can be told to fail. Stop writes what is still
 * queued and joins the writer, so tests call it before they look at the result. A later entry
 * starts the writing again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "achievements/kiosk_log_writer.h"
#include "analytics_fixture.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

namespace {

using analytics_testing::AnalyticsTest;

// Runs the test in a fresh working directory, since the kiosk files are
// relative to it.
class KioskFiles : public AnalyticsTest {
 protected:
  // The old directory is saved before the change, because TearDown has to return to it.
  void SetUp() override {
    AnalyticsTest::SetUp();
    AnalyticsServices::SetKioskFileSink(nullptr);  // the real files
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    SetKiosk(true, true);
  }
  // The base goes first, so anything it still writes by relative path lands in the temporary
  // directory. The process then leaves that directory before dir_ is destroyed.
  void TearDown() override {
    AnalyticsTest::TearDown();
    std::filesystem::current_path(previous_);
  }

  // Every file of the run, by name, with its text.
  std::vector<std::pair<std::string, std::string>> Written() {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      if (!entry.is_regular_file()) continue;
      // The generic form has '/' on every platform, so the expected names can be written one way.
      std::string name = std::filesystem::relative(entry.path(), dir_.path()).generic_string();
      found.emplace_back(name, *engine::Files::ReadAll(entry.path()));
    }
    // Directory iteration has no fixed order. Sorting by name gives stamp order as long as the
    // stamps have equally many digits.
    std::sort(found.begin(), found.end());
    return found;
  }

  testing_support::TempDir dir_;
  std::filesystem::path previous_;
};

// The clock is fixed, so the stamps come out as t, t + 1 and t + 2. Without that step the three
// entries would share one file name.
TEST_F(KioskFiles, EqualTimesGiveOneFilePerEntryInOrder) {
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StopSimulation);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::FeedbackGood);
  DunmoorAnalytics::Stop();
  std::int64_t t = facts->fixed.ticks;
  auto written = Written();
  ASSERT_EQ(written.size(), 3u);
  const char* reasons[] = {"StartSimulation", "StopSimulation", "FeedbackGood"};
  for (int i = 0; i < 3; ++i) {
    std::string stamp = std::to_string(t + i);
    EXPECT_EQ(written[i].first, "Analytics/" + stamp + ".txt");
    // The two separators in a row enclose the empty log field.
    EXPECT_EQ(written[i].second, std::string("3=+=host/player=+=[None]=+=") + reasons[i] + "=+==+=" + stamp);
  }
}

// Host, user and stage hold path parts and even the field separator. They go into the line
// unchanged, while the file name is built from the stamp's digits alone. The belt edit posts
// nothing, hence two files for three entries.
TEST_F(KioskFiles, NamesFromOutsideNeverChooseTheFileName) {
  facts->hostName = "kiosk=+=../../escape";
  facts->userName = "../user/=+=9";
  SetStage("../Stage=+=/..=+=7");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::AddConveyorBelt, "1,1,Up");
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::ShowHint);
  DunmoorAnalytics::Stop();
  auto written = Written();
  ASSERT_EQ(written.size(), 2u);
  for (const auto& [name, text] : written) {
    EXPECT_TRUE(std::regex_match(name, std::regex("Analytics/[0-9]+\\.txt"))) << name;
    EXPECT_NE(text.find("kiosk=+=../../escape/../user/=+=9=+=../Stage=+=/..=+=7"), std::string::npos) << text;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "escape"));
}

TEST_F(KioskFiles, StopRightAfterABurstWritesEveryLineBeforeTheJoin) {
  constexpr int kEntries = 200;
  for (int i = 0; i < kEntries; ++i) DunmoorAnalytics::WriteEntry(DunmoorAnalytics::SpeedUpSimulation);
  DunmoorAnalytics::Stop();
  auto written = Written();
  ASSERT_EQ(written.size(), static_cast<std::size_t>(kEntries));
  // Each entry moves the stamp up by one, so the last of the 200 files is named by the first stamp
  // plus 199.
  EXPECT_EQ(written.back().first, "Analytics/" + std::to_string(facts->fixed.ticks + kEntries - 1) + ".txt");
}

TEST_F(KioskFiles, AnUnwritableFolderLosesTheLinesWithOneWarning) {
  // A plain file where the folder should be: even root can't write into it.
  std::ofstream(dir_ / "Analytics") << "not a folder";
  engine::LogCapture log;
  // Two batches: the writer wakes once between them.
  for (int i = 0; i < 5; ++i) DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  // Waiting a little longer than one period lets the first batch fail on its own. The second batch
  // then meets the same failure, and the count of one shows that the warning isn't repeated.
  std::this_thread::sleep_for(KioskLogWriter::kPeriod + std::chrono::milliseconds(200));
  for (int i = 0; i < 5; ++i) DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StopSimulation);
  DunmoorAnalytics::Stop();
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Could not create the folder Analytics"));
  EXPECT_EQ(Written().size(), 1u);  // the stand-in file only
}

// Three failing lines give one warning. After the recovery there is just the new line, so the
// failed ones are lost and not retried, and the success itself adds no warning.
TEST_F(AnalyticsTest, FailingFilesWarnOnceUntilAWriteWorksAgain) {
  SetKiosk(true, true);
  engine::LogCapture log;
  files->failFiles = true;
  for (int i = 0; i < 3; ++i) DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  DunmoorAnalytics::Stop();
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  files->failFiles = false;
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  DunmoorAnalytics::Stop();
  EXPECT_EQ(files->appends().size(), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
}

// Stop isn't called before the check, so only the writer's own wake-up can deliver the line.
// Polling for up to three periods leaves room for a slow machine and still ends early on a quick
// one.
TEST_F(AnalyticsTest, LinesReachTheDiskWithinAboutASecond) {
  SetKiosk(true, true);
  DunmoorAnalytics::WriteEntry(DunmoorAnalytics::StartSimulation);
  auto deadline = std::chrono::steady_clock::now() + 3 * KioskLogWriter::kPeriod;
  while (files->appends().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(files->appends().size(), 1u);
}

}  // namespace
