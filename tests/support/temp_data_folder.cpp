// Linked into every test program: the persistent data path is a temporary
// folder of the program's own from before the first test, so no test ever
// creates or writes the data folder of the machine that runs the suite.
#include <unistd.h>

#include "engine/core/files.h"
#include "tests/support/temp_dir.h"

namespace {

struct TemporaryDataFolder {
  TemporaryDataFolder() : owner(::getpid()) {
    engine::Files::SetPersistentDataPath(folder / "data");
  }
  ~TemporaryDataFolder() {
    // A forked child that exits normally must not take the folder with it.
    if (::getpid() != owner) folder.Release();
  }
  testing_support::TempDir folder;
  pid_t owner;
};

const TemporaryDataFolder dataFolder;

}  // namespace
