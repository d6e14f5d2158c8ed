#pragma once
// The interactive remapper: started for one action on one controller map, it
// listens for the next element of that map's controller kind, settles a
// conflict with another binding, replaces (or adds) the binding and stops.
// It runs inside InputSystem::Update; the element it takes is held back from the
// actions until released, so the new binding does not fire on the same press.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/callback_list.h"
#include "engine/input/controller_map.h"
#include "engine/input/input_element.h"
#include "engine/input/input_types.h"

namespace engine {

class InputSystem;

// Which half of an axis the action takes. Actions are buttons here, so only the
// positive range can be remapped.
enum class AxisRange : std::uint8_t { Full = 0, Positive = 1, Negative = 2 };

struct InputMapperContext {
  int actionId = 0;
  ControllerKind controllerKind = ControllerKind::Keyboard;
  std::string categoryName = "Default";
  std::string layoutName = "Default";
  AxisRange actionRange = AxisRange::Positive;
  // The binding to replace; none adds a binding.
  std::optional<int> actionElementMapToReplace;
};

struct InputMapperOptions {
  // Actions of this category cannot be remapped, and their bindings never count
  // as conflicts (they keep their element alongside the new binding).
  std::optional<int> excludedCategoryId;
  // Unscaled seconds of listening before the remap gives up; 0 listens forever.
  float timeout = 10.0f;
  // Answer to a conflict when no handler is set.
  enum class ConflictResponse : std::uint8_t { Replace, Add, Cancel, Ignore } defaultConflictResponse =
      ConflictResponse::Replace;
};
using ConflictResponse = InputMapperOptions::ConflictResponse;

struct InputMappedInfo {
  int actionId = 0;
  ActionElementMap binding;                 // as it is now in the map
  std::optional<InputElement> previous;     // the element it replaced
};

struct ConflictInfo {
  int actionId = 0;
  InputElement element;
  std::vector<ActionElementMap> conflicts;  // other bindings of that element
};

enum class MapperStopReason : std::uint8_t { Mapped, Cancelled, TimedOut, Stopped };

class InputMapper {
 public:
  explicit InputMapper(InputSystem& system, InputMapperOptions options = {});
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  const InputMapperOptions& options() const { return options_; }
  void SetOptions(InputMapperOptions options) { options_ = options; }

  // False (logged) for an unknown or excluded action, a missing map, a binding
  // to replace that is not in the map, or a range other than positive.
  bool Start(InputMapperContext context);
  // Stops listening; the stopped callbacks fire when it was running.
  void Stop();
  bool isRunning() const { return running_; }

  // Replace: the other bindings lose the element. Add: both keep it. Cancel:
  // the remap stops unchanged. Ignore: the press is dropped and listening goes on.
  void SetConflictHandler(std::function<ConflictResponse(const ConflictInfo&)> handler) {
    conflictHandler_ = std::move(handler);
  }
  CallbackId AddInputMappedCallback(std::function<void(const InputMappedInfo&)> callback) {
    return mapped_.Add(std::move(callback));
  }
  CallbackId AddStoppedCallback(std::function<void(MapperStopReason)> callback) {
    return stopped_.Add(std::move(callback));
  }
  void RemoveCallback(CallbackId id) { mapped_.Remove(id) || stopped_.Remove(id); }

 private:
  friend class InputSystem;
  void Poll(float unscaledDeltaTime);
  bool Take(InputElement element);
  void Finish(MapperStopReason reason);

  InputSystem* system_;
  InputMapperOptions options_;
  InputMapperContext context_;
  bool running_ = false;
  float listened_ = 0.0f;
  std::function<ConflictResponse(const ConflictInfo&)> conflictHandler_;
  CallbackList<const InputMappedInfo&> mapped_;
  CallbackList<MapperStopReason> stopped_;
};

}  // namespace engine
