#include "engine/core/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Files";

// Background writers (analytics) ask for the path too, so it is guarded.
std::mutex& DataPathMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::filesystem::path>& DataPathOverride() {
  static std::optional<std::filesystem::path> path;
  return path;
}

Files::FaultHook& Fault() {
  static Files::FaultHook hook;
  return hook;
}

bool Faulted(WriteStep step) { return Fault() && Fault()(step); }

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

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
  std::filesystem::path path;
  {
    std::lock_guard lock(DataPathMutex());
    if (!DataPathOverride()) DataPathOverride() = DefaultPersistentDataPath();
    path = *DataPathOverride();
  }
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return path;
}

void Files::SetPersistentDataPath(std::filesystem::path path) {
  std::lock_guard lock(DataPathMutex());
  DataPathOverride() = std::move(path);
}

bool Files::Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::string> Files::ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) {
    Log::Error(kTag, "Could not read " + path.string());
    return std::nullopt;
  }
  return std::move(out).str();
}

bool Files::WriteAllAtomic(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) CreateDirectories(path.parent_path());
  std::filesystem::path temp = path;
  temp += ".tmp";

  auto fail = [&](std::string_view what, int fd) {
    std::string reason = errno != 0 ? ErrnoText() : "injected fault";
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    Log::Error(kTag, std::string(what) + " failed for " + path.string() + ": " + reason);
    return false;
  };

  errno = 0;
  int fd = Faulted(WriteStep::Open) ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (Faulted(WriteStep::Sync) || ::fsync(fd) != 0) return fail("Syncing", fd);
  if (::close(fd) != 0) return fail("Closing", -1);
  if (Faulted(WriteStep::Rename) || std::rename(temp.c_str(), path.c_str()) != 0) {
    return fail("Renaming", -1);
  }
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

}  // namespace engine
