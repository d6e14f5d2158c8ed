/*
 * Plays timed sequences for two components, each moving a Playhead of its own. Update picks the
 * clock and calls Advance, which steps the playhead, shows the new moment through a callback and
 * then reports an end to the listeners. The playing flag gates each step, and callbacks may change
 * it midway.
 */
#include "engine/render/timeline.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

void Timeline::AddEvent(float time, std::string name, std::function<void()> callback) {
  events_.push_back({time, std::move(name), std::move(callback)});
}

void Timeline::AddFinishedListener(std::function<void()> listener) { finished_.push_back(std::move(listener)); }

void Timeline::Awake() {
  if (playOnAwake) Play();
}

void Timeline::Play() {
  // Play restarts from the beginning even when already playing, and samples time 0 at once so the
  // object does not show an old pose until the next Update.
  playhead_.Reset();
  playhead_.length = duration;
  playhead_.loop = loop;
  playing_ = true;
  if (sample) sample(gameObject(), 0.0f);
}

void Timeline::Stop() { playing_ = false; }

void Timeline::Advance(float dt) {
  if (!playing_) return;
  // These are public fields that may have changed since Play, so they are handed over before each
  // step.
  playhead_.length = duration;
  playhead_.loop = loop;
  bool ended = playhead_.Advance(dt, events_);
  // An event may have stopped or destroyed the timeline's object.
  if (!playing_) return;
  if (sample) sample(gameObject(), playhead_.time);
  if (ended && !loop) {
    // Cleared before the listeners run, so one that calls Play again leaves the timeline playing.
    // They run from a copy because a listener may add another, which could reallocate the original
    // vector.
    playing_ = false;
    auto listeners = finished_;
    for (auto& l : listeners) l();
  }
}

void Timeline::Update() { Advance(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void VideoPlayer::AddLoopPointReachedListener(std::function<void(VideoPlayer&)> listener) {
  loopPointReached_.push_back(std::move(listener));
}

void VideoPlayer::Start() {
  if (playOnAwake && !playing_) Play();
}

void VideoPlayer::Play() {
  if (!clip) return;
  // Resumes after a pause but starts over from the end: with a clip of 5 seconds, a playhead at 2
  // goes on from 2, and one at 5 is reset.
  if (!playing_ && playhead_.time >= clip->length) playhead_.Reset();
  playhead_.length = clip->length;
  playhead_.loop = isLooping;
  playing_ = true;
}

void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Stop() {
  playing_ = false;
  playhead_.Reset();
}

void VideoPlayer::Advance(float dt) {
  if (!playing_ || !clip) return;
  playhead_.loop = isLooping;
  // Clips carry no timed events, hence the empty list.
  bool reached = playhead_.Advance(dt, {});
  if (clip->frame) clip->frame(gameObject(), playhead_.time);
  if (!reached) return;
  // The last frame has been shown by now, and the flag is settled before the listeners run so that
  // they can start the player again.
  if (!isLooping) playing_ = false;
  auto listeners = loopPointReached_;
  for (auto& l : listeners) l(*this);
}

void VideoPlayer::Update() { Advance(Time::unscaledDeltaTime()); }

}  // namespace engine
