#pragma once
// The action layer for the one player: devices feed raw events, the input step
// (Update, at the start of each frame before fixed steps and every Update of the
// scene) turns them into held, just-pressed and just-released actions over all
// bindings of the player's controllers, tracks the last active controller and
// fires the callbacks. Everything runs on the main thread.
//
// Device backends (the SDL one, or ScriptedInput in tests) call the On* methods;
// those only queue, so every callback fires inside Update, in event order.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/callback_list.h"
#include "engine/input/controller_map.h"
#include "engine/input/input_action.h"
#include "engine/input/input_element.h"
#include "engine/input/input_types.h"
#include "engine/input/user_mapping_data.h"

namespace engine {

class InputMapper;

// One press or release of an action, with the controller whose element caused it.
struct InputActionEvent {
  int actionId = 0;
  std::string actionName;
  Controller controller;
};

// Two-motor rumble output of the device layer; motor 0 is the low-frequency one.
class RumbleOutput {
 public:
  virtual ~RumbleOutput() = default;
  virtual void SetRumble(int joystickId, float lowFrequency, float highFrequency, float seconds) = 0;
};

// Where the user mapping data lives; the game keeps it in its preference store.
struct MappingDataStore {
  std::function<std::optional<std::string>()> load;
  std::function<void(const std::string&)> save;
};

struct InputSettings {
  // Pad axis movement below this does not make the pad the active controller.
  float deadZone = 0.25f;
  // A stick or trigger direction counts as pressed from this deflection on.
  float buttonThreshold = 0.5f;
};

class InputSystem {
 public:
  explicit InputSystem(InputActionTable actions, InputSettings settings = {});
  ~InputSystem();
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // The live system (the first one made and not yet destroyed), or null.
  static InputSystem* Current();

  const InputActionTable& actions() const { return actions_; }
  const InputSettings& settings() const { return settings_; }

  // ---- Maps -------------------------------------------------------------
  // Reads content records folder + "/Keyboard", "/Mouse" and "/Joystick" as the
  // default maps and makes them current. A missing record leaves that kind with
  // no maps (logged).
  void LoadDefaultMapsFromContent(std::string_view folder = "Input");
  void SetDefaultMaps(ControllerKind kind, std::vector<ControllerMap> maps);
  // Discards the player's maps of one kind for the defaults.
  void LoadDefaultMaps(ControllerKind kind);

  const std::vector<ControllerMap>& GetMaps(ControllerKind kind) const;
  ControllerMap* GetMap(ControllerKind kind, std::string_view category, std::string_view layout);
  const ControllerMap* GetMap(ControllerKind kind, std::string_view category, std::string_view layout) const;
  // First binding of the action on the controller's enabled maps, and its name.
  std::optional<ActionElementMap> GetFirstElementMapWithAction(const Controller& controller, int actionId) const;
  std::string ElementNameOf(const Controller& controller, InputElement element) const;

  // ---- User mapping data --------------------------------------------------
  void SetMappingDataStore(MappingDataStore store) { store_ = std::move(store); }
  void SaveUserMappingData();
  // Replaces the current maps with defaults + stored differences; nothing
  // stored means the defaults.
  void LoadUserMappingData();
  std::string UserMappingDataJson() const;
  void ApplyUserMappingDataJson(std::string_view text);

  // ---- Device events (queued until the next Update) ------------------------
  void OnKey(Key key, bool down);
  void OnPointerButton(int button, bool down);
  void OnPointerMoved(glm::vec2 position);
  // Sets the position without counting as motion (a touch landing elsewhere).
  void OnPointerPlaced(glm::vec2 position);
  void OnJoystickConnected(Controller joystick);
  void OnJoystickDisconnected(int joystickId);
  void OnPadButton(int joystickId, PadButton button, bool down);
  void OnPadAxis(int joystickId, PadAxis axis, float value);
  void SetRumbleOutput(RumbleOutput* output) { rumble_ = output; }

  // ---- The input step -------------------------------------------------------
  void Update(float unscaledDeltaTime);

  // ---- Queries (state as of the last Update) -----------------------------------
  bool GetButton(int actionId) const;
  bool GetButtonDown(int actionId) const;
  bool GetButtonUp(int actionId) const;
  std::vector<int> HeldActions() const;
  // Any element of the player's controllers held, bound or not (motion excluded).
  bool GetAnyButton() const;
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetPointerButton(int button) const;
  bool GetPointerButtonDown(int button) const;
  bool GetPointerButtonUp(int button) const;
  // Window points, origin at the top left, as the device layer reports them.
  glm::vec2 pointerPosition() const { return pointer_; }
  // Drawable pixels, origin at the bottom left: what cameras and the UI take.
  glm::vec2 pointerScreenPosition() const;
  // The window's size in points and its drawable size in pixels; the window
  // hands them every frame. Until then (no window) the Screen's size serves
  // for both, so the conversion only flips y.
  void SetSurfaceSize(glm::vec2 windowPoints, glm::vec2 drawablePixels);

  const Controller& keyboard() const { return keyboard_; }
  const Controller& mouse() const { return mouse_; }
  const std::vector<Controller>& joysticks() const { return joystickInfo_; }
  std::vector<Controller> controllers() const;
  const Controller* FindJoystick(int joystickId) const;
  // None once the last active controller disconnects.
  const Controller* GetLastActiveController() const;
  const Controller* GetLastActiveController(ControllerKind kind) const;
  // Start-up choice of the last active controller; fires no callback.
  void SeedLastActiveController(ControllerKind kind);

