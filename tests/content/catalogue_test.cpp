// The shipped catalogue against every content check that runs without the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/content_checks.h"

namespace {

// Reads the content folder once for the suite and hands the same catalogue to a different check in
// each test. A check returns a list of problems, and an empty list is a pass; otherwise the
// failure message prints one line per problem. The tests share the static catalogue and read
// problems, so a test must leave both unchanged.
class ShippedCatalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    catalogue_ = new Catalogue(ReadCatalogue(GLAZE_CONTENT_DIR, readProblems_));
  }
  static void TearDownTestSuite() {
    delete catalogue_;
    catalogue_ = nullptr;
  }

  static std::string Describe(const std::vector<StageProblem>& problems) {
    std::string text;
    for (const StageProblem& p : problems) text += p.stage + ": " + std::string(SeverityName(p.severity)) + ": " + p.text + "\n";
    return text;
  }

  // The ASSERT returns from this helper alone, after the caller has already run its check. It
  // makes an unread catalogue fail with the read problems instead of passing on an empty list.
  static void ExpectClean(const std::vector<StageProblem>& problems) {
    ASSERT_TRUE(catalogue_->loaded) << Describe(readProblems_);
    EXPECT_TRUE(problems.empty()) << Describe(problems);
  }

  static inline Catalogue* catalogue_ = nullptr;
  static inline std::vector<StageProblem> readProblems_;
};

TEST_F(ShippedCatalogue, HasTwelveWorldsOfTwelveStagesTheTitleMenuAndTwoDemoWorlds) {
  // A catalogue can load and still have read problems; this is the test that fails on them.
  EXPECT_TRUE(readProblems_.empty()) << Describe(readProblems_);
  ExpectClean(CheckShape(*catalogue_));
}

TEST_F(ShippedCatalogue, EveryStageValidatesWithoutErrorsOrWarnings) { ExpectClean(CheckValidation(*catalogue_)); }

TEST_F(ShippedCatalogue, BoardsHintsAndSolutionsKeepTheirFramesAndLimits) { ExpectClean(CheckFrames(*catalogue_)); }

TEST_F(ShippedCatalogue, SolutionsWinAsDecidedAndHintsKeepTheirRules) { ExpectClean(CheckSolutions(*catalogue_)); }

TEST_F(ShippedCatalogue, MechanicsComeInTheirWorldsOrder) { ExpectClean(CheckMechanicsOrder(*catalogue_)); }

TEST_F(ShippedCatalogue, TitleRunsForeverMenuParsesAndDemoFlagsStand) { ExpectClean(CheckTitleMenuAndDemo(*catalogue_)); }

TEST_F(ShippedCatalogue, StageAchievementsNameShippedStagesAndLayoutAchievementsCanBeEarned) {
  ExpectClean(CheckAchievements(*catalogue_));
}

TEST_F(ShippedCatalogue, CommittedDifficultyReportIsFreshAndTheCurveRises) { ExpectClean(CheckDifficulty(*catalogue_)); }

}  // namespace
