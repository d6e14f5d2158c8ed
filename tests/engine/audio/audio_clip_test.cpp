/*
 * Checks how audio clips come into being: decoded from WAV bytes, built directly from float
 * samples, or loaded by name from a content root. The WAV input is made in memory by the encoder,
 * so a decoding test is also a test of the encoder. Refused input yields a null clip plus a logged
 * warning, and the tests check both.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include "engine/audio/wav_file.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& v) { return std::span(v.data(), v.size()); }

TEST(AudioClipTest, WavRoundTripsThroughSixteenBits) {
  PcmData pcm{2, 22050, {0.0f, 1.0f, -1.0f, 0.5f, 0.25f, -0.25f}};
  std::vector<std::uint8_t> wav = WavFile::Encode16(pcm);
  // A 44-byte header, then six samples of two bytes each.
  EXPECT_EQ(wav.size(), 44u + 12u);
  auto clip = AudioClip::Decode("pair", Bytes(wav));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_FLOAT_EQ(clip->length(), 3.0f / 22050.0f);
  // One 16-bit step is about 1/32768, so the tolerance allows roughly one step of rounding.
  for (std::size_t i = 0; i < pcm.interleaved.size(); ++i)
    EXPECT_NEAR(clip->data()[i], pcm.interleaved[i], 1.0f / 32000.0f) << i;
}

TEST(AudioClipTest, WiderClipsKeepTheirFirstTwoChannels) {
  // Eight values over four channels make two frames. Channels three and four are dropped, so the
  // second frame starts at index 2 with 0.5, not 0.3.
  auto clip = AudioClip::Create("quad", 4, 48000, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f});
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->channels(), 2);
  ASSERT_EQ(clip->samples(), 2);
  EXPECT_FLOAT_EQ(clip->data()[2], 0.5f);
  EXPECT_FLOAT_EQ(clip->data()[3], 0.6f);
}

TEST(AudioClipTest, DamagedFilesAreRefusedWithAWarning) {
  std::vector<std::uint8_t> wav = WavFile::Encode16({1, 48000, {0.5f, 0.5f}});
  std::vector<std::uint8_t> noFormat = wav;
  // Byte 12 is where the id of the format chunk begins, so the decoder cannot find the format.
  noFormat[12] = 'x';
  std::vector<std::uint8_t> badBits = wav;
  // Byte 34 is the low byte of the bits-per-sample field.
  badBits[34] = 12;
  // Thirty bytes end in the middle of the format chunk.
  std::vector<std::uint8_t> truncated(wav.begin(), wav.begin() + 30);
  std::vector<std::uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0};
  std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  for (const auto& bytes : {noFormat, badBits, truncated, ogg, text}) {
    LogCapture log;
    EXPECT_EQ(AudioClip::Decode("bad", Bytes(bytes)), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "could not be decoded"));
  }
  LogCapture log;
  // Three values cannot be divided into stereo frames.
  EXPECT_EQ(AudioClip::Create("odd", 2, 48000, {0.1f, 0.2f, 0.3f}), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Warning, "impossible shape"));
}

TEST(AudioClipTest, ResourcesAreFoundInTheGeneratedContentRoot) {
  testing_support::TempDir main, generated;
  // The content roots are global, so the old ones are kept and put back at the end for later
  // tests.
  std::filesystem::path previousMain = Resources::ContentRoot();
  std::filesystem::path previousGenerated = Resources::GeneratedContentRoot();
  Resources::SetContentRoot(main.path());
  Resources::SetGeneratedContentRoot(generated.path());
  // 2205 frames at 22050 Hz last 0.1 s, the length checked below.
  std::vector<std::uint8_t> wav = WavFile::Encode16({1, 22050, std::vector<float>(2205, 0.1f)});
  ASSERT_TRUE(Files::WriteAllAtomic(generated / "Audio/Effects/Hover.wav",
                                    std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size())));
  // The name is given without an extension, and the clip is named after its last part.
  auto clip = AudioClip::Load("Audio/Effects/Hover");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Hover");
  EXPECT_NEAR(clip->length(), 0.1f, 1e-6f);
  LogCapture log;
  EXPECT_EQ(AudioClip::Load("Audio/Effects/Missing"), nullptr);
  EXPECT_TRUE(log.Contains(LogType::Warning, "Missing audio clip Audio/Effects/Missing"));
  Resources::SetContentRoot(previousMain);
  Resources::SetGeneratedContentRoot(previousGenerated);
}

}  // namespace
}  // namespace engine
