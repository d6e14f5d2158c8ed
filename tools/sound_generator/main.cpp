// Writes the game's generated clips as 16-bit WAV files under a content
// folder, plus "Audio/manifest.txt", the list of what it wrote.
//   glaze_soundgen --out <content folder> [--worlds N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/audio/wav_file.h"
#include "engine/core/files.h"
#include "tools/sound_generator/sounds.h"

// Returns 2 for bad arguments, 1 when a file can't be written and 0 when everything was.
int main(int argc, char** argv) {
  std::filesystem::path out;
  int worlds = 12;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // An option given last, without its value, fails this test and ends in the usage message.
    if (arg == "--out" && i + 1 < argc) out = argv[++i];
    else if (arg == "--worlds" && i + 1 < argc) worlds = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: glaze_soundgen --out <content folder> [--worlds N]\n");
      return 2;
    }
  }
  // atoi gives 0 for text that is no number, so "--worlds abc" is refused here too.
  if (out.empty() || worlds < 1 || worlds > 99) {
    std::fprintf(stderr, "glaze_soundgen: need --out and 1 to 99 worlds\n");
    return 2;
  }
  std::string manifest;
  for (const soundgen::NamedClip& clip : soundgen::AllClips(worlds)) {
    engine::PcmData pcm{clip.buffer.channels(), clip.buffer.rate(), clip.buffer.data()};
    std::vector<std::uint8_t> wav = engine::WavFile::Encode16(pcm);
    std::filesystem::path file = out / (clip.path + ".wav");
    if (!engine::Files::WriteAllAtomic(file, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()))) {
      std::fprintf(stderr, "glaze_soundgen: could not write %s\n", file.c_str());
      return 1;
    }
    // Lists the clip's path without ".wav", and only once its file is written.
    manifest += clip.path + "\n";
  }
  // Written last, so a run that fails on a clip leaves the manifest as it was.
  if (!engine::Files::WriteAllAtomic(out / "Audio" / "manifest.txt", manifest)) return 1;
  return 0;
}
