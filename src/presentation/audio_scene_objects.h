#pragma once
// The game scene's audio objects, in its music-and-sound slot: the music
// manager with its three tracks, the sound effect manager with the effect
// table, and the narration voice with its interruption lines, each source
// routed to its mixer group.

namespace engine {
class Scene;
}

namespace PresentationAudio {

inline constexpr const char* TITLE_CLIP = "Audio/Music/Title";
inline constexpr const char* GROUP_TITLE = "Title";
inline constexpr const char* GROUP_PARTY = "Party";
inline constexpr const char* GROUP_THINKING = "Thinking";
inline constexpr const char* GROUP_SFX = "SFX";
inline constexpr const char* GROUP_NARRATION_BASE = "NarrationBase";

void AddAudioObjects(engine::Scene& scene);

}  // namespace PresentationAudio
