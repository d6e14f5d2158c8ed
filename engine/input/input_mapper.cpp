/*
 * Waits for one element press and writes it into a controller map as a binding. Start checks the
 * request and stores it as the context; from then on the input system calls Poll once per step,
 * which filters that step's presses and hands them to Take. Take settles conflicts, edits the map
 * and ends the run through Finish, which is also how Stop and the timeout end it. Callbacks can
 * re-enter while a run is going on, so running_ is tested again after them.
 */
#include "engine/input/input_mapper.h"

#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

constexpr std::string_view kTag = "Input";

}  // namespace

// Registration is what gets this mapper polled. The system holds the raw pointer until the
// destructor takes it out, and clears system_ if the system dies first.
InputMapper::InputMapper(InputSystem& system, InputMapperOptions options) : system_(&system), options_(options) {
  system_->Register(this);
}

InputMapper::~InputMapper() {
  if (system_) system_->Unregister(this);
}

bool InputMapper::Start(InputMapperContext context) {
  if (!system_) return false;
  // An earlier run ends here, with its stopped callbacks, before the new request is checked, so a
  // Start that returns false still ends it.
  if (running_) Stop();
  const InputAction* action = system_->actions().Find(context.actionId);
  if (!action) {
    Log::Warning(kTag, "Cannot remap unknown action " + std::to_string(context.actionId));
    return false;
  }
  if (options_.excludedCategoryId && action->categoryId == *options_.excludedCategoryId) {
    Log::Warning(kTag, "Action " + action->name + " is in a category that cannot be remapped");
    return false;
  }
  if (context.actionRange != AxisRange::Positive) {
    Log::Warning(kTag, "Action " + action->name + " is a button; only its positive range can be remapped");
    return false;
  }
  const ControllerMap* map = system_->GetMap(context.controllerKind, context.categoryName, context.layoutName);
  if (!map) {
    Log::Warning(kTag, std::string("No ") + ControllerKindName(context.controllerKind) + " map " +
                           context.categoryName + "/" + context.layoutName + " to remap");
    return false;
  }
  if (context.actionElementMapToReplace) {
    const ActionElementMap* binding = map->FindElementMap(*context.actionElementMapToReplace);
    // An id that belongs to another action would let the remap overwrite the wrong binding.
    if (!binding || binding->actionId != context.actionId) {
      Log::Warning(kTag, "The binding to replace is not a binding of " + action->name + " in that map");
      return false;
    }
  }
  context_ = std::move(context);
  running_ = true;
  listened_ = 0.0f;
  return true;
}

void InputMapper::Stop() {
  if (running_) Finish(MapperStopReason::Stopped);
}

void InputMapper::Finish(MapperStopReason reason) {
  // Cleared before the callbacks run, so they see isRunning() as false and can start the next
  // remap.
  running_ = false;
  stopped_.Invoke(reason);
}

void InputMapper::Poll(float unscaledDeltaTime) {
  if (!running_ || !system_) return;
  listened_ += unscaledDeltaTime;
  // Copied: a callback may start another remap or change the maps.
  std::vector<InputSystem::ElementDown> downs = system_->elementDowns();
  for (const InputSystem::ElementDown& down : downs) {
    if (!running_) return;
    if (down.controller.kind != context_.controllerKind || down.element.kind == ElementKind::PointerMotion) continue;
    // Consumed before the conflict is settled, so a press that ends up ignored or cancelled does
    // not reach the actions either.
    system_->Consume(down.controller, down.element);
    if (Take(down.element)) return;
  }
  // Checked after the presses, so one that arrives in the step where the time runs out is still
  // taken.
  if (running_ && options_.timeout > 0 && listened_ >= options_.timeout) {
    Log::Info(kTag, "Input remapping timed out");
    Finish(MapperStopReason::TimedOut);
  }
}

bool InputMapper::Take(InputElement element) {
  auto currentMap = [&] { return system_->GetMap(context_.controllerKind, context_.categoryName, context_.layoutName); };
  ControllerMap* map = currentMap();
  if (!map) {
    Finish(MapperStopReason::Cancelled);
    return true;
  }
  // 0 stands for no binding to replace, so a real binding must not have that id.
  const int replaceId = context_.actionElementMapToReplace.value_or(0);
  ConflictInfo conflict{context_.actionId, element, {}};
  for (const ActionElementMap& binding : map->bindings()) {
    // The binding being replaced is no conflict with itself, so its current element can be pressed
    // again.
    if (binding.element != element || binding.id == replaceId) continue;
    const InputAction* other = system_->actions().Find(binding.actionId);
    if (other && options_.excludedCategoryId && other->categoryId == *options_.excludedCategoryId) continue;
    conflict.conflicts.push_back(binding);
  }
  if (!conflict.conflicts.empty()) {
    ConflictResponse response = conflictHandler_ ? conflictHandler_(conflict) : options_.defaultConflictResponse;
    if (!running_) return true;  // the handler stopped us
    switch (response) {
      case ConflictResponse::Cancel:
        Finish(MapperStopReason::Cancelled);
        return true;
      case ConflictResponse::Ignore:
        return false;
      case ConflictResponse::Add:
        break;
      case ConflictResponse::Replace:
        map = currentMap();
        if (!map) {
          Finish(MapperStopReason::Cancelled);
          return true;
        }
        // Walks the copies collected above, so removing from the map does not disturb the loop.
        for (const ActionElementMap& binding : conflict.conflicts) map->Remove(binding.id);
        break;
    }
  }

  InputMappedInfo info{context_.actionId, {}, std::nullopt};
  const ActionElementMap* replaced = replaceId ? map->FindElementMap(replaceId) : nullptr;
  if (replaced) {
    info.previous = replaced->element;
    map->ReplaceElement(replaceId, element);
    info.binding = *map->FindElementMap(replaceId);
  } else {
    // The binding went away while listening (defaults restored): add instead.
    int id = map->Add(context_.actionId, element);
    info.binding = *map->FindElementMap(id);
  }
  const InputAction* action = system_->actions().Find(context_.actionId);
  Log::Info(kTag, "Remapped " + (action ? action->name : std::to_string(context_.actionId)) + " to " +
                      ElementIdentifier(element));
  mapped_.Invoke(info);
  if (running_) Finish(MapperStopReason::Mapped);
  return true;
}

}  // namespace engine
