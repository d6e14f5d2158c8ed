/*
 * Turns events from the bus into a name and a line of field text and keeps them in order of
 * arrival. A Listener has one handler per record type; the handler takes the name of the type,
 * picks the matching Describe overload for the fields and passes both to EventRecorder::Record,
 * which adds the frame number. Describe builds its text from Fields, F and the Text overloads. The
 * recorder subscribes on construction and unsubscribes on destruction, so only events sent in
 * between are kept.
 */
#include "tests/support/event_recorder.h"

#include <algorithm>
#include <utility>

#include "board/stage_data.h"
#include "engine/core/time.h"
#include "events/event_manager.h"
#include "events/event_records.h"
#include "events/type_name.h"

namespace testing_support {
namespace {

using EventBus::EventManager;

// New overloads belong above Fields. For built-in and std types a template finds only the
// functions declared before it, so a later overload would not be seen.
std::string Text(bool v) { return v ? "true" : "false"; }
std::string Text(std::int32_t v) { return std::to_string(v); }
std::string Text(GridCell c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }
// A const char* field would not come here: it converts to bool first and would print true or
// false.
std::string Text(const std::string& s) { return "\"" + s + "\""; }
// A callable has no text of its own, so only its presence is shown.
std::string Text(const std::function<void()>& f) { return f ? "set" : "none"; }
// The name stands without quotes, so a null stage reads the same as a stage named none.
std::string Text(const std::shared_ptr<StageData>& stage) { return stage ? stage->stageName : "none"; }
std::string Text(View v) { return ViewName(v); }
std::string Text(SimulationResult r) { return std::to_string(static_cast<int>(r)); }
std::string Text(SettingType s) { return std::to_string(static_cast<int>(s)); }

template <typename... Pairs>
std::string Fields(const Pairs&... pairs) {
  // The pairs are added from left to right, with a separator only once out holds text. Cell (1, 2)
  // and a true flag give conveyorPosition=(1,2), destroyedLastAdded=true.
  std::string out;
  ((out += (out.empty() ? "" : ", ") + std::string(pairs.first) + "=" + Text(pairs.second)), ...);
  return out;
}
// The pair refers to the value without copying it, so use it within the same expression, as the
// Describe overloads do.
template <typename V>
std::pair<const char*, const V&> F(const char* name, const V& value) {
  return {name, value};
}

// A record listed in AllRecords needs an overload here, above Listener, or the handler does not
// compile. An empty string means that no fields are shown.
std::string Describe(const EvAdvanceText&) { return {}; }
std::string Describe(const EvClearSaveRequest&) { return {}; }
std::string Describe(const EvConfirmationRequest& e) {
  return Fields(F("onConfirmationClose", e.onConfirmationClose), F("confirmationText", e.confirmationText));
}
std::string Describe(const EvControlsScreenRequest&) { return {}; }
std::string Describe(const EvConveyorCreated& e) { return Fields(F("conveyorPosition", e.conveyorPosition)); }
std::string Describe(const EvConveyorChanged& e) { return Fields(F("conveyorPosition", e.conveyorPosition)); }
std::string Describe(const EvConveyorDestroyed& e) {
  return Fields(F("conveyorPosition", e.conveyorPosition), F("destroyedLastAdded", e.destroyedLastAdded));
}
std::string Describe(const EvCreditsRequest& e) { return Fields(F("onCreditsClose", e.onCreditsClose)); }
std::string Describe(const EvCurrentWorldSet& e) { return Fields(F("worldNumber", e.worldNumber)); }
std::string Describe(const EvDemoComplete&) { return {}; }
std::string Describe(const EvEndOfDemo&) { return {}; }
std::string Describe(const EvFeedbackRequest& e) { return Fields(F("finalCompletedStage", e.finalCompletedStage)); }
std::string Describe(const EvFloorTileEntered& e) { return Fields(F("position", e.position)); }
std::string Describe(const EvHintUsed&) { return {}; }
std::string Describe(const EvLoadStage& e) { return Fields(F("stageData", e.stageData)); }
std::string Describe(const EvMainMenuRequest& e) { return Fields(F("ignoreIfMenuAlreadyOpen", e.ignoreIfMenuAlreadyOpen)); }
std::string Describe(const EvOptionsRequest& e) { return Fields(F("onOptionsClose", e.onOptionsClose)); }
std::string Describe(const EvRequestResetStageNarrative& e) {
  return Fields(F("worldNumber", e.worldNumber), F("stageNumber", e.stageNumber));
}
std::string Describe(const EvResetDemoCountdown&) { return {}; }
std::string Describe(const EvReviewScreenRequest&) { return {}; }
std::string Describe(const EvSettingsUpdated& e) { return Fields(F("settingType", e.settingType)); }
std::string Describe(const EvSimulationStarted& e) { return Fields(F("resumeFromPaused", e.resumeFromPaused)); }
std::string Describe(const EvSimulationStopped& e) { return Fields(F("isPausing", e.isPausing)); }
std::string Describe(const EvStageCompleted& e) { return Fields(F("finalCompletedStage", e.finalCompletedStage)); }
std::string Describe(const EvStageFailed& e) { return Fields(F("state", e.state)); }
std::string Describe(const EvStageLoaded& e) { return Fields(F("stageData", e.stageData)); }
std::string Describe(const EvStageReset& e) { return Fields(F("isManualReset", e.isManualReset)); }
std::string Describe(const EvStageSelected&) { return {}; }
std::string Describe(const EvUsedUndo&) { return {}; }
std::string Describe(const EvViewChanged& e) { return Fields(F("view", e.view)); }
std::string Describe(const EvWorldColorsSet& e) { return Fields(F("worldNumber", e.worldNumber)); }

// One member per record, so the bus can bind each to the recorder.
template <typename... Records>
struct Listener {
  // Must be set before SubscribeAll, because On uses it without a check.
  EventRecorder* owner;
  template <typename T>
  void On(const T& ev) {
    owner->Record(std::string(EventBusInternal::TypeName<T>()), Describe(ev));
  }
  // Each subscription ties its own instance of On to this address, so the object must stay in
  // place while subscribed.
  void SubscribeAll() { (EventManager::Subscribe<&Listener::On<Records>>(this), ...); }
  // Has to name the same records and the same object as SubscribeAll to take each subscription
  // back.
  void UnsubscribeAll() { (EventManager::Unsubscribe<&Listener::On<Records>>(this), ...); }
};

using AllRecords =
    Listener<EvAdvanceText, EvClearSaveRequest, EvConfirmationRequest, EvControlsScreenRequest, EvConveyorCreated,
             EvConveyorChanged, EvConveyorDestroyed, EvCreditsRequest, EvCurrentWorldSet, EvDemoComplete,
             EvEndOfDemo, EvFeedbackRequest, EvFloorTileEntered, EvHintUsed, EvLoadStage, EvMainMenuRequest,
             EvOptionsRequest, EvRequestResetStageNarrative, EvResetDemoCountdown, EvReviewScreenRequest,
             EvSettingsUpdated, EvSimulationStarted, EvSimulationStopped, EvStageCompleted, EvStageFailed,
             EvStageLoaded, EvStageReset, EvStageSelected, EvUsedUndo, EvViewChanged, EvWorldColorsSet>;

}  // namespace

// Defined here so that the header can do without the event records.
struct EventRecorder::Subscriptions : AllRecords {};

EventRecorder::EventRecorder() : subscriptions_(std::make_unique<Subscriptions>()) {
  subscriptions_->owner = this;
  subscriptions_->SubscribeAll();
}

// Unsubscribes while the listener still exists; otherwise the bus would keep a pointer to a freed
// object. The destructor has to stand in this file because unique_ptr needs the full Subscriptions
// type to delete it.
EventRecorder::~EventRecorder() { subscriptions_->UnsubscribeAll(); }

void EventRecorder::Record(std::string name, std::string fields) {
  events_.push_back({std::move(name), std::move(fields), engine::Time::frameCount()});
}

// Returns copies, so the result outlives Clear. A misspelt name gives an empty list, just like a
// record that was not sent.
std::vector<RecordedEvent> EventRecorder::Of(std::string_view name) const {
  std::vector<RecordedEvent> found;
  std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
               [&](const RecordedEvent& e) { return e.name == name; });
  return found;
}

std::vector<std::string> EventRecorder::Lines() const {
  std::vector<std::string> lines;
  // A record without fields gives empty brackets, such as EvUsedUndo().
  for (const RecordedEvent& e : events_) lines.push_back(e.name + "(" + e.fields + ")");
  return lines;
}

}  // namespace testing_support
