#pragma once
// The guidance record ("Data/Guidance"): the narratives of the game scene,
// one entry each, and the class registry their "class" names. The scene
// builder reads it and makes one component per entry on its text box.
//
//   {"narratives": [{"id": "w1s1-lay", "class": "...", "textBox": "game",
//     "targetView": "Game", "blockDuringLoading": true,
//     "validSimResults": ["None"], "priorityBucket": 100,  (or "customPriority")
//     "referencedActions": ["Undo"],
//     "segments": {"Default": [{"term": "...", "clip": "Audio/...",
//                               "toggleTerm": "...", "toggleClip": "...", "yOffset": 0}],
//                  "Mobile": [...]},
//     "indicator": {"id": "oven", "cell": [2, 0]}   (or "anchor": "firstOvenFront",
//                   or "anchor": "stationFront", "station": "Frosting"),
//     "values": {...the class's own scene values...}}]}
//
// Every entry is checked where it enters: an entry with a fault is left out
// with one error naming it and the field, and the others load. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/board_types.h"
#include "engine/core/object.h"
#include "gameplay/view.h"
#include "guidance/tutorial_base.h"
#include "simulation/simulation_types.h"

namespace engine {
class GameObject;
}

struct GuidanceWording {
  std::string term;
  std::string clip;  // resource path; empty: no voice
  std::string toggleTerm;
  std::string toggleClip;
  float yOffset = 0.0f;
};

struct GuidanceIndicatorPlacement {
  std::string id;
  // A board cell of the bound stage, or one of the named anchors below.
  std::optional<std::pair<int, int>> cell;
  std::string anchor;
  // The kind whose last station the "stationFront" anchor names ("station").
  StationType station = StationType::Frosting;
};

enum class GuidanceTextBox : std::uint8_t { Game, WorldSelect };

struct GuidanceEntry {
  std::string id;
  std::string className;
  GuidanceTextBox textBox = GuidanceTextBox::Game;
  View targetView = View::Game;
  bool blockDuringLoading = true;
  std::vector<SimulationResult> validSimResults{SimulationResult::None};
  bool setCustomPriority = false;
  int priority = 0;
  std::vector<std::int32_t> referencedActionIds;
  // In the record's order; the first segment of each family wins.
  std::vector<std::pair<SegmentType, std::vector<GuidanceWording>>> segments;
  std::optional<GuidanceIndicatorPlacement> indicator;
  nlohmann::json values = nlohmann::json::object();
};

struct GuidanceRecord {
  std::vector<GuidanceEntry> entries;
  std::vector<std::string> errors;  // also logged
};

// The classes entries may name. Each makes its component on an inactive
// object and reads its own values; the builder sets the shared fields and
// activates the object afterwards.
class NarrativeRegistry {
 public:
  struct ClassInfo {
    bool isTutorial = false;
    // Names of the values the class reads that refer to other entries by id.
    std::vector<std::string> idValues;
    // Adds the component; an error message in `error` leaves the entry out.
    std::function<NarrativeBase*(engine::GameObject& object, const GuidanceEntry& entry, std::string& error)> create;
    // Optional: resolves the idValues once every narrative of the record exists.
    std::function<void(NarrativeBase& narrative, const GuidanceEntry& entry,
                       const std::map<std::string, engine::Ref<NarrativeBase>>& narrativesById)>
        link;
  };

  static void Register(const std::string& className, ClassInfo info);
  static const ClassInfo* Find(std::string_view className);
  static void Unregister(const std::string& className);

 private:
  static std::map<std::string, ClassInfo, std::less<>>& classes();
};

namespace GuidanceRecordLoader {
inline constexpr const char* RESOURCE = "Data/Guidance";
inline constexpr std::string_view ANCHORS[] = {"firstOvenFront", "firstExit", "stationFront", "firstSplitter"};

GuidanceRecord Parse(const nlohmann::json& record);
GuidanceRecord Load(std::string_view path = RESOURCE);

std::optional<SegmentType> SegmentTypeNamed(std::string_view name);
std::optional<SimulationResult> SimulationResultNamed(std::string_view name);
std::optional<View> ViewNamed(std::string_view name);
}  // namespace GuidanceRecordLoader
