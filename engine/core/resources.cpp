/*
 * Finds and loads game content by relative path from a main content root, with a generated root as
 * fallback. Each root is set by a caller or worked out on first use, then kept. Loads go through
 * Locate, which refuses unsuitable paths and picks the root, and then through Files to read the
 * text. On failure the loaders log a warning and return an empty result. LoadAll lists a folder
 * and loads each record in it with LoadJson.
 */
#include "engine/core/resources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/files.h"
#include "engine/core/json_excerpt.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Resources";
// Deepest nesting LoadJson accepts: 64 levels pass, a 65th is refused before the parser builds any
// value.
constexpr int kMaxRecordNesting = 64;

// Despite the name, this also caches the default root once ContentRoot has worked it out.
std::optional<std::filesystem::path>& RootOverride() {
  static std::optional<std::filesystem::path> root;
  return root;
}

std::optional<std::filesystem::path>& GeneratedRootOverride() {
  static std::optional<std::filesystem::path> root;
  return root;
}

std::filesystem::path ExecutableFolder() {
  std::error_code ec;
  // On Linux this link names the running binary; where it can't be read, the current folder stands
  // in.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Resource paths are relative and never climb out of the content folder.
bool IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::filesystem::path p{std::string(path)};
  // Compares whole path parts: "Data/../x" is refused, while "Data/a..b" passes.
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::filesystem::path InRoot(const std::filesystem::path& root, std::string_view path, std::string_view extension) {
  std::filesystem::path file = root / std::string(path);
  // Appended, not replaced: "v1.2" with ".json" becomes "v1.2.json", where replace_extension would
  // give "v1.json".
  file += extension;
  return file;
}

// The main root's file, or the generated root's when only that one exists.
std::optional<std::filesystem::path> Locate(std::string_view path, std::string_view extension) {
  if (!IsSafeResourcePath(path)) {
    Log::Warning(kTag, "Refused resource path " + std::string(path));
    return std::nullopt;
  }
  std::filesystem::path file = InRoot(Resources::ContentRoot(), path, extension);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    std::filesystem::path generated = InRoot(Resources::GeneratedContentRoot(), path, extension);
    if (std::filesystem::exists(generated, ec)) return generated;
  }
  // With neither file there, the main root's path is returned, so callers still have to check that
  // it exists.
  return file;
}

// What stat says about a path, as the end of a sentence about it.
std::optional<std::string> StatProblem(const std::filesystem::path& path, bool wantFolder) {
  struct stat info {};
  // stat follows links, so a link to a folder counts as a folder and a dangling one as missing.
  if (::stat(path.c_str(), &info) != 0) {
    switch (errno) {
      case ENOENT: return std::string("does not exist");
      case ELOOP: return std::string("is a loop of symbolic links");
      case ENOTDIR: return std::string("lies under a file, not a folder");
      default: return std::string("can't be reached: ") + std::strerror(errno);
    }
  }
  if (wantFolder && !S_ISDIR(info.st_mode)) return std::string("is not a folder");
  if (!wantFolder && S_ISDIR(info.st_mode)) return std::string("is a folder");
  return std::nullopt;
}

// An empty reason from ProblemWith means stat found nothing wrong, yet the read failed, for
// example for lack of permission.
std::string MissingReason(std::string_view path, std::string_view extension) {
  std::string reason = Resources::ProblemWith(path, extension);
  return reason.empty() ? "its file can't be read" : reason;
}

}  // namespace

std::string Resources::ProblemWith(std::string_view path, std::string_view extension) {
  if (!IsSafeResourcePath(path)) return "the path is refused: it is absolute or climbs out of the content folder";
  const std::filesystem::path root = ContentRoot();
  if (std::optional<std::string> problem = StatProblem(root, true)) {
    return "the content folder " + root.string() + " " + *problem;
  }
  const std::filesystem::path file = InRoot(root, path, extension);
  if (std::optional<std::string> problem = StatProblem(file, false)) {
    // The generated root may still hold it.
    const std::filesystem::path generated = InRoot(GeneratedContentRoot(), path, extension);
    if (!StatProblem(generated, false)) return {};
    return file.string() + " " + *problem;
  }
  return {};
}

std::filesystem::path Resources::FindDefaultContentRoot() {
  if (const char* dir = std::getenv("GLAZEWORKS_CONTENT_DIR"); dir && *dir) return dir;
  std::error_code ec;
  // Climbs from the executable: from /g/build/bin it tries /g/build/bin/content/Data,
  // /g/build/content/Data, then /g/content/Data, and the nearest hit wins.
  for (std::filesystem::path dir = ExecutableFolder(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_directory(dir / "content" / "Data", ec)) return dir / "content";
    // The parent of the file system root is itself, so without this the loop would never end.
    if (dir == dir.parent_path()) break;
  }
  return std::filesystem::current_path() / "content";
}

