/*
 * Turns the guidance JSON into a GuidanceRecord, keeping the good entries and reporting the bad
 * ones. Load registers the narrative classes, reads the file and hands it to Parse, which calls
 * ParseEntry for each entry. A fault inside an entry is thrown as EntryError and caught in Parse,
 * so it costs that entry alone. A second stage then removes entries whose id references lead
 * nowhere. The class registry is shared state and must be filled before parsing, since it decides
 * which class names are known and which values are references.
 */
#include "guidance/guidance_record.h"

#include <set>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/input/input_action.h"
#include "guidance/reminder_support.h"
#include "guidance/stage_guidance_classes.h"
#include "input/input_action_id.h"

namespace {

constexpr const char* kTag = "Guidance";

// A fault of one entry: which field, and what is wrong with it.
struct EntryError {
  std::string field;
  std::string what;
};

// Names are compared exactly, including case: "XBox" is known, "Xbox" is not.
constexpr std::pair<std::string_view, SegmentType> kSegmentNames[] = {
    {"Default", SegmentType::Default}, {"XBox", SegmentType::XBox},           {"Playstation", SegmentType::Playstation},
    {"Switch", SegmentType::Switch},   {"MouseOnly", SegmentType::MouseOnly}, {"Mobile", SegmentType::Mobile},
};

constexpr std::pair<std::string_view, SimulationResult> kResultNames[] = {
    {"None", SimulationResult::None},
    {"Jammed", SimulationResult::Jammed},
    {"WrongDonutExitPlain", SimulationResult::WrongDonutExitPlain},
    {"WrongDonutExitFrosting", SimulationResult::WrongDonutExitFrosting},
    {"WrongDonutExitSprinkles", SimulationResult::WrongDonutExitSprinkles},
    {"WrongDonutExitWhippedCream", SimulationResult::WrongDonutExitWhippedCream},
    {"WrongDonutExitCherries", SimulationResult::WrongDonutExitCherries},
    {"WrongDonutNotInUI", SimulationResult::WrongDonutNotInUI},
    {"Won", SimulationResult::Won},
};

// The pointer refers into the entry and lives no longer than it does. An explicit JSON null counts
// as present, so it meets the type checks instead of being taken for a missing field.
const nlohmann::json* Field(const nlohmann::json& entry, const char* name) {
  auto it = entry.find(name);
  return it == entry.end() ? nullptr : &*it;
}

// For an optional field, missing and empty both come back as an empty string. A value of another
// type throws even when the field is optional.
std::string String(const nlohmann::json& entry, const char* name, bool required) {
  const nlohmann::json* v = Field(entry, name);
  if (!v) {
    if (required) throw EntryError{name, "is missing"};
    return {};
  }
  if (!v->is_string()) throw EntryError{name, "is not a text"};
  return v->get<std::string>();
}

GuidanceWording ParseWording(const nlohmann::json& w, const std::string& field) {
  if (!w.is_object()) throw EntryError{field, "holds a wording that is not an object"};
  GuidanceWording wording;
  wording.term = String(w, "term", false);
  // A missing term and an empty one are refused alike. The field passed in is the segment's path,
  // so the message tells which list holds the bad wording.
  if (wording.term.empty()) throw EntryError{field, "holds a wording without a term"};
  wording.clip = String(w, "clip", false);
  wording.toggleTerm = String(w, "toggleTerm", false);
  wording.toggleClip = String(w, "toggleClip", false);
  if (const nlohmann::json* y = Field(w, "yOffset")) {
    if (!y->is_number()) throw EntryError{field, "holds a yOffset that is not a number"};
    wording.yOffset = y->get<float>();
  }
  return wording;
}

GuidanceEntry ParseEntry(const nlohmann::json& e) {
  if (!e.is_object()) throw EntryError{"entry", "is not an object"};
  GuidanceEntry entry;
  entry.id = String(e, "id", true);
  if (entry.id.empty()) throw EntryError{"id", "is empty"};
  entry.className = String(e, "class", true);
  // Looked up before the other fields are read, because the tutorial check further down needs the
  // class's info.
  const NarrativeRegistry::ClassInfo* info = NarrativeRegistry::Find(entry.className);
  if (!info) throw EntryError{"class", "names an unknown class '" + entry.className + "'"};

  const std::string box = String(e, "textBox", false);
  if (box.empty() || box == "game") {
    entry.textBox = GuidanceTextBox::Game;
  } else if (box == "worldSelect") {
    entry.textBox = GuidanceTextBox::WorldSelect;
  } else {
    throw EntryError{"textBox", "names an unknown text box '" + box + "'"};
  }
  if (const nlohmann::json* v = Field(e, "targetView")) {
    // A value that is not a string takes the same path as an unknown name, and dump() puts it into
    // the message as written.
    const std::optional<View> view = v->is_string() ? GuidanceRecordLoader::ViewNamed(v->get<std::string>()) : std::nullopt;
    if (!view) throw EntryError{"targetView", "names an unknown view " + v->dump()};
    entry.targetView = *view;
  }
  if (const nlohmann::json* v = Field(e, "blockDuringLoading")) {
    if (!v->is_boolean()) throw EntryError{"blockDuringLoading", "is not true or false"};
    entry.blockDuringLoading = v->get<bool>();
  }
  if (const nlohmann::json* v = Field(e, "validSimResults")) {
    if (!v->is_array()) throw EntryError{"validSimResults", "is not a list"};
    // A list in the record replaces the entry's default results instead of adding to them, so an
    // empty list leaves none.
    entry.validSimResults.clear();
    for (const auto& r : *v) {
      const std::optional<SimulationResult> result =
          r.is_string() ? GuidanceRecordLoader::SimulationResultNamed(r.get<std::string>()) : std::nullopt;
      if (!result) throw EntryError{"validSimResults", "names an unknown result " + r.dump()};
      entry.validSimResults.push_back(*result);
    }
  }
  const nlohmann::json* bucket = Field(e, "priorityBucket");
  const nlohmann::json* custom = Field(e, "customPriority");
  // The two keys write the same priority field, so giving both is refused rather than letting one
  // win silently.
  if (bucket && custom) throw EntryError{"priorityBucket", "is given together with customPriority"};
  if (bucket) {
    if (!bucket->is_number_integer()) throw EntryError{"priorityBucket", "is not a whole number"};
    const int value = bucket->get<int>();
    bool known = false;
    // A bucket must be one of the offered choices, while customPriority takes any whole number:
    // 250 is refused as a bucket and accepted as a custom priority. The message below spells the
    // choices out, so it has to change along with friendlyPriorityBuckets.
    for (const auto& choice : NarrativeBase::friendlyPriorityBuckets) known = known || choice.value == value;
    if (!known) throw EntryError{"priorityBucket", "is not 0, 100 or 500"};
    entry.priority = value;
  } else if (custom) {
    if (!custom->is_number_integer()) throw EntryError{"customPriority", "is not a whole number"};
    entry.setCustomPriority = true;
    entry.priority = custom->get<int>();
  }
  if (const nlohmann::json* v = Field(e, "referencedActions")) {
    if (!v->is_array()) throw EntryError{"referencedActions", "is not a list"};
    // Action names are resolved while the table exists; only the ids are kept, as the pointers
    // from FindByName are used no further than this loop.
    const engine::InputActionTable table = GameInput::GameActionTable();
    for (const auto& a : *v) {
      const engine::InputAction* action = a.is_string() ? table.FindByName(a.get<std::string>()) : nullptr;
      if (!action) throw EntryError{"referencedActions", "names an unknown action " + a.dump()};
      entry.referencedActionIds.push_back(action->id);
    }
  }
  if (const nlohmann::json* v = Field(e, "segments")) {
    if (!v->is_object()) throw EntryError{"segments", "is not an object"};
    // nlohmann::json walks object keys in sorted order, so the segments end up ordered by name,
    // not as written in the file.
    for (const auto& [name, wordings] : v->items()) {
      const std::string field = "segments." + name;
      const std::optional<SegmentType> type = GuidanceRecordLoader::SegmentTypeNamed(name);
      if (!type) throw EntryError{field, "names an unknown controller family"};
      // A segment that is present must hold at least one wording; leaving the segment out is the
      // way to give none.
      if (!wordings.is_array() || wordings.empty()) throw EntryError{field, "has no wordings"};
      std::vector<GuidanceWording> list;
      for (const auto& w : wordings) list.push_back(ParseWording(w, field));
      entry.segments.emplace_back(*type, std::move(list));
    }
  }
  // Checked outside the block above so that a tutorial with no segments key at all is refused as
  // well. Classes that are not tutorials may go without a Default segment.
  if (info->isTutorial) {
    bool hasDefault = false;
    for (const auto& [type, list] : entry.segments) hasDefault = hasDefault || type == SegmentType::Default;
    if (!hasDefault) throw EntryError{"segments", "has no Default segment"};
  }
  if (const nlohmann::json* v = Field(e, "indicator")) {
    if (!v->is_object()) throw EntryError{"indicator", "is not an object"};
    GuidanceIndicatorPlacement placement;
    placement.id = String(*v, "id", false);
    if (placement.id.empty()) throw EntryError{"indicator", "has no id"};
    if (const nlohmann::json* cell = Field(*v, "cell")) {
      // The order of these tests matters: the elements may be indexed only once the value is known
      // to be an array of exactly two.
      if (!cell->is_array() || cell->size() != 2 || !(*cell)[0].is_number_integer() || !(*cell)[1].is_number_integer()) {
        throw EntryError{"indicator", "has a cell that is not two whole numbers"};
      }
      placement.cell = std::pair<int, int>((*cell)[0].get<int>(), (*cell)[1].get<int>());
    }
    placement.anchor = String(*v, "anchor", false);
    // A placement has exactly one of cell and anchor. Both together fail here; with no cell, the
    // anchor must be one of ANCHORS, so a misspelt anchor is refused below along with a missing
    // one.
    if (placement.cell && !placement.anchor.empty()) throw EntryError{"indicator", "has both a cell and an anchor"};
    if (!placement.cell) {
      bool known = false;
      for (std::string_view anchor : GuidanceRecordLoader::ANCHORS) known = known || anchor == placement.anchor;
      if (!known) throw EntryError{"indicator", "has neither a cell nor a known anchor"};
    }
    if (const nlohmann::json* station = Field(*v, "station")) {
      constexpr std::pair<std::string_view, StationType> kStations[] = {{"Frosting", StationType::Frosting},
                                                                       {"Sprinkles", StationType::Sprinkles},
                                                                       {"WhippedCream", StationType::WhippedCream},
                                                                       {"Cherries", StationType::Cherries}};
      // Station is optional, but once given it must match a name in the table; a number or null
      // matches none and is refused.
      bool known = false;
      for (const auto& [name, type] : kStations) {
        if (station->is_string() && station->get<std::string>() == name) {
          placement.station = type;
          known = true;
        }
      }
      if (!known) throw EntryError{"indicator", "names an unknown station kind " + station->dump()};
    }
    entry.indicator = std::move(placement);
  }
  if (const nlohmann::json* v = Field(e, "values")) {
    if (!v->is_object()) throw EntryError{"values", "is not an object"};
    // Stored without looking inside. Parse later checks only the fields that the class lists in
    // idValues.
    entry.values = *v;
  }
  return entry;
}

void Fault(GuidanceRecord& record, std::string message) {
  // Logged before the message is moved into the record, as the string is no longer usable
  // afterwards.
  engine::Log::Error(kTag, message);
  record.errors.push_back(std::move(message));
}

}  // namespace

