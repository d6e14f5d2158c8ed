/*
 * Mixes voices into interleaved stereo and reports progress without locks. Render drains the
 * command queue, then works block by block: playing voices add resampled audio to a shared mix
 * buffer, with gain ramps across the block, and a limiter writes the result out. Readers on
 * another thread get copies guarded by sequence counters that are odd while a write is under way.
 * ApplyCommands and Render must not overlap, since both change the voices without synchronisation.
 */
#include "engine/audio/mixer_core.h"

#include <algorithm>
#include <cmath>

namespace engine {

MixerCore::MixerCore(int sampleRate)
    : sampleRate_(sampleRate),
      mix_(static_cast<std::size_t>(kBlockFrames) * kChannels),
      // About 100 ms to recover after a peak: short enough not to duck the
      // music audibly, long enough not to distort low notes.
      limiterRelease_(1.0f - std::exp(-1.0f / (0.1f * static_cast<float>(sampleRate)))) {
  for (auto& gain : groupGains_) gain.store(1.0f, std::memory_order_relaxed);
}

// Retries until the sequence is even and unchanged across the reads, so the fields all come from
// the same Publish. Without that, a new position could be paired with an old segment start.
VoiceSnapshot MixerCore::ReadVoice(int slot) const {
  const Feedback& f = feedback_[slot];
  VoiceSnapshot s;
  for (;;) {
    std::uint32_t before = f.sequence.load(std::memory_order_acquire);
    if (before & 1u) continue;
    s.serial = f.serial.load(std::memory_order_relaxed);
    s.state = static_cast<VoiceState>(f.state.load(std::memory_order_relaxed));
    s.position = f.position.load(std::memory_order_relaxed);
    s.step = f.step.load(std::memory_order_relaxed);
    s.segmentStart = f.segmentStart.load(std::memory_order_relaxed);
    s.advanced = f.advanced.load(std::memory_order_relaxed);
    // Keeps the field reads ahead of the second sequence load; otherwise the check could pass on
    // values read after it.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (f.sequence.load(std::memory_order_relaxed) == before) return s;
  }
}

MixClock MixerCore::ReadClock() const {
  MixClock c;
  for (;;) {
    std::uint32_t before = clockSequence_.load(std::memory_order_acquire);
    if (before & 1u) continue;
    c.bufferStart = clockStart_.load(std::memory_order_relaxed);
    c.bufferFrames = clockFrames_.load(std::memory_order_relaxed);
    c.steadyNanos = clockNanos_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (clockSequence_.load(std::memory_order_relaxed) == before) return c;
  }
}

// Stores where the segment began and how fast it moves, so that a reader can work out positions
// inside it. It assumes a single writer, as the sequence is loaded and stored without an atomic
// increment.
void MixerCore::Publish(int slot, const Voice& voice, double segmentPosition, std::int64_t segmentStart,
                        int advanced) {
  Feedback& f = feedback_[slot];
  std::uint32_t sequence = f.sequence.load(std::memory_order_relaxed);
  f.sequence.store(sequence + 1, std::memory_order_relaxed);
  // Makes the odd sequence visible before any field changes, so a reader that sees a new field
  // also sees that a write has begun.
  std::atomic_thread_fence(std::memory_order_release);
  f.serial.store(voice.serial, std::memory_order_relaxed);
  f.state.store(static_cast<std::uint8_t>(voice.state), std::memory_order_relaxed);
  f.position.store(segmentPosition, std::memory_order_relaxed);
  // The step is in clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output
  // moves 0.91875.
  double step = voice.clip.data ? voice.pitch * voice.clip.frequency / sampleRate_ : 0.0;
  f.step.store(step, std::memory_order_relaxed);
  f.segmentStart.store(segmentStart, std::memory_order_relaxed);
  f.advanced.store(advanced, std::memory_order_relaxed);
  f.sequence.store(sequence + 2, std::memory_order_release);
}

void MixerCore::ApplyCommands() {
  VoiceCommand command;
  while (commands_.TryPop(command)) {
    Apply(command);
    ++appliedCount_;
  }
  // Published once the batch is done. The main thread frees retired clips by this count, so it
  // must not run ahead of commands that still leave an old sample pointer in a voice.
  applied_.store(appliedCount_, std::memory_order_release);
}

void MixerCore::Apply(const VoiceCommand& c) {
  Voice& v = voices_[c.slot];
  v.allocated = true;
  v.serial = c.serial;
  switch (c.type) {
    case VoiceCommandType::Play:
      v.state = VoiceState::Scheduled;
      v.startFrame = c.frame;
      v.position = c.value;
      v.pausedWhileScheduled = false;
      // Makes the first block start at its own target gain instead of ramping from the gain of an
      // earlier playback.
      v.gainPrimed = false;
      break;
    case VoiceCommandType::Stop:
      v.state = VoiceState::Stopped;
      v.position = 0.0;
      break;
    case VoiceCommandType::Pause:
      if (v.state == VoiceState::Scheduled) {
        v.pausedWhileScheduled = true;
        // Pausing keeps the remaining wait, not the start frame: a start at 10000 paused at 9000
        // leaves 1000, so resuming at 20000 starts at 21000.
        v.delayLeft = std::max<std::int64_t>(0, v.startFrame - renderHead_);
        v.state = VoiceState::Paused;
      } else if (v.state == VoiceState::Playing) {
        v.pausedWhileScheduled = false;
        v.state = VoiceState::Paused;
      }
      break;
    case VoiceCommandType::UnPause:
      if (v.state == VoiceState::Paused) {
        if (v.pausedWhileScheduled) {
          v.state = VoiceState::Scheduled;
          v.startFrame = renderHead_ + v.delayLeft;
        } else {
          v.state = VoiceState::Playing;
        }
        v.gainPrimed = false;
      }
      break;
    case VoiceCommandType::Seek:
      // Seeking leaves the state alone. A seek to the very end is allowed; the next render then
      // wraps a looping voice and stops any other.
      v.position = v.clip.frames > 0 ? std::clamp(c.value, 0.0, static_cast<double>(v.clip.frames)) : 0.0;
      break;
    case VoiceCommandType::SetClip:
      v.clip = c.clip;
      v.state = VoiceState::Stopped;
      v.position = 0.0;
      break;
    case VoiceCommandType::SetPitch:
      v.pitch = c.value;
      break;
    case VoiceCommandType::SetVolume:
      v.volume = static_cast<float>(c.value);
      v.fadeLeft = 0;
      break;
    case VoiceCommandType::FadeVolume:
      v.fadeTarget = static_cast<float>(c.value);
      v.fadeLeft = c.length;
      if (c.length <= 0) v.volume = v.fadeTarget;
      break;
    case VoiceCommandType::SetLoop:
      v.loop = c.flag;
      break;
    case VoiceCommandType::SetGroup:
      v.group = (c.group >= 0 && c.group < kMaxGroups) ? c.group : -1;
      break;
    case VoiceCommandType::Release:
      v = Voice{};
      // The reset also cleared the serial; it is put back so the sender can recognise the snapshot
      // published below.
      v.serial = c.serial;
      break;
  }
  // An advance of 0 makes readers take the position as it is until the next block has been
  // rendered.
  Publish(c.slot, v, v.position, renderHead_, 0);
}

// Commands take effect only at the start of a buffer. The clock is written after the blocks, with
// the frame where this buffer began, and the head moves last.
void MixerCore::Render(float* out, int frames, std::int64_t steadyNanos) {
  ApplyCommands();
  std::int64_t start = renderHead_;
  for (int done = 0; done < frames;) {
    int n = std::min(kBlockFrames, frames - done);
    RenderBlock(out + static_cast<std::ptrdiff_t>(done) * kChannels, n);
    done += n;
  }
  std::uint32_t sequence = clockSequence_.load(std::memory_order_relaxed);
  clockSequence_.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  clockStart_.store(start, std::memory_order_relaxed);
  clockFrames_.store(frames, std::memory_order_relaxed);
  clockNanos_.store(steadyNanos, std::memory_order_relaxed);
  clockSequence_.store(sequence + 2, std::memory_order_release);
  head_.store(renderHead_, std::memory_order_release);
}

void MixerCore::RenderBlock(float* out, int n) {
  std::fill(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(n) * kChannels, 0.0f);
  // Read once per block, so voices in the same group are scaled by the same value even if the main
  // thread changes it meanwhile.
  for (int g = 0; g < kMaxGroups; ++g) blockGroupGains_[g] = groupGains_[g].load(std::memory_order_relaxed);
  const std::int64_t blockStart = renderHead_;

  for (int slot = 0; slot < kMaxVoices; ++slot) {
    Voice& v = voices_[slot];
    if (!v.allocated) continue;
    int from = 0;
    if (v.state == VoiceState::Scheduled) {
      if (v.startFrame >= blockStart + n) {
        Publish(slot, v, v.position, blockStart, 0);
        continue;
      }
      // A start at frame 600 in a block beginning at 512 gives an offset of 88, which makes starts
      // exact to the sample. A start already past gives 0.
      from = static_cast<int>(std::max<std::int64_t>(0, v.startFrame - blockStart));
      v.state = VoiceState::Playing;
    } else if (v.state != VoiceState::Playing) {
      continue;
    }
    if (!v.clip.data || v.clip.frames <= 0) {
      v.state = VoiceState::Stopped;
      Publish(slot, v, 0.0, blockStart, 0);
      continue;
    }
    if (v.fadeLeft > 0) {
      std::int64_t span = n - from;
      if (v.fadeLeft <= span) {
        v.volume = v.fadeTarget;
        v.fadeLeft = 0;
      } else {
        // Dividing by the frames left keeps the fade linear: from 1 towards 0 with 1000 left, 250
        // frames give 0.75, and the next 250 of 750 give 0.5.
        v.volume += (v.fadeTarget - v.volume) * static_cast<float>(span) / static_cast<float>(v.fadeLeft);
        v.fadeLeft -= span;
      }
    }
    float gainEnd = v.volume * (v.group >= 0 ? blockGroupGains_[v.group] : 1.0f);
    // The ramp begins where the previous block ended, so a change of volume or group gain does not
    // jump between blocks and click.
    float gainStart = v.gainPrimed ? v.lastGain : gainEnd;
    // Saved before mixing moves the position, because readers extrapolate from the segment's
    // beginning.
    double segmentPosition = v.position;
    int played = v.clip.channels == 1 ? MixVoice<1>(v, from, n, gainStart, gainEnd)
                                      : MixVoice<2>(v, from, n, gainStart, gainEnd);
    v.lastGain = gainEnd;
    v.gainPrimed = true;
    Publish(slot, v, segmentPosition, blockStart + from, played);
  }

  const bool mono = mono_.load(std::memory_order_relaxed);
  float gain = limiterGain_;
  for (int i = 0; i < n; ++i) {
    float left = mix_[2 * i];
    float right = mix_[2 * i + 1];
    if (mono) left = right = 0.5f * (left + right);
    // Both channels share one gain, taken from the louder of them, so limiting does not shift the
    // stereo image.
    float peak = std::max(std::fabs(left), std::fabs(right));
    float target = peak > kLimiterCeiling ? kLimiterCeiling / peak : 1.0f;
    // Instant attack keeps every sample under the ceiling; release is smooth.
    if (target < gain) gain = target;
    else gain += (target - gain) * limiterRelease_;
    out[2 * i] = left * gain;
    out[2 * i + 1] = right * gain;
  }
  // Carried into the next block so that recovery continues smoothly across the boundary.
  limiterGain_ = gain;
  renderHead_ += n;
}

// Adds the voice to the mix from frame offset from up to n and returns the frames produced, which
// is fewer than asked when an unlooped clip ends.
template <int Channels>
int MixerCore::MixVoice(Voice& v, int from, int n, float gainStart, float gainEnd) {
  const float* data = v.clip.data;
  const std::int64_t frames = v.clip.frames;
  const double length = static_cast<double>(frames);
  const double step = v.pitch * v.clip.frequency / sampleRate_;
  const float gainStep = n > from ? (gainEnd - gainStart) / static_cast<float>(n - from) : 0.0f;
  float gain = gainStart;
  double position = v.position;
  float* mix = mix_.data();
  int i = from;
  for (; i < n; ++i) {
    if (position >= length) {
      if (!v.loop) break;
      // The remainder, not one subtraction, is needed because a step can be longer than a very
      // short clip.
      position = std::fmod(position, length);
    }
    const std::int64_t i0 = static_cast<std::int64_t>(position);
    std::int64_t i1 = i0 + 1;
    // The last sample blends into the first when looping, which avoids a seam; otherwise it blends
    // with itself, so nothing past the end is read.
    if (i1 >= frames) i1 = v.loop ? 0 : i0;
    const float frac = static_cast<float>(position - static_cast<double>(i0));
    if constexpr (Channels == 1) {
      float a = data[i0];
      // Linear interpolation: position 10.25 gives three quarters of sample 10 and one quarter of
      // sample 11.
      float s = (a + (data[i1] - a) * frac) * gain;
      mix[2 * i] += s;
      mix[2 * i + 1] += s;
    } else {
      float al = data[2 * i0], ar = data[2 * i0 + 1];
      mix[2 * i] += (al + (data[2 * i1] - al) * frac) * gain;
      mix[2 * i + 1] += (ar + (data[2 * i1 + 1] - ar) * frac) * gain;
    }
    gain += gainStep;
    position += step;
  }
  // Checked again because the clip can end exactly with the block. The voice then stops now and
  // not one block later, and the saved position stays below the clip's length.
  if (position >= length) {
    if (v.loop) {
      position = std::fmod(position, length);
    } else {
      v.state = VoiceState::Stopped;
      position = 0.0;
    }
  }
  v.position = position;
  return i - from;
}

}  // namespace engine
