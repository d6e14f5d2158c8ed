#pragma once
// The game's generated clips: music per world, stingers, interface and
// station effects, the narration-level voice samples and the narration's
// interruption lines.

#include <string>
#include <vector>

#include "tools/sound_generator/synth.h"

namespace soundgen {

constexpr float kBeat = 0.75f;         // 80 beats per minute
constexpr int kLoopBeats = 16;         // thinking and party tracks are the same length
constexpr int kMusicRate = 22050;
constexpr int kEffectRate = 22050;
constexpr float kFinalStingerLength = 8.0f;  // the station level stays lowered for its first 6.5 s

struct NamedClip {
  std::string path;  // resource path without extension, "Audio/Music/Title"
  Buffer buffer;
};

Buffer TitleMusic();
Buffer ThinkingMusic(int world);
Buffer PartyMusic(int world);
Buffer WinStinger(int world);
Buffer FinalWinStinger(int world);
Buffer UiConfirm(int world);
Buffer UiCancel(int world);
// Level 1..11.
Buffer NarrationLevel(int level);
// The narration's interruption lines, written as "Audio/Voice/" + name.
const std::vector<std::string>& InterruptLineNames();
Buffer InterruptLine(int index);

// Every clip, worlds 1..worldCount.
std::vector<NamedClip> AllClips(int worldCount);

}  // namespace soundgen
