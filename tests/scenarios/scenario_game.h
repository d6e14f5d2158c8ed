#pragma once
// What the end-to-end scenarios share: the real game scene on the scene
// harness (manual clock at 60 frames per second, virtual audio, the
// preference store's clock fixed), the presentation and UI generators seeded,
// a content folder of tests/scenarios/data/ laid over the shipped tables, and
// a data folder that CTest may name so the next process finds what this one
// saved. The player acts only through the scripted input devices: keys,
// touches on UI rects, on scene objects and on board cells.
//
// Every frame stepped through this class also notes the narrative in the
// text box, so a scenario can list the guidance it met; a line that waits
// for the player is advanced by a tap on the text box, as a player would.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_types.h"
#include "tests/support/player_finger.h"
#include "tests/support/scene_harness.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace scenarios {

// The scenarios' content folders in the source tree.
std::filesystem::path SourceDataDir();

// A scenario's bytes and events, to compare one run with another.
struct ScenarioTrace {
  std::vector<std::string> events;
  std::string container;
  // One text: the events a line each, then the container in hex.
  std::string Text() const;
};

class ScenarioGame {
 public:
  // `contentFolder` names a folder under SourceDataDir() laid over the
  // harness's test content; empty keeps the shipped content.
  explicit ScenarioGame(const std::string& contentFolder = "");
  ~ScenarioGame();
  ScenarioGame(const ScenarioGame&) = delete;
  ScenarioGame& operator=(const ScenarioGame&) = delete;

  // The environment variable CTest sets to share a data folder between
  // processes; without it the harness's own temporary folder is used.
  static constexpr const char* kDataDirVariable = "GLAZE_SCENARIO_DATA_DIR";
  // Points the game at the shared data folder; `fresh` empties it first.
  void UseSharedDataFolder(bool fresh);
  const std::filesystem::path& dataPath() const { return dataPath_; }

  // ---- Frames -------------------------------------------------------------------
  void Step(int frames = 1);
  void StepSeconds(double seconds);
  bool StepUntil(const std::function<bool()>& condition, int frameLimit = 60 * 60);
  int frame() const;

  // ---- The player ---------------------------------------------------------------
  void TapKey(engine::Key key);
  // Down and up on the centre of a UI rect.
  void TouchButton(const engine::RectTransform& button);
  // Down and up on a scene object, as the main camera shows it.
  void TouchObject(const engine::Transform& object);
  // A finger on the board of the stage being played.
  testing_support::PlayerFinger Finger();
  // Taps the text box (or presses confirm) when its line waits for the
  // player; true when it did.
  bool AdvanceWaitingText();
  // Off: every frame stepped leaves waiting lines alone.
  bool advanceTexts = true;
  // The confirm key advances lines, not a tap.
  bool advanceWithKey = false;
  // Lines advanced so.
  int textsAdvanced() const { return textsAdvanced_; }

  // ---- What the game did --------------------------------------------------------
  // The narratives shown, by guidance id, in the order each was first shown.
  const std::vector<std::string>& guidanceMet() const { return guidanceMet_; }
  // The narrative of that guidance id is the one in the text box.
  bool Showing(std::string_view id) const;
  // "frame Name(fields)" for each event of the named records, in order.
  std::vector<std::string> EventLines(const std::vector<std::string_view>& names) const;
  // The container file's bytes, if it exists.
  std::optional<std::string> Container() const;
  ScenarioTrace Trace(const std::vector<std::string_view>& names) const;
  // Writes the trace to `name`.trace in the data folder, after expecting it
  // to match the earlier one the environment names, if any
  // (GLAZE_SCENARIO_COMPARE_WITH).
  void KeepAndCompareTrace(const std::string& name, const ScenarioTrace& trace) const;

  testing_support::SceneHarness game;

 private:
  void NoteNarrative();

  std::filesystem::path dataPath_;
  std::vector<std::string> guidanceMet_;
  int textsAdvanced_ = 0;
};

// The little-endian 32-bit length at `at` of container bytes.
std::uint32_t LengthAt(const std::string& bytes, std::size_t at);

}  // namespace scenarios
