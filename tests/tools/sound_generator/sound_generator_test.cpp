// Checks the clips the build generated, as the game will load them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

// Returns one clip path per line and skips blank lines; a last line without a newline still
// counts. An empty manifest gives an empty list, over which a loop would pass without checking
// anything, so callers that loop assert its size first.
std::vector<std::string> Manifest() {
  std::istringstream lines(Resources::LoadText("Audio/manifest"));
  std::vector<std::string> paths;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

// Takes the largest absolute sample, so negative swings count too. A clip without samples gives 0
// and fails the 0.3 threshold.
float Peak(const AudioClip& clip) {
  float peak = 0.0f;
  for (float v : clip.data()) peak = std::max(peak, std::fabs(v));
  return peak;
}

TEST(SoundGeneratorTest, EveryListedClipLoadsAndIsAudibleWithoutClipping) {
  std::vector<std::string> paths = Manifest();
  ASSERT_FALSE(paths.empty()) << "no manifest in " << Resources::GeneratedContentRoot();
  for (const std::string& path : paths) {
    auto clip = AudioClip::Load(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_GT(clip->samples(), 0) << path;
    // The two bounds work together: above 0.3 the clip is loud enough to hear, and up to 1.0 it
    // stays within full scale.
    EXPECT_GT(Peak(*clip), 0.3f) << path;
    EXPECT_LE(Peak(*clip), 1.0f) << path;
    EXPECT_LE(clip->frequency(), 22050) << path;
  }
}

TEST(SoundGeneratorTest, WorldTracksShareALengthOfWholeBeats) {
  // The loop has no upper bound and ends at the first number without a Thinking track. With tracks
  // for 5 worlds it stops at 6 and fails, reporting 5. A gap in the numbering ends it in the same
  // way, so later tracks can't hide a missing one.
  for (int world = 1;; ++world) {
    std::string prefix = "Audio/Music/World" + std::to_string(world);
    if (!Resources::FindFile(prefix + "Thinking", ".wav")) {
      // Every world's look names its own tracks.
      EXPECT_GT(world, 12) << "music for only " << world - 1 << " worlds generated";
      break;
    }
    auto thinking = AudioClip::Load(prefix + "Thinking");
    auto party = AudioClip::Load(prefix + "Party");
    ASSERT_TRUE(thinking && party) << prefix;
    EXPECT_EQ(thinking->samples(), party->samples()) << prefix;
    EXPECT_EQ(thinking->frequency(), party->frequency()) << prefix;
    // A beat lasts 0.75 s. At 22050 Hz that is 16537.5 samples, so 8 beats make 132300 samples, or
    // 6 s. One sample too many is about 0.00006 beats, far more than the tolerance, so the track
    // must end exactly on a beat.
    double beats = thinking->samples() / (0.75 * thinking->frequency());
    EXPECT_NEAR(beats, std::round(beats), 1e-9) << prefix;
    EXPECT_GE(beats, 8.0) << prefix;
    auto final = AudioClip::Load("Audio/Stingers/World" + std::to_string(world) + "FinalWin");
    ASSERT_NE(final, nullptr);
    EXPECT_GT(final->length(), 6.5f);
  }
}

// Looks only for names in the manifest. Whether the listed clips load and can be heard is checked
// by the test that loads every listed path.
TEST(SoundGeneratorTest, EveryEffectKindAndNarrationLevelHasAClip) {
  std::vector<std::string> paths = Manifest();
  std::set<std::string> listed(paths.begin(), paths.end());
  for (const char* kind : {"Hover", "Jammed", "PlacePiece", "RemovePiece", "PowerUp", "PowerDown", "PanLeft",
                           "PanRight", "SelectLevel", "WinStinger", "UIConfirm", "UICancel", "StationPress",
                           "StationPush", "StationToggle", "StationTurntable", "StationTeleportAway",
                           "StationTeleportReturn", "FinalWinStinger", "Reset"}) {
    EXPECT_TRUE(listed.contains(std::string("Audio/Effects/") + kind)) << kind;
  }
  for (int level = 1; level <= 11; ++level) {
    char name[64];
    // The level is padded to two digits: 1 gives NarrationVolume01 and 11 gives NarrationVolume11.
    std::snprintf(name, sizeof name, "Audio/Effects/NarrationVolume%02d", level);
    EXPECT_TRUE(listed.contains(name)) << name;
  }
  EXPECT_TRUE(listed.contains("Audio/Music/Title"));
}

TEST(SoundGeneratorTest, InterruptionLinesAreShortVoiceClips) {
  std::vector<std::string> voice;
  for (const std::string& path : Manifest())
    if (path.starts_with("Audio/Voice/")) voice.push_back(path);
  // The lower bound is an assertion, so the loop below never runs over an empty list.
  ASSERT_GE(voice.size(), 3u);
  EXPECT_LE(voice.size(), 4u);
  for (const std::string& path : voice) {
    auto clip = AudioClip::Load(path);
    ASSERT_NE(clip, nullptr) << path;
    EXPECT_GT(Peak(*clip), 0.3f) << path;
    EXPECT_LE(Peak(*clip), 1.0f) << path;
    EXPECT_GT(clip->length(), 0.1f) << path;
    EXPECT_LT(clip->length(), 2.0f) << path;
  }
}

}  // namespace
}  // namespace engine
