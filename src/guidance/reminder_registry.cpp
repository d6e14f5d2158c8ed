// The reminder classes the guidance record may name.
#include "engine/core/game_object.h"
#include "guidance/edit_reminders.h"
#include "guidance/guidance_record.h"
#include "guidance/reminder_support.h"
#include "guidance/run_reminders.h"
#include "guidance/time_reminders.h"

namespace Reminders {
namespace {

// Registers T under the given name for classes that need nothing from their entry: the creator
// ignores both the entry and the error text. The pointer it returns refers to the component just
// added to the object.
template <typename T>
void Add(const char* name) {
  NarrativeRegistry::ClassInfo info;
  info.isTutorial = true;
  info.create = [](engine::GameObject& object, const GuidanceEntry&, std::string&) -> NarrativeBase* {
    return &object.AddComponent<T>();
  };
  NarrativeRegistry::Register(name, std::move(info));
}

}  // namespace

// The strings are the keys a record uses and are separate from the C++ names, so renaming a class
// must leave its string alone for existing records to keep working.
void RegisterClasses() {
  Add<BackwardsFromExitReminder>("BackwardsFromExitReminder");
  Add<ClearAllReminder>("ClearAllReminder");
  Add<ClearAllUndoReminder>("ClearAllUndoReminder");
  Add<EraseReminder>("EraseReminder");
  Add<GateInputReminder>("GateInputReminder");
  Add<SplitterInputReminder>("SplitterInputReminder");
  Add<UndoRedoReminder>("UndoRedoReminder");
  Add<UnconnectedExitReminder>("UnconnectedExitReminder");
  // Registered by hand because its creator reads a setting from the entry, which the creator made
  // by Add does not do.
  NarrativeRegistry::ClassInfo start;
  start.isTutorial = true;
  start.create = [](engine::GameObject& object, const GuidanceEntry& entry, std::string& error) -> NarrativeBase* {
    auto& reminder = object.AddComponent<StartFactoryReminder>();
    const auto it = entry.values.find("isPuzzleTwoTutorial");
    // A missing key leaves the member at its default. A value of another type, such as the number
    // 1, also leaves the default and fills error; the component has been added by then and is
    // still returned, so the caller gets both.
    if (it != entry.values.end()) {
      if (it->is_boolean()) {
        reminder.isPuzzleTwoTutorial = it->get<bool>();
      } else {
        error = "values.isPuzzleTwoTutorial is not true or false";
      }
    }
    return &reminder;
  };
  NarrativeRegistry::Register("StartFactoryReminder", std::move(start));

  Add<EveryExitReminder>("EveryExitReminder");
  Add<EveryOvenReminder>("EveryOvenReminder");
  Add<WillNeverFinishPostAllExitsAndStartsUsedReminder>("WillNeverFinishPostAllExitsAndStartsUsedReminder");
  Add<OutOfOrderFBSReminder>("OutOfOrderFBSReminder");
  Add<OutOfOrderSBWReminder>("OutOfOrderSBWReminder");
  Add<OutOfOrderWBCReminder>("OutOfOrderWBCReminder");
  Add<JammedReminder>("JammedReminder");
  Add<WrongDonutReminder>("WrongDonutReminder");
  Add<WillRunForeverReminder>("WillRunForeverReminder");
  Add<PusherMustPushReminder>("PusherMustPushReminder");
  Add<StuckInALoopReminder>("StuckInALoopReminder");
  Add<SpeedUpReminderTutorial>("SpeedUpReminderTutorial");
  Add<ImpatientModeReminder>("ImpatientModeReminder");
  Add<HintReminder>("HintReminder");
  Add<HintUsedNarrative>("HintUsedNarrative");
  Add<WinAffirmations>("WinAffirmations");
  Add<WorldSelectReminder>("WorldSelectReminder");
}

}  // namespace Reminders
