/*
 * Turns device events into per-frame element states, action states and callbacks. The device event
 * methods only queue; Update applies the queue in order, rolls each element into the new frame,
 * lets the mappers look at the new presses, then works out the actions from the enabled maps and
 * counts down vibration. That order matters: mappers must consume an element before the actions
 * are evaluated. Two sets of maps are kept, the defaults and the working ones, and user mapping
 * data is written from and read against the defaults. Joystick state and joystick info sit in two
 * lists that share their indexes.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/input/input_mapper.h"
#include "engine/render/screen.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Input";

// Position of an action in the table, or -1 when the id is unknown. The same position indexes
// actionStates_, so callers must test for -1 before using it.
std::ptrdiff_t ActionIndex(const std::vector<InputAction>& table, int actionId) {
  auto it = std::find_if(table.begin(), table.end(), [actionId](const InputAction& a) { return a.id == actionId; });
  return it == table.end() ? -1 : it - table.begin();
}

InputSystem*& CurrentSystem() {
  static InputSystem* current = nullptr;
  return current;
}

}  // namespace

// Rolls the element into the next frame. The latch keeps a press that was released again in the
// same batch of events: held is already false, yet active is true for this one frame and false in
// the next. A release and new press within one batch leaves active true throughout, so no fresh
// edge shows. The consumed mark lasts until the element goes inactive, which is what holds a
// remapped press back until its release.
void InputSystem::ElementState::BeginFrame() {
  wasActive = active;
  active = held || latched;
  latched = false;
  if (!active) consumed = false;
}

InputSystem::InputSystem(InputActionTable actions, InputSettings settings)
    : actions_(std::move(actions)), settings_(settings) {
  keyboard_ = {ControllerKind::Keyboard, 0, "Keyboard", ControllerHardwareType::Unknown, false, 0};
  mouse_ = {ControllerKind::Mouse, 0, "Mouse", ControllerHardwareType::Unknown, false, 0};
  keys_.resize(kKeyCodeCount);
  // One state per action, at the action's position in the table; the two must keep the same size
  // and order.
  actionStates_.resize(actions_.actions().size());
  // Desktop start: the pointer is what the player holds until something else moves.
  SeedLastActiveController(ControllerKind::Mouse);
  if (!CurrentSystem()) CurrentSystem() = this;
}

InputSystem::~InputSystem() {
  // Mappers may outlive the system; with a null pointer their Start fails, Poll does nothing and
  // their destructor skips Unregister.
  for (InputMapper* mapper : mappers_) mapper->system_ = nullptr;
  if (CurrentSystem() == this) CurrentSystem() = nullptr;
}

InputSystem* InputSystem::Current() { return CurrentSystem(); }

// ---- Maps ---------------------------------------------------------------------

void InputSystem::LoadDefaultMapsFromContent(std::string_view folder) {
  for (ControllerKind kind : {ControllerKind::Keyboard, ControllerKind::Mouse, ControllerKind::Joystick}) {
    std::string path = std::string(folder) + "/" + ControllerKindName(kind);
    std::optional<nlohmann::json> record = Resources::LoadJson(path);
    if (!record) {
      Log::Error(kTag, "No default controller maps for " + std::string(ControllerKindName(kind)));
      SetDefaultMaps(kind, {});
      continue;
    }
    SetDefaultMaps(kind, ParseControllerMaps(*record, kind, actions_, path));
  }
}

void InputSystem::SetDefaultMaps(ControllerKind kind, std::vector<ControllerMap> maps) {
  // A copy stays behind as the default, so LoadDefaultMaps can undo later edits to the working
  // maps.
  defaults_[kind] = maps;
  maps_[kind] = std::move(maps);
}

void InputSystem::LoadDefaultMaps(ControllerKind kind) {
  auto it = defaults_.find(kind);
  maps_[kind] = it == defaults_.end() ? std::vector<ControllerMap>{} : it->second;
}

const std::vector<ControllerMap>& InputSystem::GetMaps(ControllerKind kind) const {
  static const std::vector<ControllerMap> kNone;
  auto it = maps_.find(kind);
  return it == maps_.end() ? kNone : it->second;
}

// The pointer leads into the stored maps, so it must not be kept across a call that replaces them,
// such as LoadDefaultMaps or ApplyUserMappingDataJson.
ControllerMap* InputSystem::GetMap(ControllerKind kind, std::string_view category, std::string_view layout) {
  auto it = maps_.find(kind);
  if (it == maps_.end()) return nullptr;
  for (ControllerMap& map : it->second)
    if (map.categoryName() == category && map.layoutName() == layout) return &map;
  return nullptr;
}

const ControllerMap* InputSystem::GetMap(ControllerKind kind, std::string_view category,
                                         std::string_view layout) const {
  return const_cast<InputSystem*>(this)->GetMap(kind, category, layout);
}

std::optional<ActionElementMap> InputSystem::GetFirstElementMapWithAction(const Controller& controller,
                                                                          int actionId) const {
  // Maps are asked in stored order, so the first enabled one with a binding decides.
  for (const ControllerMap& map : GetMaps(controller.kind)) {
    if (!map.enabled()) continue;
    if (const ActionElementMap* binding = map.GetFirstElementMapWithAction(actionId)) return *binding;
  }
  return std::nullopt;
}

std::string InputSystem::ElementNameOf(const Controller& controller, InputElement element) const {
  return ElementName(element, controller.hardwareType);
}

// ---- User mapping data ----------------------------------------------------------

std::string InputSystem::UserMappingDataJson() const { return SerializeUserMappingData(defaults_, maps_, actions_); }

void InputSystem::ApplyUserMappingDataJson(std::string_view text) {
  maps_ = ParseUserMappingData(text, defaults_, actions_);
}

void InputSystem::SaveUserMappingData() {
  if (!store_.save) {
    Log::Warning(kTag, "No store for the user mapping data; not saved");
    return;
  }
  store_.save(UserMappingDataJson());
}

void InputSystem::LoadUserMappingData() {
  std::optional<std::string> text = store_.load ? store_.load() : std::nullopt;
  ApplyUserMappingDataJson(text ? *text : std::string());
}

// ---- Device events --------------------------------------------------------------

void InputSystem::OnKey(Key key, bool down) {
  queue_.push_back(Event::Of(EventType::Key, 0, static_cast<int>(key), down));
}

void InputSystem::OnPointerButton(int button, bool down) {
  queue_.push_back(Event::Of(EventType::PointerButton, 0, button, down));
}

void InputSystem::OnPointerMoved(glm::vec2 position) {
  Event e = Event::Of(EventType::PointerMoved);
  e.position = position;
  queue_.push_back(e);
}

void InputSystem::OnPointerPlaced(glm::vec2 position) {
  Event e = Event::Of(EventType::PointerPlaced);
  e.position = position;
  queue_.push_back(e);
}

void InputSystem::OnJoystickConnected(Controller joystick) {
  Event e = Event::Of(EventType::Connected, joystick.id);
  e.controller = std::move(joystick);
  e.controller.kind = ControllerKind::Joystick;
  queue_.push_back(std::move(e));
}

void InputSystem::OnJoystickDisconnected(int joystickId) { queue_.push_back(Event::Of(EventType::Disconnected, joystickId)); }

void InputSystem::OnPadButton(int joystickId, PadButton button, bool down) {
  queue_.push_back(Event::Of(EventType::PadButton, joystickId, static_cast<int>(button), down));
}

void InputSystem::OnPadAxis(int joystickId, PadAxis axis, float value) {
  Event e = Event::Of(EventType::PadAxis, joystickId, static_cast<int>(axis));
  e.value = value;
  queue_.push_back(e);
}

InputSystem::Pad* InputSystem::FindPad(int joystickId) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [joystickId](const Pad& p) { return p.id == joystickId; });
  return it == pads_.end() ? nullptr : &*it;
}

const Controller* InputSystem::FindJoystick(int joystickId) const {
  auto it = std::find_if(joystickInfo_.begin(), joystickInfo_.end(),
                         [joystickId](const Controller& c) { return c.id == joystickId; });
  return it == joystickInfo_.end() ? nullptr : &*it;
}

// Records a new press in four places: held lasts until the release, latched until the next
// BeginFrame, pendingDowns_ feeds the mappers and pendingActivity_ the last active controller.
// Callers test held first, so a repeat adds no second entry. When several controllers act in one
// batch, the last one wins.
void InputSystem::MarkDown(ControllerRef controller, InputElement element, ElementState& state) {
  state.held = true;
  state.latched = true;
  pendingDowns_.push_back({controller, element});
  pendingActivity_ = controller;
}

void InputSystem::Apply(const Event& event) {
  const ControllerRef keyboardRef{ControllerKind::Keyboard, 0};
  const ControllerRef mouseRef{ControllerKind::Mouse, 0};
  switch (event.type) {
    case EventType::Key: {
      // Code 0 is Key::Unknown and is dropped; the upper bound keeps the index inside keys_.
      if (event.code <= 0 || event.code >= kKeyCodeCount) return;
      ElementState& state = keys_[event.code];
      // A repeat of a held key is no new press.
      if (event.down && !state.held)
        MarkDown(keyboardRef, InputElement{ElementKind::Key, static_cast<std::uint16_t>(event.code)}, state);
      else if (!event.down)
        state.held = false;
      return;
    }
    case EventType::PointerButton: {
      if (event.code < 0 || event.code >= kPointerButtonCount) return;
      ElementState& state = pointerButtons_[event.code];
      if (event.down && !state.held)
        MarkDown(mouseRef, InputElement::FromPointerButton(event.code), state);
      else if (!event.down)
        state.held = false;
      return;
    }
    case EventType::PointerMoved:
      pointer_ = event.position;
      // Motion has no release event, so only the latch is set: the element is active for one frame
      // after a move and then drops by itself.
      pointerMotion_.latched = true;
      pendingActivity_ = mouseRef;
      return;
    case EventType::PointerPlaced:
      // Only the position changes, so placing the pointer neither fires a motion binding nor makes
      // the mouse the active controller.
      pointer_ = event.position;
      return;
    case EventType::Connected: {
      if (FindPad(event.id)) {
        Log::Warning(kTag, "Joystick " + std::to_string(event.id) + " connected twice; ignored");
        return;
      }
      // Both lists grow together, and a disconnect erases the same index from both; adding to one
      // alone would pair pads with the wrong info.
      pads_.push_back(Pad{event.id});
      joystickInfo_.push_back(event.controller);
      Log::Info(kTag, "Controller connected: " + event.controller.name);
      connected_.Invoke(joystickInfo_.back());
      return;
    }
    case EventType::Disconnected: {
      auto it = std::find_if(joystickInfo_.begin(), joystickInfo_.end(),
                             [&](const Controller& c) { return c.id == event.id; });
      if (it == joystickInfo_.end()) return;
      Controller gone = *it;
      std::size_t index = static_cast<std::size_t>(it - joystickInfo_.begin());
      joystickInfo_.erase(it);
      pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(index));
      const ControllerRef ref{ControllerKind::Joystick, event.id};
      // Presses from earlier in this batch go too, so no mapper binds an element of a pad that has
      // left.
      std::erase_if(pendingDowns_, [&](const ElementDown& d) { return d.controller == ref; });
      if (pendingActivity_ == ref) pendingActivity_.reset();
      if (lastActiveJoystick_ == ref) lastActiveJoystick_.reset();
      Log::Info(kTag, "Controller disconnected: " + gone.name);
      // Fires only when this pad was the active one. The joystick memory is already cleared above,
      // so a callback asking for the last active joystick gets null as well.
      if (lastActive_ == ref) SetLastActive(std::nullopt);
      disconnected_.Invoke(gone);
      return;
    }
    case EventType::PadButton: {
      Pad* pad = FindPad(event.id);
      if (!pad || event.code < 0 || event.code >= kPadButtonCount) return;
      ElementState& state = pad->buttons[event.code];
      if (event.down && !state.held)
        MarkDown({ControllerKind::Joystick, event.id},
                 InputElement::FromPadButton(static_cast<PadButton>(event.code)), state);
      else if (!event.down)
        state.held = false;
      return;
    }
    case EventType::PadAxis: {
      Pad* pad = FindPad(event.id);
      // NaN is dropped here because std::clamp would let it through and it would then stay in
      // axes.
      if (!pad || event.code < 0 || event.code >= kPadAxisCount || std::isnan(event.value)) return;
      float value = std::clamp(event.value, -1.0f, 1.0f);
      pad->axes[event.code] = value;
      const ControllerRef ref{ControllerKind::Joystick, event.id};
      // Resting sticks jitter; only a deflection past the dead zone is the player.
      if (std::fabs(value) > settings_.deadZone) pendingActivity_ = ref;
      // One axis event updates both halves of a stick axis. With a threshold of 0.5, a value of
      // -0.8 gives 0.8 for the direction with sign -1, which is pressed, and -0.8 for the one with
      // sign +1, which is released; a flick from one side to the other therefore does both in one
      // event.
      for (int d = 0; d < kPadDirectionCount; ++d) {
        auto direction = static_cast<PadDirection>(d);
        PadDirectionAxis axis = AxisOf(direction);
        if (static_cast<int>(axis.axis) != event.code) continue;
        ElementState& state = pad->directions[d];
        bool pressed = value * axis.sign >= settings_.buttonThreshold;
        if (pressed && !state.held)
          MarkDown(ref, InputElement::FromPadDirection(direction), state);
        else if (!pressed)
          state.held = false;
      }
      return;
    }
  }
}

// ---- The input step -------------------------------------------------------------

void InputSystem::Update(float unscaledDeltaTime) {
  // Taken out of the queue first, so events that a callback posts while these are applied wait for
  // the next Update and cannot upset the loop.
  std::vector<Event> events;
  events.swap(queue_);
  for (const Event& event : events) Apply(event);

  // Runs after the whole batch, so all its events count as one frame; called per event, it would
  // drop latched presses before a mapper or action saw them.
  for (ElementState& s : keys_) s.BeginFrame();
  for (ElementState& s : pointerButtons_) s.BeginFrame();
  pointerMotion_.BeginFrame();
  for (Pad& pad : pads_) {
    for (ElementState& s : pad.buttons) s.BeginFrame();
    for (ElementState& s : pad.directions) s.BeginFrame();
  }
  downsThisFrame_.clear();
  downsThisFrame_.swap(pendingDowns_);

  if (pendingActivity_) {
    // Fires at most once per step, and only on a change: going from mouse to pad and back within
    // one batch fires nothing.
    if (pendingActivity_ != lastActive_)
      SetLastActive(pendingActivity_);
    pendingActivity_.reset();
  }

  // A callback during Poll may create or destroy mappers. The copy keeps the loop valid, and the
  // search skips a mapper that has since unregistered; a new one waits for the next step.
  std::vector<InputMapper*> mappers = mappers_;
  for (InputMapper* mapper : mappers)
    if (std::find(mappers_.begin(), mappers_.end(), mapper) != mappers_.end()) mapper->Poll(unscaledDeltaTime);

  EvaluateActions();
  TickVibration(unscaledDeltaTime);
}

// An action is held while at least one binding in an enabled map is active on some controller.
// Controllers are scanned as keyboard, mouse, then pads in connection order, and the first active
// binding supplies the source.
void InputSystem::EvaluateActions() {
  const std::vector<InputAction>& table = actions_.actions();
  std::vector<bool> held(table.size(), false);
  std::vector<ControllerRef> source(table.size(), ControllerRef{ControllerKind::Keyboard, 0});
  auto scan = [&](ControllerRef ref) {
    for (const ControllerMap& map : GetMaps(ref.kind)) {
      if (!map.enabled()) continue;
      for (const ActionElementMap& binding : map.bindings()) {
        std::ptrdiff_t i = ActionIndex(table, binding.actionId);
        if (i < 0 || held[i] || !Active(ref, binding.element)) continue;
        held[i] = true;
        source[i] = ref;
      }
    }
  };
  scan({ControllerKind::Keyboard, 0});
  scan({ControllerKind::Mouse, 0});
  for (const Pad& pad : pads_) scan({ControllerKind::Joystick, pad.id});

  // Only indexes are gathered here. Callbacks wait until the states of the whole table are
  // settled, so a handler that queries another action sees this frame's result.
  std::vector<std::size_t> downs, ups;
  for (std::size_t i = 0; i < table.size(); ++i) {
    ActionState& state = actionStates_[i];
    // Edges come from the combined state, not from single elements: with two keys bound to one
    // action, letting go of one while the other is held gives no release, and pressing the second
    // gives no new press.
    state.down = held[i] && !state.held;
    state.up = !held[i] && state.held;
    state.held = held[i];
    if (state.down) {
      const Controller* c = Resolve(source[i]);
      if (c) {
        // A copy, so the release can still name its pad after that pad has disconnected.
        state.source = *c;
      } else {
        state.source = Controller{};
        state.source.kind = source[i].kind;
        state.source.id = source[i].id;
      }
      downs.push_back(i);
    }
    if (state.up) ups.push_back(i);
  }
  // Releases first, as the devices reported them: a roll from one direction to
  // the next reads as "let go, then press".
  for (std::size_t i : ups) released_.Invoke({table[i].id, table[i].name, actionStates_[i].source});
  for (std::size_t i : downs) pressed_.Invoke({table[i].id, table[i].name, actionStates_[i].source});
}

// ---- Element state ----------------------------------------------------------------

InputSystem::ElementState* InputSystem::StateOf(ControllerRef controller, InputElement element) {
  // An element of another controller kind, an unknown pad or a code past the end gives null, which
  // Active reads as not pressed and Consume ignores.
  if (ControllerKindOf(element.kind) != controller.kind) return nullptr;
  switch (element.kind) {
    case ElementKind::Key:
      return element.code < kKeyCodeCount ? &keys_[element.code] : nullptr;
    case ElementKind::PointerButton:
      return element.code < kPointerButtonCount ? &pointerButtons_[element.code] : nullptr;
    case ElementKind::PointerMotion:
      return &pointerMotion_;
    case ElementKind::PadButton: {
      Pad* pad = FindPad(controller.id);
      return pad && element.code < kPadButtonCount ? &pad->buttons[element.code] : nullptr;
    }
    case ElementKind::PadDirection: {
      Pad* pad = FindPad(controller.id);
      return pad && element.code < kPadDirectionCount ? &pad->directions[element.code] : nullptr;
    }
  }
  return nullptr;
}

const InputSystem::ElementState* InputSystem::StateOf(ControllerRef controller, InputElement element) const {
  return const_cast<InputSystem*>(this)->StateOf(controller, element);
}

bool InputSystem::Active(ControllerRef controller, InputElement element) const {
  const ElementState* state = StateOf(controller, element);
  return state && state->effective();
}

void InputSystem::Consume(ControllerRef controller, InputElement element) {
  if (ElementState* state = StateOf(controller, element)) state->consumed = true;
}

void InputSystem::Register(InputMapper* mapper) {
  if (std::find(mappers_.begin(), mappers_.end(), mapper) == mappers_.end()) mappers_.push_back(mapper);
}

void InputSystem::Unregister(InputMapper* mapper) { std::erase(mappers_, mapper); }

// ---- Queries ----------------------------------------------------------------------

bool InputSystem::GetButton(int actionId) const {
  std::ptrdiff_t i = ActionIndex(actions_.actions(), actionId);
  return i >= 0 && actionStates_[i].held;
}

bool InputSystem::GetButtonDown(int actionId) const {
  std::ptrdiff_t i = ActionIndex(actions_.actions(), actionId);
  return i >= 0 && actionStates_[i].down;
}

bool InputSystem::GetButtonUp(int actionId) const {
  std::ptrdiff_t i = ActionIndex(actions_.actions(), actionId);
  return i >= 0 && actionStates_[i].up;
}

std::vector<int> InputSystem::HeldActions() const {
  std::vector<int> held;
  for (std::size_t i = 0; i < actionStates_.size(); ++i)
    if (actionStates_[i].held) held.push_back(actions_.actions()[i].id);
  return held;
}

// Looks at the raw elements, so a press with no binding, or one taken by a mapper, counts too.
// Pointer motion does not.
bool InputSystem::GetAnyButton() const {
  auto active = [](const ElementState& s) { return s.active; };
  if (std::any_of(keys_.begin(), keys_.end(), active)) return true;
  if (std::any_of(pointerButtons_.begin(), pointerButtons_.end(), active)) return true;
  return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& pad) {
    return std::any_of(pad.buttons.begin(), pad.buttons.end(), active) ||
           std::any_of(pad.directions.begin(), pad.directions.end(), active);
  });
}

bool InputSystem::GetKey(Key key) const {
  auto code = static_cast<std::size_t>(key);
  return code < keys_.size() && keys_[code].active;
}

bool InputSystem::GetKeyDown(Key key) const {
  auto code = static_cast<std::size_t>(key);
  // True for the one frame where the key became active, even if its press and release arrived in
  // one batch.
  return code < keys_.size() && keys_[code].active && !keys_[code].wasActive;
}

bool InputSystem::GetPointerButton(int button) const {
  return button >= 0 && button < kPointerButtonCount && pointerButtons_[button].active;
}

bool InputSystem::GetPointerButtonDown(int button) const {
  return GetPointerButton(button) && !pointerButtons_[button].wasActive;
}

bool InputSystem::GetPointerButtonUp(int button) const {
  return button >= 0 && button < kPointerButtonCount && pointerButtons_[button].wentUp();
}

void InputSystem::SetSurfaceSize(glm::vec2 windowPoints, glm::vec2 drawablePixels) {
  // A minimised window reports no size; keep the last one.
  if (windowPoints.x <= 0 || windowPoints.y <= 0 || drawablePixels.x <= 0 || drawablePixels.y <= 0) return;
  surface_ = Surface{windowPoints, drawablePixels};
}

// Converts window points, with y down from the top, to drawable pixels, with y up from the bottom.
// For a window of 800 by 600 points drawn at 1600 by 1200 pixels the scale is 2, so a pointer at
// (100, 50) gives (200, 1100). Until a surface size is set, the screen size serves as both, so
// points and pixels match; the floor of 1 avoids dividing by zero.
glm::vec2 InputSystem::pointerScreenPosition() const {
  glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  Surface s = surface_.value_or(Surface{screen, screen});
  glm::vec2 points(std::max(s.points.x, 1.0f), std::max(s.points.y, 1.0f));
  glm::vec2 scale = s.pixels / points;
  return {pointer_.x * scale.x, (points.y - pointer_.y) * scale.y};
}

std::vector<Controller> InputSystem::controllers() const {
  std::vector<Controller> all{keyboard_, mouse_};
  all.insert(all.end(), joystickInfo_.begin(), joystickInfo_.end());
  return all;
}

// Joystick pointers lead into joystickInfo_, so a pad that connects or leaves can void them; a
// joystick that has gone gives null.
const Controller* InputSystem::Resolve(ControllerRef ref) const {
  switch (ref.kind) {
    case ControllerKind::Keyboard: return &keyboard_;
    case ControllerKind::Mouse: return &mouse_;
    case ControllerKind::Joystick: return FindJoystick(ref.id);
    case ControllerKind::Custom: return nullptr;
  }
  return nullptr;
}

const Controller* InputSystem::GetLastActiveController() const { return lastActive_ ? Resolve(*lastActive_) : nullptr; }

const Controller* InputSystem::GetLastActiveController(ControllerKind kind) const {
  switch (kind) {
    case ControllerKind::Keyboard: return lastActiveKeyboard_ ? &keyboard_ : nullptr;
    case ControllerKind::Mouse: return lastActiveMouse_ ? &mouse_ : nullptr;
    case ControllerKind::Joystick: return lastActiveJoystick_ ? Resolve(*lastActiveJoystick_) : nullptr;
    case ControllerKind::Custom: return nullptr;
  }
  return nullptr;
}

// Sets the starting controller without firing the changed callbacks. For a joystick it takes the
// first in the list; with none, or for another kind, it warns and changes nothing.
void InputSystem::SeedLastActiveController(ControllerKind kind) {
  if (kind == ControllerKind::Keyboard) lastActive_ = lastActiveKeyboard_ = ControllerRef{kind, 0};
  else if (kind == ControllerKind::Mouse) lastActive_ = lastActiveMouse_ = ControllerRef{kind, 0};
  else if (kind == ControllerKind::Joystick && !joystickInfo_.empty())
    lastActive_ = lastActiveJoystick_ = ControllerRef{kind, joystickInfo_.front().id};
  else
    Log::Warning(kTag, std::string("Cannot seed the last active controller with ") + ControllerKindName(kind));
}

void InputSystem::SetLastActive(std::optional<ControllerRef> controller) {
  // Stored before the callbacks run, so a query from one of them sees the new controller. Null
  // clears only the overall value; the memory for each kind stays.
  lastActive_ = controller;
  if (controller) {
    if (controller->kind == ControllerKind::Keyboard) lastActiveKeyboard_ = controller;
    if (controller->kind == ControllerKind::Mouse) lastActiveMouse_ = controller;
    if (controller->kind == ControllerKind::Joystick) lastActiveJoystick_ = controller;
  }
  lastActiveChanged_.Invoke(GetLastActiveController());
}

// ---- Callbacks ------------------------------------------------------------------

CallbackId InputSystem::AddButtonPressedCallback(std::function<void(const InputActionEvent&)> callback) {
  return pressed_.Add(std::move(callback));
}
CallbackId InputSystem::AddButtonReleasedCallback(std::function<void(const InputActionEvent&)> callback) {
  return released_.Add(std::move(callback));
}
CallbackId InputSystem::AddLastActiveControllerChangedCallback(std::function<void(const Controller*)> callback) {
  return lastActiveChanged_.Add(std::move(callback));
}
CallbackId InputSystem::AddControllerConnectedCallback(std::function<void(const Controller&)> callback) {
  return connected_.Add(std::move(callback));
}
CallbackId InputSystem::AddControllerDisconnectedCallback(std::function<void(const Controller&)> callback) {
  return disconnected_.Add(std::move(callback));
}
void InputSystem::RemoveCallback(CallbackId id) {
  pressed_.Remove(id) || released_.Remove(id) || lastActiveChanged_.Remove(id) || connected_.Remove(id) ||
      disconnected_.Remove(id);
}

// ---- Vibration --------------------------------------------------------------------

void InputSystem::SetVibration(const Controller& controller, int motorIndex, float strength, float seconds) {
  Pad* pad = controller.kind == ControllerKind::Joystick ? FindPad(controller.id) : nullptr;
  const Controller* info = pad ? FindJoystick(controller.id) : nullptr;
  if (!info || !info->supportsVibration) {
    Log::Warning(kTag, "Controller " + controller.name + " cannot vibrate");
    return;
  }
  int motors = std::min(info->vibrationMotorCount, 2);
  if (motorIndex < 0 || motorIndex >= motors) {
    Log::Warning(kTag, "Controller " + info->name + " has no vibration motor " + std::to_string(motorIndex));
    return;
  }
  if (std::isnan(strength) || std::isnan(seconds)) return;
  // Negative seconds become 0, which turns the motor off. The other motor keeps its remaining
  // time, and both are sent again.
  pad->motors[motorIndex] = {std::clamp(strength, 0.0f, 1.0f), std::max(seconds, 0.0f)};
  SendRumble(*pad);
}

void InputSystem::StopVibration(const Controller& controller) {
  Pad* pad = controller.kind == ControllerKind::Joystick ? FindPad(controller.id) : nullptr;
  if (!pad) return;
  pad->motors = {};
  if (rumble_) rumble_->SetRumble(pad->id, 0.0f, 0.0f, 0.0f);
}

void InputSystem::SendRumble(const Pad& pad) {
  if (!rumble_) return;
  // One call carries both motors and a single duration, the longer of the two. Low at 0.5 for 2
  // seconds and high at 1.0 for 0.5 seconds go out as (0.5, 1.0, 2.0); once the high motor has run
  // out after 0.5 seconds, the resend is (0.5, 0, 1.5).
  const MotorState& low = pad.motors[0];
  const MotorState& high = pad.motors[1];
  rumble_->SetRumble(pad.id, low.remaining > 0 ? low.level : 0.0f, high.remaining > 0 ? high.level : 0.0f,
                     std::max(low.remaining, high.remaining));
}

void InputSystem::TickVibration(float dt) {
  for (Pad& pad : pads_) {
    // When both motors end in the same step nothing is sent, because the duration given to the
    // device covers the longer one.
    bool expired = false, running = false;
    for (MotorState& motor : pad.motors) {
      if (motor.remaining <= 0) continue;
      motor.remaining -= dt;
      if (motor.remaining <= 0) {
        motor = {};
        expired = true;
      } else {
        running = true;
      }
    }
    // The device runs both motors for one duration; when the shorter one ends,
    // send the other alone for what is left of it.
    if (expired && running) SendRumble(pad);
  }
}

}  // namespace engine