std::map<std::string, NarrativeRegistry::ClassInfo, std::less<>>& NarrativeRegistry::classes() {
  // Built on first use, so registering works even during static initialisation in another source
  // file.
  static std::map<std::string, ClassInfo, std::less<>> map;
  return map;
}

void NarrativeRegistry::Register(const std::string& className, ClassInfo info) {
  // Registering a name again replaces the earlier info in place.
  classes()[className] = std::move(info);
}

// The pointer stays valid while other classes come and go, since std::map does not move its nodes,
// but not past Unregister of this class. The transparent comparison looks the string_view up
// without building a string.
const NarrativeRegistry::ClassInfo* NarrativeRegistry::Find(std::string_view className) {
  auto it = classes().find(className);
  return it == classes().end() ? nullptr : &it->second;
}

void NarrativeRegistry::Unregister(const std::string& className) { classes().erase(className); }

namespace GuidanceRecordLoader {

std::optional<SegmentType> SegmentTypeNamed(std::string_view name) {
  for (const auto& [n, t] : kSegmentNames) {
    if (n == name) return t;
  }
  return std::nullopt;
}

std::optional<SimulationResult> SimulationResultNamed(std::string_view name) {
  for (const auto& [n, r] : kResultNames) {
    if (n == name) return r;
  }
  return std::nullopt;
}

std::optional<View> ViewNamed(std::string_view name) {
  // Compares against ViewName, so the spelling is not repeated here. A new View becomes usable in
  // records only once it is added to this list.
  for (View v : {View::StartScreen, View::WorldSelect, View::Game}) {
    if (name == ViewName(v)) return v;
  }
  return std::nullopt;
}

GuidanceRecord Parse(const nlohmann::json& json) {
  GuidanceRecord record;
  const nlohmann::json* list = json.is_object() ? Field(json, "narratives") : nullptr;
  if (!list || !list->is_array()) {
    Fault(record, "The guidance record has no \"narratives\" list");
    return record;
  }
  std::set<std::string> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& e = (*list)[i];
    // Label for messages: the id when there is a readable one, otherwise the zero-based position.
    // The third entry without an id is reported as #2.
    std::string name = "#" + std::to_string(i);
    if (e.is_object()) {
      if (auto it = e.find("id"); it != e.end() && it->is_string()) name = "'" + it->get<std::string>() + "'";
    }
    try {
      GuidanceEntry entry = ParseEntry(e);
      // An id is taken only after its entry has parsed. The first good entry keeps it and later
      // ones are dropped, while a faulty entry does not block a later one with the same id.
      if (!ids.insert(entry.id).second) throw EntryError{"id", "is used by an earlier entry"};
      record.entries.push_back(std::move(entry));
    } catch (const EntryError& error) {
      Fault(record, "Guidance entry " + name + ": " + error.field + " " + error.what + "; the entry is left out");
    } catch (const nlohmann::json::exception& error) {
      Fault(record, "Guidance entry " + name + ": " + error.what() + "; the entry is left out");
    }
  }
  // References by id, once every id is known; leaving an entry out may break
  // another's reference, so repeat until nothing changes.
  for (bool dropped = true; dropped;) {
    dropped = false;
    std::set<std::string> present;
    for (const auto& entry : record.entries) present.insert(entry.id);
    for (auto it = record.entries.begin(); it != record.entries.end();) {
      // Never null here: ParseEntry let only registered classes through, and nothing in between
      // unregisters one.
      const NarrativeRegistry::ClassInfo* info = NarrativeRegistry::Find(it->className);
      std::string broken;
      for (const std::string& field : info->idValues) {
        auto v = it->values.find(field);
        // An absent reference is allowed; only one that is given has to name a surviving entry.
        // When several are broken, the message names the last.
        if (v == it->values.end()) continue;
        if (!v->is_string() || !present.contains(v->get<std::string>())) broken = field;
      }
      if (broken.empty()) {
        ++it;
        continue;
      }
      // Reported before the erase, which destroys the entry whose id the message uses.
      Fault(record, "Guidance entry '" + it->id + "': values." + broken +
                        " names an entry that does not exist; the entry is left out");
      it = record.entries.erase(it);
      dropped = true;
    }
  }
  return record;
}

GuidanceRecord Load(std::string_view path) {
  // Both registrations come before Parse, which would otherwise refuse entries of these classes as
  // unknown.
  Reminders::RegisterClasses();
  // The shipped classes, so the shipped record's entries are known.
  StageGuidanceClasses::Register();
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
  if (!json) {
    // A content folder without guidance (a test's, a tool's) is a scene with no narratives.
    GuidanceRecord record;
    // Recorded as an error but logged only as a warning, so callers can still tell an unreadable
    // record from an empty one.
    record.errors.push_back("The guidance record '" + std::string(path) + "' could not be read; no narratives");
    engine::Log::Warning(kTag, record.errors.back());
    return record;
  }
  return Parse(*json);
}

}  // namespace GuidanceRecordLoader
