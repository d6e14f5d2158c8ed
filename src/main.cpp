// Glazeworks entry point.
//
//   glazeworks                       opens the window and boots the game: the
//                                    logo sequence, then the game scene
//   glazeworks --kiosk               boots the kiosk (demo) mode instead
//   glazeworks --headless            runs the same boot without a window or a
//                                    sound card, on the manual clock, logs each
//                                    scene it enters and stops once the game
//                                    scene is active (or after --frames N)
//   glazeworks --screenshot PATH --frames N
//                                    renders N frames at 60 per second of game
//                                    time, saves the last as PNG and quits
//                                    (also --screenshot-after-frames N PATH)
//   --content-dir DIR, --data-dir DIR override where content and the player's data live.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/input/input_frame_hook.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"
#include "build_version.h"
#include "gameplay/boot.h"
#include "input/input_action_id.h"
#include "scenes/game_scenes.h"

namespace {

constexpr const char* kTag = "Main";

struct Options {
  bool headless = false;
  bool kiosk = false;
  std::optional<std::string> screenshot;
  std::optional<int> frames;
};

bool ParseFrames(const char* text, std::optional<int>& frames) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || value < 1 || value > 1000000) return false;
  frames = static_cast<int>(value);
  return true;
}

constexpr const char* kUsage =
    "Usage: glazeworks [--kiosk] [--headless [--frames N]] [--screenshot PATH --frames N | "
    "--screenshot-after-frames N PATH] [--content-dir DIR] [--data-dir DIR]\n";

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--content-dir" && hasValue) {
      const std::filesystem::path root = argv[++i];
      std::error_code ec;
      if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "The content folder %s does not exist\n", root.string().c_str());
        return std::nullopt;
      }
      engine::Resources::SetContentRoot(root);
    } else if (arg == "--data-dir" && hasValue) {
      engine::Files::SetPersistentDataPath(argv[++i]);
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--kiosk") {
      o.kiosk = true;
    } else if (arg == "--screenshot" && hasValue) {
      o.screenshot = argv[++i];
    } else if (arg == "--frames" && hasValue) {
      if (!ParseFrames(argv[++i], o.frames)) {
        std::fprintf(stderr, "--frames takes a whole number from 1 to 1000000, not %s\n", argv[i]);
        return std::nullopt;
      }
    } else if (arg == "--screenshot-after-frames" && i + 2 < argc) {
      if (!ParseFrames(argv[++i], o.frames)) {
        std::fprintf(stderr, "--screenshot-after-frames takes a whole number from 1 to 1000000, not %s\n", argv[i]);
        return std::nullopt;
      }
      o.screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "Unknown or incomplete argument: %s\n", argv[i]);
      return std::nullopt;
    }
  }
  // A headless run has no window to take a picture of, and a windowed one
  // without a screenshot runs until the player closes it.
  if (o.headless && o.screenshot) {
    std::fprintf(stderr, "--screenshot needs the window; leave out --headless\n");
    return std::nullopt;
  }
  if (o.frames && !o.headless && !o.screenshot) {
    std::fprintf(stderr, "--frames counts frames of a --headless or --screenshot run\n");
    return std::nullopt;
  }
  return o;
}

// Registers the scenes, logs each one entered and asks for the first.
void StartBoot(const Options& options) {
  GameScenes::RegisterAll();
  engine::SceneManager::AddSceneLoadedListener([](engine::Scene& scene, engine::LoadSceneMode) {
    engine::Log::Info(kTag, "Entered scene " + scene.name());
  });
  engine::SceneManager::LoadScene(options.kiosk ? GameScenes::DEMO_BOOT : GameScenes::BOOT);
}

bool GameSceneActive() {
  engine::Scene* active = engine::SceneManager::GetActiveScene();
  return active && active->name() == PlatformBoot::GameSceneName();
}

// The same boot on the manual clock with the null renderer and the virtual
// audio output. The boot takes about three seconds of game time.
int RunHeadless(const Options& options) {
  constexpr int kBootFrameLimit = 60 * 60;
  engine::Engine engine;
  engine::RenderSystem render(engine);
  engine::AudioSystem audio(engine::AudioOutputKind::Virtual);
  audio.mixer().LoadLayout("Audio/GameMixer");
  audio.AttachTo(engine);
  engine::InputSystem input{GameInput::GameActionTable()};
  input.LoadDefaultMapsFromContent();
  engine::InputFrameHook inputHook(engine, input);

  StartBoot(options);
  const int limit = options.frames.value_or(kBootFrameLimit);
  int frame = 0;
  while (frame < limit && (options.frames || !GameSceneActive())) {
    engine.StepFrame(1.0 / 60.0);
    ++frame;
  }
  engine.NotifyApplicationQuit();
  if (!GameSceneActive()) {
    const std::string message = "The game scene was not active after " + std::to_string(frame) + " frames";
    // Asked for fewer frames than the boot takes, this is no failure.
    if (options.frames) {
      engine::Log::Info(kTag, message);
      return 0;
    }
    engine::Log::Error(kTag, message);
    return 1;
  }
  engine::Log::Info(kTag, "Glazeworks ran headless for " + std::to_string(frame) + " frames and stopped");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Application::SetInfo({"Glazeworks", GLAZEWORKS_VERSION, "glazeworks"});
  std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (options->headless) return RunHeadless(*options);

  engine::EngineOptions engineOptions;
  // A screenshot run steps a manual clock, so the same command gives the same frame.
  if (!options->screenshot) engineOptions.clock = std::make_shared<engine::SteadyClock>();
  engine::Engine engine(std::move(engineOptions));
  std::unique_ptr<engine::Window> window = engine::Window::Open(engine, {"Glazeworks", 540, 960, true, false});
  if (!window) {
    std::fprintf(stderr, "Glazeworks could not open its window. Without a display, set SDL_VIDEODRIVER=offscreen.\n");
    return 1;
  }
  engine::gl::GlUiRenderer ui(engine, window->renderer());

  engine::AudioSystem audio(options->screenshot ? engine::AudioOutputKind::Virtual : engine::AudioOutputKind::Automatic);
  audio.mixer().LoadLayout("Audio/GameMixer");
  audio.AttachTo(engine);

  // The game's actions with the shipped maps; the dispatcher over them is
  // made with the game scene, once the save data is read.
  engine::InputSystem input{GameInput::GameActionTable()};
  input.LoadDefaultMapsFromContent();
  engine::SdlInput devices(input);
  input.SetRumbleOutput(&devices);
  window->AddEventListener([&devices](const SDL_Event& event) { devices.HandleEvent(event); });
  engine::InputFrameHook inputHook(engine, input, [&devices] { devices.Poll(); });

  StartBoot(*options);
  if (options->screenshot) {
    engine.StepFrames(options->frames.value_or(1), 1.0 / 60.0);
    bool saved = window->Screenshot(*options->screenshot);
    engine.NotifyApplicationQuit();
    if (!saved) std::fprintf(stderr, "Glazeworks could not write the screenshot %s\n", options->screenshot->c_str());
    return saved ? 0 : 1;
  }
  engine::Application::SetTargetFrameRate(60);
  engine.Run();
  return 0;
}