  // ---- Callbacks (fired inside Update) -------------------------------------
  CallbackId AddButtonPressedCallback(std::function<void(const InputActionEvent&)> callback);
  CallbackId AddButtonReleasedCallback(std::function<void(const InputActionEvent&)> callback);
  // Receives nullptr when the last active controller went away.
  CallbackId AddLastActiveControllerChangedCallback(std::function<void(const Controller*)> callback);
  CallbackId AddControllerConnectedCallback(std::function<void(const Controller&)> callback);
  CallbackId AddControllerDisconnectedCallback(std::function<void(const Controller&)> callback);
  void RemoveCallback(CallbackId id);

  // ---- Vibration -------------------------------------------------------------
  // Sets one motor of a pad for a time; ignored (logged) for controllers without it.
  void SetVibration(const Controller& controller, int motorIndex, float strength, float seconds);
  void StopVibration(const Controller& controller);

 private:
  friend class InputMapper;

  struct ElementState {
    bool held = false;       // the device says it is down
    bool latched = false;    // went down since the last step, so a tap inside one frame counts
    bool active = false;     // down this frame
    bool wasActive = false;  // down last frame
    bool consumed = false;   // taken by the remapper; ignored until released
    void BeginFrame();
    bool effective() const { return active && !consumed; }
    bool wentDown() const { return effective() && !wasActive; }
    bool wentUp() const { return wasActive && !active; }
  };
  struct MotorState {
    float level = 0.0f;
    float remaining = 0.0f;
  };
  struct Pad {
    int id = 0;
    std::array<ElementState, kPadButtonCount> buttons{};
    std::array<float, kPadAxisCount> axes{};
    std::array<ElementState, kPadDirectionCount> directions{};
    std::array<MotorState, 2> motors{};
  };
  enum class EventType : std::uint8_t {
    Key, PointerButton, PointerMoved, PointerPlaced, Connected, Disconnected, PadButton, PadAxis
  };
  struct Event {
    static Event Of(EventType type, int id = 0, int code = 0, bool down = false) {
      Event e;
      e.type = type;
      e.id = id;
      e.code = code;
      e.down = down;
      return e;
    }
    EventType type = EventType::Key;
    int id = 0;    // joystick id
    int code = 0;  // key, button or axis
    bool down = false;
    float value = 0.0f;
    glm::vec2 position{0.0f, 0.0f};
    Controller controller;  // for Connected
  };
  struct ControllerRef {
    ControllerKind kind;
    int id;
    friend bool operator==(const ControllerRef&, const ControllerRef&) = default;
  };
  struct ElementDown {
    ControllerRef controller;
    InputElement element;
  };

  void Apply(const Event& event);
  ElementState* StateOf(ControllerRef controller, InputElement element);
  const ElementState* StateOf(ControllerRef controller, InputElement element) const;
  bool Active(ControllerRef controller, InputElement element) const;
  void MarkDown(ControllerRef controller, InputElement element, ElementState& state);
  void SetLastActive(std::optional<ControllerRef> controller);
  const Controller* Resolve(ControllerRef ref) const;
  void EvaluateActions();
  void TickVibration(float dt);
  void SendRumble(const Pad& pad);
  Pad* FindPad(int joystickId);
  // The mapper's view: elements that went down this frame, in event order.
  const std::vector<ElementDown>& elementDowns() const { return downsThisFrame_; }
  void Consume(ControllerRef controller, InputElement element);
  void Register(InputMapper* mapper);
  void Unregister(InputMapper* mapper);

  InputActionTable actions_;
  InputSettings settings_;
  ControllerMapSets defaults_;
  ControllerMapSets maps_;
  MappingDataStore store_;
  RumbleOutput* rumble_ = nullptr;

  Controller keyboard_;
  Controller mouse_;
  std::vector<Pad> pads_;                // in step with joystickInfo_
  std::vector<Controller> joystickInfo_;
  std::vector<ElementState> keys_;
  std::array<ElementState, kPointerButtonCount> pointerButtons_{};
  ElementState pointerMotion_;
  glm::vec2 pointer_{0.0f, 0.0f};
  struct Surface {
    glm::vec2 points;
    glm::vec2 pixels;
  };
  std::optional<Surface> surface_;

  std::vector<Event> queue_;
  std::vector<ElementDown> pendingDowns_;
  std::vector<ElementDown> downsThisFrame_;
  std::optional<ControllerRef> pendingActivity_;
  std::optional<ControllerRef> lastActive_;
  std::optional<ControllerRef> lastActiveKeyboard_;
  std::optional<ControllerRef> lastActiveMouse_;
  std::optional<ControllerRef> lastActiveJoystick_;

  struct ActionState {
    bool held = false;
    bool down = false;
    bool up = false;
    Controller source;  // what pressed it, kept for the release
  };
  std::vector<ActionState> actionStates_;  // in the order of actions_.actions()

  CallbackList<const InputActionEvent&> pressed_;
  CallbackList<const InputActionEvent&> released_;
  CallbackList<const Controller*> lastActiveChanged_;
  CallbackList<const Controller&> connected_;
  CallbackList<const Controller&> disconnected_;
  std::vector<InputMapper*> mappers_;
};

}  // namespace engine
