// The looks check: the world look records under "Data/WorldViewData", one per
// world and one for the title, every field known and of its type, colours on
// the 0-1 scale and every clip among the generated sounds. Template names are
// only checked for form here; the game resolves them (its own test does).
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/files.h"
#include "engine/core/resources.h"
#include "presentation/world_view_data_json.h"
#include "tools/content_checks.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Serves as the number of files expected and as one past the highest world number, so valid worlds
// run from 0 to 12.
constexpr int kLooks = 13;  // the title's, then worlds 1 to 12
constexpr int kDonutsPerRow = 4;
// A minimum, unlike kDonutsPerRow, which must match exactly; longer lists pass.
constexpr std::size_t kTeleporterColours = 3;

// The clips the sound generator wrote, from its manifest; empty when there is none.
std::set<std::string> GeneratedClips() {
  // Each non-blank line is one clip path, compared later character for character. A manifest that
  // cannot be opened ends the loop at once, and CheckLooks reports the empty set.
  std::set<std::string> clips;
  std::ifstream in(engine::Resources::GeneratedContentRoot() / "Audio" / "manifest.txt");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) clips.insert(line);
  }
  return clips;
}

// Both ends of the range are allowed and whole numbers count, so [1, 0, 0, 1] passes while [255,
// 0, 0, 255] and any three-number list fail. The type test comes before the comparisons because
// JSON values of other types would still compare with a number.
bool IsColour(const Json& v) {
  return v.is_array() && v.size() == 4 &&
         std::all_of(v.begin(), v.end(), [](const Json& c) { return c.is_number() && c >= 0.0 && c <= 1.0; });
}

bool IsName(const Json& v) { return v.is_string() && !v.get<std::string>().empty(); }

// Accepts exactly the spellings StationTypeName gives for the types listed here; a new type has to
// be added to this list before looks may name it.
bool IsTopping(const Json& v) {
  if (!v.is_string()) return false;
  for (StationType t : {StationType::Plain, StationType::Frosting, StationType::Sprinkles, StationType::WhippedCream,
                        StationType::Cherries, StationType::Any}) {
    if (StationTypeName(t) == v.get<std::string>()) return true;
  }
  return false;
}

// An empty list passes. Lists that must hold something get a separate test in CheckRecord.
template <typename Pred>
bool EveryEntry(const Json& v, Pred pred) {
  return v.is_array() && std::all_of(v.begin(), v.end(), pred);
}

// Why a field's value is not of its kind; empty when it is.
std::string KindProblem(const WorldViewDataJson::Member& member, const Json& v, const std::set<std::string>& clips) {
  // The member is a variant of pointers to members of WorldViewData. Visiting it yields the
  // field's C++ type T, and T alone selects the rule for the JSON value, with nothing evaluated on
  // a real record.
  return std::visit(
      [&](auto m) -> std::string {
        using T = std::decay_t<decltype(std::declval<WorldViewData>().*m)>;
        if constexpr (std::is_same_v<T, std::int32_t>) {
          // Stricter than the float case below: 4 passes here but 4.0 does not, while a float
          // field takes either.
          return v.is_number_integer() ? "" : "is not a whole number";
        } else if constexpr (std::is_same_v<T, float>) {
          return v.is_number() ? "" : "is not a number";
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
          return EveryEntry(v, [](const Json& e) { return e.is_number(); }) ? "" : "is not a list of numbers";
        } else if constexpr (std::is_same_v<T, engine::Color>) {
          return IsColour(v) ? "" : "is not four numbers from 0 to 1";
        } else if constexpr (std::is_same_v<T, std::vector<engine::Color>>) {
          return EveryEntry(v, IsColour) ? "" : "is not a list of colours of four numbers from 0 to 1";
        } else if constexpr (std::is_same_v<T, WorldViewData::TemplateRef>) {
          return v.is_null() || IsName(v) ? "" : "is not a template name or null";
        } else if constexpr (std::is_same_v<T, std::vector<WorldViewData::TemplateRef>>) {
          return EveryEntry(v, IsName) ? "" : "is not a list of template names";
        } else if constexpr (std::is_same_v<T, ClipRef>) {
          // Null stands for no clip and needs no manifest entry. The name test must come before
          // the lookup, since get<std::string>() throws on a value that is not a string.
          if (v.is_null()) return "";
          if (!IsName(v)) return "is not a clip path or null";
          return clips.contains(v.get<std::string>())
                     ? ""
                     : fmt::format("names \"{}\", which is not among the generated sounds", v.get<std::string>());
        } else if constexpr (std::is_same_v<T, ParticleType>) {
          return v.is_string() && WorldViewDataJson::ParticleTypeFromName(v.get<std::string>()) ? ""
                                                                                                 : "names no particle type";
        } else {
          // A field type without a branch above stops the build here, so a new kind of field
          // cannot go unchecked.
          static_assert(std::is_same_v<T, std::vector<StationType>>);
          return EveryEntry(v, IsTopping) ? "" : "is not a list of topping names";
        }
      },
      member);
}