std::filesystem::path Resources::FindDefaultGeneratedContentRoot() {
  if (const char* dir = std::getenv("GLAZEWORKS_GENERATED_CONTENT_DIR"); dir && *dir) return dir;
  // The build tree the executable lies in (its top holds CMakeCache.txt) owns
  // the generated content. Never the source content folder: that one would
  // answer for generated files that were never built.
  std::error_code ec;
  for (std::filesystem::path dir = ExecutableFolder(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", ec)) return dir / "content";
    if (dir == dir.parent_path()) break;
  }
  return ExecutableFolder() / "content";
}

std::filesystem::path Resources::GeneratedContentRoot() {
  // The default is searched for once and then kept; a root set beforehand skips the search
  // altogether.
  if (!GeneratedRootOverride()) GeneratedRootOverride() = FindDefaultGeneratedContentRoot();
  return *GeneratedRootOverride();
}

void Resources::SetGeneratedContentRoot(std::filesystem::path root) { GeneratedRootOverride() = std::move(root); }

std::optional<std::filesystem::path> Resources::FindFile(std::string_view path, std::string_view extension) {
  std::optional<std::filesystem::path> file = Locate(path, extension);
  if (!file || !Files::Exists(*file)) return std::nullopt;
  return file;
}

std::filesystem::path Resources::ContentRoot() {
  if (!RootOverride()) RootOverride() = FindDefaultContentRoot();
  return *RootOverride();
}

void Resources::SetContentRoot(std::filesystem::path root) { RootOverride() = std::move(root); }

bool Resources::TextExists(std::string_view path) {
  std::optional<std::filesystem::path> file = Locate(path, ".txt");
  return file && Files::Exists(*file);
}

// A missing or refused file and an empty one all give an empty string; TextExists tells them
// apart.
std::string Resources::LoadText(std::string_view path) {
  std::optional<std::filesystem::path> file = Locate(path, ".txt");
  if (!file) return {};
  std::optional<std::string> text = Files::ReadAll(*file);
  if (!text) {
    Log::Warning(kTag, "Missing text resource " + std::string(path) + ": " + MissingReason(path, ".txt"));
    return {};
  }
  // Drops a UTF-8 byte order mark, which would otherwise stay at the front of the returned text.
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return std::move(*text);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
  std::optional<std::filesystem::path> file = Locate(path, ".json");
  if (!file) return std::nullopt;
  std::optional<std::string> text = Files::ReadAll(*file);
  if (!text) {
    Log::Warning(kTag, "Missing record " + std::string(path) + ": " + MissingReason(path, ".json"));
    return std::nullopt;
  }
  // Records are shallow; a far deeper one could overflow the stack of whoever copies it.
  if (!JsonNestingWithin(*text, kMaxRecordNesting)) {
    Log::Warning(kTag, "Record " + std::string(path) + " nests deeper than " + std::to_string(kMaxRecordNesting) +
                           " levels");
    return std::nullopt;
  }
  // With exceptions off, bad JSON comes back as a discarded value; a file holding just null is
  // valid and is returned as a JSON null.
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    Log::Warning(kTag, "Record " + std::string(path) + " is not valid JSON");
    return std::nullopt;
  }
  return json;
}

std::vector<std::pair<std::string, nlohmann::json>> Resources::LoadAll(std::string_view folder) {
  std::vector<std::pair<std::string, nlohmann::json>> records;
  // One root serves the whole listing: if the main root has the folder, files found only in the
  // generated one are not listed.
  std::optional<std::filesystem::path> dir = Locate(folder, "");
  std::error_code ec;
  if (!dir || !std::filesystem::is_directory(*dir, ec)) {
    Log::Warning(kTag, "Missing resource folder " + std::string(folder));
    return records;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(*dir, ec)) {
    // stem() drops just the last extension, which LoadJson adds back.
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified, so sorting makes the result repeatable. It compares
  // characters, not numbers: "item10" comes before "item2".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = std::string(folder) + "/" + name;
    // A record that fails to load has been logged by LoadJson and is left out; the rest still
    // load.
    if (std::optional<nlohmann::json> json = LoadJson(path)) records.emplace_back(path, std::move(*json));
  }
  return records;
}

}  // namespace engine
