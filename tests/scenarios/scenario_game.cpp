/*
 * Drives the scene harness frame by frame as a scripted player and turns what happened into text
 * that two runs can be compared by. Key presses, touches and waits all advance time through Step,
 * which also notes the narrative on show and taps waiting lines away. That tap steps frames
 * itself, so Step and AdvanceWaitingText call each other, with advanceTexts as the guard.
 * dataPath_ is where the container is read and traces are written, so scenarios choose the shared
 * folder before loading a scene.
 */
#include "tests/scenarios/scenario_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "board/game_data_manager.h"
#include "engine/core/files.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/rect_transform.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/stage_manager.h"
#include "guidance/narrative_base.h"
#include "guidance/narrative_display_controller.h"
#include "guidance/narrative_manager.h"
#include "menus/menu_services.h"
#include "presentation/presentation_random.h"

namespace scenarios {
namespace {

constexpr std::uint32_t kSeed = 20261228u;
constexpr const char* kCompareVariable = "GLAZE_SCENARIO_COMPARE_WITH";
constexpr std::string_view kNarrativePrefix = "Narrative ";

}  // namespace

std::filesystem::path SourceDataDir() { return GLAZE_SCENARIO_SOURCE_DATA; }

// Bytes past the end count as zero. The cast to unsigned char keeps a byte of 0x80 or more from
// being sign-extended over the others. Bytes 2c 01 00 00 give 44 + (1 << 8) = 300.
std::uint32_t LengthAt(const std::string& bytes, std::size_t at) {
  std::uint32_t n = 0;
  for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return n;
}

std::string ScenarioTrace::Text() const {
  std::string out;
  for (const std::string& line : events) out += line + "\n";
  for (std::size_t i = 0; i < container.size(); ++i) {
    out += fmt::format("{:02x}", static_cast<unsigned char>(container[i]));
    if (i % 32 == 31) out += "\n";
  }
  return out + "\n";
}

// A failed copy is recorded with ADD_FAILURE, because gtest's fatal assertions cannot be used in a
// constructor; construction then carries on.
ScenarioGame::ScenarioGame(const std::string& contentFolder) {
  PresentationRandom::Seed(kSeed);
  UiRandom::Seed(kSeed);
  dataPath_ = game.dataPath();
  if (contentFolder.empty()) return;
  game.UseTestContent();
  std::error_code ec;
  std::filesystem::copy(SourceDataDir() / contentFolder, game.contentRoot(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) ADD_FAILURE() << "Could not copy the content folder " << contentFolder << ": " << ec.message();
  GameDataManager::ResetForTests();
}

ScenarioGame::~ScenarioGame() = default;

// With the variable unset or empty nothing changes, even when `fresh` is true. Otherwise dataPath_
// and the engine's path move together, so Container() looks where the game saves.
void ScenarioGame::UseSharedDataFolder(bool fresh) {
  const char* shared = std::getenv(kDataDirVariable);
  if (!shared || !*shared) return;
  dataPath_ = shared;
  std::error_code ec;
  if (fresh) std::filesystem::remove_all(dataPath_, ec);
  std::filesystem::create_directories(dataPath_, ec);
  engine::Files::SetPersistentDataPath(dataPath_);
}

// The narrative is noted before the tap that may replace it. A tap adds its own two frames, so
// Step(1) on a waiting line passes three.
void ScenarioGame::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    game.StepFrame();
    NoteNarrative();
    if (advanceTexts) AdvanceWaitingText();
  }
}

// Rounds to the nearest frame: 0.01 s is 0.6 frames and steps one, 0.005 s is 0.3 and steps none.
void ScenarioGame::StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

// A condition that already holds costs no frame, and the check after the loop counts one met on
// the very last step.
bool ScenarioGame::StepUntil(const std::function<bool()>& condition, int frameLimit) {
  for (int i = 0; i < frameLimit; ++i) {
    if (condition()) return true;
    Step();
  }
  return condition();
}

int ScenarioGame::frame() const { return engine::Time::frameCount(); }

// Press and release get a frame each, so the game sees the key down before it goes up.
void ScenarioGame::TapKey(engine::Key key) {
  game.input.PressKey(key);
  Step();
  game.input.ReleaseKey(key);
  Step();
}

