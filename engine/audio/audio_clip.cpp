/*
 * Turns Ogg Vorbis or WAV data into shared, read-only clips of float samples. Load finds a file
 * for a resource path, LoadFile reads it, and Decode picks the decoder from the leading bytes.
 * Each of these paths ends in Create, where the shape is checked and the clip is built. A failure
 * at any stage logs a warning and gives null, so callers must test the result.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/audio/wav_file.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Audio";

// The mixer plays one or two channels; keep the first two of anything wider.
std::vector<float> FirstTwoChannels(const std::vector<float>& in, int channels) {
  std::size_t frames = in.size() / channels;
  std::vector<float> out(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    // Needs at least two channels and whole frames. With four channels, frame 3 is read from
    // samples 12 and 13 and written to 6 and 7.
    out[2 * f] = in[f * channels];
    out[2 * f + 1] = in[f * channels + 1];
  }
  return out;
}

std::optional<PcmData> DecodeVorbis(std::span<const std::uint8_t> bytes, std::string* error) {
  int vorbisError = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &vorbisError, nullptr);
  if (!vorbis) {
    *error = "not a readable Ogg Vorbis stream (error " + std::to_string(vorbisError) + ")";
    return std::nullopt;
  }
  stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  PcmData pcm;
  // Wider streams are read as two channels, so Vorbis data reaches Create already reduced.
  pcm.channels = info.channels >= 2 ? 2 : 1;
  pcm.frequency = static_cast<int>(info.sample_rate);
  std::vector<float> chunk(4096 * pcm.channels);
  for (;;) {
    // The last argument counts floats over all channels, but the result counts frames per channel,
    // hence the multiplication when appending. A full stereo chunk is 8192 floats and returns
    // 4096; zero ends the stream.
    int frames = stb_vorbis_get_samples_float_interleaved(vorbis, pcm.channels, chunk.data(),
                                                          static_cast<int>(chunk.size()));
    if (frames <= 0) break;
    pcm.interleaved.insert(pcm.interleaved.end(), chunk.begin(), chunk.begin() + frames * pcm.channels);
  }
  stb_vorbis_close(vorbis);
  return pcm;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                                   std::vector<float> interleaved) {
  // The channel test comes first so that the remainder is never taken by zero. Five samples for
  // two channels are refused, while empty data passes and makes a clip of zero frames.
  if (channels < 1 || frequency < 1000 || frequency > 384000 || interleaved.size() % channels != 0) {
    Log::Warning(kTag, "Clip " + name + " has an impossible shape");
    return nullptr;
  }
  if (channels > 2) {
    interleaved = FirstTwoChannels(interleaved, channels);
    channels = 2;
  }
  // The constructor is private, which rules out make_shared. The clip is filled through this
  // non-const pointer and becomes const on return.
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  // The frame count must be taken before the samples are moved away on the next line.
  clip->frames_ = static_cast<std::int64_t>(interleaved.size() / channels);
  clip->data_ = std::move(interleaved);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Decode(std::string name, std::span<const std::uint8_t> bytes) {
  std::string error;
  std::optional<PcmData> pcm;
  // The size test guards memcmp against reading past short input. Everything without this mark
  // goes to the WAV decoder.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    pcm = DecodeVorbis(bytes, &error);
  } else {
    pcm = WavFile::Decode(bytes, &error);
  }
  if (!pcm) {
    Log::Warning(kTag, "Clip " + name + " could not be decoded: " + error);
    return nullptr;
  }
  return Create(std::move(name), pcm->channels, pcm->frequency, std::move(pcm->interleaved));
}

std::shared_ptr<const AudioClip> AudioClip::LoadFile(const std::filesystem::path& path) {
  std::optional<std::string> bytes = Files::ReadAll(path);
  if (!bytes) {
    Log::Warning(kTag, "Missing audio file " + path.string());
    return nullptr;
  }
  // The clip is named after the file without its extension. The span only views the bytes, which
  // live until Decode returns.
  return Decode(path.stem().string(),
                std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
  for (std::string_view extension : {".ogg", ".wav"}) {
    // The first file found decides: if an .ogg exists but cannot be decoded, the result is null
    // and the .wav is not tried.
    if (std::optional<std::filesystem::path> file = Resources::FindFile(path, extension)) return LoadFile(*file);
  }
  Log::Warning(kTag, "Missing audio clip " + std::string(path));
  return nullptr;
}

}  // namespace engine
