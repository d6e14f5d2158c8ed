/*
 * Converts between WAVE bytes and interleaved float samples. Decode walks the chunks once, noting
 * the format fields and the span of sample data, and only then validates them and converts each
 * sample. Encode16 goes the other way, writing a 44-byte header and then 16-bit samples. The small
 * read and put helpers work byte by byte in little-endian order, so neither direction depends on
 * the host's byte order or on alignment.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}
// The array reference accepts just four-character literals, and the terminating zero is not
// written.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

std::optional<PcmData> Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::optional<PcmData> WavFile::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Fail(error, "not a RIFF WAVE file");
  std::uint16_t format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  bool haveFormat = false;
  std::span<const std::uint8_t> samples;
  bool haveData = false;
  std::size_t at = 12;
  // A chunk header is 8 bytes; a shorter tail is ignored.
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    std::uint32_t size = ReadU32(chunk + 4);
    std::size_t body = at + 8;
    std::size_t available = bytes.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The minimum of 16 keeps the fixed field reads below, up to chunk + 23, inside the chunk.
      if (size < 16 || size > available) return Fail(error, "bad format chunk");
      format = ReadU16(chunk + 8);
      channels = ReadU16(chunk + 10);
      rate = ReadU32(chunk + 12);
      bits = ReadU16(chunk + 22);
      // The extensible form keeps the real format code in the first two bytes of its sub-format
      // field, 24 bytes into the body, hence the minimum of 26.
      if (format == kFormatExtensible && size >= 26) format = ReadU16(chunk + 32);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Some writers leave the data size unset when streaming; take what is there.
      samples = bytes.subspan(body, std::min<std::size_t>(size, available));
      haveData = true;
    }
    // A chunk that claims more than is left must be the last one, and stopping here keeps the
    // offset from running past the end.
    if (size > available) break;
    // Chunks are padded to an even length: a body at 20 with size 5 puts the next header at 26,
    // not 25.
    at = body + size + (size & 1u);
  }
  // Checked after the walk, so the format chunk may also follow the data.
  if (!haveFormat) return Fail(error, "no format chunk");
  if (!haveData) return Fail(error, "no data chunk");
  if (channels == 0 || channels > 16) return Fail(error, "unsupported channel count");
  if (rate < 1000 || rate > 384000) return Fail(error, "unsupported sample rate");
  bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == kFormatFloat && bits == 32;
  if (!pcm && !flt) return Fail(error, "unsupported sample format");

  std::size_t bytesPerSample = bits / 8;
  // Cuts an incomplete last frame: 11 bytes of 16-bit stereo hold 5 whole samples, of which 4 are
  // kept.
  std::size_t count = samples.size() / bytesPerSample / channels * channels;
  PcmData out;
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.interleaved.resize(count);
  const std::uint8_t* p = samples.data();
  for (std::size_t i = 0; i < count; ++i, p += bytesPerSample) {
    float v = 0.0f;
    if (flt) {
      std::uint32_t raw = ReadU32(p);
      std::memcpy(&v, &raw, sizeof v);
      // NaN and infinity become silence so they cannot spread through later mixing.
      if (!std::isfinite(v)) v = 0.0f;
    } else if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 192 gives 0.5.
      v = (float(p[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
      v = float(std::int16_t(ReadU16(p))) / 32768.0f;
    } else if (bits == 24) {
      // The three bytes go into the top of the word so that the shift right by 8 carries the sign
      // down: FF FF FF becomes -1, not 16777215.
      std::int32_t s = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
      v = float(s >> 8) / 8388608.0f;
    } else {
      v = float(double(std::int32_t(ReadU32(p))) / 2147483648.0);
    }
    out.interleaved[i] = v;
  }
  return out;
}

std::vector<std::uint8_t> WavFile::Encode16(const PcmData& pcm) {
  std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.interleaved.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header, so 36 of the 44 header bytes count.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, kFormatPcm);
  PutU16(out, static_cast<std::uint16_t>(pcm.channels));
  PutU32(out, static_cast<std::uint32_t>(pcm.frequency));
  PutU32(out, static_cast<std::uint32_t>(pcm.frequency * pcm.channels * 2));
  PutU16(out, static_cast<std::uint16_t>(pcm.channels * 2));
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (float v : pcm.interleaved) {
    // NaN has to be replaced before the clamp, which would let it through. Scaling by 32767 keeps
    // both ends in range: 1 gives 32767 and -1 gives -32767.
    float c = std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f);
    PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

}  // namespace engine
