#include "presentation/audio_look.h"

#include "engine/audio/audio_clip.h"
#include "presentation/world_view_data_manager.h"

namespace AudioLook {
namespace {

// The record keeps its decoded clips, so a track restarts only when its
// world's clip is another one.
WorldAudioClips ClipsOf(const WorldViewData* look) {
  WorldAudioClips clips;
  if (!look) return clips;
  clips.thinkingMusic = look->thinkingMusic.Load();
  clips.partyMusic = look->partyMusic.Load();
  clips.winStinger = look->winStinger.Load();
  clips.finalWinStinger = look->finalWinStinger.Load();
  clips.uiConfirm = look->uiConfirm.Load();
  clips.uiCancel = look->uiCancel.Load();
  return clips;
}

}  // namespace

WorldAudioClips ForWorld(int world) { return ClipsOf(WorldViewDataManager::GetWorldViewDataOrTitle(world)); }
WorldAudioClips Current() { return ClipsOf(WorldViewDataManager::GetCurrentWorldViewData()); }

}  // namespace AudioLook
