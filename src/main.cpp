// Glazeworks entry point.
//
//   glazeworks                       opens the window and runs the game loop
//   glazeworks --headless            starts the engine without a window and stops
//   glazeworks --screenshot PATH --frames N
//                                    renders N frames at 60 per second of game
//                                    time, saves the last as PNG and quits
//                                    (also --screenshot-after-frames N PATH)
//   --content-dir DIR, --data-dir DIR override where content and the player's data live.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input_frame_hook.h"
#include "engine/input/input_system.h"
#include "engine/input/sdl_input.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_ui_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/text/rich_text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/window/window.h"
#include "input/input_action_id.h"

namespace {

struct Options {
  bool headless = false;
  std::optional<std::string> screenshot;
  int frames = 1;
};

bool ParseFrames(const char* text, int& frames) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || value < 1 || value > 100000) return false;
  frames = static_cast<int>(value);
  return true;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--content-dir" && hasValue) engine::Resources::SetContentRoot(argv[++i]);
    else if (arg == "--data-dir" && hasValue) engine::Files::SetPersistentDataPath(argv[++i]);
    else if (arg == "--headless") o.headless = true;
    else if (arg == "--screenshot" && hasValue) o.screenshot = argv[++i];
    else if (arg == "--frames" && hasValue) {
      if (!ParseFrames(argv[++i], o.frames)) return std::nullopt;
    } else if (arg == "--screenshot-after-frames" && i + 2 < argc) {
      if (!ParseFrames(argv[++i], o.frames)) return std::nullopt;
      o.screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "Unknown or incomplete argument: %s\n", argv[i]);
      return std::nullopt;
    }
  }
  return o;
}

// Turns its object about the y axis; the stand-in scene's only motion.
class Spin : public engine::Component {
 public:
  void Update() override {
    transform().localRotation =
        glm::angleAxis(glm::radians(40.0f) * engine::Time::deltaTime(), glm::vec3(0, 1, 0)) * transform().localRotation;
  }
};

// Hands the pointer to the UI's event system until the game's menus do.
class PointerToUi : public engine::Component {
 public:
  explicit PointerToUi(const engine::InputSystem& input) : input_(input) {}
  void Update() override {
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events) return;
    glm::vec2 ui = input_.pointerScreenPosition();
    if (ui != last_) events->SetPointerPosition(ui);
    last_ = ui;
    if (input_.GetPointerButtonDown(0)) events->PointerDown(0);
    if (input_.GetPointerButtonUp(0)) events->PointerUp(0);
  }

 private:
  const engine::InputSystem& input_;
  glm::vec2 last_{-1.0f};
};

engine::RichText& AddText(engine::RectTransform& parent, const std::string& text, float size, glm::vec2 boxSize,
                          glm::vec2 position) {
  using namespace engine;
  GameObject& go = CreateUiObject(text, parent);
  auto& rect = *go.GetComponent<RectTransform>();
  rect.SetSizeDelta(boxSize);
  rect.SetAnchoredPosition(position);
  RichText& label = go.AddComponent<RichText>();
  label.SetFontSize(size);
  label.SetAlignment(TextAnchor::MiddleCenter);
  label.SetText(text);
  label.raycastTarget = false;
  return label;
}

// The stand-in's UI: a title and a button on a canvas laid out for the
// portrait phone screen.
void BuildStandInUi(engine::Scene& scene, const engine::InputSystem& input) {
  using namespace engine;
  GameObject& events = scene.CreateGameObject("EventSystem");
  events.AddComponent<EventSystem>();
  events.AddComponent<PointerToUi>(input);

  GameObject& canvasObject = scene.CreateGameObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  CanvasScaler& scaler = canvasObject.AddComponent<CanvasScaler>();
  scaler.referenceResolution = {1080, 1920};
  scaler.matchWidthOrHeight = 0.5f;
  canvasObject.AddComponent<Canvas>();
  RectTransform& root = *canvasObject.GetComponent<RectTransform>();

  RichText& title = AddText(root, "Glazeworks", 150, {1000, 220}, {0, 640});
  title.SetColor(glm::vec4(1.0f, 0.97f, 0.93f, 1.0f));
  std::shared_ptr<UiMaterial> look = title.fontMaterial();
  look->SetColor("_OutlineColor", glm::vec4(0.63f, 0.71f, 0.89f, 1.0f));
  look->SetFloat("_OutlineWidth", 3.0f);
  look->SetColor("_UnderlayColor", glm::vec4(0.35f, 0.2f, 0.45f, 0.6f));
  look->SetFloat("_UnderlayOffsetX", 3.0f);
  look->SetFloat("_UnderlayOffsetY", -4.0f);
  look->SetFloat("_UnderlayDilate", 3.0f);

  GameObject& buttonObject = CreateUiObject("Play", root);
  auto& buttonRect = *buttonObject.GetComponent<RectTransform>();
  buttonRect.SetSizeDelta({460, 150});
  buttonRect.SetAnchoredPosition({0, -640});
  Image& face = buttonObject.AddComponent<Image>();
  face.shape = ImageShape::RoundedRectangle;
  face.cornerRadius = 60;
  face.SetColor(glm::vec4(1.0f, 0.47f, 0.7f, 1.0f));
  Button& button = buttonObject.AddComponent<Button>();
  button.targetGraphic = Ref<Graphic>(&face);
  button.onClick.AddListener([] { Log::Info("Main", "Play pressed; the game's scenes come later."); });
  AddText(buttonRect, "Play", 80, {460, 150}, {0, 0});
}