// Compares in both directions: each key of the record against the field table, then each field of
// the table against the record. A misspelt key therefore gives two problems, one unknown field and
// one missing field. Nothing stops at the first problem.
void CheckRecord(const std::string& name, const Json& record, const std::set<std::string>& clips,
                 std::vector<StageProblem>& problems) {
  auto error = [&](std::string text) { problems.push_back({ProblemSeverity::Error, name, std::move(text), {}}); };
  const auto& fields = WorldViewDataJson::Fields();
  for (const auto& [key, value] : record.items()) {
    auto field = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.name == key; });
    if (field == fields.end()) {
      error(fmt::format("unknown field {}", key));
      continue;
    }
    if (std::string problem = KindProblem(field->member, value, clips); !problem.empty()) {
      error(fmt::format("field {} {}", key, problem));
    }
  }
  for (const auto& field : fields) {
    if (!record.contains(std::string(field.name))) error(fmt::format("field {} is missing", field.name));
  }
  // The shipped looks' own rules.
  if (record.value("donutsPerRow", 0) != kDonutsPerRow) error(fmt::format("donutsPerRow is not {}", kDonutsPerRow));
  // The contains test must stay first: indexing a const JSON object by an absent key is undefined
  // behaviour.
  if (!record.contains("donuts") || !record["donuts"].is_array() || record["donuts"].empty()) {
    error("donuts names no template");
  }
  for (const char* list : {"colorsTeleportStationBase", "emissivesTeleportStationBase", "colorsTeleportStationPortal",
                           "emissivesTeleportStationPortal", "colorsTeleportStationConveyor",
                           "emissivesTeleportStationConveyor"}) {
    // Only the length is tested here; the entries themselves were judged by KindProblem above.
    if (!record.contains(list) || !record[list].is_array() || record[list].size() < kTeleporterColours) {
      error(fmt::format("{} has fewer than {} teleporter colours", list, kTeleporterColours));
    }
  }
}

}  // namespace

// Lists the look files, checks each record alone through CheckRecord, then checks the world
// numbers across files. A bad file adds its problem and is passed over, so one call reports on the
// whole folder.
std::vector<StageProblem> CheckLooks(const Catalogue& catalogue) {
  std::vector<StageProblem> problems;
  auto error = [&](const std::string& name, std::string text) {
    problems.push_back({ProblemSeverity::Error, name, std::move(text), {}});
  };
  const fs::path folder = catalogue.root / "Data" / "WorldViewData";
  std::vector<fs::path> files;
  // With the error code, a missing folder gives an empty loop instead of an exception; it then
  // shows up as 0 looks and as a missing look for each world.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory order is unspecified, and the world order check below depends on this sort. Names
  // compare as text, so a name ending in 10 sorts before one ending in 2 unless the numbers are
  // padded.
  std::sort(files.begin(), files.end());
  if (files.size() != kLooks) {
    error("looks", fmt::format("Data/WorldViewData holds {} looks, not {} (the title's and one per world)",
                               files.size(), kLooks));
  }
  const std::set<std::string> clips = GeneratedClips();
  // The loop still runs without a manifest, so every clip a look names is then reported as well.
  if (clips.empty()) {
    error("looks", fmt::format("no generated sounds at {}; build glaze_generated_audio",
                               (engine::Resources::GeneratedContentRoot() / "Audio" / "manifest.txt").string()));
  }
  std::set<std::int64_t> worlds;
  std::int64_t previous = -1;
  for (const fs::path& file : files) {
    const std::string name = "Data/WorldViewData/" + file.stem().string();
    Json record;
    // A file that cannot be opened also lands in the catch, because parsing empty input throws.
    try {
      std::ifstream in(file);
      record = Json::parse(in);
    } catch (const Json::exception& e) {
      error(name, fmt::format("is not JSON: {}", e.what()));
      continue;
    }
    // Must come before the calls below, as value() throws on anything but an object.
    if (!record.is_object()) {
      error(name, "is not an object");
      continue;
    }
    CheckRecord(name, record, clips, problems);
    // A missing or non-integer number takes the file out of the repeat and order checks. Its world
    // is then reported as having no look unless another file holds it.
    const Json number = record.value("worldNumber", Json());
    if (!number.is_number_integer()) continue;
    const std::int64_t world = number.get<std::int64_t>();
    if (world < 0 || world >= kLooks) {
      error(name, fmt::format("holds world {}, outside 0 to {}", world, kLooks - 1));
      continue;
    }
    // A repeated world is reported only as a repeat, not also as out of order.
    if (!worlds.insert(world).second) {
      error(name, fmt::format("repeats world {}", world));
    } else if (world < previous) {
      error(name, fmt::format("holds world {} after world {} in file-name order", world, previous));
    }
    // Keeps the highest world so far, so one misplaced file does not spread: for 0, 2, 1, 3 only
    // world 1 is reported, and 3 is compared with 2.
    previous = std::max(previous, world);
  }
  for (std::int64_t world = 0; world < kLooks; ++world) {
    if (!worlds.contains(world)) error("looks", fmt::format("no look for world {}", world));
  }
  return problems;
}
