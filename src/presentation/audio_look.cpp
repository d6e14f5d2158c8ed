#include "presentation/audio_look.h"

#include "engine/audio/audio_clip.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/view_manager.h"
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
// The title screen shows world 0's look, whatever the current world.
WorldAudioClips Current() {
  const int world = ViewManager::currentView() == View::StartScreen ? 0 : GameplayManager::currentWorldNumber();
  return ClipsOf(WorldViewDataManager::GetWorldViewDataOrTitle(world));
}

}  // namespace AudioLook
