// The built game program run as a person runs it: headless (also in kiosk
// mode) with a fresh data folder, and with a screenshot on the offscreen
// driver (a picture of the phone's portrait window that is not blank). Bad
// arguments are refused with the usage line.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// The program with `arguments`, its standard output and error together.
ProgramRun RunGame(const std::string& environment, const std::string& arguments) {
  const std::string command = environment + " '" GLAZE_GAME_PROGRAM "' --content-dir '" GLAZE_CONTENT_DIR "' " +
                              arguments + " 2>&1";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ShippedProgram : public ::testing::Test {
 protected:
  std::string DataDir() const { return "--data-dir '" + data.path().string() + "'"; }
  testing_support::TempDir data;
};

TEST_F(ShippedProgram, HeadlessBootsThroughTheLogoIntoTheGameScene) {
  const ProgramRun run = RunGame("", "--headless " + DataDir());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Entered scene Boot"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Entered scene MobileScene"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}

TEST_F(ShippedProgram, HeadlessKioskBootsThroughDemoBoot) {
  const ProgramRun run = RunGame("", "--headless --kiosk " + DataDir());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Entered scene DemoBoot"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Entered scene MobileScene"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(data / "Dunmoor_Local_Save")) << "the kiosk blocks saving";
}

struct Picture {
  int width = 0;
  int height = 0;
  // Distinct colours among every seventh pixel.
  std::size_t colours = 0;
};

std::optional<Picture> ReadPicture(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  std::set<unsigned> colours;
  for (int i = 0; i < w * h; i += 7) {
    const unsigned char* p = pixels + static_cast<std::size_t>(i) * 4;
    colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
  }
  stbi_image_free(pixels);
  return Picture{w, h, colours.size()};
}

class ShippedScreenshot : public ShippedProgram {
 protected:
  // The program on the offscreen driver with `option`, in which {} stands for
  // the picture's path; the picture it saved, checked for the window's size.
  std::optional<Picture> Shoot(std::string option) {
    const std::string path = (data / "shot.png").string();
    option.replace(option.find("{}"), 2, "'" + path + "'");
    const ProgramRun run = RunGame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", option + " " + DataDir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::optional<Picture> picture = ReadPicture(path);
    EXPECT_TRUE(picture) << "no picture at " << path;
    if (picture) {
      EXPECT_EQ(picture->width, 540);
      EXPECT_EQ(picture->height, 960);
    }
    return picture;
  }
};

// Four seconds in, the title with its factory: more than a few colours.
TEST_F(ShippedScreenshot, TheTitleFourSecondsInIsAPortraitPictureThatIsNotBlank) {
  const std::optional<Picture> picture = Shoot("--screenshot {} --frames 240");
  ASSERT_TRUE(picture);
  EXPECT_GT(picture->colours, 50u) << "the picture is (nearly) blank";
}

TEST_F(ShippedScreenshot, TheOtherSpellingTakesTheFrameCountFirst) { Shoot("--screenshot-after-frames 3 {}"); }

TEST_F(ShippedProgram, BadArgumentsAreRefusedWithTheUsage) {
  struct Case {
    const char* arguments;
    const char* says;
  };
  for (const Case& c : {Case{"--frames 0 --headless", "whole number"},
                        Case{"--content-dir /nonexistent/glazeworks-content --headless", "does not exist"},
                        Case{"--headless --screenshot shot.png", "needs the window"},
                        Case{"--frames 10", "counts frames"},
                        Case{"--no-such-option", "Unknown or incomplete argument"},
                        Case{"--screenshot-after-frames 10", "Unknown or incomplete argument"}}) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunGame("", std::string(c.arguments) + " " + DataDir());
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Usage: glazeworks"), std::string::npos) << run.output;
  }
}

}  // namespace
