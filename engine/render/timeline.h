#pragma once
// Timed sequences: Timeline plays a cinematic written as code (a sampling
// function over its duration, plus named events at set times); VideoPlayer
// plays a VideoClip, our stand-in for video files: a timed animated sequence
// with the end notification video players give.
//
// Both advance in Update. Timelines run on scaled time unless told otherwise;
// video runs on unscaled time, as a film does not slow with the game.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/keyframes.h"

namespace engine {

class GameObject;

class Timeline : public Component {
 public:
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  bool useUnscaledTime = false;
  std::function<void(GameObject& root, float time)> sample;

  void AddEvent(float time, std::string name, std::function<void()> callback);
  const std::vector<TimedEvent>& events() const { return events_; }
  // Called once each time the end is reached (not for a looping timeline).
  void AddFinishedListener(std::function<void()> listener);

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return playhead_.time; }

  void Awake() override;
  void Update() override;
  // Moves on by dt now (tests).
  void Advance(float dt);

 private:
  std::vector<TimedEvent> events_;
  std::vector<std::function<void()>> finished_;
  Playhead playhead_;
  bool playing_ = false;
};

struct VideoClip {
  std::string name;
  float length = 1.0f;
  // Draws the frame at `time` on the player's object (set colours, transforms).
  std::function<void(GameObject& screen, float time)> frame;
};

class VideoPlayer : public Component {
 public:
  std::shared_ptr<const VideoClip> clip;
  bool playOnAwake = true;
  bool isLooping = false;

  void Play();
  void Pause();
  void Stop();
  bool isPlaying() const { return playing_; }
  double time() const { return playhead_.time; }
  double length() const { return clip ? clip->length : 0.0; }

  // The end of the clip (each pass when looping), as video players report it.
  void AddLoopPointReachedListener(std::function<void(VideoPlayer&)> listener);

  void Start() override;
  void Update() override;
  void Advance(float dt);

 private:
  std::vector<std::function<void(VideoPlayer&)>> loopPointReached_;
  Playhead playhead_;
  bool playing_ = false;
};

}  // namespace engine
