/*
 * Synthesises the game's music loops, stingers, effects and voice-like lines from notes, sweeps
 * and noise. Each clip function creates a Buffer, layers sounds into it at times in seconds, calls
 * Normalise last and returns it by value. A world number, counted from 1, picks the key, and its
 * music, stingers and interface sounds all build on that same root, in different octaves. AllClips
 * runs every clip function, builds the remaining effects in place and pairs each result with its
 * content path.
 */
#include "tools/sound_generator/sounds.h"

#include <array>
#include <cmath>

namespace soundgen {
namespace {

using Chord = std::array<int, 3>;

// Semitones above the world's root: the major chord on the root, the minor one on the sixth, then
// the major ones on the fourth and the fifth.
constexpr std::array<Chord, 4> kProgression = {{{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}}};
constexpr float kBar = 4 * kBeat;

// Each world gets its own key, a fourth apart, kept within an octave.
int WorldRoot(int world) { return 45 + ((world - 1) * 5) % 12; }

// Each world enters the progression one chord later: world 2 starts on the minor chord and reaches
// the root chord in its fourth bar, as (3 + 1) % 4 = 0. World 13 gets both the key and the
// starting chord of world 1, so its music repeats.
const Chord& ChordOf(int world, int bar) { return kProgression[(bar + (world - 1)) % kProgression.size()]; }

// Takes MIDI note numbers, so adding 12 goes up an octave and 7 a fifth.
float Hz(int note) { return MidiToHertz(static_cast<float>(note)); }

// Notes near the end run past the buffer's length, such as the last bar's pad by 0.3 s, so the
// loops ask for wrapping.
Buffer Loop() { return Buffer(kLoopBeats * kBeat, kMusicRate, 1, /*wrap=*/true); }

// Plays the chord an octave above the root. Each note outlasts the bar by 0.3 s, so it overlaps
// the next chord instead of leaving a gap.
void Pad(Buffer& b, int root, const Chord& chord, float start, float amplitude, Wave wave) {
  for (int n : chord) b.Note(start, kBar + 0.3f, Hz(root + 12 + n), amplitude, wave, {0.4f, 0.0f, 0.4f});
}

}  // namespace

// Calm music without drums: a soft pad, bass notes on the first and third beats, and one melody
// note per beat.
Buffer ThinkingMusic(int world) {
  Buffer b = Loop();
  int root = WorldRoot(world);
  for (int bar = 0; bar < kLoopBeats / 4; ++bar) {
    const Chord& chord = ChordOf(world, bar);
    float t = bar * kBar;
    Pad(b, root, chord, t, 0.07f, Wave::Triangle);
    b.Note(t, 1.4f, Hz(root - 12 + chord[0]), 0.25f, Wave::Sine, {0.01f, 0.8f, 0.1f});
    b.Note(t + 2 * kBeat, 1.4f, Hz(root - 12 + chord[0]), 0.2f, Wave::Sine, {0.01f, 0.8f, 0.1f});
    // The bar number shifts the melody's starting tone: the first bar plays chord tones 0, 1, 2, 0
    // and the second 1, 2, 0, 1.
    for (int k = 0; k < 4; ++k)
      b.Note(t + k * kBeat, 0.7f, Hz(root + 24 + chord[(k + bar) % 3]), 0.12f, Wave::Sine, {0.005f, 0.25f, 0.05f});
  }
  b.Normalise(0.7f);
  return b;
}

// Shares key and chords bar for bar with the same world's ThinkingMusic, so the two fit together
// harmonically; the drums, square bass and quicker melody make the difference.
Buffer PartyMusic(int world) {
  Buffer b = Loop();
  int root = WorldRoot(world);
  for (int bar = 0; bar < kLoopBeats / 4; ++bar) {
    const Chord& chord = ChordOf(world, bar);
    float t = bar * kBar;
    Pad(b, root, chord, t, 0.04f, Wave::Triangle);
    for (int k = 0; k < 4; ++k) {
      float beat = t + k * kBeat;
      // The kick drum: a sine falling from 120 to 45 Hz on every beat.
      b.Sweep(beat, 0.25f, 120.0f, 45.0f, 0.6f, Wave::Sine, {0.002f, 0.09f, 0.03f});
      // The hi-hat, halfway between beats.
      b.Noise(beat + kBeat / 2, 0.06f, 8000.0f, 0.2f, {0.001f, 0.02f, 0.01f});
      // The snare, on the second and fourth beats only.
      if (k % 2 == 1) b.Noise(beat, 0.15f, 2500.0f, 0.3f, {0.002f, 0.05f, 0.02f});
      b.Note(beat, 0.3f, Hz(root - 12 + chord[0]), 0.18f, Wave::Square, {0.005f, 0.15f, 0.05f});
    }
    // Eight half-beat notes. The tone repeats every three and the octave every two, so the figure
    // only comes round after six: low 0, high 1, low 2, high 0, low 1, high 2.
    for (int i = 0; i < 8; ++i)
      b.Note(t + i * kBeat / 2, 0.3f, Hz(root + 24 + chord[i % 3] + 12 * (i % 2)), 0.1f, Wave::Triangle,
             {0.003f, 0.12f, 0.03f});
  }
  b.Normalise(0.75f);
  return b;
}

Buffer TitleMusic() {
  Buffer b = Loop();
  constexpr int root = 48;
  constexpr std::array<Chord, 4> progression = {{{0, 4, 7}, {5, 9, 12}, {9, 12, 16}, {7, 11, 14}}};
  for (int bar = 0; bar < kLoopBeats / 4; ++bar) {
    // Indexed by bar without wrapping round, unlike ChordOf, so the loop must not grow beyond four
    // bars unless the progression does too.
    const Chord& chord = progression[bar];
    float t = bar * kBar;
    Pad(b, root, chord, t, 0.06f, Wave::Sine);
    b.Note(t, kBar, Hz(root - 12 + chord[0]), 0.2f, Wave::Sine, {0.05f, 1.5f, 0.2f});
    // Six evenly spaced bells per bar: chord tones 0, 2, 1, then the same three an octave higher.
    for (int k = 0; k < 6; ++k) {
      float at = t + k * kBar / 6;
      int note = root + 24 + chord[(k * 2) % 3] + (k >= 3 ? 12 : 0);
      // A bell: the fundamental and an inharmonic partial.
      b.Note(at, 1.2f, Hz(note), 0.1f, Wave::Sine, {0.002f, 0.5f, 0.1f});
      b.Note(at, 0.6f, Hz(note) * 2.76f, 0.03f, Wave::Sine, {0.002f, 0.2f, 0.1f});
    }
  }
  b.Normalise(0.7f);
  return b;
}

// A run of five notes 0.08 s apart, the last at 0.32 s, then a held chord.
Buffer WinStinger(int world) {
  Buffer b(2.5f, kEffectRate);
  int root = WorldRoot(world) + 24;
  constexpr std::array<int, 5> rise = {0, 4, 7, 12, 16};
  for (std::size_t i = 0; i < rise.size(); ++i)
    b.Note(0.08f * i, 0.4f, Hz(root + rise[i]), 0.3f, Wave::Triangle, {0.003f, 0.15f, 0.05f});
  // Starts at 0.45 s and lasts 2.05 s, which ends exactly at the buffer's 2.5 s; change these
  // together.
  for (int n : {0, 4, 7, 12}) b.Note(0.45f, 2.05f, Hz(root + n), 0.2f, Wave::Triangle, {0.01f, 0.7f, 0.3f});
  b.Normalise(0.8f);
  return b;
}

// Builds up for two seconds and then lands on a long chord. The sixteen notes, 0.125 s apart, and
// the noise both fill exactly the time before 2.0 s, where the chord and the low thump start.
Buffer FinalWinStinger(int world) {
  Buffer b(kFinalStingerLength, kEffectRate);
  int root = WorldRoot(world) + 12;
  for (int i = 0; i < 16; ++i) {
    // Climbs four notes per octave: i = 5 is octave 1, step 1, so 12 + 4 = 16 semitones above the
    // root.
    int octave = i / 4, step = i % 4;
    constexpr std::array<int, 4> arpeggio = {0, 4, 7, 11};
    b.Note(0.125f * i, 0.5f, Hz(root + 12 * octave + arpeggio[step]), 0.25f, Wave::Triangle, {0.003f, 0.2f, 0.05f});
  }
  b.Noise(0.0f, 2.0f, 3000.0f, 0.15f, {1.8f, 0.0f, 0.1f});
  // Holds until the end of the buffer, so kFinalStingerLength has to be more than 2 s.
  for (int n : {0, 7, 12, 16, 19, 24})
    b.Note(2.0f, kFinalStingerLength - 2.0f, Hz(root + n), 0.15f, Wave::Triangle, {0.01f, 2.0f, 1.0f});
  b.Sweep(2.0f, 0.4f, 110.0f, 40.0f, 0.6f, Wave::Sine, {0.002f, 0.15f, 0.1f});
  b.Normalise(0.85f);
  return b;
}

// Two quick notes rising a fifth; the second starts at 0.07 s, before the first ends at 0.1 s, so
// they join.
Buffer UiConfirm(int world) {
  Buffer b(0.25f, kEffectRate);
  int root = WorldRoot(world) + 36;
  b.Note(0.0f, 0.1f, Hz(root), 0.4f, Wave::Sine, {0.002f, 0.05f, 0.02f});
  b.Note(0.07f, 0.18f, Hz(root + 7), 0.4f, Wave::Sine, {0.002f, 0.08f, 0.05f});
  b.Normalise(0.6f);
  return b;
}

// The notes of UiConfirm in reverse order, so the pair falls, and at a slightly lower level.
Buffer UiCancel(int world) {
  Buffer b(0.25f, kEffectRate);
  int root = WorldRoot(world) + 36;
  b.Note(0.0f, 0.1f, Hz(root + 7), 0.4f, Wave::Sine, {0.002f, 0.05f, 0.02f});
  b.Note(0.07f, 0.18f, Hz(root), 0.4f, Wave::Sine, {0.002f, 0.08f, 0.05f});
  b.Normalise(0.55f);
  return b;
}

Buffer NarrationLevel(int level) {
  // A short sung vowel: harmonics of a rising voice shaped by two formants.
  struct Vowel {
    float f1, f2;
  };
  constexpr std::array<Vowel, 5> vowels = {{{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {440, 1020}}};
  // Five vowels serve all levels in turn: level 6 has the vowel of level 1, told apart by its
  // higher pitch, 198 Hz against 158.
  const Vowel& v = vowels[(level - 1) % vowels.size()];
  float pitch = 150.0f + 8.0f * level;
  Buffer b(0.5f, kEffectRate);
  // Higher voices get fewer harmonics under the limit: 25 at level 1 (25 * 158 = 3950) but 16 at
  // level 11 (16 * 238 = 3808).
  for (int h = 1; h * pitch < 4000.0f; ++h) {
    float f = h * pitch;
    // A harmonic right on the first formant gets weight 1 from it, one 120 Hz away about 0.37. The
    // second formant peaks at 0.6.
    float weight = std::exp(-std::pow((f - v.f1) / 120.0f, 2.0f)) + 0.6f * std::exp(-std::pow((f - v.f2) / 160.0f, 2.0f));
    // Keeps harmonics far from both formants faintly present, less so the higher they are.
    weight += 0.15f / h;
    // Every harmonic rises by the same 6%, so they stay multiples of one gliding pitch and sound
    // as a single voice.
    b.Sweep(0.0f, 0.5f, f, f * 1.06f, 0.2f * weight, Wave::Sine, {0.04f, 0.0f, 0.12f});
  }
  b.Normalise(0.7f);
  return b;
}

// The position of a name picks its sound in InterruptLine, so the order here must match the table
// there. A fifth name without a fifth row would repeat the first sound.
const std::vector<std::string>& InterruptLineNames() {
  static const std::vector<std::string> names = {"InterruptOh", "InterruptHm", "InterruptWait", "InterruptAh"};
  return names;
}

Buffer InterruptLine(int index) {
  // A short exclamation: a voiced vowel whose pitch bends as a surprised
  // voice does, one vowel (and one bend) per line.
  struct Line {
    float f1, f2;         // formants
    float from, to;       // pitch glide, Hz
    float length;         // s
  };
  constexpr std::array<Line, 4> lines = {{
      {570, 840, 240, 180, 0.45f},    // "oh", falling
      {300, 870, 170, 230, 0.6f},     // "hm?", rising
      {660, 1700, 210, 260, 0.55f},   // "wait", up
      {730, 1090, 260, 200, 0.4f},    // "ah", falling
  }};
  const Line& line = lines[static_cast<std::size_t>(index) % lines.size()];
  Buffer b(line.length + 0.05f, kEffectRate);
  // The limit applies to the starting pitch, so a rising line may end above it: the 23rd harmonic
  // of "hm?" goes from 3910 to 5290 Hz.
  for (int h = 1; h * line.from < 4000.0f; ++h) {
    float f = h * line.from;
    float weight = std::exp(-std::pow((f - line.f1) / 130.0f, 2.0f)) +
                   0.6f * std::exp(-std::pow((f - line.f2) / 170.0f, 2.0f)) + 0.12f / h;
    b.Sweep(0.0f, line.length, f, h * line.to, 0.2f * weight, Wave::Sine, {0.03f, 0.0f, 0.1f});
  }
  b.Noise(0.0f, 0.05f, 3000.0f, 0.05f, {0.005f, 0.02f, 0.02f});
  b.Normalise(0.7f);
  return b;
}

// The order of the clips is the order of the manifest. Paths carry no extension, and each must be
// unique, since a repeated one would overwrite the earlier file.
std::vector<NamedClip> AllClips(int worldCount) {
  std::vector<NamedClip> clips;
  auto add = [&](std::string path, Buffer buffer) { clips.push_back({std::move(path), std::move(buffer)}); };

  add("Audio/Music/Title", TitleMusic());
  for (int w = 1; w <= worldCount; ++w) {
    std::string world = "World" + std::to_string(w);
    add("Audio/Music/" + world + "Thinking", ThinkingMusic(w));
    add("Audio/Music/" + world + "Party", PartyMusic(w));
    add("Audio/Stingers/" + world + "Win", WinStinger(w));
    add("Audio/Stingers/" + world + "FinalWin", FinalWinStinger(w));
    add("Audio/Effects/" + world + "UIConfirm", UiConfirm(w));
    add("Audio/Effects/" + world + "UICancel", UiCancel(w));
  }

  const std::string fx = "Audio/Effects/";
  {
    Buffer b(0.06f, kEffectRate);
    // Hover skips Normalise, so its loudness comes from the 0.5 here.
    b.Note(0.0f, 0.06f, 1320.0f, 0.5f, Wave::Sine, {0.002f, 0.02f, 0.01f});
    add(fx + "Hover", std::move(b));
  }
  {
    Buffer b(0.6f, kEffectRate);
    b.Sweep(0.0f, 0.6f, 160.0f, 70.0f, 0.5f, Wave::Square, {0.005f, 0.25f, 0.05f});
    b.Noise(0.0f, 0.3f, 1500.0f, 0.3f, {0.001f, 0.1f, 0.05f});
    b.Normalise(0.7f);
    add(fx + "Jammed", std::move(b));
  }
  {
    Buffer b(0.15f, kEffectRate);
    b.Sweep(0.0f, 0.14f, 220.0f, 70.0f, 0.8f, Wave::Sine, {0.001f, 0.05f, 0.02f});
    b.Noise(0.0f, 0.02f, 4000.0f, 0.3f, {0.0005f, 0.005f, 0.005f});
    b.Normalise(0.8f);
    add(fx + "PlacePiece", std::move(b));
  }
  {
    Buffer b(0.16f, kEffectRate);
    b.Sweep(0.0f, 0.16f, 140.0f, 50.0f, 0.8f, Wave::Sine, {0.001f, 0.06f, 0.02f});
    b.Noise(0.0f, 0.08f, 1200.0f, 0.4f, {0.001f, 0.03f, 0.02f});
    b.Normalise(0.8f);
    add(fx + "RemovePiece", std::move(b));
  }
  // One recipe for both clips, with the ends of the sweeps swapped; the second sweep doubles the
  // first an octave higher.
  for (bool up : {true, false}) {
    Buffer b(0.6f, kEffectRate);
    float low = 180.0f, high = 900.0f;
    b.Sweep(0.0f, 0.6f, up ? low : high, up ? high : low, 0.35f, Wave::Saw, {0.01f, 0.0f, 0.1f});
    b.Sweep(0.0f, 0.6f, up ? low * 2 : high * 2, up ? high * 2 : low * 2, 0.15f, Wave::Sine, {0.01f, 0.0f, 0.1f});
    b.Normalise(0.7f);
    add(fx + (up ? "PowerUp" : "PowerDown"), std::move(b));
  }
  for (bool right : {false, true}) {
    // Pans are the one stereo clip: the whoosh crosses the field.
    Buffer b(0.7f, kEffectRate, 2);
    // -1 is left and 1 is right: PanRight travels from -1 to 1, PanLeft the other way.
    float from = right ? -1.0f : 1.0f;
    b.Noise(0.0f, 0.7f, 2000.0f, 0.6f, {0.25f, 0.0f, 0.3f}, from, -from);
    b.Sweep(0.0f, 0.7f, 300.0f, 200.0f, 0.15f, Wave::Sine, {0.25f, 0.0f, 0.3f}, from, -from);
    b.Normalise(0.7f);
    add(fx + (right ? "PanRight" : "PanLeft"), std::move(b));
  }
  {
    Buffer b(0.45f, kEffectRate);
    b.Note(0.0f, 0.15f, Hz(72), 0.4f, Wave::Triangle, {0.002f, 0.08f, 0.03f});
    b.Note(0.1f, 0.35f, Hz(79), 0.4f, Wave::Triangle, {0.002f, 0.15f, 0.1f});
    b.Normalise(0.7f);
    add(fx + "SelectLevel", std::move(b));
  }
  // Copies of world 1's sounds under names without a world.
  add(fx + "WinStinger", WinStinger(1));
  add(fx + "FinalWinStinger", FinalWinStinger(1));
  add(fx + "UIConfirm", UiConfirm(1));
  add(fx + "UICancel", UiCancel(1));
  {
    Buffer b(0.14f, kEffectRate);
    b.Sweep(0.0f, 0.12f, 300.0f, 90.0f, 0.7f, Wave::Sine, {0.001f, 0.05f, 0.02f});
    b.Noise(0.0f, 0.03f, 3000.0f, 0.4f, {0.0005f, 0.01f, 0.01f});
    b.Normalise(0.7f);
    add(fx + "StationPress", std::move(b));
  }
  {
    Buffer b(0.2f, kEffectRate);
    b.Noise(0.0f, 0.18f, 1800.0f, 0.6f, {0.01f, 0.06f, 0.04f});
    b.Sweep(0.0f, 0.18f, 400.0f, 200.0f, 0.3f, Wave::Triangle, {0.005f, 0.06f, 0.04f});
    b.Normalise(0.7f);
    add(fx + "StationPush", std::move(b));
  }
  {
    Buffer b(0.1f, kEffectRate);
    b.Note(0.0f, 0.03f, 2000.0f, 0.5f, Wave::Square, {0.001f, 0.01f, 0.01f});
    b.Note(0.06f, 0.03f, 1500.0f, 0.5f, Wave::Square, {0.001f, 0.01f, 0.01f});
    b.Normalise(0.6f);
    add(fx + "StationToggle", std::move(b));
  }
  {
    Buffer b(0.25f, kEffectRate);
    // Four clicks 0.05 s apart, each a burst of noise with a short tone; the last starts at 0.15
    // s, well within the buffer.
    for (int i = 0; i < 4; ++i) {
      b.Noise(0.05f * i, 0.02f, 5000.0f, 0.5f, {0.0005f, 0.006f, 0.005f});
      b.Note(0.05f * i, 0.03f, 900.0f, 0.3f, Wave::Triangle, {0.001f, 0.01f, 0.01f});
    }
    b.Normalise(0.6f);
    add(fx + "StationTurntable", std::move(b));
  }
  // Leaving sweeps up from 400 to 2400 Hz and returning comes back down. The second sweep keeps
  // 1.5 times the frequency, a fifth above.
  for (bool away : {true, false}) {
    Buffer b(0.5f, kEffectRate);
    float lo = 400.0f, hi = 2400.0f;
    b.Sweep(0.0f, 0.5f, away ? lo : hi, away ? hi : lo, 0.35f, Wave::Sine, {0.02f, 0.0f, 0.1f});
    b.Sweep(0.0f, 0.5f, away ? lo * 1.5f : hi * 1.5f, away ? hi * 1.5f : lo * 1.5f, 0.2f, Wave::Triangle,
            {0.02f, 0.0f, 0.1f});
    b.Normalise(0.6f);
    add(fx + (away ? "StationTeleportAway" : "StationTeleportReturn"), std::move(b));
  }
  {
    Buffer b(0.5f, kEffectRate);
    b.Sweep(0.0f, 0.5f, 600.0f, 120.0f, 0.4f, Wave::Triangle, {0.005f, 0.0f, 0.1f});
    b.Noise(0.0f, 0.4f, 2500.0f, 0.3f, {0.01f, 0.15f, 0.1f});
    b.Normalise(0.7f);
    add(fx + "Reset", std::move(b));
  }
  // The number has two digits, NarrationVolume01 to NarrationVolume11, so the names sort in order
  // of level.
  for (int level = 1; level <= 11; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "NarrationVolume%02d", level);
    add(fx + name, NarrationLevel(level));
  }
  for (std::size_t i = 0; i < InterruptLineNames().size(); ++i)
    add("Audio/Voice/" + InterruptLineNames()[i], InterruptLine(static_cast<int>(i)));
  return clips;
}

}  // namespace soundgen