// What the window shows until the game's scenes exist: a donut over a few
// floor tiles under the camera the game will use.
void BuildStandInScene(engine::Scene& scene) {
  using namespace engine;
  GameObject& cameraObject = scene.CreateGameObject("Main Camera");
  cameraObject.transform().localPosition = {0, 0, -18};
  Camera& camera = cameraObject.AddComponent<Camera>();
  camera.fieldOfView = 30;

  GameObject& background = scene.CreateGameObject("Background");
  background.transform().localPosition = {0, 0, 30};
  auto gradient = Material::Create("Glaze/Gradient", "Background");
  gradient->SetColor("_ColorTop", Color::FromBytes(255, 214, 236));
  gradient->SetColor("_ColorBottom", Color::FromBytes(150, 196, 255));
  background.AddComponent<MeshRenderer>(Meshes::Quad({80, 80}), std::vector{gradient}).castShadows = false;

  auto tile = Material::Create("Glaze/Lit", "Floor");
  tile->SetColorValue(Color::FromBytes(250, 236, 220));
  auto grout = Material::Create("Glaze/Lit", "Grout");
  grout->SetColorValue(Color::FromBytes(200, 170, 160));
  MeshBuilder tileShape;
  tileShape.AddRoundedBox(0, {0.94f, 0.94f, 0.3f}, 0.08f);
  tileShape.AddBox(1, {1.0f, 1.0f, 0.2f}, glm::translate(glm::mat4(1.0f), {0, 0, 0.1f}));
  auto tileMesh = tileShape.Build("Floor tile");
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      GameObject& go = scene.CreateGameObject("Tile");
      go.transform().localPosition = {x, y, 0.3f};
      go.AddComponent<MeshRenderer>(tileMesh, std::vector{tile, grout});
    }
  }

  GameObject& donut = scene.CreateGameObject("Donut");
  donut.transform().localPosition = {0, 0, -0.6f};
  donut.transform().localScale = glm::vec3(2.6f);
  donut.transform().localRotation = glm::angleAxis(glm::radians(-40.0f), glm::vec3(1, 0, 0));
  auto cake = Material::Create("Glaze/Lit", "Cake");
  cake->SetColorValue(Color::FromBytes(232, 170, 100));
  auto frosting = Material::Create("Glaze/Lit", "Frosting");
  frosting->SetColorValue(Color::FromBytes(255, 120, 180));
  frosting->SetColor("_EmissionColor", Color(0.12f, 0.02f, 0.06f, 1));
  MeshBuilder donutShape;
  donutShape.AddTorus(0, 0.35f, 0.15f);
  donutShape.AddHalfTorus(1, 0.35f, 0.155f, 24, 6, glm::translate(glm::mat4(1.0f), {0, 0.01f, 0}));
  donut.AddComponent<MeshRenderer>(donutShape.Build("Donut"), std::vector{cake, frosting});
  donut.AddComponent<Spin>();

  GameObject& sparkles = scene.CreateGameObject("Sparkles");
  sparkles.transform().localPosition = {0, -4, -1};
  ParticleSystem& ps = sparkles.AddComponent<ParticleSystem>();
  ps.shape.shapeType = ParticleSystemShapeType::SingleSidedEdge;
  ps.shape.scale = {8, 1, 1};
  ps.main.startSpeed = MinMax(0.6f, 1.2f);
  ps.main.startLifetime = 6.0f;
  ps.main.startSize = MinMax(0.15f, 0.35f);
  ps.main.startColor = Color(1, 1, 1, 0.8f);
  ps.emission.rateOverTime = 6;
  ps.colorOverLifetime = [](float t) { return Color(1, 1, 1, t < 0.2f ? t / 0.2f : (1 - t) / 0.8f); };
  ps.Simulate(5.0f);
}

}  // namespace

int main(int argc, char** argv) {
  engine::Application::SetInfo({"Glazeworks", GLAZEWORKS_VERSION, "glazeworks"});
  std::optional<Options> options = ParseArguments(argc, argv);
  if (!options) {
    std::fprintf(stderr, "Usage: glazeworks [--headless] [--screenshot PATH --frames N] [--content-dir DIR] [--data-dir DIR]\n");
    return 2;
  }
  if (options->headless) {
    engine::Log::Info("Main", "Glazeworks ran headless and stopped.");
    return 0;
  }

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

  // The game's actions with the shipped maps; the dispatcher over them comes
  // with the game scene, once the save data is read.
  engine::InputSystem input{GameInput::GameActionTable()};
  input.LoadDefaultMapsFromContent();
  engine::SdlInput devices(input);
  input.SetRumbleOutput(&devices);
  window->AddEventListener([&devices](const SDL_Event& event) { devices.HandleEvent(event); });
  engine::InputFrameHook inputHook(engine, input, [&devices] { devices.Poll(); });

  engine::Scene& scene = engine::SceneManager::CreateScene("Glazeworks");
  BuildStandInScene(scene);
  BuildStandInUi(scene, input);

  if (options->screenshot) {
    engine.StepFrames(options->frames, 1.0 / 60.0);
    return window->Screenshot(*options->screenshot) ? 0 : 1;
  }
  engine::Application::SetTargetFrameRate(60);
  engine.Run();
  return 0;
}
