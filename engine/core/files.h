#pragma once
// The device's file system as the game uses it: the persistent data path and
// whole-file reads and writes in it. Whole-file writes are atomic, so a crash or
// a full disk during a save never leaves a truncated file behind.
//
// Where things live: $XDG_DATA_HOME/glazeworks, else ~/.local/share/glazeworks;
// --data-dir or GLAZEWORKS_DATA_DIR override it (tests use a temporary folder).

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
  // The persistent data path; created on first use.
  static std::filesystem::path PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
  // Default location from the environment (GLAZEWORKS_DATA_DIR, XDG, HOME).
  static std::filesystem::path DefaultPersistentDataPath();

  static bool Exists(const std::filesystem::path& path);
  static std::optional<std::string> ReadAll(const std::filesystem::path& path);

  // Writes to a temporary file beside the target, flushes and fsyncs it, then
  // renames it over the target. On failure the old file is left as it was, the
  // temporary is removed and false is returned (the error is logged).
  static bool WriteAllAtomic(const std::filesystem::path& path, std::string_view bytes);

  // Appends text, creating the file (and its folders) when missing.
  static bool AppendText(const std::filesystem::path& path, std::string_view text);
  static bool CreateDirectories(const std::filesystem::path& path);

  // Test seam: return true from the hook to make that step of the next atomic
  // writes fail. An empty hook clears it.
  using FaultHook = std::function<bool(WriteStep)>;
  static void SetFaultHookForTests(FaultHook hook);
};

}  // namespace engine