void ScenarioGame::TouchButton(const engine::RectTransform& button) {
  glm::vec3 corners[4];
  button.GetWorldCorners(corners);
  // Corners 0 and 2 are diagonal, so their mean is the centre even of a rotated rect.
  const glm::vec2 centre = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
  // Touches count y from the top, corners from the bottom: on a 960-high screen, y 200 becomes
  // 760.
  game.input.Touch(centre.x, static_cast<float>(engine::Screen::height()) - centre.y);
  Step();
  game.input.Lift();
  Step();
}

void ScenarioGame::TouchObject(const engine::Transform& object) {
  const glm::vec3 screen = engine::Camera::main()->WorldToScreenPoint(object.position());
  game.input.Touch(screen.x, static_cast<float>(engine::Screen::height()) - screen.y);
  Step();
  game.input.Lift();
  Step();
}

// Passes lookups rather than pointers, so the finger can ask for the current camera and stage;
// with no stage the container is null.
testing_support::PlayerFinger ScenarioGame::Finger() {
  return testing_support::PlayerFinger(game, [] { return engine::Camera::main(); }, [] {
    StageManager* stage = GameplayManager::currentStage.get();
    return stage ? stage->gridObjectsContainer.get() : nullptr;
  });
}

bool ScenarioGame::AdvanceWaitingText() {
  NarrativeBase* narrative = NarrativeManager::currentNarrative();
  if (!narrative || !narrative->isShown) return false;
  // A line waits only once it has finished typing and its click catcher is active in the
  // hierarchy.
  NarrativeDisplayController* display = narrative->displayController.get();
  if (!display || display->isTypingOut() || !display->advanceClickCatch ||
      !display->advanceClickCatch->activeInHierarchy()) {
    return false;
  }
  const auto* rect = display->advanceClickCatch->GetComponent<engine::RectTransform>();
  if (!rect) return false;
  // The tap's own frames must not tap again.
  advanceTexts = false;
  if (advanceWithKey) {
    TapKey(engine::Key::Return);
  } else {
    TouchButton(*rect);
  }
  advanceTexts = true;
  ++textsAdvanced_;
  return true;
}

namespace {

// The guidance id of the narrative in the text box; empty for none.
std::string ShownNarrativeId() {
  NarrativeBase* narrative = NarrativeManager::currentNarrative();
  if (!narrative || !narrative->isShown) return {};
  std::string name = narrative->gameObject().name();
  if (name.starts_with(kNarrativePrefix)) name.erase(0, kNarrativePrefix.size());
  return name;
}

}  // namespace

// An empty id matches when no narrative is shown.
bool ScenarioGame::Showing(std::string_view id) const { return ShownNarrativeId() == id; }

void ScenarioGame::NoteNarrative() {
  const std::string name = ShownNarrativeId();
  if (name.empty()) return;
  if (std::find(guidanceMet_.begin(), guidanceMet_.end(), name) == guidanceMet_.end()) guidanceMet_.push_back(name);
}

std::vector<std::string> ScenarioGame::EventLines(const std::vector<std::string_view>& names) const {
  std::vector<std::string> out;
  // Looping over events on the outside keeps their recorded order, whatever the order of `names`.
  for (const testing_support::RecordedEvent& e : game.events.events()) {
    for (std::string_view name : names) {
      if (e.name == name) out.push_back(fmt::format("{} {}({})", e.frame, e.name, e.fields));
    }
  }
  return out;
}

std::optional<std::string> ScenarioGame::Container() const {
  return engine::Files::ReadAll(dataPath_ / "Dunmoor_Local_Save");
}

// A missing container becomes an empty string, so a trace does not tell the two apart.
ScenarioTrace ScenarioGame::Trace(const std::vector<std::string_view>& names) const {
  return {EventLines(names), Container().value_or("")};
}

void ScenarioGame::KeepAndCompareTrace(const std::string& name, const ScenarioTrace& trace) const {
  const std::string text = trace.Text();
  // The earlier trace is read before the new one is written, so both may be the same file. A
  // mismatch does not stop the write, which leaves the differing text on disk to inspect.
  if (const char* earlier = std::getenv(kCompareVariable); earlier && *earlier) {
    const std::optional<std::string> before = engine::Files::ReadAll(earlier);
    EXPECT_TRUE(before.has_value()) << "no earlier trace at " << earlier;
    if (before) {
      EXPECT_EQ(text, *before) << "a second run gave other events or bytes";
    }
  }
  EXPECT_TRUE(engine::Files::WriteAllAtomic(dataPath_ / (name + ".trace"), text));
}

}  // namespace scenarios
