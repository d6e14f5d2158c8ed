#pragma once
// The device's file system as the game uses it: the persistent data path and
// whole-file reads and writes in it. Whole-file writes are atomic, so a crash or
// a full disk during a save never leaves a truncated file behind.
//
// Where things live: $XDG_DATA_HOME/glazeworks, else ~/.local/share/glazeworks;
// --data-dir or GLAZEWORKS_DATA_DIR override it (tests use a temporary folder).
//
// One running instance owns the data folder: the first to resolve it takes an
// advisory lock on it and clears temporaries that a killed writer left there.
// A second instance plays on but writes nothing into the folder (logged once).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Steps of an atomic write at which a test can make it fail.
enum class WriteStep { Open, Write, Sync, Rename };

class Files {
 public:
  // The persistent data path; created and locked on first use.
  static std::filesystem::path PersistentDataPath();
  // Releases this process's lock on the previous folder.
  static void SetPersistentDataPath(std::filesystem::path path);
  // False when another running instance holds the data folder.
  static bool HoldsPersistentDataPath();
  // Default location from the environment (GLAZEWORKS_DATA_DIR, XDG, HOME).
  static std::filesystem::path DefaultPersistentDataPath();

  static bool Exists(const std::filesystem::path& path);
  // The whole file; nothing for a missing file, and nothing with a logged
  // error for one that can't be read or is not a regular file (a folder, a device).
  static std::optional<std::string> ReadAll(const std::filesystem::path& path);

  // Writes to a temporary file of its own beside the target (a fresh name,
  // created exclusively, never through a link), fsyncs it, renames it over the
  // target and fsyncs the folder, so concurrent writers and readers only ever
  // see whole files. On failure the old file is left as it was, the temporary
  // is removed and false is returned (the error is logged). Refused inside a
  // data folder that another instance holds.
  static bool WriteAllAtomic(const std::filesystem::path& path, std::string_view bytes);
  // The temporaries WriteAllAtomic makes for `target`: "<name>.tmp-" and six letters or digits.
  static bool IsTemporaryName(std::string_view fileName);

  // Appends text, creating the file (and its folders) when missing.
  static bool AppendText(const std::filesystem::path& path, std::string_view text);
  static bool CreateDirectories(const std::filesystem::path& path);

  // Test seam: return true from the hook to make that step of the next atomic
  // writes fail. An empty hook clears it.
  using FaultHook = std::function<bool(WriteStep)>;
  static void SetFaultHookForTests(FaultHook hook);
  // Test seam: the six-character suffix of the next temporary names (empty: random).
  using TemporarySuffixHook = std::function<std::string()>;
  static void SetTemporarySuffixHookForTests(TemporarySuffixHook hook);
};

}  // namespace engine
