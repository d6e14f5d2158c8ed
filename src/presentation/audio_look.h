#pragma once
// What the audio managers take from the world looks: a world's music,
// stingers and menu clips. A world without a look takes world 0's clips.

#include <memory>

namespace engine {
class AudioClip;
}

struct WorldAudioClips {
  std::shared_ptr<const engine::AudioClip> thinkingMusic;
  std::shared_ptr<const engine::AudioClip> partyMusic;
  std::shared_ptr<const engine::AudioClip> winStinger;
  std::shared_ptr<const engine::AudioClip> finalWinStinger;
  std::shared_ptr<const engine::AudioClip> uiConfirm;
  std::shared_ptr<const engine::AudioClip> uiCancel;
};

namespace AudioLook {
// The clips of that world's look.
WorldAudioClips ForWorld(int world);
// The clips of the look on screen now.
WorldAudioClips Current();
}  // namespace AudioLook
