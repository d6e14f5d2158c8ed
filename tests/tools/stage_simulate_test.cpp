// The simulate command refuses what the simulation can't play, before playing.
#include "tools/stage_simulate.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/files.h"
#include "tests/support/temp_dir.h"

namespace {

// The first case has two rows of 402 cells: 400 dashes plus two more characters. In the second,
// the first row sets a width of 3, so 3 of the 300 belts in the next row fit and 297 lie outside.
TEST(StageSimulate, RefusesBoardsBeyondTheLargestAndPiecesOffTheBoard) {
  testing_support::TempDir dir;
  const std::string wide(400, '-');
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } const cases[] = {
      {"wide", "'" + wide + "\"\n" + wide + "-I\n", "board of 2 x 402 exceeds the largest board, 63 x 101"},
      {"long second row", "'-\"\n" + std::string(300, 'I') + "\n", "297 pieces lie outside the 2 x 3 board"},
  };
  for (const Case& c : cases) {
    const auto file = dir / (std::string(c.name) + ".txt");
    ASSERT_TRUE(engine::Files::WriteAllAtomic(file, c.text));
    // Each round must end its capture with GetCapturedStderr, because the test library allows only
    // one capture of a stream at a time.
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SimulateCommand({file.string()}), 2) << c.name;
    // A generous limit that catches a command which starts playing such a board before refusing
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
  }
}

// The stage is three cells wide and the layout five. The belt at column 1 joins oven and exit; the
// one at column 4 is dropped with a message on stderr, and the command still exits with 0.
TEST(StageSimulate, LayoutBeltsOffTheBoardAreSkipped) {
  testing_support::TempDir dir;
  ASSERT_TRUE(engine::Files::WriteAllAtomic(dir / "_S.txt", "WinOrder: 1; Plain\n'-\"\n"));
  ASSERT_TRUE(engine::Files::WriteAllAtomic(dir / "L.txt", "-I--I\n"));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(SimulateCommand({(dir / "_S.txt").string(), "--layout", (dir / "L.txt").string(), "--steps", "20"}), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("layout belt at 4, 0 skipped: it lies off the board"), std::string::npos) << err;
  EXPECT_NE(out.find("\"result\":8"), std::string::npos) << out;  // won with the belt that fits
}

}  // namespace
