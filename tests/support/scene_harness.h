#pragma once
// A headless game for scenario tests: an engine on its manual clock at 60
// frames per second (fixed step 0.02 s), the null render backend, the virtual
// audio output, an input system with the game's actions driven by
// ScriptedInput (window points: a 540 x 960 screen, as the window opens), a temporary data
// folder and fixed system facts. It records every game event and captures the
// log, and it puts every process-wide piece of the game back to its start
// state when made and when gone.
//
//   SceneHarness game;                       // the shipped content
//   game.LoadScene("BootNoVideo");
//   ASSERT_TRUE(game.StepUntil([&] { return game.ActiveSceneIs("MobileScene"); }));
//   game.input.Touch(540, 960);
//
// Content: the shipped folder, or (UseTestContent) a fresh folder holding the
// shipped audio, input and text tables, world looks and credits, into which a test writes a tiny
// catalogue and its stage texts. Generated sounds still come from the
// generated-content root.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_frame_hook.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/render/render_system.h"
#include "input/input_action_id.h"
#include "tests/support/event_recorder.h"
#include "tests/support/fixed_system_facts.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// Puts every process-wide piece of the game back to its start state: the play
// state, the views, the boot, the platform, the save, the catalogue, the
// achievements and every seam between them.
void ResetGameState();

class SceneHarness {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  static constexpr int kDefaultFrameLimit = 60 * 60;

  SceneHarness();
  ~SceneHarness();
  SceneHarness(const SceneHarness&) = delete;
  SceneHarness& operator=(const SceneHarness&) = delete;

  // ---- Content ----------------------------------------------------------------
  // A fresh content folder with the shipped audio, input and text tables, world
  // looks and credits; the studio data and the catalogue are the test's to write.
  void UseTestContent();
  // Writes a file under the content root (the test folder).
  void WriteContent(const std::string& relativePath, const std::string& text);
  // The studio data, a runtime configuration with one two-blob save slot, and
  // a catalogue: one entry per world, each a list of (stage name, stage text).
  // The title and menu stages are a one-row board.
  using World = std::vector<std::pair<std::string, std::string>>;
  void WriteCatalogue(const std::vector<World>& worlds, const std::vector<World>& demoWorlds = {});
  std::filesystem::path contentRoot() const;
  const std::filesystem::path& dataPath() const { return data_.path(); }

  // ---- Scenes and frames ------------------------------------------------------
  // Registers the game's scenes (once) and loads one at the end of the next frame.
  void LoadScene(const std::string& name);
  bool ActiveSceneIs(const std::string& name) const;

  void StepFrame();
  void StepFrames(int count);
  // Frames of 1/60 s until `seconds` have passed.
  void StepSeconds(double seconds);
  // Steps until the condition holds (checked before each frame); false when
  // it still fails after `frameLimit` frames.
  bool StepUntil(const std::function<bool()>& condition, int frameLimit = kDefaultFrameLimit);
  // Frames stepped by this harness.
  int frames() const { return frames_; }

  // The engine's quit notification, as closing the window sends it.
  void Quit() { engine.NotifyApplicationQuit(); }

  // ---- What the game did ------------------------------------------------------
  engine::LogCapture log;
  // The captured messages of one type, a line each (for failure messages).
  std::string LogLines(engine::LogType type) const;
  std::shared_ptr<FixedSystemFacts> facts = std::make_shared<FixedSystemFacts>();

 private:
  TempDir data_;
  std::unique_ptr<TempDir> testContent_;
  std::filesystem::path previousContent_;
  std::filesystem::path previousData_;
  int frames_ = 0;

 public:
  engine::Engine engine;
  engine::RenderSystem render{engine};
  engine::AudioSystem audio{engine::AudioOutputKind::Virtual};
  // The game's actions; the shipped maps are loaded when the harness is made.
  engine::InputSystem inputSystem{GameInput::GameActionTable()};
  engine::ScriptedInput input{inputSystem};
  EventRecorder events;

 private:
  std::unique_ptr<engine::InputFrameHook> inputHook_;
};

}  // namespace testing_support
