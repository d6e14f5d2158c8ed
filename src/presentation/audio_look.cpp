#include "presentation/audio_look.h"

#include <map>
#include <string>

#include "engine/audio/audio_clip.h"
#include "presentation/audio_play_state.h"

namespace AudioLook {
namespace {

// Decoded once: a track restarts only when its world's clip is another one.
std::shared_ptr<const engine::AudioClip> Load(const std::string& path) {
  static std::map<std::string, std::shared_ptr<const engine::AudioClip>> clips;
  auto [it, added] = clips.try_emplace(path);
  if (added) it->second = engine::AudioClip::Load(path);
  return it->second;
}

// Until the look records land: the generated clips by their world's name.
WorldAudioClips Generated(int world) {
  WorldAudioClips clips;
  if (world <= 0) {
    clips.thinkingMusic = Load("Audio/Music/World1Thinking");
    clips.partyMusic = Load("Audio/Music/World1Party");
    clips.winStinger = Load("Audio/Effects/WinStinger");
    clips.finalWinStinger = Load("Audio/Effects/FinalWinStinger");
    clips.uiConfirm = Load("Audio/Effects/UIConfirm");
    clips.uiCancel = Load("Audio/Effects/UICancel");
    return clips;
  }
  const std::string name = "World" + std::to_string(world);
  clips.thinkingMusic = Load("Audio/Music/" + name + "Thinking");
  clips.partyMusic = Load("Audio/Music/" + name + "Party");
  clips.winStinger = Load("Audio/Stingers/" + name + "Win");
  clips.finalWinStinger = Load("Audio/Stingers/" + name + "FinalWin");
  clips.uiConfirm = Load("Audio/Effects/" + name + "UIConfirm");
  clips.uiCancel = Load("Audio/Effects/" + name + "UICancel");
  return clips;
}

}  // namespace

WorldAudioClips ForWorld(int world) { return Generated(world); }
WorldAudioClips Current() { return Generated(AudioPlayState::currentWorldNumber); }

}  // namespace AudioLook
