/*
 * Turns entries of the guidance record into narrative components. Register hands the class
 * registry a ClassInfo for each name, whose create function adds the component to a game object
 * and copies the entry's "values" into its public fields. The Read helpers check presence and
 * type; on a bad value they write a message into the caller's error string and return false. The
 * create functions return the new component even then, so the error text, not the pointer, tells
 * that an entry failed. A reference to another entry is resolved separately, in a link function
 * that receives the narratives by id.
 */
#include "guidance/stage_guidance_classes.h"

#include <string>

#include "engine/core/game_object.h"
#include "guidance/guidance_record.h"
#include "guidance/guidance_scene.h"
#include "guidance/stage_narratives.h"
#include "guidance/stage_reminders.h"
#include "guidance/stage_tutorials.h"

namespace StageGuidanceClasses {
namespace {

using Json = nlohmann::json;

// A whole number of the entry's values; a wrong one is an error naming the field.
bool ReadInt(const Json& values, const char* name, std::int32_t& out, std::string& error, bool required = true) {
  auto it = values.find(name);
  // A missing optional value counts as success and leaves out untouched, so the default set by the
  // component's class stands.
  if (it == values.end()) {
    if (required) error = std::string("values.") + name + " is missing";
    return !required;
  }
  // The check comes before get, which would otherwise convert: 2.5 is refused here rather than cut
  // to 2.
  if (!it->is_number_integer()) {
    error = std::string("values.") + name + " is not a whole number";
    return false;
  }
  out = it->get<std::int32_t>();
  return true;
}

// The value is optional: when it is missing the result is true and out keeps its default. Only a
// value of another type fails, so 0 or 1 in place of false or true is an error.
bool ReadBool(const Json& values, const char* name, bool& out, std::string& error) {
  auto it = values.find(name);
  if (it == values.end()) return true;
  if (!it->is_boolean()) {
    error = std::string("values.") + name + " is not true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

// Unlike ReadInt, the caller must say whether the text is required. A missing optional text leaves
// out as the caller initialised it.
bool ReadString(const Json& values, const char* name, std::string& out, std::string& error, bool required) {
  auto it = values.find(name);
  if (it == values.end()) {
    if (required) error = std::string("values.") + name + " is missing";
    return !required;
  }
  if (!it->is_string()) {
    error = std::string("values.") + name + " is not a text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// World, stage and the demo placement of a stage narrative.
bool ReadPlacement(const Json& values, StageNarrativeBase& narrative, std::string& error) {
  // The || stops at the first failure, so the error names the first bad field and is not
  // overwritten by a later one.
  if (!ReadInt(values, "world", narrative.worldNumber, error) || !ReadInt(values, "stage", narrative.stageNumber, error)) {
    return false;
  }
  auto demo = values.find("demo");
  // Without "demo" showInDemoMode stays false, and StageNarrativeBase::ShouldShowNarrative then
  // keeps the narrative hidden in the demo worlds. Once "demo" is present, both of its numbers are
  // required.
  if (demo == values.end()) return true;
  if (!demo->is_object()) {
    error = "values.demo is not an object";
    return false;
  }
  narrative.showInDemoMode = true;
  return ReadInt(*demo, "world", narrative.demoModeWorldNumber, error) &&
         ReadInt(*demo, "stage", narrative.demoModeStageNumber, error);
}

// For classes that need nothing from their entry: the entry and the error string are ignored, so
// this create function reports no error of its own. A class with scene values registered this way
// would still compile, but its fields would silently keep their defaults.
template <typename T>
NarrativeRegistry::ClassInfo Simple() {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  info.create = [](engine::GameObject& object, const GuidanceEntry&, std::string&) -> NarrativeBase* {
    return &object.AddComponent<T>();
  };
  return info;
}

NarrativeRegistry::ClassInfo FrostingReminderInfo() {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
    auto& reminder = object.AddComponent<FrostingReminder>();
    // The && is used only for its short circuit: "stage" is not read once "world" has failed,
    // which keeps the first error. The result is dropped because the error string already carries
    // it.
    ReadInt(entry.values, "world", reminder.world, error) && ReadInt(entry.values, "stage", reminder.stage, error);
    return &reminder;
  };
  return info;
}

// The dependency is handled in two steps, since the narrative it names may not exist yet while
// this one is being created: create checks the value, link turns the id into a reference.
NarrativeRegistry::ClassInfo CreationReminderInfo() {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  // Marks this value as the id of another entry, not plain data.
  info.idValues = {"dependentNarrative"};
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
    auto& reminder = object.AddComponent<CreationReminder>();
    std::string dependent;
    // The text read into dependent is thrown away; reading it here only reports a missing or
    // wrongly typed id. The link function takes it from the entry again.
    ReadInt(entry.values, "world", reminder.world, error) && ReadInt(entry.values, "stage", reminder.stage, error) &&
        ReadString(entry.values, "dependentNarrative", dependent, error, true);
    return &reminder;
  };
  info.link = [](NarrativeBase& narrative, const GuidanceEntry& entry,
                 const std::map<std::string, engine::Ref<NarrativeBase>>& byId) {
    auto it = byId.find(entry.values.value("dependentNarrative", std::string()));
    // The cast relies on link being given a narrative made by the create function above. An id
    // that is not in the map leaves dependentNarrative as it was.
    if (it != byId.end()) static_cast<CreationReminder&>(narrative).dependentNarrative = it->second;
  };
  return info;
}

NarrativeRegistry::ClassInfo ShowUntilMachineStartInfo() {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
    auto& tutorial = object.AddComponent<ShowUntilMachineStartTutorial>();
    // Both numbers are required, and a failed boxNumber leaves puzzleNumber unread.
    ReadInt(entry.values, "boxNumber", tutorial.boxNumber, error) &&
        ReadInt(entry.values, "puzzleNumber", tutorial.puzzleNumber, error);
    return &tutorial;
  };
  return info;
}

// Fills the placement first, then the lines in the order of the list, which is the order in which
// they are shown. isTutorial of the ClassInfo is left at its default here; the flag inside a line
// is a separate one that picks the setting governing that line.
NarrativeRegistry::ClassInfo BasicStageNarrativeInfo() {
  NarrativeRegistry::ClassInfo info;
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
    auto& narrative = object.AddComponent<BasicStageNarrative>();
    if (!ReadPlacement(entry.values, narrative, error)) return &narrative;
    if (!ReadBool(entry.values, "disableManualAdvancement", narrative.disableManualAdvancement, error)) return &narrative;
    auto lines = entry.values.find("lines");
    // An empty list is refused as well as a missing one, since a narrative without lines would
    // have nothing to show.
    if (lines == entry.values.end() || !lines->is_array() || lines->empty()) {
      error = "values.lines has no lines";
      return &narrative;
    }
    for (const Json& line : *lines) {
      StageNarrativeSegment segment;
      std::string clip;
      if (!line.is_object()) {
        error = "values.lines holds a line that is not an object";
        return &narrative;
      }
      // Only "term" is required. The helpers write "values." before the field name, so a line
      // without a term ends up as "values.lines: values.term is missing".
      if (!ReadString(line, "term", segment.term, error, true) || !ReadString(line, "clip", clip, error, false) ||
          !ReadBool(line, "isTutorial", segment.isTutorial, error)) {
        error = "values.lines: " + error;
        return &narrative;
      }
      if (auto y = line.find("yOffset"); y != line.end()) {
        // Whole numbers are accepted too, so 12 and 12.5 both work; without the value the offset
        // stays 0.
        if (!y->is_number()) {
          error = "values.lines holds a yOffset that is not a number";
          return &narrative;
        }
        segment.yOffset = y->get<float>();
      }
      segment.narrationClip = GuidanceScene::LoadClip(clip);
      // Lines are stored as they are read, so when the third line is bad the first two are already
      // in the narrative on return.
      narrative.narrativeSegments.push_back(std::move(segment));
    }
    return &narrative;
  };
  return info;
}

// The order of "clips" matters: DonutsDeliveredNarrative::ClipIndexFor picks by position, so the
// first clip serves the default case and the second the threshold 2000.
NarrativeRegistry::ClassInfo DonutsDeliveredInfo() {
  NarrativeRegistry::ClassInfo info;
  info.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
    auto& narrative = object.AddComponent<DonutsDeliveredNarrative>();
    if (!ReadPlacement(entry.values, narrative, error)) return &narrative;
    if (!ReadString(entry.values, "term", narrative.narrativeTerm, error, true)) return &narrative;
    auto clips = entry.values.find("clips");
    // Clips are optional; without them the line is shown with no voice.
    if (clips == entry.values.end()) return &narrative;
    // A shorter list is allowed, because OnShowStageNarrative checks the index against the list's
    // size. A seventh clip could not be reached by any index.
    if (!clips->is_array() || clips->size() > DonutsDeliveredNarrative::CLIP_COUNT) {
      error = "values.clips is not a list of at most six clips";
      return &narrative;
    }
    for (const Json& clip : *clips) {
      if (!clip.is_string()) {
        error = "values.clips holds a clip that is not a text";
        return &narrative;
      }
      narrative.narrativeClips.push_back(GuidanceScene::LoadClip(clip.get<std::string>()));
    }
    return &narrative;
  };
  return info;
}

}  // namespace

