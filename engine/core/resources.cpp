#include "engine/core/resources.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/files.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Resources";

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
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Resource paths are relative and never climb out of the content folder.
bool IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  std::filesystem::path p{std::string(path)};
  return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::filesystem::path InRoot(const std::filesystem::path& root, std::string_view path, std::string_view extension) {
  std::filesystem::path file = root / std::string(path);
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
  return file;
}

}  // namespace

std::filesystem::path Resources::FindDefaultContentRoot() {
  if (const char* dir = std::getenv("GLAZEWORKS_CONTENT_DIR"); dir && *dir) return dir;
  std::error_code ec;
  for (std::filesystem::path dir = ExecutableFolder(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::is_directory(dir / "content" / "Data", ec)) return dir / "content";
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

std::string Resources::LoadText(std::string_view path) {
  std::optional<std::filesystem::path> file = Locate(path, ".txt");
  if (!file) return {};
  std::optional<std::string> text = Files::ReadAll(*file);
  if (!text) {
    Log::Warning(kTag, "Missing text resource " + std::string(path));
    return {};
  }
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return std::move(*text);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
  std::optional<std::filesystem::path> file = Locate(path, ".json");
  if (!file) return std::nullopt;
  std::optional<std::string> text = Files::ReadAll(*file);
  if (!text) {
    Log::Warning(kTag, "Missing record " + std::string(path));
    return std::nullopt;
  }
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    Log::Warning(kTag, "Record " + std::string(path) + " is not valid JSON");
    return std::nullopt;
  }
  return json;
}

std::vector<std::pair<std::string, nlohmann::json>> Resources::LoadAll(std::string_view folder) {
  std::vector<std::pair<std::string, nlohmann::json>> records;
  std::optional<std::filesystem::path> dir = Locate(folder, "");
  std::error_code ec;
  if (!dir || !std::filesystem::is_directory(*dir, ec)) {
    Log::Warning(kTag, "Missing resource folder " + std::string(folder));
    return records;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(*dir, ec)) {
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = std::string(folder) + "/" + name;
    if (std::optional<nlohmann::json> json = LoadJson(path)) records.emplace_back(path, std::move(*json));
  }
  return records;
}

}  // namespace engine
