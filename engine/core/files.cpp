/*
 * Finds the data folder, reads files whole and replaces them so that a reader sees either the old
 * or the new content. One process-wide DataFolder, guarded by a recursive mutex, holds the path
 * and an advisory flock on it; the lock is tried lazily, when the path is asked for or an atomic
 * write begins. If another instance holds it, WriteAllAtomic refuses targets inside the folder.
 * Otherwise it writes a sibling temporary file, syncs it, renames it over the target and syncs the
 * folder.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Files";
constexpr std::string_view kTemporaryMark = ".tmp-";
// RandomSuffix makes names of this length and IsTemporaryName accepts no other, so temporaries
// left under a different length would no longer be recognised as stale.
constexpr std::size_t kSuffixLength = 6;
constexpr int kNameAttempts = 16;

// The data folder this process resolved, and its advisory lock.
struct DataFolder {
  std::optional<std::filesystem::path> path;
  int lockFd = -1;       // open on the folder while this process holds it
  bool locked = false;   // the lock was tried for `path`
  bool refused = false;  // another instance holds it
  bool refusalLogged = false;
};

DataFolder& Data() {
  static DataFolder folder;
  return folder;
}

// Background writers (analytics) ask for the path and write too, so the data
// folder's state is guarded; recursive, since its steps call one another.
std::recursive_mutex& DataFolderMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

Files::FaultHook& Fault() {
  static Files::FaultHook hook;
  return hook;
}

Files::TemporarySuffixHook& SuffixHook() {
  static Files::TemporarySuffixHook hook;
  return hook;
}

// With no hook set this is false, and the write steps run normally.
bool Faulted(WriteStep step) { return Fault() && Fault()(step); }

std::string ErrnoText() { return std::strerror(errno); }

std::string RandomSuffix() {
  if (SuffixHook()) return SuffixHook()();
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // The shift binds tighter than the xor, so the process id lands in the upper 32 bits and the
  // random value in the lower ones; two processes then differ in seed even if they draw the same
  // random value.
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()) << 32};
  std::string suffix(kSuffixLength, 'A');
  // The array's size includes its closing NUL, hence the minus one: indexes run from 0 to 61.
  for (char& c : suffix) c = kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// Works on the text of the path, without resolving links: "/a/./b/../c" becomes "/a/c". If the
// absolute form can't be had, the given path is normalised as it is.
std::filesystem::path Absolute(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return (ec ? path : absolute).lexically_normal();
}

void ReleaseLock() {
  DataFolder& d = Data();
  if (d.lockFd >= 0) ::close(d.lockFd);  // closing drops the flock
  d.lockFd = -1;
  // Clearing all three flags lets the next folder be tried afresh and its refusal logged once
  // more.
  d.locked = d.refused = d.refusalLogged = false;
}

// Temporaries of a writer that was killed before its rename; only the
// folder's owner clears them, so no live writer loses its file.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code ec;
  // A folder that can't be opened sets the error code and gives an end iterator, so the loop is
  // skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!Files::IsTemporaryName(name)) continue;
    std::error_code removeError;
    std::filesystem::remove(entry.path(), removeError);  // a link goes, never its target
    if (!removeError) Log::Info(kTag, "Removed a stale temporary file " + entry.path().string());
  }
}

// Tries the lock once per path. Success keeps lockFd open, since the lock lasts only as long as
// the descriptor; a busy folder sets refused; a file system without locks leaves neither.
void LockDataFolder() {
  DataFolder& d = Data();
  if (d.locked || !d.path) return;
  d.lockFd = ::open(d.path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d.lockFd < 0) return;  // no folder yet: tried again once it exists
  d.locked = true;
  if (::flock(d.lockFd, LOCK_EX | LOCK_NB) != 0) {
    // Read before the close below, which may overwrite errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(d.lockFd);
    d.lockFd = -1;
    // A file system without locks can't tell: play and save as before.
    if (!busy) return;
    d.refused = true;
    return;
  }
  RemoveStaleTemporaries(*d.path);
}

// Inside the data folder that another instance holds.
bool RefusedInDataFolder(const std::filesystem::path& path) {
  std::lock_guard lock(DataFolderMutex());
  DataFolder& d = Data();
  if (!d.path) return false;
  LockDataFolder();
  if (!d.refused) return false;
  const std::filesystem::path folder = Absolute(*d.path);
  const std::filesystem::path target = Absolute(path);
  // Compares whole path elements, so with the folder "/a/b" the target "/a/b/c.txt" is inside, as
  // the folder runs out first, while "/a/bc" stops at "b" against "bc" and is outside.
  auto [f, t] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  if (f != folder.end()) return false;
  if (!d.refusalLogged) {
    d.refusalLogged = true;
    Log::Warning(kTag, "Another running instance uses the data folder " + d.path->string() +
                           "; this one plays on without saving");
  }
  return true;
}

// Makes the folder's entry for a renamed file durable.
void SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    Log::Warning(kTag, "Could not sync the folder " + folder.string() + ": " + ErrnoText());
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace

// The first variable that is set and not empty wins; an empty one counts as unset.
std::filesystem::path Files::DefaultPersistentDataPath() {
  if (const char* dir = std::getenv("GLAZEWORKS_DATA_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return std::filesystem::path(xdg) / "glazeworks";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "glazeworks";
  }
  return std::filesystem::current_path() / "glazeworks-data";
}

std::filesystem::path Files::PersistentDataPath() {
  std::lock_guard lock(DataFolderMutex());
  DataFolder& d = Data();
  // The default is resolved once and kept, so later changes to the environment have no effect
  // until a path is set explicitly.
  if (!d.path) d.path = DefaultPersistentDataPath();
  std::error_code ec;
  std::filesystem::create_directories(*d.path, ec);
  // Comes after the folder is created, because the lock needs an existing folder to open.
  LockDataFolder();
  return *d.path;
}

void Files::SetPersistentDataPath(std::filesystem::path path) {
  std::lock_guard lock(DataFolderMutex());
  // Must come before the path changes, as the held lock belongs to the old folder. The new one is
  // locked on its first use, not here.
  ReleaseLock();
  Data().path = std::move(path);
}

bool Files::HoldsPersistentDataPath() {
  std::lock_guard lock(DataFolderMutex());
  // Called for its effect: it resolves, creates and tries to lock the folder, so that refused is
  // up to date.
  PersistentDataPath();
  return !Data().refused;
}

bool Files::Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// An empty file gives an empty string, while nullopt means it couldn't be read. A missing file is
// an ordinary answer and isn't logged; other failures are.
std::optional<std::string> Files::ReadAll(const std::filesystem::path& path) {
  // Non-blocking, so a named pipe can't hang the open; regular files ignore it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) Log::Error(kTag, "Could not read " + path.string() + ": " + ErrnoText());
    return std::nullopt;
  }
  struct stat info {};
  // Checks the open descriptor rather than the path, so the answer holds for the very file that is
  // read even if the name is replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const std::string what = S_ISDIR(info.st_mode) ? "a folder" : "not a regular file";
    ::close(fd);
    Log::Error(kTag, "Could not read " + path.string() + ": it is " + what);
    return std::nullopt;
  }
  std::string out;
  // The size is only a hint to save reallocations; the loop reads until end of file, so a file
  // that grows or shrinks is still handled.
  out.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Log::Error(kTag, "Could not read " + path.string() + ": " + ErrnoText());
      ::close(fd);
      return std::nullopt;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

bool Files::IsTemporaryName(std::string_view fileName) {
  // "save.tmp-Ab3dE9" matches, while ".tmp-Ab3dE9" does not, since nothing stands before the mark.
  // Searching from the end judges only the last mark in the name.
  const std::size_t mark = fileName.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view suffix = fileName.substr(mark + kTemporaryMark.size());
  return suffix.size() == kSuffixLength &&
         std::all_of(suffix.begin(), suffix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool Files::WriteAllAtomic(const std::filesystem::path& path, std::string_view bytes) {
  if (RefusedInDataFolder(path)) return false;
  if (path.has_parent_path()) CreateDirectories(path.parent_path());
  std::filesystem::path temp;

  auto fail = [&](std::string_view what, int fd) {
    // The reason is taken first, because closing and removing may change errno. temp stays empty
    // until this call has created its file, so a failed open removes nothing.
    std::string reason = errno != 0 ? ErrnoText() : "injected fault";
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    if (!temp.empty()) std::filesystem::remove(temp, ec);
    Log::Error(kTag, std::string(what) + " failed for " + path.string() + ": " + reason);
    return false;
  };

  // Clears what earlier calls left behind, so that an injected fault isn't reported with their
  // error.
  errno = 0;
  int fd = -1;
  if (Faulted(WriteStep::Open)) return fail("Opening the temporary file", -1);
  // A name that exists (a file, a link, anything) is never opened: try another.
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    std::filesystem::path candidate = path;
    // The mark goes onto the full file name, keeping the temporary in the target's own folder: a
    // rename is atomic only within one file system.
    candidate += std::string(kTemporaryMark) + RandomSuffix();
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      temp = std::move(candidate);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) return fail("Opening the temporary file", -1);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  if (Faulted(WriteStep::Write)) return fail("Writing", fd);
  while (left > 0) {
    ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("Writing", fd);
    }
    // A write may take fewer bytes than asked: with 10 left and 4 written, the next round starts 4
    // bytes on with 6 left.
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // The content must be on disk before the rename, or a crash could leave the final name on an
  // empty or partial file.
  if (Faulted(WriteStep::Sync) || ::fsync(fd) != 0) return fail("Syncing", fd);
  // The descriptor is given up even when close reports an error, so fail gets -1 and doesn't close
  // it again.
  if (::close(fd) != 0) return fail("Closing", -1);
  if (Faulted(WriteStep::Rename) || std::rename(temp.c_str(), path.c_str()) != 0) {
    return fail("Renaming", -1);
  }
  // The new file is already in place here, so a failed folder sync is logged but the write still
  // counts as done.
  SyncFolder(path.parent_path());
  return true;
}

bool Files::AppendText(const std::filesystem::path& path, std::string_view text) {
  if (path.has_parent_path()) CreateDirectories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) {
    Log::Error(kTag, "Could not open " + path.string() + " to append");
    return false;
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Pushes the buffered text out now, so that a write error shows in the stream state returned
  // below.
  out.flush();
  return static_cast<bool>(out);
}

bool Files::CreateDirectories(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    Log::Error(kTag, "Could not create " + path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

void Files::SetFaultHookForTests(FaultHook hook) { Fault() = std::move(hook); }

void Files::SetTemporarySuffixHookForTests(TemporarySuffixHook hook) { SuffixHook() = std::move(hook); }

}  // namespace engine
