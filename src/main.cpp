// Glazeworks entry point.
#include <cstdio>
#include <string_view>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--content-dir" && i + 1 < argc) engine::Resources::SetContentRoot(argv[++i]);
    else if (arg == "--data-dir" && i + 1 < argc) engine::Files::SetPersistentDataPath(argv[++i]);
  }
  engine::Log::Info("Main", "Glazeworks has no window yet; the engine ran headless and stopped.");
  return 0;
}