// Classes that read values have their own Info function, the others use Simple. When a class gains
// a scene value it needs such a function too, or the value in the record is ignored.
void Register() {
  NarrativeRegistry::Register("CreationTutorial", Simple<CreationTutorial>());
  NarrativeRegistry::Register("MovementTutorial", Simple<MovementTutorial>());
  NarrativeRegistry::Register("MakeAPathTutorial", Simple<MakeAPathTutorial>());
  NarrativeRegistry::Register("StartFactoryTutorial", Simple<StartFactoryTutorial>());
  NarrativeRegistry::Register("FrostingTutorial", Simple<FrostingTutorial>());
  NarrativeRegistry::Register("SprinklesTutorial", Simple<SprinklesTutorial>());
  NarrativeRegistry::Register("WhippedCreamTutorial", Simple<WhippedCreamTutorial>());
  NarrativeRegistry::Register("CherriesTutorial", Simple<CherriesTutorial>());
  NarrativeRegistry::Register("MultiOvenTutorial", Simple<MultiOvenTutorial>());
  NarrativeRegistry::Register("SpeedUpTutorial", Simple<SpeedUpTutorial>());
  NarrativeRegistry::Register("GenericExitTutorial", Simple<GenericExitTutorial>());
  NarrativeRegistry::Register("PusherTutorial", Simple<PusherTutorial>());
  NarrativeRegistry::Register("TogglerTutorial", Simple<TogglerTutorial>());
  NarrativeRegistry::Register("ShowUntilMachineStartTutorial", ShowUntilMachineStartInfo());
  NarrativeRegistry::Register("ColorChangeTutorial", Simple<ColorChangeTutorial>());
  NarrativeRegistry::Register("AroundFrostingStationReminder", Simple<AroundFrostingStationReminder>());
  NarrativeRegistry::Register("ThroughFrostingStationReminder", Simple<ThroughFrostingStationReminder>());
  NarrativeRegistry::Register("FrostingReminder", FrostingReminderInfo());
  NarrativeRegistry::Register("CreationReminder", CreationReminderInfo());
  NarrativeRegistry::Register("BasicStageNarrative", BasicStageNarrativeInfo());
  NarrativeRegistry::Register("DonutsDeliveredNarrative", DonutsDeliveredInfo());
}

}  // namespace StageGuidanceClasses
