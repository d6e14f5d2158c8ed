/*
 * Loads clips lazily; a failed load leaves clip_ null, so the next call retries.
 */
#include "presentation/world_view_data.h"

#include "engine/audio/audio_clip.h"

std::shared_ptr<const engine::AudioClip> ClipRef::Load() const {
  if (!clip_ && !path_.empty()) clip_ = engine::AudioClip::Load(path_);
  return clip_;
}
